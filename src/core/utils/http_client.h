#pragma once

// The one HTTP client of the application, over QNetworkAccessManager: per-request options,
// connect and receive time-outs told apart, cancellation, streamed bodies, request and
// error hooks and an explicit redirect policy.
//
// Cancellation: a request whose CancelToken fires (before or during the exchange) aborts its
// reply and throws OperationCancelled, like every other cancelled operation, so detached
// roots treat it as a normal end rather than a failure. HttpErrorKind::Cancelled is never
// thrown by this client.
//
// Error texts never contain the URL: queries carry user names and passwords.

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

// Follow: any http(s) target; never to other schemes.
enum class RedirectPolicy { None, SameOrigin, Follow };

struct HttpResponse;

struct HttpRequestOptions {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<Millis> connectTimeout; // until the response head arrives
    std::optional<Millis> receiveTimeout; // longest silence while the body streams (restarts on each chunk)
    // Off: the connect time-out runs until the response head arrives. On: it ends once the
    // connection is up and the request sent, and from then on the receive time-out also
    // covers the wait for the head (a server that accepts but never answers is then a
    // receive time-out, not a connect one).
    bool receiveTimeoutCoversHead = false;
    RedirectPolicy redirects = RedirectPolicy::Follow;
    int maxRedirects = 5;
    bool throwOnErrorStatus = true; // status >= 400 throws HttpError(BadStatus) carrying the response
    std::optional<CancelToken> cancel;
    // Streamed body: chunks of a successful (< 400) answer are delivered here and the body is
    // not kept. Bodies of error statuses are always kept in the response instead.
    std::function<void(QByteArrayView chunk)> onChunk;
    // Told the head of an answer that is not followed as a redirect (status and headers, no
    // body yet). Answering false ends the exchange there: the reply is aborted, its body is
    // never read, and the head is returned as the response (also for statuses >= 400).
    std::function<bool(const HttpResponse &head)> onHead;
    // > 0: the reply buffers at most this many bytes ahead of the reader, so that no single
    // read of a fast, large download holds the calling thread for long. 0: unlimited.
    qint64 readBufferSize = 0;
    QVariantMap extra; // for hooks, e.g. "skipAuth"

    // Replaces every header of that name (case-insensitively) with one value.
    void setHeader(const QByteArray &name, const QByteArray &value);
    // The first value of a header, case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    void removeHeader(const QByteArray &name);
};

struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QUrl finalUrl;

    QByteArray header(const QByteArray &name) const; // case-insensitive
};

// Certificate: the secure connection could not be set up (the server's certificate was
// refused or the handshake failed). Protocol: the server's answer broke the protocol. Neither
// is cured by asking again.
enum class HttpErrorKind {
    ConnectTimeout,
    ReceiveTimeout,
    Connection,
    BadStatus,
    Cancelled,
    Redirect,
    Certificate,
    Protocol
};

// A short name of the kind ("connectionTimeout", "badCertificate", ...) for traces.
QString httpErrorKindName(HttpErrorKind kind);

class HttpError : public AppException {
public:
    HttpError(HttpErrorKind kind, QString message, std::optional<HttpResponse> response = std::nullopt);

    HttpErrorKind kind() const { return m_kind; }
    // The response status for BadStatus; none otherwise (a refused redirect keeps its 3xx
    // answer in response() but carries no status, so it is not mistaken for a 4xx).
    std::optional<int> httpStatus() const override;
    const std::optional<HttpResponse> &response() const { return m_response; }

private:
    HttpErrorKind m_kind;
    std::optional<HttpResponse> m_response;
};

// Whether a Connection failure means the server was never reached (refused, unknown host,
// network or proxy down), as opposed to a connection that broke off or a refused address.
bool isServerUnreachable(const HttpError &error);

class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(
        QObject *parent = nullptr, QNetworkAccessManager *nam = nullptr, Clock &clock = Clock::system());
    ~HttpClient() override;

    // Runs the request hooks, then the exchange (following redirects by the policy). When it
    // fails (time-out, connection, status >= 400 — also with throwOnErrorStatus off — or a
    // refused redirect) the error hooks run in order and the first response one returns is
    // the result; otherwise the error is thrown (a status error only when throwOnErrorStatus).
    QCoro::Task<HttpResponse> send(HttpRequestOptions options);
    QCoro::Task<HttpResponse> get(const QUrl &url, HttpRequestOptions options = {});
    // POST with Content-Type application/json (unless the options set one).
    QCoro::Task<HttpResponse> postJson(const QUrl &url, QByteArray json, HttpRequestOptions options = {});

    // Used by requests that set no time-out of their own. None at first.
    void setDefaultTimeouts(std::optional<Millis> connect, std::optional<Millis> receive);

    using RequestHook = std::function<QCoro::Task<>(HttpRequestOptions &)>;
    using ErrorHook
        = std::function<QCoro::Task<std::optional<HttpResponse>>(const HttpRequestOptions &, const HttpError &)>;
    void addRequestHook(RequestHook hook); // run in order before every send
    void addErrorHook(ErrorHook hook); // may recover (e.g. refresh + replay) by returning a response

    QNetworkAccessManager *networkAccessManager() const { return m_nam; }
    Clock &clock() const { return *m_clock; }

private:
    QCoro::Task<HttpResponse> exchange(const HttpRequestOptions &options);

    QNetworkAccessManager *m_nam;
    Clock *m_clock;
    std::optional<Millis> m_defaultConnect;
    std::optional<Millis> m_defaultReceive;
    std::vector<RequestHook> m_requestHooks;
    std::vector<ErrorHook> m_errorHooks;
};

} // namespace orvanel
