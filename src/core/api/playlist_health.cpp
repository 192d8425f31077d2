/*
 * Probes a playlist's provider and keeps a running verdict on it. A probe asks an Xtream server
 * for the account info, or an M3U link for a single byte, and turns the answer or the exception
 * into a health value. The monitor runs on a single timer: its callback starts _probe, which
 * publishes the result and arms the timer again. Credential changes, playback, resuming and
 * catalog loads restart, hold back or shorten that cycle. A generation number ties each timer and
 * probe to its playlist, and a load count tells whether a catalog load overtook the probe.
 */
#include "core/api/playlist_health.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/async.h"
#include "core/utils/error_words.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QPointer>

#include <memory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcHealth, "orvanel.health")

namespace {
constexpr Millis kProbeTimeout {5'000};
constexpr Millis kRetryDelay {5'000};
constexpr qint64 kSlowLatencyMs = 2'000;

PlaylistHealth _reachable(qint64 latencyMs, std::optional<XtreamAccountInfo> accountInfo)
{
    PlaylistHealth health;
    // The limit itself is slow: 1999 ms gives online, 2000 ms gives slow.
    health.status = latencyMs >= kSlowLatencyMs ? PlaylistHealthStatus::slow : PlaylistHealthStatus::online;
    health.latencyMs = latencyMs;
    health.accountInfo = std::move(accountInfo);
    return health;
}

// The error status of a server's answer (a connection failure has none).
std::optional<int> _answeredStatus(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        // A bad status of 404 gives 404. Another kind of HttpError, any other exception or a
        // status below 400 gives none.
        const std::optional<int> status = e.kind() == HttpErrorKind::BadStatus ? e.httpStatus() : std::nullopt;
        return status && *status >= 400 ? status : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

PlaylistHealth _unreachable(const std::exception_ptr &error)
{
    // Error texts are fixed sentences, but a URL must never reach the log.
    qCWarning(lcHealth).noquote() << "[HEALTH] provider probe failed: " + errorKindForLog(error) + QStringLiteral(": ")
            + scrubSensitiveText(exceptionText(error));
    PlaylistHealth health;
    health.errorStatus = _answeredStatus(error);
    return health;
}

QCoro::Task<XtreamAccountInfo> fetchAccountInfo(Credential credential, Clock *clock)
{
    // The client and the service live in this coroutine's frame until the request ends. Returning
    // the service's task without awaiting it here would destroy the service while the request
    // still ran.
    auto client = std::make_shared<XtreamClient>(credential.baseUrl(), kProbeTimeout, kProbeTimeout, nullptr, *clock);
    const XtreamService service(client, credential);
    co_return co_await service.getAccountInfo();
}

QCoro::Task<PlaylistHealth> _probeXtream(Credential credential, Clock &clock)
{
    const qint64 started = clock.monotonicMs();
    auto fetch = fetchAccountInfo(std::move(credential), &clock);
    try {
        XtreamAccountInfo info = co_await std::move(fetch);
        // The latency spans the whole account request, whereas the M3U probe stops counting at the
        // answer's head.
        co_return _reachable(clock.monotonicMs() - started, std::move(info));
    } catch (...) {
        co_return _unreachable(std::current_exception());
    }
}

// The answer's head is when the probe judges: it stops there, so a server that ignores the
// range and streams without end (or an error page) is never read from.
struct HeadSeen {
    qint64 atMs = 0;
};

QCoro::Task<HttpResponse> sendRangeProbe(HttpClient *http, QUrl url, std::shared_ptr<HeadSeen> head, Clock *clock)
{
    HttpRequestOptions options;
    options.url = std::move(url);
    options.setHeader("range", "bytes=0-0");
    options.connectTimeout = kProbeTimeout;
    options.receiveTimeout = kProbeTimeout;
    // An error status comes back as a response, so _verdictOf judges it instead of the exception
    // path.
    options.throwOnErrorStatus = false;
    options.onHead = [head, clock](const HttpResponse &) {
        head->atMs = clock->monotonicMs();
        return false; // the head is the answer
    };
    co_return co_await http->send(std::move(options));
}

// A verdict from an answer's status, timed at its head.
PlaylistHealth _verdictOf(int status, qint64 latencyMs)
{
    // A 206 or a redirect status counts as reachable. A 404 is unreachable with errorStatus 404,
    // and a status below 200 is unreachable without one.
    if (status >= 200 && status <= 399)
        return _reachable(latencyMs, std::nullopt);
    qCWarning(lcHealth).noquote() << QStringLiteral("[HEALTH] provider probe failed: HTTP ") + QString::number(status);
    PlaylistHealth health;
    if (status >= 400)
        health.errorStatus = status;
    return health;
}

QCoro::Task<PlaylistHealth> _probeM3u(std::optional<QString> url, Clock &clock)
{
    if (!url || trimUnicode(*url).isEmpty())
        co_return PlaylistHealth::unreachable();
    const QUrl target(trimUnicode(*url));
    HttpClient http(nullptr, nullptr, clock);
    // Shared with the head callback, which writes the arrival time that is read here once the send
    // has ended.
    auto head = std::make_shared<HeadSeen>();
    const qint64 started = clock.monotonicMs();
    auto send = sendRangeProbe(&http, target, head, &clock);
    try {
        const HttpResponse response = co_await std::move(send);
        co_return _verdictOf(response.status, head->atMs - started);
    } catch (...) {
        co_return _unreachable(std::current_exception());
    }
}

QCoro::Task<PlaylistHealth> _probeOnce(const Credential &credential, Clock &clock)
{
    if (credential.isM3u())
        return _probeM3u(credential.m3uUrl, clock);
    return _probeXtream(credential, clock);
}
} // namespace

const PlaylistHealth &PlaylistHealth::unreachable()
{
    static const PlaylistHealth value;
    return value;
}

QCoro::Task<PlaylistHealth> probePlaylistHealth(Credential credential, Clock &clock)
{
    PlaylistHealth first = co_await _probeOnce(credential, clock);
    // Any unreachable result gets the second try, a 404 included. The second answer stands
    // whatever it is, and its latency is measured afresh, without the wait.
    if (first.status != PlaylistHealthStatus::unreachable)
        co_return first;
    co_await sleepFor(clock, kRetryDelay);
    co_return co_await _probeOnce(credential, clock);
}

// --- Monitor -----------------------------------------------------------------------------

PlaylistHealthMonitor::PlaylistHealthMonitor(
    CredentialNotifier &credential, AppForegroundGate &gate, Clock &clock, Probe probe, QObject *parent)
    : QObject(parent), m_credential(&credential), m_gate(&gate), m_clock(&clock), m_probe(std::move(probe))
{
    if (!m_probe) {
        // The default probe captures the clock and not the monitor, so it does not depend on the
        // monitor while it runs.
        Clock *probeClock = m_clock;
        m_probe = [probeClock](Credential c) { return probePlaylistHealth(std::move(c), *probeClock); };
    }
    connect(m_credential, &CredentialNotifier::changed, this, &PlaylistHealthMonitor::build);
    // The signal covers later changes only; a credential that is already present is picked up by
    // this call.
    build();
}

PlaylistHealthMonitor::~PlaylistHealthMonitor()
{
    cancelTimer();
}

void PlaylistHealthMonitor::setState(std::optional<PlaylistHealthReport> state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void PlaylistHealthMonitor::cancelTimer()
{
    if (m_timer)
        m_clock->cancel(*m_timer);
    m_timer.reset();
}

void PlaylistHealthMonitor::build()
{
    // A probe still running for the old playlist keeps the old number, so it ends without
    // publishing or scheduling. Its last probe time is cleared as well, so it cannot delay the new
    // playlist.
    ++m_generation;
    cancelTimer();
    m_lastProbeAt.reset();
    if (m_credential->state())
        _schedule(kFirstProbeDelay);
    setState(std::nullopt);
}

void PlaylistHealthMonitor::_schedule(Millis delay)
{
    cancelTimer();
    // While a player runs no timer is armed; the last onPlaybackEnded schedules again.
    if (m_activePlaybacks > 0)
        return;
    const int generation = m_generation;
    QPointer<PlaylistHealthMonitor> self(this);
    m_timer = m_clock->schedule(delay, [self, generation] {
        if (!self)
            return;
        self->m_timer.reset();
        if (self->m_generation != generation)
            return;
        runDetached(self->_probe(generation), QStringLiteral("playlistHealthProbe"));
    });
}

QCoro::Task<> PlaylistHealthMonitor::_probe(int generation, bool ignorePlaybackGate)
{
    m_timer.reset();
    // One probe per generation at a time. Comparing generations, rather than using a plain flag,
    // lets a new playlist's probe start while the old one's is still waiting.
    if (m_probeInFlightGeneration == generation || (m_activePlaybacks > 0 && !ignorePlaybackGate))
        co_return;
    const std::optional<Credential> credential = m_credential->state();
    if (!credential)
        co_return;
    if (m_gate->enabled() && !m_gate->isForeground()) {
        // In the background nothing is sent; the timer is only armed again, and the gate is read
        // anew when it fires.
        _schedule(_delayUntilNextProbe());
        co_return;
    }

    QPointer<PlaylistHealthMonitor> self(this);
    m_probeInFlightGeneration = generation;
    const int loadCount = m_loadCount;
    std::optional<PlaylistHealth> result;
    auto probe = m_probe(*credential);
    try {
        result = co_await std::move(probe);
    } catch (...) {
        qCWarning(lcHealth).noquote() << "[HEALTH] monitor probe threw: "
                + scrubSensitiveText(exceptionText(std::current_exception()));
    }
    // The monitor may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // A newer playlist's probe may have taken the marker over; only the probe that still owns it
    // clears it.
    if (m_probeInFlightGeneration == generation)
        m_probeInFlightGeneration.reset();

    if (generation != m_generation)
        co_return;
    // Set even when the probe threw or its answer is dropped, so the next delay counts from this
    // attempt.
    m_lastProbeAt = m_clock->monotonicMs();
    if (result && loadCount == m_loadCount)
        _publish(*result);
    _schedule(_delayUntilNextProbe());
}

void PlaylistHealthMonitor::_publish(const PlaylistHealth &health)
{
    const bool wasUnreachable = m_state && !m_state->isReachable();
    const bool nowUnreachable = health.status == PlaylistHealthStatus::unreachable;
    // A notice marks a change between reachable and unreachable. A first verdict counts only when
    // unreachable, and a recovery from a stale verdict passes without a notice, as that verdict
    // was no longer to be shown.
    if (wasUnreachable != nowUnreachable && (!m_state || !m_state->stale)) {
        ++m_noticeCount;
        if (nowUnreachable) {
            qCInfo(lcHealth).noquote() << QStringLiteral("[HEALTH] provider silent, notice #")
                    + QString::number(m_noticeCount);
        } else {
            qCInfo(lcHealth).noquote() << QStringLiteral("[HEALTH] provider back (")
                    + QString::number(health.latencyMs.value_or(0)) + QStringLiteral(" ms), notice #")
                    + QString::number(m_noticeCount);
        }
    }
    PlaylistHealthReport report;
    report.health = health;
    report.noticeCount = m_noticeCount;
    // A failure reported during playback can bring an unreachable verdict while a player still
    // runs; it is stale from the start.
    report.stale = nowUnreachable && m_activePlaybacks > 0;
    setState(report);
}

void PlaylistHealthMonitor::_markVerdictStale()
{
    if (!m_state || m_state->stale || m_state->isReachable())
        return;
    PlaylistHealthReport report = *m_state;
    report.stale = true;
    setState(report);
}

Millis PlaylistHealthMonitor::_delayUntilNextProbe() const
{
    if (m_state && m_state->stale)
        return kShortDelay;
    const Millis period = m_state && !m_state->isReachable() ? kUnreachablePeriod : kPeriod;
    if (!m_lastProbeAt)
        return kShortDelay;
    // An unreachable verdict 20 s old leaves 60 - 20 = 40 s. A reachable one 599 s old leaves 1 s,
    // which is raised to the 3 s minimum, as is an overdue probe.
    const Millis remaining = period - Millis(m_clock->monotonicMs() - *m_lastProbeAt);
    return remaining > kShortDelay ? remaining : kShortDelay;
}

void PlaylistHealthMonitor::onAppResumed()
{
    if (m_activePlaybacks > 0)
        return;
    if (!m_credential->state())
        return;
    _markVerdictStale();
    _schedule(kShortDelay);
}

void PlaylistHealthMonitor::onPlaybackStarted()
{
    // A count and not a flag, since players may overlap: with two running, the first to end leaves
    // the timer off. A probe already under way is not stopped.
    ++m_activePlaybacks;
    _markVerdictStale();
    cancelTimer();
}

void PlaylistHealthMonitor::onPlaybackEnded()
{
    // An end without a matching start must not take the count below zero, or the next playback
    // would not hold probes back.
    if (m_activePlaybacks > 0)
        --m_activePlaybacks;
    if (m_activePlaybacks < 1)
        _schedule(_delayUntilNextProbe());
}

void PlaylistHealthMonitor::onPlaybackFailed()
{
    if (!m_credential->state())
        return;
    const qint64 now = m_clock->monotonicMs();
    // The spacing counts from the last failure let through, not from periodic probes: after one at
    // 0 s, another at 29 s is ignored and one at 30 s probes.
    if (m_lastFailureProbeAt && now - *m_lastFailureProbeAt < kFailureProbeSpacing.count())
        return;
    m_lastFailureProbeAt = now;
    // The pending timer can go because the probe started here, or the one already in flight,
    // schedules the next when it ends.
    cancelTimer();
    runDetached(_probe(m_generation, /*ignorePlaybackGate=*/true), QStringLiteral("playlistHealthProbe"));
}

void PlaylistHealthMonitor::onPlaylistLoaded()
{
    if (!m_credential->state() || !m_state || m_state->isReachable())
        return;
    // A probe that started before the load ended would bring the old verdict back: its answer
    // is dropped, and its end schedules the next probe.
    ++m_loadCount;
    // Being stale also cuts the next delay to 3 s, so a probe in flight is followed by a new one
    // soon after it ends.
    _markVerdictStale();
    if (m_probeInFlightGeneration != m_generation)
        _schedule(kShortDelay);
}

PlaylistHealthMonitor *findPlaylistHealthMonitor(Scope &scope)
{
    return qobject_cast<PlaylistHealthMonitor *>(scope.find(kPlaylistHealthMonitorKey));
}

PlaylistHealthMonitor *playlistHealthMonitorProvider(Scope &scope)
{
    return scope.get<PlaylistHealthMonitor>(kPlaylistHealthMonitorKey, [](Scope &owner) {
        // The scope is the parent and so owns the monitor; the empty probe makes the constructor
        // install the default one.
        return new PlaylistHealthMonitor(
            *credentialProvider(owner), appForegroundGateProvider(), Clock::system(), {}, &owner);
    });
}

} // namespace orvanel
