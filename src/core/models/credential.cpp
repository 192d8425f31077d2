/*
 * Builds credentials from typed addresses, derives provider URLs from them, and packs them into
 * bytes and back. The factories share one URL parser and split its result into origin and port,
 * which baseUrl joins again for the stream, API and playlist URLs. The choice between M3U and
 * Xtream rests on the stored source kind, which also picks the JSON form and the fingerprint. The
 * byte writer and reader must agree on field indexes and value tags, and the reader checks the
 * remaining length before each step.
 */
#include "core/models/credential.h"

#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace orvanel {

namespace {

// A typed server or playlist address: "http://" is assumed when no scheme is given, and only
// http and https are accepted. Host and scheme come out lower-cased, a default port as none.
std::optional<QUrl> parseHttpUrl(const QString &typed)
{
    static const QRegularExpression hasScheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://"));
    QString text = trimUnicode(typed);
    if (text.isEmpty())
        return std::nullopt;
    // A text such as host:8080 has no "://", and without the prefix QUrl would take "host" for the
    // scheme.
    if (!hasScheme.match(text).hasMatch())
        text.prepend(QStringLiteral("http://"));
    QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    url.setScheme(scheme);
    if ((scheme == QLatin1String("http") && url.port() == 80)
        || (scheme == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    return url;
}

QString originOf(const QUrl &url)
{
    QString host = url.host();
    // An IPv6 literal needs its brackets back, or the joined URLs would not parse.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return url.scheme() + QStringLiteral("://") + host;
}

std::optional<int> portOf(const QUrl &url)
{
    return url.port() < 0 ? std::nullopt : std::optional<int>(url.port());
}

// Error texts may end up in logs: user info and query values (where playlist URLs carry the
// user name and password) are masked.
QString maskedForError(const QString &text)
{
    static const QRegularExpression userInfo(QStringLiteral("(://)[^/?#@]*@"));
    static const QRegularExpression queryValue(QStringLiteral("([?&][^=&#]*=)[^&#]*"));
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1***@"));
    masked.replace(queryValue, QStringLiteral("\\1***"));
    return masked;
}

QString encodeQueryValue(const QString &value)
{
    // Percent-encoding turns "&" into %26 and "+" into %2B, so neither can end a value or be read
    // as a space. The result is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString withPathAndQuery(const QString &base, const QString &path, const QString &query)
{
    QString trimmed = base;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    QUrl url(trimmed);
    url.setPath(path);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

bool isSafeExtension(QStringView extension)
{
    if (extension.isEmpty() || extension.size() > 8)
        return false;
    // The extension goes into the stream URL without encoding, so a character such as "/" or "?"
    // must not pass: "mp4" is accepted, "mp4?a" is not.
    for (QChar c : extension) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

} // namespace

QString Credential::baseUrl() const
{
    QString base = serverUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (port)
        base += QLatin1Char(':') + QString::number(*port);
    return base;
}

PlaylistKind Credential::kind() const
{
    return sourceKind == QStringLiteral("m3u") ? PlaylistKind::m3u : PlaylistKind::xtream;
}

QString Credential::streamUrl(QStringView kind, std::int64_t streamId, QStringView extension) const
{
    // Kind "live", user "u", password "p", id 42 and extension "ts" end the URL with
    // "/live/u/p/42.ts".
    QString url = baseUrl() + QLatin1Char('/') + kind.toString() + QLatin1Char('/') + percentEncodePathSegment(username)
        + QLatin1Char('/') + percentEncodePathSegment(password) + QLatin1Char('/') + QString::number(streamId);
    if (isSafeExtension(extension))
        url += QLatin1Char('.') + extension.toString();
    return url;
}

QString Credential::playerApiUrl() const
{
    return withPathAndQuery(baseUrl(), QStringLiteral("/player_api.php"),
        QStringLiteral("username=") + encodeQueryValue(username) + QStringLiteral("&password=")
            + encodeQueryValue(password));
}

QString Credential::m3uPlusPlaylistUrl(QStringView output) const
{
    return withPathAndQuery(baseUrl(), QStringLiteral("/get.php"),
        QStringLiteral("username=") + encodeQueryValue(username) + QStringLiteral("&password=")
            + encodeQueryValue(password) + QStringLiteral("&type=m3u_plus&output=")
            + encodeQueryValue(output.toString()));
}

Credential Credential::fromXtreamInput(const QString &server, const QString &username, const QString &password)
{
    const auto url = parseHttpUrl(server);
    if (!url || url->host().isEmpty())
        throw CredentialFormatError(QStringLiteral("Invalid Xtream URL: ") + maskedForError(server));
    Credential c;
    // Only scheme, host and port are kept, so a path or query typed after the server is dropped.
    c.serverUrl = originOf(*url);
    c.port = portOf(*url);
    c.username = trimUnicode(username);
    c.password = trimUnicode(password);
    return c;
}

Credential Credential::fromM3uPlaylistUrl(const QString &text)
{
    const auto url = parseHttpUrl(text);
    if (!url || url->host().isEmpty())
        throw CredentialFormatError(QStringLiteral("Invalid M3U playlist URL: ") + maskedForError(text));

    // Form decoding, as the provider's server reads it: "+" is a space. Keys in any letter
    // case; the later occurrence wins.
    QHash<QString, QString> params;
    // The query is split while still encoded, so an escaped separator stays inside its value:
    // "password=a%26b" is one pair and decodes to "a&b".
    const QString query = url->query(QUrl::FullyEncoded);
    for (const QStringView pair : QStringView(query).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        auto decode = [](QStringView part) {
            QByteArray bytes = part.toUtf8();
            // Plus signs must be replaced before the escapes are decoded, or a real plus written
            // as %2B would turn into a space: "a+b%2Bc" gives "a b+c".
            bytes.replace('+', ' ');
            return QUrl::fromPercentEncoding(bytes);
        };
        // Only the first "=" splits a pair, so "password=a=b" gives "a=b", and a pair without "="
        // is a key with an empty value.
        const QString key = decode(eq < 0 ? pair : pair.first(eq)).toLower();
        const QString value = eq < 0 ? QString() : trimUnicode(decode(pair.sliced(eq + 1)));
        params.insert(key, value);
    }
    const QString user = params.value(QStringLiteral("username"));
    const QString pass = params.value(QStringLiteral("password"));
    // Values were trimmed above, so one made only of spaces counts as missing. Since a later pair
    // replaces an earlier one, "username=bob&username=" fails here as well.
    if (user.isEmpty() || pass.isEmpty())
        throw CredentialFormatError(QStringLiteral("M3U playlist URL is missing username or password"));

    Credential c;
    c.serverUrl = originOf(*url);
    c.port = portOf(*url);
    c.username = user;
    c.password = pass;
    return c;
}

Credential Credential::m3uList(const QString &text)
{
    const auto url = parseHttpUrl(text);
    if (!url || url->host().isEmpty())
        throw CredentialFormatError(QStringLiteral("Invalid M3U playlist URL: ") + maskedForError(text));
    Credential c;
    c.serverUrl = originOf(*url);
    c.port = portOf(*url);
    // kind() rests on this text alone; without it the record would be taken for an Xtream one and
    // its playlist URL ignored.
    c.sourceKind = QStringLiteral("m3u");
    c.m3uUrl = url->toString(QUrl::FullyEncoded);
    return c;
}

void Credential::writeBackendCredentialsJson(json::Writer &writer) const
{
    writer.startObject();
    if (isM3u()) {
        writer.key("kind").value("m3u").key("m3u_url").value(m3uUrl.value_or(QString()));
    } else {
        writer.key("kind")
            .value("xtream")
            .key("xtream_url")
            .value(baseUrl())
            .key("xtream_username")
            .value(username)
            .key("xtream_password")
            .value(password);
    }
    writer.endObject();
}

QByteArray Credential::toBackendCredentialsJson() const
{
    json::Writer writer;
    writeBackendCredentialsJson(writer);
    return writer.data();
}

// Includes the port through baseUrl, and the password, so a change to either gives a different
// text for an Xtream playlist.
QString playlistCredentialFingerprint(const Credential &credential)
{
    if (credential.isM3u())
        return QStringLiteral("m3u|") + credential.m3uUrl.value_or(QString());
    return credential.baseUrl() + QLatin1Char('|') + credential.username + QLatin1Char('|') + credential.password;
}

// --- Box layout ---------------------------------------------------------------------------

namespace {

// These numbers are written into the stored bytes, so changing one would make existing data
// unreadable or misread.
enum Tag : char { TagNull = 0, TagText = 1, TagInt = 2 };

void putText(QByteArray &out, const QString &text)
{
    // The length counts UTF-8 bytes, not characters: "é" is written as 01, then 02 00 00 00, then
    // C3 A9.
    const QByteArray utf8 = text.toUtf8();
    const auto size = static_cast<quint32>(utf8.size());
    out.append(static_cast<char>(TagText));
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((size >> (8 * i)) & 0xff));
    out.append(utf8);
}

void putOptionalText(QByteArray &out, const std::optional<QString> &text)
{
    if (text)
        putText(out, *text);
    else
        out.append(static_cast<char>(TagNull));
}

void putOptionalInt(QByteArray &out, const std::optional<int> &value)
{
    if (!value) {
        out.append(static_cast<char>(TagNull));
        return;
    }
    // Widening to signed 64 bits first keeps a negative value intact in the eight bytes. Port 8080
    // is 0x1F90, so its bytes are 02, then 90 1F and six zeros.
    const auto v = static_cast<quint64>(static_cast<qint64>(*value));
    out.append(static_cast<char>(TagInt));
    for (int i = 0; i < 8; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct BoxValue {
    Tag tag = TagNull;
    QString text;
    qint64 integer = 0;
};

// Walks through borrowed bytes, which must outlive the reader. A read that finds too few bytes
// gives none, and the position may already have moved past a tag, so the caller has to stop at the
// first none.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) { }

    std::optional<quint8> byte()
    {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        return static_cast<quint8>(m_bytes[m_pos++]);
    }

    std::optional<quint64> littleEndian(int width)
    {
        if (m_bytes.size() - m_pos < width)
            return std::nullopt;
        quint64 v = 0;
        // The cast to quint8 comes first because a char may be signed: 0x90 would otherwise fill
        // the higher bytes with ones.
        for (int i = 0; i < width; ++i)
            v |= static_cast<quint64>(static_cast<quint8>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += width;
        return v;
    }

    std::optional<BoxValue> value()
    {
        const auto tag = byte();
        if (!tag)
            return std::nullopt;
        BoxValue v;
        switch (*tag) {
        case TagNull:
            return v;
        case TagText: {
            const auto size = littleEndian(4);
            // sliced needs a range inside the data, so the stored length is checked against what
            // is left before it is used.
            if (!size || static_cast<quint64>(m_bytes.size() - m_pos) < *size)
                return std::nullopt;
            v.tag = TagText;
            v.text = QString::fromUtf8(m_bytes.sliced(m_pos, static_cast<qsizetype>(*size)));
            m_pos += static_cast<qsizetype>(*size);
            return v;
        }
        case TagInt: {
            const auto raw = littleEndian(8);
            if (!raw)
                return std::nullopt;
            v.tag = TagInt;
            v.integer = static_cast<qint64>(*raw);
            return v;
        }
        default:
            // An unknown tag has no known length, so the next field cannot be found and the whole
            // read fails.
            return std::nullopt;
        }
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray CredentialAdapter::write(const Credential &credential)
{
    QByteArray out;
    out.append(static_cast<char>(6));
    out.append(static_cast<char>(0));
    putText(out, credential.serverUrl);
    out.append(static_cast<char>(1));
    putText(out, credential.username);
    out.append(static_cast<char>(2));
    putText(out, credential.password);
    out.append(static_cast<char>(3));
    putOptionalInt(out, credential.port);
    out.append(static_cast<char>(4));
    putOptionalText(out, credential.sourceKind);
    out.append(static_cast<char>(5));
    putOptionalText(out, credential.m3uUrl);
    return out;
}

std::optional<Credential> CredentialAdapter::read(QByteArrayView bytes)
{
    Reader reader(bytes);
    const auto count = reader.byte();
    if (!count)
        return std::nullopt;
    BoxValue fields[6];
    for (int i = 0; i < *count; ++i) {
        const auto index = reader.byte();
        if (!index)
            return std::nullopt;
        const auto value = reader.value();
        if (!value)
            return std::nullopt;
        // The value was already consumed, so an unknown index costs nothing but its bytes and
        // later fields still line up.
        if (*index < 6)
            fields[*index] = *value;
    }
    for (int i = 0; i < 3; ++i) {
        // An empty text still carries the text tag, so an M3U credential with no user name or
        // password passes.
        if (fields[i].tag != TagText)
            return std::nullopt;
    }
    // Wrongly typed optional fields read as null rather than losing the whole credential.
    auto optText = [](const BoxValue &v) { return v.tag == TagText ? std::optional<QString>(v.text) : std::nullopt; };
    Credential c;
    c.serverUrl = fields[0].text;
    c.username = fields[1].text;
    c.password = fields[2].text;
    // The range is checked on the 64-bit value, before narrowing, so 65536 or -1 gives no port
    // instead of a wrong one.
    if (fields[3].tag == TagInt && fields[3].integer >= 0 && fields[3].integer <= 65535)
        c.port = static_cast<int>(fields[3].integer);
    c.sourceKind = optText(fields[4]);
    c.m3uUrl = optText(fields[5]);
    return c;
}

} // namespace orvanel
