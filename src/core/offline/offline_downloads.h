#pragma once

// The open profile's download records as the catalog screens read them. Downloading itself
// is not built yet: the list stays empty until the downloads service replaces this notifier
// under the same key (`offlineDownloadsProvider`); the screens only read `state()` and
// follow `changed`.

#include "core/offline/offline_download_record.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orvanel {

class Scope;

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
