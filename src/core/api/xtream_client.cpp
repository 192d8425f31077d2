#include "core/api/xtream_client.h"

#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QUrl>

#include <algorithm>
#include <cstring>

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

} // namespace

// The one message every failed request carries; only the "Network error" tail comes from
// the failure itself, and it passes the scrubber first.
QString xtreamFailureMessage(const HttpError &error)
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
    case HttpErrorKind::Certificate:
    case HttpErrorKind::Protocol:
        break;
    }
    // A failure without a message of its own is named by its type and its kind.
    const QString cause
        = error.message().isEmpty() ? QStringLiteral("HttpError: ") + httpErrorKindName(error.kind()) : error.message();
    return QStringLiteral("Network error: ") + scrubSensitiveText(cause);
}

namespace {

std::shared_ptr<const json::Document> _decodeJsonInBackground(XtreamRawText text)
{
    return parseXtreamJson(text.takeByteArray());
}

QCoro::Task<std::shared_ptr<const json::Document>> _decodeJsonPayload(XtreamRawText text)
{
    if (text.isEmpty())
        co_return std::shared_ptr<const json::Document> {};
    if (text.isLarge()) {
        qCDebug(lcXtream) << "[XTREAM] answer decoded in the background";
        co_return co_await computeInBackground(&_decodeJsonInBackground, std::move(text), QStringLiteral("decodeJson"));
    }
    co_return parseXtreamJson(text.toByteArray());
}

bool isUtf8Continuation(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// Whether the bytes hold exactly one white-space character. Decoded by hand: every such
// character lies in the BMP, and QString::fromUtf8 would swallow a byte-order mark.
bool isSpaceSequence(const uchar *bytes, qsizetype length)
{
    char16_t unit = 0;
    switch (length) {
    case 1:
        if (bytes[0] >= 0x80)
            return false;
        unit = bytes[0];
        break;
    case 2:
        if ((bytes[0] & 0xE0) != 0xC0 || !isUtf8Continuation(bytes[1]))
            return false;
        unit = static_cast<char16_t>(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
        break;
    case 3:
        if ((bytes[0] & 0xF0) != 0xE0 || !isUtf8Continuation(bytes[1]) || !isUtf8Continuation(bytes[2]))
            return false;
        unit = static_cast<char16_t>(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
        break;
    default:
        return false;
    }
    return isEcmaSpace(unit);
}

qsizetype sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

XtreamRawText::XtreamRawText(QByteArray text) : XtreamRawText(QList<QByteArray> {std::move(text)}) { }

XtreamRawText::XtreamRawText(QList<QByteArray> chunks)
{
    qsizetype total = 0;
    for (QByteArray &chunk : chunks) {
        if (chunk.isEmpty())
            continue;
        m_starts.append(total);
        total += chunk.size();
        m_chunks.append(std::move(chunk));
    }
    m_end = total;
    trim();
}

char XtreamRawText::byteAt(qsizetype position) const
{
    // The chunk holding `position`: the last one starting at or before it.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), position);
    const qsizetype index = (it - m_starts.cbegin()) - 1;
    return m_chunks.at(index).at(position - m_starts.at(index));
}

void XtreamRawText::trim()
{
    // A character may straddle two chunks, so the ends are read byte by byte.
    uchar sequence[4];
    while (m_begin < m_end) {
        const qsizetype length = std::min(m_end - m_begin, sequenceLength(static_cast<uchar>(byteAt(m_begin))));
        for (qsizetype i = 0; i < length; ++i)
            sequence[i] = static_cast<uchar>(byteAt(m_begin + i));
        if (!isSpaceSequence(sequence, length))
            break;
        m_begin += length;
    }
    while (m_end > m_begin) {
        qsizetype start = m_end - 1;
        while (start > m_begin && m_end - start < 4 && isUtf8Continuation(static_cast<uchar>(byteAt(start))))
            --start;
        for (qsizetype i = start; i < m_end; ++i)
            sequence[i - start] = static_cast<uchar>(byteAt(i));
        if (!isSpaceSequence(sequence, m_end - start))
            break;
        m_end = start;
    }
}

bool XtreamRawText::isLarge() const
{
    // A character takes 1 to 3 bytes (4 for a pair of UTF-16 units), so only texts between
    // the threshold and three times it need counting.
    if (size() < kXtreamBackgroundDecodeChars)
        return false;
    if (size() >= 3 * kXtreamBackgroundDecodeChars)
        return true;
    return QString::fromUtf8(toByteArray()).size() >= kXtreamBackgroundDecodeChars;
}

QByteArray XtreamRawText::toByteArray() const
{
    if (isEmpty())
        return QByteArray();
    if (m_chunks.size() == 1 && m_begin == 0 && m_end == m_chunks.first().size())
        return m_chunks.first();
    QByteArray joined;
    joined.reserve(size());
    for (qsizetype i = 0; i < m_chunks.size(); ++i) {
        const qsizetype from = std::max(m_begin, m_starts[i]);
        const qsizetype to = std::min(m_end, m_starts[i] + m_chunks[i].size());
        if (from < to)
            joined.append(m_chunks[i].constData() + (from - m_starts[i]), to - from);
    }
    return joined;
}

QByteArray XtreamRawText::takeByteArray()
{
    // Chunk by chunk from the back, so each chunk is freed as soon as it has been copied.
    QByteArray joined;
    if (m_chunks.size() <= 1) {
        joined = toByteArray();
    } else {
        joined.resize(size());
        for (qsizetype i = m_chunks.size() - 1; i >= 0; --i) {
            const qsizetype from = std::max(m_begin, m_starts[i]);
            const qsizetype to = std::min(m_end, m_starts[i] + m_chunks[i].size());
            if (from < to)
                std::memcpy(
                    joined.data() + (from - m_begin), m_chunks[i].constData() + (from - m_starts[i]), to - from);
            m_chunks.removeLast();
        }
    }
    *this = XtreamRawText();
    return joined;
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

QCoro::Task<XtreamClient::PlainAnswer> XtreamClient::_getPlain(XtreamQuery query)
{
    HttpRequestOptions options;
    options.url = playerApiUrl(m_baseUrl, query);
    options.connectTimeout = m_connectTimeout;
    options.receiveTimeout = m_receiveTimeout;
    // A panel that accepts the connection and then says nothing is a slow server, not an
    // unreachable one.
    options.receiveTimeoutCoversHead = true;
    // The body is kept as the chunks it arrives in: growing one buffer to tens of megabytes
    // would copy it over and over on the UI thread, and each read stays short.
    auto chunks = std::make_shared<QList<QByteArray>>();
    options.onChunk = [chunks](QByteArrayView chunk) { chunks->append(chunk.toByteArray()); };
    options.readBufferSize = 1 << 20;
    PlainAnswer answer;
    // Made outside the awaited expression: g++ 12 may destroy its temporaries twice in a try block.
    QCoro::Task<HttpResponse> exchange = m_http->send(std::move(options));
    try {
        answer.response = co_await std::move(exchange);
    } catch (const HttpError &error) {
        throw HttpError(error.kind(), xtreamFailureMessage(error), error.response());
    }
    answer.text = XtreamRawText(std::move(*chunks));
    co_return answer;
}

QCoro::Task<XtreamJsonResponse> XtreamClient::get(XtreamQuery query, XtreamJsonType expected)
{
    PlainAnswer answer = co_await _getPlain(std::move(query));
    XtreamJsonResponse result;
    result.status = answer.response.status;
    result.headers = std::move(answer.response.headers);
    result.finalUrl = std::move(answer.response.finalUrl);
    std::shared_ptr<const json::Document> value = co_await _decodeJsonPayload(std::move(answer.text));
    if (value && (expected == XtreamJsonType::Object ? value->IsObject() : value->IsArray()))
        result.data = std::move(value);
    co_return result;
}

QCoro::Task<std::optional<XtreamRawText>> XtreamClient::getRawText(XtreamQuery query)
{
    PlainAnswer answer = co_await _getPlain(std::move(query));
    if (answer.text.isEmpty())
        co_return std::nullopt;
    co_return std::move(answer.text);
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
