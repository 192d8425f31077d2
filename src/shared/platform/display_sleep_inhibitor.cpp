/*
 * Turns a set of holders into at most one desktop inhibition over D-Bus. acquire() and release()
 * only edit the set; update() compares what is wanted with what is held and starts the one step
 * that closes the gap. Each asynchronous answer stores its result and calls update() again, which
 * is how the portal gets its turn after the screen saver service fails. m_pending keeps a second
 * request from starting while one is unanswered.
 */
#include "display_sleep_inhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcInhibit, "orvanel.platform.inhibit", QtInfoMsg)

namespace orvanel {

namespace {
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flag for "the session must not go idle".
constexpr uint kPortalIdleFlag = 8;
// A call without an answer ends in an error after this time, so m_pending does not stay set and
// the next service gets its turn.
constexpr int kCallTimeoutMs = 5000;

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("OrvanelTV") : name;
}

QString reason()
{
    return QStringLiteral("Playing video");
}
} // namespace

DisplaySleepInhibitor::DisplaySleepInhibitor(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

DisplaySleepInhibitor::~DisplaySleepInhibitor()
{
    if (isInhibited())
        uninhibit();
}

void DisplaySleepInhibitor::acquire(const void *holder)
{
    m_holders.insert(holder);
    update();
}

void DisplaySleepInhibitor::release(const void *holder)
{
    // Removing an unknown holder changes nothing, and the inhibition stays while any other holder
    // remains.
    m_holders.remove(holder);
    update();
}

void DisplaySleepInhibitor::update()
{
    // A call in flight decides nothing yet: its answer comes back here.
    if (m_pending)
        return;
    if (isRequested() && !isInhibited()) {
        // No service is marked missing here, so a later acquire() tries again if the bus is
        // connected by then.
        if (!m_bus.isConnected())
            return;
        // The missing flags are never reset: a service that failed once is not asked again by this
        // object, and with both set a request does nothing.
        if (!m_screenSaverMissing)
            inhibitScreenSaver();
        else if (!m_portalMissing)
            inhibitPortal();
    } else if (!isRequested() && isInhibited()) {
        uninhibit();
    }
}

void DisplaySleepInhibitor::inhibitScreenSaver()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverService, QStringLiteral("Inhibit"));
    call << applicationName() << reason();
    // Set before the call goes out, so holders that come or go meanwhile only change the set.
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCDebug(lcInhibit).noquote() << "org.freedesktop.ScreenSaver did not answer:" << reply.error().name();
            // Any error counts, a timeout included; the update() below then moves on to the
            // portal.
            m_screenSaverMissing = true;
        } else {
            // The service wants this number back in UnInhibit. Being optional, a cookie of 0 still
            // counts as held.
            m_cookie = reply.value();
            m_backend = Backend::screenSaver;
            onInhibited();
        }
        // The holders may have changed during the call. If the last one left before the answer,
        // the inhibition just gained is given back here.
        update();
    });
}

void DisplaySleepInhibitor::inhibitPortal()
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
    QVariantMap options;
    options.insert(QStringLiteral("reason"), reason());
    // D-Bus derives the signature from the C++ types, so the flag must be a uint; an int would not
    // match the method.
    call << QString() << kPortalIdleFlag << options;
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_pending = false;
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // An empty path must count as a failure: isInhibited() would stay false with it, and
        // update() would ask the portal again and again.
        if (reply.isError() || reply.value().path().isEmpty()) {
            qCDebug(lcInhibit).noquote() << "The desktop portal did not inhibit idling:" << reply.error().name();
            m_portalMissing = true;
        } else {
            m_portalHandle = reply.value().path();
            m_backend = Backend::portal;
            onInhibited();
        }
        update();
    });
}

void DisplaySleepInhibitor::onInhibited()
{
    // Emitted after the cookie or handle and the backend are stored, so listeners read the new
    // state.
    Q_EMIT inhibitedChanged(true);
}

void DisplaySleepInhibitor::uninhibit()
{
    // Fire and forget: messages on one connection arrive in order, so a later Inhibit
    // cannot overtake this release.
    if (m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kScreenSaverService, kScreenSaverPath, kScreenSaverService, QStringLiteral("UnInhibit"));
        call << *m_cookie;
        m_bus.send(call);
        m_cookie.reset();
    }
    if (!m_portalHandle.isEmpty()) {
        m_bus.send(
            QDBusMessage::createMethodCall(kPortalService, m_portalHandle, kPortalRequest, QStringLiteral("Close")));
        m_portalHandle.clear();
    }
    // Cookie, handle and backend are all reset before the signal, so a listener sees isInhibited()
    // as false and may acquire again.
    m_backend = Backend::none;
    Q_EMIT inhibitedChanged(false);
}

// The first call needs an existing application object, since that becomes the parent.
DisplaySleepInhibitor &displaySleepInhibitor()
{
    // Parented to the application, so its release is sent while the bus is still there.
    static DisplaySleepInhibitor *instance = new DisplaySleepInhibitor(QDBusConnection::sessionBus(), qApp);
    return *instance;
}

} // namespace orvanel
