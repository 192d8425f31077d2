#include "artwork_arrivals.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QMutexLocker>

namespace orvanel {

ArtworkArrivals::ArtworkArrivals(QObject *parent) : QObject(parent) { }

ArtworkArrivals &ArtworkArrivals::instance()
{
    // Never destroyed: QML holds it with C++ ownership for the life of the process. It tells
    // the application's thread, whichever thread first noted an arrival.
    static ArtworkArrivals *arrivals = [] {
        auto *made = new ArtworkArrivals;
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *arrivals;
}

ArtworkArrivals *ArtworkArrivals::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void ArtworkArrivals::noteArrived(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const QString key = url.toString();
    {
        QMutexLocker lock(&m_mutex);
        if (m_arrived.size() >= kMaxRemembered)
            m_arrived.clear();
        m_arrived.insert(key);
    }
    QMetaObject::invokeMethod(
        this, [this, key] { Q_EMIT arrived(key); }, Qt::QueuedConnection);
}

bool ArtworkArrivals::hasArrived(const QUrl &url) const
{
    QMutexLocker lock(&m_mutex);
    return m_arrived.contains(url.toString());
}

} // namespace orvanel
