#pragma once

// The network artwork that has arrived in this run of the application. A view still waiting for
// a picture (queued behind slow answers, or failed) that another view has just received asks
// once more, and the artwork network serves an arrived address from its disk cache instead of
// queueing behind the slow answers again.

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class ArtworkArrivals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ArtworkArrivals &instance();
    static ArtworkArrivals *create(QQmlEngine *, QJSEngine *);

    // From any thread: the picture at `url` has been received whole.
    void noteArrived(const QUrl &url);
    // From any thread.
    bool hasArrived(const QUrl &url) const;

Q_SIGNALS:
    // On the thread of the instance (the application's), with the address as QML writes it.
    void arrived(const QString &url);

private:
    explicit ArtworkArrivals(QObject *parent = nullptr);

    // A bound on what a very long run keeps: past it, the set starts over (an address then
    // merely waits for the network again).
    static constexpr qsizetype kMaxRemembered = 50'000;

    mutable QMutex m_mutex;
    QSet<QString> m_arrived;
};

} // namespace orvanel
