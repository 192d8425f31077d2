#include "core/api/xtream_client.h"

#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/storage/gated_catalog.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QPointer>
#include <QUrl>

namespace orvanel {

Q_LOGGING_CATEGORY(lcXtream, "orvanel.xtream", QtInfoMsg)

namespace {

QUrl playerApiUrl(const QString &baseUrl, const XtreamQuery &query)
{
    QString base = baseUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + QStringLiteral("/player_api.php"));
    // Every key and value fully percent-encoded: a password holding "+", "&" or "#" must
    // reach the panel unchanged.
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

// The one message every failed request carries; only the "Network error" tail comes from
// the failure itself, and it passes the scrubber first.
QString _failureMessage(const HttpError &error)
{
    switch (error.kind()) {
    case HttpErrorKind::ConnectTimeout:
        return QStringLiteral("Connection timeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("Server response timeout");
    case HttpErrorKind::BadStatus:
        return QStringLiteral("Server error: ")
            + (error.response() ? QString::number(error.response()->status) : QStringLiteral("null"));
    case HttpErrorKind::Connection:
        if (isServerUnreachable(error))
            return QStringLiteral("Cannot reach server");
        break;
    case HttpErrorKind::Cancelled:
    case HttpErrorKind::Redirect:
        break;
    }
    const QString cause = error.message().isEmpty() ? QStringLiteral("HttpError") : error.message();
    return QStringLiteral("Network error: ") + scrubSensitiveText(cause);
}

std::shared_ptr<const json::Document> _decodeJsonInBackground(QByteArray text)
{
    return parseXtreamJson(text);
}

QCoro::Task<std::shared_ptr<const json::Document>> _decodeJsonPayload(QByteArray body)
{
    QByteArray text = trimmedAnswer(std::move(body));
    if (text.isEmpty())
        co_return std::shared_ptr<const json::Document> {};
    if (isLargeXtreamAnswer(text)) {
        qCDebug(lcXtream) << "[XTREAM] answer decoded in the background";
        co_return co_await computeInBackground(&_decodeJsonInBackground, std::move(text), QStringLiteral("decodeJson"));
    }
    co_return parseXtreamJson(text);
}

bool isUtf8Continuation(char c)
{
    return (static_cast<uchar>(c) & 0xC0) == 0x80;
}

// Whether bytes [from, to) hold exactly one white-space character. Decoded by hand: every
// such character lies in the BMP, and QString::fromUtf8 would swallow a byte-order mark.
bool isSpaceSequence(const QByteArray &text, qsizetype from, qsizetype to)
{
    const auto byte = [&](qsizetype i) { return static_cast<uchar>(text[i]); };
    char16_t unit = 0;
    switch (to - from) {
    case 1:
        if (byte(from) >= 0x80)
            return false;
        unit = byte(from);
        break;
    case 2:
        if ((byte(from) & 0xE0) != 0xC0 || !isUtf8Continuation(text[from + 1]))
            return false;
        unit = static_cast<char16_t>(((byte(from) & 0x1F) << 6) | (byte(from + 1) & 0x3F));
        break;
    case 3:
        if ((byte(from) & 0xF0) != 0xE0 || !isUtf8Continuation(text[from + 1]) || !isUtf8Continuation(text[from + 2]))
            return false;
        unit = static_cast<char16_t>(
            ((byte(from) & 0x0F) << 12) | ((byte(from + 1) & 0x3F) << 6) | (byte(from + 2) & 0x3F));
        break;
    default:
        return false;
    }
    return isEcmaSpace(unit);
}

qsizetype sequenceLength(char lead)
{
    const auto c = static_cast<uchar>(lead);
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

QByteArray trimmedAnswer(QByteArray text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const qsizetype next = std::min(end, begin + sequenceLength(text[begin]));
        if (!isSpaceSequence(text, begin, next))
            break;
        begin = next;
    }
    while (end > begin) {
        qsizetype start = end - 1;
        while (start > begin && end - start < 4 && isUtf8Continuation(text[start]))
            --start;
        if (!isSpaceSequence(text, start, end))
            break;
        end = start;
    }
    // In place: a large answer is never copied for a trim.
    text.truncate(end);
    if (begin > 0)
        text.remove(0, begin);
    return text;
}

bool isLargeXtreamAnswer(QByteArrayView utf8)
{
    // A character takes 1 to 3 bytes (4 for a pair of UTF-16 units), so only answers between
    // the threshold and three times it need counting.
    if (utf8.size() < kXtreamBackgroundDecodeChars)
        return false;
    if (utf8.size() >= 3 * kXtreamBackgroundDecodeChars)
        return true;
    return QString::fromUtf8(utf8).size() >= kXtreamBackgroundDecodeChars;
}

std::shared_ptr<const json::Document> parseXtreamJson(QByteArrayView utf8)
{
    QString error;
    auto document = json::parse(utf8, &error);
    if (!document)
        throw XtreamFormatError(QStringLiteral("Invalid JSON answer: ") + error);
    return std::make_shared<const json::Document>(std::move(*document));
}

XtreamClient::XtreamClient(
    const QString &baseUrl, Millis connectTimeout, Millis receiveTimeout, QObject *parent, Clock &clock)
    : QObject(parent),
      m_baseUrl(baseUrl),
      m_connectTimeout(connectTimeout),
      m_receiveTimeout(receiveTimeout),
      m_http(new HttpClient(this, nullptr, clock))
{
}

QCoro::Task<HttpResponse> XtreamClient::_getPlain(XtreamQuery query)
{
    HttpRequestOptions options;
    options.url = playerApiUrl(m_baseUrl, query);
    options.connectTimeout = m_connectTimeout;
    options.receiveTimeout = m_receiveTimeout;
    // A panel that accepts the connection and then says nothing is a slow server, not an
    // unreachable one.
    options.receiveTimeoutCoversHead = true;
    QPointer<HttpClient> http(m_http);
    try {
        co_return co_await http->send(std::move(options));
    } catch (const HttpError &error) {
        throw HttpError(error.kind(), _failureMessage(error), error.response());
    }
}

QCoro::Task<XtreamJsonResponse> XtreamClient::get(XtreamQuery query, XtreamJsonType expected)
{
    HttpResponse response = co_await _getPlain(std::move(query));
    XtreamJsonResponse result;
    result.status = response.status;
    result.headers = std::move(response.headers);
    result.finalUrl = std::move(response.finalUrl);
    std::shared_ptr<const json::Document> value = co_await _decodeJsonPayload(std::move(response.body));
    if (value && (expected == XtreamJsonType::Object ? value->IsObject() : value->IsArray()))
        result.data = std::move(value);
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> XtreamClient::getRawText(XtreamQuery query)
{
    HttpResponse response = co_await _getPlain(std::move(query));
    QByteArray text = trimmedAnswer(std::move(response.body));
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

XtreamClientNotifier::XtreamClientNotifier(Scope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    CredentialNotifier *credential = credentialProvider(scope);
    connect(credential, &CredentialNotifier::changed, this, &XtreamClientNotifier::rebuild);
    if (const auto &active = credential->state())
        m_client = std::make_shared<XtreamClient>(active->baseUrl());
}

void XtreamClientNotifier::rebuild()
{
    const auto &active = credentialProvider(m_scope)->state();
    m_client = active ? std::make_shared<XtreamClient>(active->baseUrl()) : nullptr;
    Q_EMIT changed();
}

XtreamClientNotifier *xtreamClientProvider(Scope &scope)
{
    return scope.get<XtreamClientNotifier>(
        QStringLiteral("xtreamClientProvider"), [](Scope &owner) { return new XtreamClientNotifier(owner, &owner); });
}

} // namespace orvanel
