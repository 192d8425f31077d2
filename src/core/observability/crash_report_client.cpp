/*
 * Turns events into JSON reports and delivers them by one of two routes that share prepare.
 * captureEvent hands the body to the thread that owns the HTTP client, where send posts it and
 * m_inFlight counts it for flush; captureEventBlocking, for a dying process, writes it to a socket
 * on the calling thread. The terminate, Qt message and coroutine handlers installed by init feed
 * events into these two. m_mutex guards the options and breadcrumbs, and the hooks run with it
 * released. Until init supplies a DSN, events and breadcrumbs are dropped.
 */
#include "core/observability/crash_report_client.h"

#include "core/utils/async.h"
#include "core/utils/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <qcoro/qcorosignal.h>

Q_LOGGING_CATEGORY(lcCrashReport, "orvanel.observability")

namespace orvanel {

namespace {

constexpr Millis kSendTimeout {15000};

QByteArray authHeaderValue(const CrashDsn &dsn)
{
    return "key=" + dsn.publicKey.toLatin1();
}

// Crash paths cannot rely on the event loop of a dying process: one POST over a blocking
// socket on the calling thread, waiting only for the status line.
bool postBlocking(const CrashDsn &dsn, const QByteArray &body, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Remaining part of one budget shared by connecting, writing and reading: after 1200 ms of
    // 3000, the next wait gets 1800. It never falls below 1, because Qt takes -1 as a wait without
    // limit.
    const auto left = [&] { return static_cast<int>(qMax<qint64>(1, timeoutMs - elapsed.elapsed())); };
    const QUrl &url = dsn.storeUrl;
    const bool tls = url.scheme() == QLatin1String("https");
    const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));

    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->connectToHostEncrypted(url.host(), port);
        if (!ssl->waitForEncrypted(left()))
            return false;
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(url.host(), port);
        if (!socket->waitForConnected(left()))
            return false;
    }

    QByteArray head = "POST " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
    head += "Host: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    head += "Content-Type: application/json\r\n";
    head += "X-Orvanel-Auth: " + authHeaderValue(dsn) + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    // write only fills Qt's buffer; as no event loop is relied on here, these waits are what push
    // the bytes out.
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(left()))
            return false;
    }
    QByteArray answer;
    while (!answer.contains("\r\n") && elapsed.elapsed() < timeoutMs) {
        if (!socket->waitForReadyRead(left()))
            break;
        answer += socket->readAll();
    }
    // "HTTP/1.1 200 OK" splits into three parts and value(1) gives 200. With no answer value(1) is
    // empty, toInt gives 0 and the report counts as undelivered.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    const int status = statusLine.value(1).toInt();
    return status >= 200 && status < 300;
}

// Shared by both crash handlers: the first to set it sends the report, so a crash during
// reporting, or one in another thread, does not start a second.
std::atomic_bool g_crashing {false};
std::terminate_handler g_previousTerminate = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;

[[noreturn]] void onTerminate()
{
    if (!g_crashing.exchange(true)) {
        const std::exception_ptr error = std::current_exception();
        // A live exception brings its throw stack if that was recorded; without an exception, the
        // two innermost frames, normally currentStackTrace and this handler, are left out.
        CrashEvent event = CrashEvent::fromException(
            error, error ? stackTraceFor(error) : currentStackTrace(2), QStringLiteral("terminate"), false);
        event.level = QStringLiteral("fatal");
        if (!error) {
            CrashException &exception = event.exceptions->first();
            exception.type = QStringLiteral("std::terminate");
            exception.value = QStringLiteral("terminate called without an active exception");
        }
        CrashReportClient::instance().captureEventBlocking(std::move(event));
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    // Qt aborts once the handler returns, so the report has to go out now.
    if (type != QtFatalMsg || g_crashing.exchange(true))
        return;
    // There is no exception here, so null goes in and the entry's type and value are set by hand;
    // this needs fromException to supply one entry even for null.
    CrashEvent event = CrashEvent::fromException(nullptr, currentStackTrace(2), QStringLiteral("qt_fatal"), false);
    event.level = QStringLiteral("fatal");
    CrashException &exception = event.exceptions->first();
    exception.type = QStringLiteral("QtFatalMsg");
    exception.value = message;
    CrashReportClient::instance().captureEventBlocking(std::move(event));
}

void onUnhandledTaskError(std::exception_ptr error, const QString &context)
{
    CrashEvent event = CrashEvent::fromException(error, stackTraceFor(error), QStringLiteral("coroutine_root"), false);
    event.tags = StringMap {{QStringLiteral("report_context"), context}};
    CrashReportClient::instance().captureEvent(std::move(event));
}

} // namespace

std::optional<CrashDsn> CrashDsn::parse(const QString &text)
{
    static const QRegularExpression publicKey(QStringLiteral("\\A[0-9a-f]{32}\\z"));
    static const QRegularExpression projectPath(QStringLiteral("\\A/(\\d+)\\z"));
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!publicKey.match(url.userName()).hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch project = projectPath.match(url.path());
    if (!project.hasMatch())
        return std::nullopt;

    CrashDsn dsn;
    dsn.publicKey = url.userName();
    dsn.storeUrl.setScheme(url.scheme());
    dsn.storeUrl.setHost(url.host());
    // port() is -1 when the text names none, and setPort(-1) keeps it unset, so postBlocking falls
    // back to 443 or 80. A project path of /42 becomes /api/42/store/.
    dsn.storeUrl.setPort(url.port());
    dsn.storeUrl.setPath(QStringLiteral("/api/%1/store/").arg(project.captured(1)));
    return dsn;
}

CrashReportClient &CrashReportClient::instance()
{
    // Never destroyed: a crash at exit must still find the client.
    static CrashReportClient *client = new CrashReportClient();
    return *client;
}

// Calling it again replaces the options and drops old breadcrumbs but keeps the HTTP client, which
// sends in flight may still be using.
void CrashReportClient::init(CrashReportOptions options)
{
    {
        QMutexLocker lock(&m_mutex);
        m_options = std::move(options);
        m_breadcrumbs.clear();
        if (!m_http)
            m_http = new HttpClient();
    }
    installIntegrations();
}

// The handlers stay installed and m_http is kept: without a DSN prepare yields nothing, while
// sends already started can finish.
void CrashReportClient::close()
{
    QMutexLocker lock(&m_mutex);
    m_options.dsn.reset();
    m_breadcrumbs.clear();
}

bool CrashReportClient::isEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_options.dsn.has_value();
}

void CrashReportClient::installIntegrations()
{
    static std::atomic_bool installed {false};
    // A second pass would store our own handlers as the previous ones, and each would then call
    // itself without end.
    if (installed.exchange(true))
        return;
    setUnhandledTaskErrorHandler(onUnhandledTaskError);
    g_previousTerminate = std::set_terminate(onTerminate);
    g_previousMessageHandler = qInstallMessageHandler(onQtMessage);
}

void CrashReportClient::addBreadcrumb(const Breadcrumb &breadcrumb)
{
    std::function<std::optional<Breadcrumb>(std::optional<Breadcrumb>)> hook;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_options.dsn)
            return;
        // Copied so that it runs with the lock released; QMutex is not recursive here, and a hook
        // that came back into this client would deadlock.
        hook = m_options.beforeBreadcrumb;
    }
    std::optional<Breadcrumb> kept = hook ? hook(breadcrumb) : std::optional<Breadcrumb>(breadcrumb);
    if (!kept)
        return;
    if (!kept->timestamp.isValid())
        kept->timestamp = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&m_mutex);
    m_breadcrumbs.push_back(std::move(*kept));
    // With a limit of 100 the 101st entry pushes out the oldest; a zero or negative limit keeps
    // none.
    while (static_cast<int>(m_breadcrumbs.size()) > qMax(0, m_options.maxBreadcrumbs))
        m_breadcrumbs.pop_front();
}

// Fills in what the event lacks, applies the hook and serialises the result. Fields the event
// already carries win over the client's. *dsn is written only when reporting is on, so callers
// read it only after getting a body.
std::optional<QByteArray> CrashReportClient::prepare(CrashEvent event, CrashDsn *dsn, bool crashing)
{
    // A crash may strike while this thread holds the lock: do not wait for ever then.
    if (crashing) {
        if (!m_mutex.tryLock(500))
            return std::nullopt;
    } else {
        m_mutex.lock();
    }
    const bool enabled = m_options.dsn.has_value();
    std::function<std::optional<CrashEvent>(CrashEvent)> hook;
    if (enabled) {
        *dsn = *m_options.dsn;
        if (!event.environment)
            event.environment = m_options.environment;
        if (!event.breadcrumbs && !m_breadcrumbs.empty())
            event.breadcrumbs = QList<Breadcrumb>(m_breadcrumbs.begin(), m_breadcrumbs.end());
        hook = m_options.beforeSend;
    }
    m_mutex.unlock();
    if (!enabled)
        return std::nullopt;

    if (event.eventId.isEmpty())
        event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    if (!event.timestamp.isValid())
        event.timestamp = QDateTime::currentDateTimeUtc();
    if (hook) {
        std::optional<CrashEvent> kept = hook(std::move(event));
        if (!kept)
            return std::nullopt;
        return kept->toJson();
    }
    return event.toJson();
}

bool CrashReportClient::captureEvent(CrashEvent event)
{
    CrashDsn dsn;
    std::optional<QByteArray> body = prepare(std::move(event), &dsn, false);
    if (!body)
        return false;
    HttpClient *http = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        http = m_http;
    }
    // Sends on the thread that owns the HTTP client (the UI thread).
    QMetaObject::invokeMethod(http, [this, dsn, body = std::move(*body)] {
        // Runs at once when the caller is already on that thread and is queued otherwise, so the
        // plain int is changed on one thread only.
        ++m_inFlight;
        runDetached(send(dsn, body), QStringLiteral("crash report"));
    });
    return true;
}

// The event first passes prepare, whose lock wait of up to 500 ms comes before timeoutMs starts to
// run. Such a report is not counted in m_inFlight.
bool CrashReportClient::captureEventBlocking(CrashEvent event, int timeoutMs)
{
    CrashDsn dsn;
    std::optional<QByteArray> body = prepare(std::move(event), &dsn, true);
    if (!body)
        return false;
    return postBlocking(dsn, *body, timeoutMs);
}

QCoro::Task<> CrashReportClient::send(CrashDsn dsn, QByteArray body)
{
    // A plain client without hooks: a failing report must never turn into another report.
    HttpRequestOptions options;
    options.setHeader("X-Orvanel-Auth", authHeaderValue(dsn));
    options.connectTimeout = kSendTimeout;
    options.receiveTimeout = kSendTimeout;
    // A report goes to the collector named by the DSN and nowhere else.
    options.redirects = RedirectPolicy::None;
    // A failed post ends here: the counter below is still lowered, and runDetached sees no error
    // to hand to onUnhandledTaskError, which would queue a new report.
    try {
        auto post = m_http->postJson(dsn.storeUrl, std::move(body), std::move(options));
        co_await std::move(post);
    } catch (const std::exception &e) {
        qCWarning(lcCrashReport).noquote() << "[Observability] Crash report not delivered:" << e.what();
    } catch (...) {
        qCWarning(lcCrashReport).noquote() << "[Observability] Crash report not delivered";
    }
    if (--m_inFlight == 0)
        Q_EMIT idle();
}

QCoro::Task<> CrashReportClient::flush()
{
    // Checked again after each idle, since another report may have started before this coroutine
    // resumes.
    while (m_inFlight > 0)
        co_await qCoro(this, &CrashReportClient::idle);
}

int CrashReportClient::inFlight() const
{
    return m_inFlight;
}

} // namespace orvanel
