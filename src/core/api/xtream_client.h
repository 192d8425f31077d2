#pragma once

// The HTTP client of one Xtream-style provider server. Every call is a GET of
// "/player_api.php" with query parameters; answers come back as decoded JSON or as raw text,
// large answers are decoded off the UI thread, and every transport failure carries one short
// English message. The query holds the user name and password, so no error text or log line
// here ever contains the request URL.

#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

Q_DECLARE_LOGGING_CATEGORY(lcXtream)

// Answers of this many UTF-16 characters or more (after trimming) are decoded off the UI thread.
inline constexpr qsizetype kXtreamBackgroundDecodeChars = 51'200;

// An answer that is not valid JSON.
class XtreamFormatError : public AppException {
public:
    using AppException::AppException;
};

using XtreamQuery = QList<QPair<QString, QString>>;

enum class XtreamJsonType { Object, List };

struct XtreamJsonResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QUrl finalUrl; // carries the credentials in its query: never log it
    // The decoded answer when it is of the expected type; null for a missing or blank answer
    // or one of the other type.
    std::shared_ptr<const json::Document> data;
};

// An answer's text (UTF-8) trimmed of Unicode white space, held as the chunks it arrived in:
// a large answer is joined into one buffer only where that is done, off the UI thread.
class XtreamRawText {
public:
    XtreamRawText() = default;
    explicit XtreamRawText(QByteArray text);
    explicit XtreamRawText(QList<QByteArray> chunks);

    qsizetype size() const { return m_end - m_begin; } // bytes
    bool isEmpty() const { return m_begin == m_end; }
    // 51,200 UTF-16 characters or more: decoded off the UI thread.
    bool isLarge() const;
    // The trimmed text in one buffer (no copy when it arrived in one piece untrimmed).
    QByteArray toByteArray() const;
    // The same, releasing the chunks as they are copied.
    QByteArray takeByteArray();

private:
    void trim();
    char byteAt(qsizetype position) const;

    QList<QByteArray> m_chunks;
    QList<qsizetype> m_starts; // offset of each chunk in the whole
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

class XtreamClient : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kDefaultConnectTimeout {15'000};
    static constexpr Millis kDefaultReceiveTimeout {30'000};

    explicit XtreamClient(const QString &baseUrl, Millis connectTimeout = kDefaultConnectTimeout,
        Millis receiveTimeout = kDefaultReceiveTimeout, QObject *parent = nullptr, Clock &clock = Clock::system());

    QString baseUrl() const { return m_baseUrl; }
    Millis connectTimeout() const { return m_connectTimeout; }
    Millis receiveTimeout() const { return m_receiveTimeout; }

    // The answer decoded as JSON, kept only when it is of `expected` type. Fails with the
    // transport messages below or with XtreamFormatError.
    QCoro::Task<XtreamJsonResponse> get(XtreamQuery query, XtreamJsonType expected);
    // The answer text trimmed, or none when missing or blank.
    QCoro::Task<std::optional<XtreamRawText>> getRawText(XtreamQuery query);

    // Failure messages: "Connection timeout", "Server response timeout", "Server error: <status>",
    // "Cannot reach server", or "Network error: <cause>". The failure's kind and response stay.

private:
    struct PlainAnswer {
        HttpResponse response; // without its body
        XtreamRawText text;
    };
    QCoro::Task<PlainAnswer> _getPlain(XtreamQuery query);

    QString m_baseUrl;
    Millis m_connectTimeout;
    Millis m_receiveTimeout;
    HttpClient *m_http;
};

// The client's text of a failed request (the messages listed above); other addresses checked
// for a playlist give the same.
QString xtreamFailureMessage(const HttpError &error);

// Parses an answer; throws XtreamFormatError when it is not JSON.
std::shared_ptr<const json::Document> parseXtreamJson(QByteArrayView utf8);

// The client of the active credential: none while there is none; a new one (default
// time-outs) whenever the credential changes.
class XtreamClientNotifier : public QObject {
    Q_OBJECT

public:
    explicit XtreamClientNotifier(Scope &scope, QObject *parent = nullptr);
    const std::shared_ptr<XtreamClient> &client() const { return m_client; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    Scope &m_scope;
    std::shared_ptr<XtreamClient> m_client;
};

XtreamClientNotifier *xtreamClientProvider(Scope &scope);

} // namespace orvanel
