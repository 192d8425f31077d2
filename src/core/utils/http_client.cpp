/*
 * Sends HTTP requests over QNetworkAccessManager and turns Qt's signals into one awaited result, a
 * response or an exception. Sending runs the request hooks, awaits the exchange, and offers a
 * failure to the error hooks before deciding whether to throw it. The exchange has two nested
 * loops: the outer one starts a reply for each redirect hop, the inner one looks at that reply
 * again after each wake-up. Signals, timers and cancellation do not touch the reply themselves;
 * they set flags in a shared WaitState and wake the loop. The client or its network manager may be
 * destroyed during a wait, so both are held by guarded pointers and checked after resuming.
 */
#include "core/utils/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace orvanel {

// The threshold is info, so the qCDebug traces below stay silent until a logging rule enables
// them.
Q_LOGGING_CATEGORY(lcHttp, "orvanel.http", QtInfoMsg)

namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins. An absent header and one with an empty value both give an empty result, so
// callers cannot tell them apart.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

void eraseHeader(QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    headers.removeIf([&](const auto &entry) { return sameName(entry.first, name); });
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

int defaultPort(const QUrl &url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Other 3xx statuses, such as 300 and 304, are returned as ordinary answers even when they carry a
// Location.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether the transfer failed. Qt also reports statuses of 400 and above as errors of its
// own (404 → ContentNotFoundError, 400 → ProtocolInvalidOperationError, ...); those are
// answers, judged by their status, even when their body broke off.
bool transferFailed(QNetworkReply::NetworkError error, int status)
{
    // A 200 whose connection broke off is a failure; a 404 with ContentNotFoundError is not, and
    // goes on to become a BadStatus error.
    return error != QNetworkReply::NoError && status < 400;
}

// Whether a body ended before the length its head declared. Qt can end a reply the server cut
// short without an error; such a body is a broken transfer, not an answer. A compressed body is
// left alone: its declared length is of the compressed bytes, and Qt hands over the inflated ones.
bool bodyCutShort(const HttpResponse &response, qint64 received, const QByteArray &verb)
{
    // These answers have no body, though their head may still declare the length one would have
    // had.
    if (verb == "HEAD" || response.status == 204 || response.status == 304)
        return false;
    const QByteArray encoding = response.header("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    // A missing or non-numeric length leaves ok false and the body is accepted. With 1000 declared
    // and 600 received the body is cut short; receiving more than declared is not reported here.
    bool ok = false;
    const qint64 declared = response.header("Content-Length").trimmed().toLongLong(&ok);
    return ok && declared >= 0 && received < declared;
}

// A fixed text per failure: QNetworkReply::errorString() repeats the URL.
QString connectionFailureText(QNetworkReply::NetworkError error)
{
    // isServerUnreachable recognises failures by these texts, so codes that share a text are
    // treated alike there.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed by the server");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Connection timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Secure connection failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Network unavailable");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Proxy failure");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::UnknownContentError: // below 400 only: a body that cannot be decoded
        return QStringLiteral("Malformed answer");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Unsupported protocol");
    default:
        return QStringLiteral("Network error %1").arg(static_cast<int>(error));
    }
}

// Groups Qt's codes by whether a retry could help; whatever is not listed, proxy failures
// included, counts as Connection.
HttpErrorKind transportFailureKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::Certificate;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::UnknownContentError:
        return HttpErrorKind::Protocol;
    default:
        return HttpErrorKind::Connection;
    }
}

// What the exchange loop waits on: any signal of the reply, a time-out or a cancellation
// marks the state dirty and resumes the loop, which then looks at everything afresh. The
// loop resumes from the event loop, never inside a reply's signal, and not at all once its
// frame (which owns the state) is gone.
struct WaitState : std::enable_shared_from_this<WaitState> {
    // Remembers a change that comes while the loop is running, so the next wait returns at once
    // instead of missing it.
    bool dirty = false;
    // True while a zero timer is pending, so a burst of signals leads to a single resume.
    bool resumeQueued = false;
    bool connectTimedOut = false;
    bool receiveTimedOut = false;
    bool cancelled = false;
    bool replyGone = false;
    // Set only for requests with receiveTimeoutCoversHead, and reset on every redirect hop.
    bool requestSent = false;
    // Non-null only while the loop is suspended in Changed.
    std::coroutine_handle<> waiter;

    void wake()
    {
        dirty = true;
        // Without a waiter the loop is still running, and the dirty flag alone makes it look
        // again.
        if (!waiter || resumeQueued)
            return;
        resumeQueued = true;
        // The weak pointer keeps a queued resume from prolonging the state's life: once the frame
        // is gone the lock fails and the dead handle is never touched.
        QTimer::singleShot(0, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before resuming, because the loop may suspend again inside resume() and must
            // be able to queue its next wake-up.
            self->resumeQueued = false;
            // The handle is taken out first: the resumed loop may store a new one before resume()
            // returns, and clearing it afterwards would lose that one.
            if (auto h = std::exchange(self->waiter, {}))
                h.resume();
        });
    }
};

// Awaiting this suspends until the next wake(), or not at all if one came since the last wait. It
// carries no result: the loop must check every flag itself.
struct Changed {
    WaitState &state;
    bool await_ready() noexcept { return std::exchange(state.dirty, false); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state.waiter = h; }
    void await_resume() noexcept { state.dirty = false; }
};

// Owns one in-flight reply: our connections go with `context`, and an unfinished reply is
// aborted. The reply itself is deleted later, never inside one of its own signals.
struct ReplyHolder {
    // Becomes null if the manager deletes the reply first, so the destructor does not touch a dead
    // object.
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    explicit ReplyHolder(QNetworkReply *r) : reply(r) { }
    ReplyHolder(const ReplyHolder &) = delete;
    ReplyHolder &operator=(const ReplyHolder &) = delete;
    ~ReplyHolder()
    {
        // Disconnects before the abort, because abort() emits finished() synchronously and would
        // otherwise wake a loop that is already leaving this reply.
        context.reset();
        if (reply) {
            if (!reply->isFinished())
                reply->abort();
            reply->deleteLater();
        }
    }
};

// Verbs are compared in upper case, which exchange() ensures. GET and DELETE with a body go
// through sendCustomRequest, since the dedicated calls used here take none.
QNetworkReply *startRequest(
    QNetworkAccessManager &nam, const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body)
{
    if (verb == "GET" && body.isEmpty())
        return nam.get(request);
    if (verb == "HEAD")
        return nam.head(request);
    if (verb == "POST")
        return nam.post(request, body);
    if (verb == "PUT")
        return nam.put(request, body);
    if (verb == "DELETE" && body.isEmpty())
        return nam.deleteResource(request);
    return nam.sendCustomRequest(request, verb, body);
}

QNetworkRequest buildRequest(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    // Redirects are followed by hand, so the policy and the scheme check stay ours.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // setRawHeader replaces an earlier value of the same name, so repeated headers are joined
    // first: Accept "a" and accept "b" go out as Accept "a, b", under the first spelling.
    QList<QPair<QByteArray, QByteArray>> merged;
    for (const auto &header : headers) {
        // A plain reference: clang 14 cannot capture a structured binding.
        const QByteArray &name = header.first;
        auto it = std::find_if(merged.begin(), merged.end(), [&](const auto &e) { return sameName(e.first, name); });
        if (it == merged.end())
            merged.append(header);
        else
            it->second += ", " + header.second;
    }
    for (const auto &[name, value] : merged)
        request.setRawHeader(name, value);
    return request;
}

} // namespace

void HttpRequestOptions::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Erasing before appending leaves exactly one entry of that name, now last in the list.
    eraseHeader(headers, name);
    headers.append({name, value});
}

QByteArray HttpRequestOptions::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

void HttpRequestOptions::removeHeader(const QByteArray &name)
{
    eraseHeader(headers, name);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

HttpError::HttpError(HttpErrorKind kind, QString message, std::optional<HttpResponse> response)
    : AppException(std::move(message)), m_kind(kind), m_response(std::move(response))
{
}

QString httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::Connection:
        return QStringLiteral("connectionError");
    case HttpErrorKind::BadStatus:
        return QStringLiteral("badResponse");
    case HttpErrorKind::Cancelled:
        return QStringLiteral("cancel");
    case HttpErrorKind::Redirect:
        return QStringLiteral("redirect");
    case HttpErrorKind::Certificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::Protocol:
        return QStringLiteral("protocol");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind is not named.
    return QStringLiteral("unknown");
}

bool isServerUnreachable(const HttpError &error)
{
    // A response attached to the error means a head had arrived, so the server was reached.
    if (error.kind() != HttpErrorKind::Connection || error.response())
        return false;
    static const QNetworkReply::NetworkError unreachable[]
        = {QNetworkReply::ConnectionRefusedError, QNetworkReply::HostNotFoundError, QNetworkReply::TimeoutError,
            QNetworkReply::TemporaryNetworkFailureError, QNetworkReply::ProxyConnectionRefusedError,
            QNetworkReply::ProxyNotFoundError, QNetworkReply::ProxyTimeoutError};
    for (const auto code : unreachable) {
        // HttpError does not keep Qt's error code, so its text is compared with the one each code
        // produces. "HTTP client closed" and "Unsupported address" are Connection failures too,
        // but match none of these.
        if (error.message() == connectionFailureText(code))
            return true;
    }
    return false;
}

std::optional<int> HttpError::httpStatus() const
{
    if (m_kind == HttpErrorKind::BadStatus && m_response)
        return m_response->status;
    return std::nullopt;
}

// A manager created here is a child of the client and dies with it; one passed in is not taken
// over. The clock is kept by pointer and must outlive its use by requests.
HttpClient::HttpClient(QObject *parent, QNetworkAccessManager *nam, Clock &clock)
    : QObject(parent), m_nam(nam ? nam : new QNetworkAccessManager(this)), m_clock(&clock)
{
}

HttpClient::~HttpClient() = default;

// Read when an exchange starts, so a change does not affect requests already in flight. An empty
// value means no limit.
void HttpClient::setDefaultTimeouts(std::optional<Millis> connect, std::optional<Millis> receive)
{
    m_defaultConnect = connect;
    m_defaultReceive = receive;
}

void HttpClient::addRequestHook(RequestHook hook)
{
    m_requestHooks.push_back(std::move(hook));
}

void HttpClient::addErrorHook(ErrorHook hook)
{
    m_errorHooks.push_back(std::move(hook));
}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl &url, HttpRequestOptions options)
{
    options.method = "GET";
    options.url = url;
    return send(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::postJson(const QUrl &url, QByteArray json, HttpRequestOptions options)
{
    options.method = "POST";
    options.url = url;
    options.body = std::move(json);
    // Checked after the caller's options are in place, so a Content-Type given there is kept.
    if (options.header("Content-Type").isEmpty())
        options.setHeader("Content-Type", "application/json");
    return send(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequestOptions options)
{
    // Tells after each wait whether the client still exists; members must not be read once this is
    // null.
    QPointer<HttpClient> self(this);
    const auto closed = [] { return HttpError(HttpErrorKind::Connection, QStringLiteral("HTTP client closed")); };
    if (options.cancel)
        options.cancel->throwIfCancelled();

    // Copies: a hook may add hooks, and the callables must outlive their coroutines.
    const auto requestHooks = m_requestHooks;
    // Hooks run one after another on the same options, so each sees the changes of those before
    // it. An exception from a hook ends the send without reaching the error hooks.
    for (const auto &hook : requestHooks) {
        co_await hook(options);
        if (!self)
            throw closed();
        if (options.cancel)
            options.cancel->throwIfCancelled();
    }

    // Kept outside the handler because co_await is not allowed inside a catch block, and the error
    // hooks have to be awaited.
    std::optional<HttpError> failure;
    try {
        // exchange() takes the options by reference; they live in this frame, which stays alive
        // until the exchange has been awaited.
        auto exchanged = exchange(options);
        co_return co_await std::move(exchanged);
    } catch (const HttpError &error) {
        // Only HttpError is kept for the hooks; OperationCancelled passes straight through to the
        // caller.
        failure = error;
    }
    if (!self)
        throw *failure;

    const auto errorHooks = m_errorHooks;
    for (const auto &hook : errorHooks) {
        std::optional<HttpResponse> recovered = co_await hook(options, *failure);
        if (recovered)
            co_return std::move(*recovered);
        // Leaves the loop rather than throwing, so the choice below between returning and throwing
        // still applies.
        if (!self)
            break;
    }
    // With throwOnErrorStatus off, a 404 that no hook recovered is returned here as a normal
    // response.
    if (failure->kind() == HttpErrorKind::BadStatus && !options.throwOnErrorStatus && failure->response())
        co_return *failure->response();
    throw *failure;
}

QCoro::Task<HttpResponse> HttpClient::exchange(const HttpRequestOptions &options)
{
    // Everything needed from the client is taken before the first suspension; it may be
    // destroyed while the request is in flight.
    QPointer<QNetworkAccessManager> nam(m_nam);
    Clock &clock = *m_clock;
    // A time-out set on the request wins over the client's default; with neither, that wait is
    // unlimited.
    const std::optional<Millis> connectTimeout = options.connectTimeout ? options.connectTimeout : m_defaultConnect;
    const std::optional<Millis> receiveTimeout = options.receiveTimeout ? options.receiveTimeout : m_defaultReceive;

    // Verb, body, address and headers are working copies, because a redirect may rewrite them
    // while the caller's options stay as they were.
    QByteArray verb = options.method.toUpper();
    QByteArray body = options.body;
    QUrl url = options.url;
    QList<QPair<QByteArray, QByteArray>> headers = options.headers;
    int redirects = 0;

    // One state serves all hops, so a cancellation that arrives between two replies is still seen
    // by the next.
    auto state = std::make_shared<WaitState>();
    const std::weak_ptr<WaitState> weak = state;
    int cancelId = 0;
    if (options.cancel) {
        options.cancel->throwIfCancelled();
        cancelId = options.cancel->onCancel([weak] {
            if (auto s = weak.lock()) {
                s->cancelled = true;
                s->wake();
            }
        });
    }
    // Runs on every way out, exceptions and a destroyed frame included, so the token keeps no
    // callback of a finished request.
    const auto forgetCancel = qScopeGuard([&] {
        if (options.cancel && cancelId)
            options.cancel->disconnect(cancelId);
    });
    // The application's close aborts the request like a cancellation: an answer may be long
    // in coming, and what the caller goes on with is about to be freed.
    throwIfClosing();
    const ClosingWake closing([weak] {
        if (auto s = weak.lock()) {
            s->cancelled = true;
            s->wake();
        }
    });

    for (;;) {
        // Concerns the address first asked for; redirect targets are checked below and fail with
        // the Redirect kind instead.
        if (!url.isValid() || !isHttpScheme(url))
            throw HttpError(HttpErrorKind::Connection, QStringLiteral("Unsupported address"));
        if (!nam)
            throw HttpError(HttpErrorKind::Connection, QStringLiteral("HTTP client closed"));

        // Lives for one hop. Leaving the pass, by redirect, return or exception, aborts a reply
        // that is still running and schedules its deletion.
        ReplyHolder holder(startRequest(*nam, buildRequest(url, headers), verb, body));
        QNetworkReply *reply = holder.reply;
        if (options.readBufferSize > 0)
            reply->setReadBufferSize(options.readBufferSize);
        QObject *context = holder.context.get();
        const auto wake = [state] { state->wake(); };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, context, wake);
        QObject::connect(reply, &QNetworkReply::readyRead, context, wake);
        QObject::connect(reply, &QNetworkReply::finished, context, wake);
        // A mark left from the previous hop would stop the new connect timer before this request
        // was sent.
        state->requestSent = false;
        if (options.receiveTimeoutCoversHead) {
            QObject::connect(reply, &QNetworkReply::requestSent, context, [state] {
                state->requestSent = true;
                state->wake();
            });
        }
        QObject::connect(reply, &QObject::destroyed, context, [weak] {
            // The manager went away with the reply.
            if (auto s = weak.lock()) {
                s->replyGone = true;
                s->wake();
            }
        });

        // Both timers belong to one hop, so after a redirect the connect time-out starts again in
        // full.
        ClockTimer connectTimer(clock);
        ClockTimer receiveTimer(clock);
        if (connectTimeout) {
            connectTimer.start(*connectTimeout, [weak] {
                if (auto s = weak.lock()) {
                    s->connectTimedOut = true;
                    s->wake();
                }
            });
        }

        HttpResponse response;
        response.finalUrl = url;
        // Counted apart from response.body, which stays empty when streaming, so that the length
        // check covers streamed bodies too.
        qint64 received = 0;
        bool headSeen = false;
        bool streaming = false;
        // Tells the code after the inner loop why it ended: set for a redirect to follow, empty
        // for a complete answer.
        std::optional<QUrl> redirectTarget;
        bool waitingForHead = false;
        const auto startReceiveTimer = [&] {
            if (!receiveTimeout)
                return;
            receiveTimer.start(*receiveTimeout, [weak] {
                if (auto s = weak.lock()) {
                    s->receiveTimedOut = true;
                    s->wake();
                }
            });
        };

        for (;;) {
            // Cancellation and time-outs are checked before the reply, so they win over data that
            // arrived in the same wake-up.
            if (state->cancelled)
                throw OperationCancelled();
            if (state->connectTimedOut)
                throw HttpError(HttpErrorKind::ConnectTimeout, QStringLiteral("The server did not answer in time"));
            if (state->receiveTimedOut) {
                // Carries whatever had arrived. If the time-out struck before the head, the
                // response has status 0 and no headers.
                throw HttpError(
                    HttpErrorKind::ReceiveTimeout, QStringLiteral("The server stopped sending data"), response);
            }
            // Must come before any use of the reply below: the raw pointer is not cleared when the
            // manager deletes it.
            if (state->replyGone || !reply)
                throw HttpError(HttpErrorKind::Connection, QStringLiteral("HTTP client closed"));

            // waitingForHead makes this run once per hop; otherwise every wake-up would start the
            // receive time-out afresh.
            if (!headSeen && state->requestSent && !waitingForHead) {
                // Connected: from here on the wait is for response data.
                waitingForHead = true;
                connectTimer.stop();
                startReceiveTimer();
            }

            if (!headSeen) {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // The status attribute stays invalid until the head has been parsed, so earlier
                // wake-ups fall through to the checks below.
                if (status.isValid()) {
                    headSeen = true;
                    connectTimer.stop();
                    response.status = status.toInt();
                    response.headers = reply->rawHeaderPairs();
                    const QByteArray location = response.header("Location").trimmed();
                    if (isRedirectStatus(response.status) && !location.isEmpty()
                        && options.redirects != RedirectPolicy::None) {
                        redirectTarget = url.resolved(QUrl::fromEncoded(location));
                        // Leaves without reading the redirect's body.
                        break;
                    }
                    // Asked once per answer and before any body is read. Returning here also skips
                    // the status check below.
                    if (options.onHead && !options.onHead(response)) {
                        qCDebug(lcHttp).noquote() << "[HTTP]" << verb << "->" << response.status << "(head only)";
                        co_return response;
                    }
                    streaming = options.onChunk && response.status < 400;
                    startReceiveTimer();
                }
            }

            if (headSeen) {
                const QByteArray data = reply->readAll();
                if (!data.isEmpty()) {
                    received += data.size();
                    // Each chunk grants the full time again, so this limits silence, not total
                    // duration: with a 30 s limit, a chunk every 20 s can go on for hours.
                    if (receiveTimer.isActive())
                        receiveTimer.restart();
                    // The view points into data and is valid only during the call; a callback that
                    // needs the bytes later must copy them.
                    if (streaming)
                        options.onChunk(QByteArrayView(data));
                    else
                        response.body += data;
                    // The callback may have cancelled; look again before waiting.
                    continue;
                }
            }

            // After the head, this is reached only when nothing is left to read, so the last bytes
            // of a body are taken before the reply is judged.
            if (reply->isFinished()) {
                const QNetworkReply::NetworkError error = reply->error();
                if (error == QNetworkReply::OperationCanceledError && state->cancelled)
                    throw OperationCancelled();
                // A reply that ends without a head is a failure even when Qt reports no error; its
                // text is then "Network error 0".
                if (!headSeen || transferFailed(error, response.status)) {
                    qCDebug(lcHttp).noquote() << "[HTTP]" << verb << "failed:" << connectionFailureText(error);
                    throw HttpError(transportFailureKind(error), connectionFailureText(error),
                        headSeen ? std::optional<HttpResponse>(response) : std::nullopt);
                }
                // Reported as a connection closed by the server, with the partial response
                // attached. Error statuses are exempt and keep what arrived.
                if (response.status < 400 && bodyCutShort(response, received, verb)) {
                    const auto closed = QNetworkReply::RemoteHostClosedError;
                    qCDebug(lcHttp).noquote() << "[HTTP]" << verb << "failed: body shorter than its length";
                    throw HttpError(transportFailureKind(closed), connectionFailureText(closed), response);
                }
                break;
            }

            co_await Changed {*state};
        }

        if (!redirectTarget) {
            qCDebug(lcHttp).noquote() << "[HTTP]" << verb << "->" << response.status;
            // Thrown even with throwOnErrorStatus off, so that the error hooks see it first;
            // send() then turns it back into a response.
            if (response.status >= 400) {
                throw HttpError(
                    HttpErrorKind::BadStatus, QStringLiteral("HTTP status %1").arg(response.status), response);
            }
            co_return response;
        }

        // Follow the redirect by the policy; the message never names the target.
        const QUrl target = *redirectTarget;
        if (!target.isValid() || !isHttpScheme(target)) {
            throw HttpError(
                HttpErrorKind::Redirect, QStringLiteral("Redirect to an unsupported address refused"), response);
        }
        // Compared with the address of this hop, not with the one first requested.
        const bool crossOrigin = !sameOrigin(url, target);
        if (crossOrigin && options.redirects == RedirectPolicy::SameOrigin)
            throw HttpError(HttpErrorKind::Redirect, QStringLiteral("Redirect to another origin refused"), response);
        // Incremented before the test: a limit of 5 follows five redirects and refuses the sixth,
        // and a limit of 0 refuses the first.
        if (++redirects > options.maxRedirects)
            throw HttpError(HttpErrorKind::Redirect, QStringLiteral("Too many redirects"), response);
        // 303 always becomes a GET; 301 and 302 turn a POST into a GET as browsers do;
        // 307 and 308 repeat the request as it was.
        const bool toGet = (response.status == 303 && verb != "HEAD")
            || ((response.status == 301 || response.status == 302) && verb == "POST");
        // A PUT answered by 301 stays a PUT with its body, and a HEAD answered by 303 stays a
        // HEAD. When the verb does change, the headers describing the dropped body go too.
        if (toGet) {
            verb = "GET";
            body.clear();
            eraseHeader(headers, "Content-Type");
            eraseHeader(headers, "Content-Length");
        }
        // Credentials meant for one origin are not handed to another.
        if (crossOrigin) {
            // Erased from the working copy, so they stay off for the rest of the chain, even if a
            // later redirect leads back to the first origin.
            eraseHeader(headers, "Authorization");
            eraseHeader(headers, "Cookie");
        }
        url = target;
    }
}

} // namespace orvanel
