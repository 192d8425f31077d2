/*
 * Keeps a periodic request going to the account service's health path. start() sends one request
 * and arms a repeating timer whose ticks send the next ones. Both run detached through _ping(),
 * while pingNow() hands the same coroutine to its caller. dispose() ends the timer and the client,
 * and a ping begun afterwards finds no client and returns at once.
 */
#include "core/backend/backend_keepalive_service.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"

#include <QPointer>
#include <QUrl>

namespace orvanel {

Q_LOGGING_CATEGORY(lcKeepAlive, "orvanel.keepalive", QtInfoMsg)

BackendKeepAliveService::BackendKeepAliveService(
    const QString &baseUrl, QObject *parent, QNetworkAccessManager *nam, Clock &clock)
    : QObject(parent),
      m_baseUrl(keepAliveBaseUrl(baseUrl)),
      m_healthClient(new HttpClient(this, nam, clock)),
      m_timer(clock)
{
    m_healthClient->setDefaultTimeouts(kConnectTimeout, kReceiveTimeout);
}

BackendKeepAliveService::~BackendKeepAliveService()
{
    dispose();
}

QString BackendKeepAliveService::keepAliveBaseUrl(const QString &baseUrl)
{
    QString url = baseUrl;
    // _ping() appends "/health", so a slash kept here would be doubled: "host/api/" becomes
    // "host/api" and then "host/api/health".
    if (url.endsWith(u'/'))
        url.chop(1);
    return url.isEmpty() ? QString::fromLatin1(kDefaultBackendBaseUrl) : url;
}

void BackendKeepAliveService::start()
{
    runDetached(_ping(), QStringLiteral("keepAlive"));
    if (!m_timer.isActive())
        m_timer.start(
            kPeriod, [this] { runDetached(_ping(), QStringLiteral("keepAlive")); }, /*repeating=*/true);
}

QCoro::Task<> BackendKeepAliveService::pingNow()
{
    return _ping();
}

void BackendKeepAliveService::dispose()
{
    // The timer stops before the client goes. The null pointer lets the destructor call this again
    // after an explicit dispose(), since deleting null does nothing.
    m_timer.stop();
    delete m_healthClient;
    m_healthClient = nullptr;
}

QCoro::Task<> BackendKeepAliveService::_ping()
{
    QPointer<HttpClient> client(m_healthClient);
    if (!client)
        co_return;
    std::exception_ptr failure;
    try {
        HttpRequestOptions options;
        options.url = QUrl(m_baseUrl + QStringLiteral("/health"));
        // m_baseUrl was the last member needed: after the wait only locals are used, so the
        // service may be gone by then.
        auto request = client->send(std::move(options));
        co_await std::move(request);
    } catch (const OperationCancelled &) {
        // A cancelled request says nothing about the service, so it leaves no log line.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Client errors never carry the URL; the text is a fixed sentence or the answer's status.
    if (failure)
        qCInfo(lcKeepAlive).noquote() << QStringLiteral("[KeepAlive] /health failed: ") + exceptionText(failure);
}

BackendKeepAliveService *backendKeepAliveProvider(Scope &scope)
{
    return scope.get<BackendKeepAliveService>(QStringLiteral("backendKeepAliveProvider"), [](Scope &owner) {
        auto *service = new BackendKeepAliveService(orvanelBackendBaseUrlProvider(owner), &owner);
        service->start();
        return service;
    });
}

} // namespace orvanel
