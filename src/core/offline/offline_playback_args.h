#pragma once

// What the player route carries when a downloaded file is to be played: the player then
// opens the local file instead of a stream.

#include <QMetaType>
#include <QString>

#include <optional>

namespace orvanel {

class OfflinePlaybackArgs {
    Q_GADGET
    Q_PROPERTY(QString localPath READ localPath CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(qint64 streamId READ streamId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString poster READ posterText CONSTANT)
    Q_PROPERTY(qint64 resumeMs READ resumeMs CONSTANT)

public:
    OfflinePlaybackArgs() = default;
    OfflinePlaybackArgs(QString localPath, QString type, qint64 streamId, QString title, std::optional<QString> poster,
        qint64 resumeMs);

    const QString &localPath() const { return m_localPath; }
    // "movie" or "series"
    const QString &type() const { return m_type; }
    // The movie's stream id or the episode id.
    qint64 streamId() const { return m_streamId; }
    // For an episode: the series name, " - " and the episode title.
    const QString &title() const { return m_title; }
    const std::optional<QString> &poster() const { return m_poster; }
    QString posterText() const { return m_poster.value_or(QString()); }
    qint64 resumeMs() const { return m_resumeMs; }

    bool operator==(const OfflinePlaybackArgs &) const = default;

private:
    QString m_localPath;
    QString m_type;
    qint64 m_streamId = 0;
    QString m_title;
    std::optional<QString> m_poster;
    qint64 m_resumeMs = 0;
};

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::OfflinePlaybackArgs)
