/*
 * Judges a stream's host by combining two probes that run detached, side by side. Both write into
 * a shared ProbePair, and the check sleeps on it until the answers suffice. An online HEAD answer
 * ends the wait at once; otherwise both answers are needed, and they are weighed in a fixed order.
 */
#include "features/player/stream_connectivity.h"

#include "core/utils/async.h"
#include "core/utils/host_resolver.h"
#include "core/utils/http_client.h"

#include <QHostAddress>
#include <QUrl>

#include <coroutine>
#include <optional>

namespace orvanel {

namespace {

// The two answers as they arrive; the waiter resumes once the combination is known.
struct ProbePair {
    // Both stay empty until their probe has answered, which differs from the answer `unknown`.
    std::optional<StreamConnectivityStatus> head;
    std::optional<StreamConnectivityStatus> dns;
    std::coroutine_handle<> waiter;

    // A DNS answer alone is not enough, even offline, because the HEAD request may still prove the
    // host online.
    bool decided() const { return (head && *head == StreamConnectivityStatus::online) || (head && dns); }
    void wake()
    {
        if (decided()) {
            // Emptying the handle makes the wake-up happen once: after an online HEAD answer, the
            // later DNS answer finds the pair decided too, but no waiter.
            if (auto h = std::exchange(waiter, {}))
                resumeLater(h);
        }
    }
};

struct ProbePairAwaiter {
    std::shared_ptr<ProbePair> pair;
    // If the pair is already decided, wake has run without a waiter, and a suspended check would
    // have nobody left to resume it.
    bool await_ready() const noexcept { return pair->decided(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { pair->waiter = h; }
    void await_resume() const noexcept { }
};

} // namespace

NetworkStreamConnectivityProbe::NetworkStreamConnectivityProbe(Clock &clock, HostResolver *resolver)
    : m_clock(clock),
      m_ownResolver(resolver ? nullptr : std::make_unique<SystemHostResolver>(clock)),
      m_resolver(resolver ? resolver : m_ownResolver.get())
{
}

NetworkStreamConnectivityProbe::~NetworkStreamConnectivityProbe() = default;

QCoro::Task<StreamConnectivityStatus> NetworkStreamConnectivityProbe::_probeStreamHost(QString url)
{
    // A client per probe, closed with it.
    HttpClient client(nullptr, nullptr, m_clock);
    HttpRequestOptions options;
    options.method = "HEAD";
    options.url = QUrl(url);
    options.connectTimeout = kStreamProbeTimeout;
    options.receiveTimeout = kStreamProbeTimeout;
    options.redirects = RedirectPolicy::None;
    // A status such as 404 still proves that the host answers, so it should not end in an
    // exception.
    options.throwOnErrorStatus = false;
    try {
        auto send = client.send(std::move(options));
        co_await std::move(send);
        co_return StreamConnectivityStatus::online;
    } catch (const HttpError &error) {
        switch (error.kind()) {
        case HttpErrorKind::BadStatus:
        case HttpErrorKind::Redirect:
            co_return StreamConnectivityStatus::online;
        case HttpErrorKind::Connection:
            co_return StreamConnectivityStatus::offline;
        default:
            co_return StreamConnectivityStatus::unknown;
        }
    } catch (...) {
        co_return StreamConnectivityStatus::unknown;
    }
}

QCoro::Task<StreamConnectivityStatus> NetworkStreamConnectivityProbe::_probeDnsHost(QString host)
{
    // An address literal has no name to look up; `unknown` leaves the verdict to the HEAD probe.
    if (!QHostAddress(host).isNull())
        co_return StreamConnectivityStatus::unknown;
    auto lookup = m_resolver->lookup(host, kStreamProbeTimeout);
    switch (co_await std::move(lookup)) {
    case HostLookupOutcome::addresses:
        co_return StreamConnectivityStatus::online;
    case HostLookupOutcome::notFound:
        co_return StreamConnectivityStatus::offline;
    default:
        co_return StreamConnectivityStatus::unknown;
    }
}

QCoro::Task<StreamConnectivityStatus> NetworkStreamConnectivityProbe::_checkStreamConnectivity(QString url)
{
    const QUrl parsed(url);
    QString host = parsed.isValid() ? parsed.host().trimmed() : QString();
    // A host still in brackets, such as "[::1]", becomes "::1", the form QHostAddress can parse.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        co_return StreamConnectivityStatus::unknown;

    // Shared, because the check may finish on the HEAD answer while the DNS probe still has to
    // write its own. The lambdas take their values as parameters, which are copied into the
    // coroutine frame; captures would die with the temporary lambda.
    auto pair = std::make_shared<ProbePair>();
    runDetached(
        [](NetworkStreamConnectivityProbe *self, QString target, std::shared_ptr<ProbePair> into) -> QCoro::Task<> {
            auto probe = self->_probeStreamHost(std::move(target));
            into->head = co_await std::move(probe);
            into->wake();
        }(this, url, pair),
        QStringLiteral("stream probe"));
    runDetached(
        [](NetworkStreamConnectivityProbe *self, QString target, std::shared_ptr<ProbePair> into) -> QCoro::Task<> {
            auto probe = self->_probeDnsHost(std::move(target));
            into->dns = co_await std::move(probe);
            into->wake();
        }(this, host, pair),
        QStringLiteral("dns probe"));
    // Named: g++ 12 destroys a co_await temporary twice when it does not suspend.
    ProbePairAwaiter awaiter {pair};
    co_await awaiter;

    // Once the pair is decided `head` is set, but `dns` may be empty when `head` is online, so
    // this test must come before `dns` is read.
    if (*pair->head == StreamConnectivityStatus::online)
        co_return StreamConnectivityStatus::online;
    if (*pair->dns == StreamConnectivityStatus::offline)
        co_return StreamConnectivityStatus::offline;
    // A failed connection counts as offline here just when DNS could not tell. If the name did
    // resolve, the result is `unknown`.
    if (*pair->head == StreamConnectivityStatus::offline && *pair->dns == StreamConnectivityStatus::unknown)
        co_return StreamConnectivityStatus::offline;
    co_return StreamConnectivityStatus::unknown;
}

} // namespace orvanel
