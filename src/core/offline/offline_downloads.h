#pragma once

// The open profile's download records as the catalog screens read them. Downloading itself
// is not built yet: the list stays empty until the downloads service replaces this notifier
// under the same key (`offlineDownloadsProvider`); the screens only read `state()` and
// follow `changed`.

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

class Scope;

struct OfflineDownloadRecord {
    QString contentKind; // "vod" for movies, "series_episode" for an episode
    std::int64_t streamId = 0; // the episode id for an episode
    std::optional<std::int64_t> seriesId;
    // An episode's is the series name, " - " and the episode title.
    QString title;
    std::optional<QString> poster;
    QString ext = QStringLiteral("mp4");
    QString status; // "queued", "downloading", "completed", "failed" or "cancelled"
    double progress = 0.0;
    std::optional<QString> localPath;
    std::optional<QString> posterLocalPath;
    std::optional<QString> error;

    bool isCompleted() const { return status == QLatin1String("completed") && localPath && !localPath->isEmpty(); }
    static QString innerKeyVod(std::int64_t streamId) { return QStringLiteral("vod_") + QString::number(streamId); }
    bool operator==(const OfflineDownloadRecord &) const = default;
};

class OfflineDownloadsNotifier : public QObject {
    Q_OBJECT

public:
    explicit OfflineDownloadsNotifier(QObject *parent = nullptr) : QObject(parent) { }

    const QList<OfflineDownloadRecord> &state() const { return m_state; }
    // Publishes a new list (tests, and the downloads service once it exists).
    void setState(QList<OfflineDownloadRecord> records);
    // Nothing is stored yet, so there is nothing to read again.
    Q_INVOKABLE void invalidate() { }

Q_SIGNALS:
    void changed();

private:
    QList<OfflineDownloadRecord> m_state;
};

OfflineDownloadsNotifier *offlineDownloadsProvider(Scope &scope);

} // namespace orvanel
