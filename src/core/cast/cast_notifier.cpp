/*
 * Runs casts for the user interface: finds devices, connects a session, loads media and publishes
 * the result as a CastState through signals. Each cast gets its own CastSession; m_session marks
 * the current one, and a cast that finds itself replaced leaves the state alone. Sessions being
 * closed are listed in m_closingSessions, and a new cast waits for them before it connects. The
 * coroutines keep a copy of the shared m_alive flag and test it after an await before they touch
 * the notifier, which may be gone by then.
 */
#include "core/cast/cast_notifier.h"

#include "core/app_info/env_config.h"
#include "core/cast/cast_discovery.h"
#include "core/cast/cast_session.h"
#include "core/preferences/preference_notifiers.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QPointer>

namespace orvanel {

CastState CastState::copyWith(const CastStateChanges &c) const
{
    CastState next = *this;
    if (c.discovering)
        next.discovering = *c.discovering;
    if (c.devices)
        next.devices = *c.devices;
    // Clearing needs a flag of its own, since an unset connectedDevice means no change. The flag
    // wins when both are given.
    if (c.clearDevice)
        next.connectedDevice.reset();
    else if (c.connectedDevice)
        next.connectedDevice = c.connectedDevice;
    if (c.connecting)
        next.connecting = *c.connecting;
    if (c.casting)
        next.casting = *c.casting;
    if (c.castPlaying)
        next.castPlaying = *c.castPlaying;
    // Taken over even when unset, unlike the other fields, so a change that carries no error
    // clears the last one: starting a discovery or a cast removes the old message.
    next.error = c.error;
    if (c.diagnostics)
        next.diagnostics = *c.diagnostics;
    if (c.resumeLocalPlayback)
        next.resumeLocalPlayback = *c.resumeLocalPlayback;
    if (c.castPosition)
        next.castPosition = *c.castPosition;
    if (c.castDuration)
        next.castDuration = c.castDuration;
    return next;
}

namespace {

// The state changes of the operations, built outside the coroutines: g++ 12 mishandles
// braced temporaries with non-trivial members inside them.
CastStateChanges discoveryStarted()
{
    return {.discovering = true};
}
CastStateChanges discoveryDone(QList<CastDevice> devices)
{
    return {.discovering = false, .devices = std::move(devices)};
}
CastStateChanges discoveryFailed(QString error)
{
    return {.discovering = false, .error = std::move(error)};
}
CastStateChanges connectStarted()
{
    return {.connecting = true, .resumeLocalPlayback = false};
}
CastStateChanges castStarted(CastDevice device, QStringList diagnostics)
{
    return {.connectedDevice = std::move(device),
        .connecting = false,
        .casting = true,
        .castPlaying = true,
        .diagnostics = std::move(diagnostics),
        .resumeLocalPlayback = false};
}
// Names no device, so copyWith keeps the one already in the state.
CastStateChanges castFailed(std::optional<QString> error, QStringList diagnostics)
{
    return {.connecting = false,
        .casting = false,
        .castPlaying = false,
        .error = std::move(error),
        .diagnostics = std::move(diagnostics),
        .resumeLocalPlayback = true};
}
CastStateChanges castStopped()
{
    return {.casting = false, .castPlaying = false, .resumeLocalPlayback = true};
}
// Unlike castStopped, this forgets the device and does not ask for local playback to resume.
CastStateChanges castDisconnected()
{
    return {
        .connecting = false, .casting = false, .castPlaying = false, .resumeLocalPlayback = false, .clearDevice = true};
}

} // namespace

// A first session is made at once, so that stopCasting and disconnect can use m_session before any
// cast has begun. services.makeSession must therefore be set.
CastNotifier::CastNotifier(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_session(m_services.makeSession())
{
}

// The flag falls before the sessions are closed, so coroutines woken by the closing return without
// touching the notifier.
CastNotifier::~CastNotifier()
{
    *m_alive = false;
    _stopProgressPolling();
    closeSessionsNow();
}

void CastNotifier::closeSessionsNow()
{
    // The list is emptied before it is walked, so code woken by a closing session cannot alter it
    // under the loop. Entries whose session is gone are skipped.
    for (const std::weak_ptr<CastSession> &closing : std::exchange(m_closingSessions, {})) {
        if (const auto session = closing.lock())
            session->closeNow();
    }
    if (m_session)
        m_session->closeNow();
}

// Ends casting ahead of destruction. A second call does nothing, and once the flag is down
// discover, connectAndCast, stopCasting and disconnect return at once.
void CastNotifier::shutdown()
{
    if (!*m_alive)
        return;
    *m_alive = false;
    // Whatever listens (screens, bindings) may be on its way out.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    closeSessionsNow();
}

void CastNotifier::setState(CastState next)
{
    // The new state is in place before the signals go out, so a slot that reads the notifier sees
    // it; stateChanged carries the old one for comparison.
    CastState previous = std::exchange(m_state, std::move(next));
    Q_EMIT stateChanged(previous);
    Q_EMIT changed();
}

QString CastNotifier::connectedDeviceName() const
{
    return m_state.connectedDevice ? m_state.connectedDevice->name : QString();
}

QCoro::Task<> CastNotifier::discover()
{
    // This copy outlives the notifier, so it can still be read after an await when the members no
    // longer can.
    const auto alive = m_alive;
    if (!*alive)
        co_return;
    const CastStateChanges started = discoveryStarted();
    update(started);
    try {
        auto run = m_services.discoverDevices();
        QList<CastDevice> devices = co_await std::move(run);
        if (!*alive)
            co_return;
        const CastStateChanges done = discoveryDone(std::move(devices));
        update(done);
    } catch (...) {
        if (!*alive)
            co_return;
        // The devices of the last successful discovery stay listed.
        const CastStateChanges failed
            = discoveryFailed(QStringLiteral("Exception: ") + exceptionText(std::current_exception()));
        update(failed);
    }
}

// Makes a new session current, waits for older ones to close, then connects and loads. Errors from
// connecting or loading end up in the state rather than as exceptions. After a wait the cast may
// find the notifier gone or itself superseded, and then it returns without reporting.
QCoro::Task<> CastNotifier::connectAndCast(CastDevice device, QString url, QString title, std::optional<QString> poster)
{
    const auto alive = m_alive;
    if (!*alive)
        co_return;
    const CastStateChanges starting = connectStarted();
    update(starting);

    // This cast is the current one before anything is awaited: the previous one, ending while its
    // session closes, is then superseded and leaves the state alone.
    const std::shared_ptr<CastSession> previous = m_session;
    std::shared_ptr<CastSession> session(m_services.makeSession().release());
    // The callbacks are stored in the session, so they hold it weakly; a shared pointer in them
    // would keep the session alive through itself.
    const std::weak_ptr<CastSession> weak = session;
    // Turns false as soon as a later cast puts its own session into m_session.
    const auto current = [this, weak] { return !weak.expired() && m_session == weak.lock(); };
    session->setEndedCallback([this, alive, weak, current] {
        if (!*alive || !current())
            return;
        update({.connectedDevice = m_state.connectedDevice,
            .connecting = false,
            .casting = false,
            .diagnostics = weak.lock()->diagnostics(),
            .resumeLocalPlayback = false});
    });
    session->setErrorCallback([this, alive, weak, current](const QString &text) {
        if (!*alive || !current())
            return;
        // A blank error text must still show as a failure, so a fixed sentence takes its place.
        const QString trimmed = trimUnicode(text);
        update({.connectedDevice = m_state.connectedDevice,
            .connecting = false,
            .casting = false,
            .error = trimmed.isEmpty() ? QStringLiteral("Cast playback failed.") : trimmed,
            .diagnostics = weak.lock()->diagnostics(),
            .resumeLocalPlayback = true});
    });
    m_session = session;

    // One the viewer's disconnect already closes is waited for below.
    if (previous && !previous->isClosing()
        && (previous->mediaLoaded() || previous->isConnected() || previous->isConnecting())) {
        auto closing = closeSession(previous);
        co_await std::move(closing);
        if (!*alive)
            co_return;
    }
    // Sessions that earlier casts or a disconnect began to close may close still (a third cast
    // while the first one's closes): until they are done they talk to the receiver, and their
    // STOP would end this cast's media.
    for (;;) {
        // One closing session is picked per round and the list is searched anew after the wait,
        // because it may have changed meanwhile. The shared pointer keeps the session alive while
        // its closed() is awaited.
        std::shared_ptr<CastSession> closing;
        for (const std::weak_ptr<CastSession> &weakClosing : m_closingSessions) {
            if (const auto s = weakClosing.lock(); s && s->isClosing()) {
                closing = s;
                break;
            }
        }
        if (!closing)
            break;
        auto waiting = closing->closed();
        co_await std::move(waiting);
        if (!*alive)
            co_return;
    }
    // A newer cast took over while the sessions closed.
    if (!current())
        co_return;

    std::optional<QString> error;
    try {
        auto connecting = session->connect(device);
        co_await std::move(connecting);
        if (!*alive)
            co_return;
        auto loading = session->loadMedia(url, title, poster);
        co_await std::move(loading);
        if (!*alive)
            co_return;
    } catch (const OperationCancelled &) {
        // Closed under the cast: by a newer cast or the viewer's disconnect, which say what follows.
        co_return;
    } catch (const CastException &e) {
        error = e.message();
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!*alive)
        co_return;
    if (!current()) {
        // A newer cast took over while this one connected: its outcome is not the viewer's, and
        // a receiver it reached anyway is let go.
        if (!error) {
            try {
                auto closing = session->disconnect();
                co_await std::move(closing);
            } catch (...) {
            }
        }
        co_return;
    }
    if (!error) {
        const CastStateChanges started = castStarted(device, session->diagnostics());
        update(started);
        co_return;
    }
    // The device of the previous cast stays: the viewer can try again on it.
    const CastStateChanges failed = castFailed(error, session->diagnostics());
    update(failed);
}

// The host doubles as the device name, since a device entered by address comes with no other.
QCoro::Task<> CastNotifier::connectAndCastManual(
    QString host, int port, QString url, QString title, std::optional<QString> poster)
{
    CastDevice device;
    device.name = host;
    device.host = host;
    device.port = port;
    co_await connectAndCast(std::move(device), std::move(url), std::move(title), std::move(poster));
}

QCoro::Task<> CastNotifier::recast(Millis position, std::optional<QString> poster, QString url, QString title)
{
    if (!m_state.connectedDevice)
        co_return;
    const auto alive = m_alive;
    // Raised for as long as the new cast is being set up. It is lowered only if the notifier still
    // lives, since the member is gone otherwise.
    ++m_recasts;
    const CastDevice device = *m_state.connectedDevice;
    co_await connectAndCast(device, std::move(url), std::move(title), std::move(poster));
    if (!*alive)
        co_return;
    --m_recasts;
    // A LOAD starts at currentTime 0, so position 0 needs no seek.
    if (m_state.casting && position > Millis(0))
        co_await seekTo(position);
}

QCoro::Task<> CastNotifier::stopCasting()
{
    const auto alive = m_alive;
    if (!*alive)
        co_return;
    // Held for the whole stop, since a new cast may replace m_session during the await.
    const std::shared_ptr<CastSession> session = m_session;
    // A stop that fails still ends the cast for the viewer: the state changes either way, and the
    // device stays in it.
    try {
        auto stopping = session->stop();
        co_await std::move(stopping);
    } catch (...) {
    }
    if (!*alive)
        co_return;
    const CastStateChanges stopped = castStopped();
    update(stopped);
}

// Disconnects a session while it is on the closing list, where connectAndCast can wait for it and
// closeSessionsNow can cut it short. The parameter owns the session throughout, as the list refers
// to it only weakly. Errors while closing are dropped.
QCoro::Task<> CastNotifier::closeSession(std::shared_ptr<CastSession> session)
{
    const auto alive = m_alive;
    // A shutdown meanwhile closes it at once, as it does the current one.
    m_closingSessions.push_back(session);
    try {
        // Named outside the co_await: g++ 12 can destroy such temporaries twice in a try.
        auto closing = session->disconnect();
        co_await std::move(closing);
    } catch (...) {
    }
    if (!*alive)
        co_return;
    // Entries whose session was destroyed meanwhile are swept out along with this one.
    std::erase_if(m_closingSessions,
        [&session](const std::weak_ptr<CastSession> &s) { return s.expired() || s.lock() == session; });
}

// This name hides QObject::disconnect inside the class, which is why shutdown spells out the
// qualified call.
QCoro::Task<> CastNotifier::disconnect()
{
    const auto alive = m_alive;
    if (!*alive)
        co_return;
    auto closing = closeSession(m_session);
    co_await std::move(closing);
    if (!*alive)
        co_return;
    const CastStateChanges gone = castDisconnected();
    update(gone);
}

QCoro::Task<> CastNotifier::seekTo(Millis)
{
    co_return;
}

QCoro::Task<> CastNotifier::seekBy(Millis)
{
    co_return;
}

void CastNotifier::skipForward()
{
    const Millis step = m_services.skipStep ? m_services.skipStep() : std::chrono::seconds(10);
    runDetached(seekBy(step), QStringLiteral("cast skip"));
}

void CastNotifier::skipBackward()
{
    const Millis step = m_services.skipStep ? m_services.skipStep() : std::chrono::seconds(10);
    runDetached(seekBy(-step), QStringLiteral("cast skip"));
}

// Looks the notifier up with find rather than through castProvider, whose factory could build one
// just to shut it down.
void shutdownCasting(Scope &scope)
{
    if (auto *notifier = qobject_cast<CastNotifier *>(scope.find(QStringLiteral("castProvider"))))
        notifier->shutdown();
}

// The factory gives each object a parent: the client and the notifier belong to the scope, and the
// discovery belongs to the client it uses, so it is deleted with it.
CastNotifier *castProvider(Scope &scope)
{
    return scope.get<CastNotifier>(QStringLiteral("castProvider"), [](Scope &owner) {
        auto *http = new HttpClient(&owner);
        auto *discovery
            = new CastDiscovery(*http, Clock::system(), CastDiscoverySettings::fromEnv(EnvConfig::load()), http);
        QPointer<Scope> scopePtr(&owner);
        CastNotifier::Services services;
        services.discoverDevices = [discovery]() { return discovery->discoverDevices(); };
        services.makeSession = [] { return std::make_unique<CastSession>(); };
        // Reads the preference on each call, so a changed setting counts at once. The scope is
        // held by a QPointer because the callback may outlive it; ten seconds applies then.
        services.skipStep = [scopePtr]() -> std::chrono::seconds {
            if (!scopePtr)
                return std::chrono::seconds(10);
            return skipDurationProvider(*scopePtr)->value();
        };
        return new CastNotifier(std::move(services), &owner);
    });
}

} // namespace orvanel
