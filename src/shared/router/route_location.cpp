/*
 * Splits a location into path, decoded segments and query values, and holds the matching escape
 * helpers. parse cuts the text at its separators first and decodes the pieces afterwards, so an
 * escaped separator stays part of its value: "/player/live/a%2Fb" has three segments, the last
 * being "a/b".
 */
#include "route_location.h"

#include <QStringDecoder>
#include <QUrl>

namespace orvanel {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QString decodeQueryComponent(QStringView text)
{
    QString plusAsSpace = text.toString();
    // Done before the escapes are decoded, so "a+b%2Bc" becomes "a b+c".
    plusAsSpace.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decodePathSegment(plusAsSpace);
}

QString decodePathSegment(QStringView text)
{
    // "%XX" becomes its byte; a malformed escape stays as written.
    const QByteArray bytes = text.toUtf8();
    // Bytes are collected first because one character may span several escapes: "%C3%A9" is a
    // single "é".
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '%' && i + 2 < bytes.size() && isHexDigit(bytes.at(i + 1)) && isHexDigit(bytes.at(i + 2))) {
            decoded.append(static_cast<char>(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0)));
            // The two digits are skipped and the result is not decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded.append(bytes.at(i));
        }
    }
    // A leading U+FEFF is part of the segment, not a byte order mark to drop.
    QStringDecoder toUtf16(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return toUtf16(decoded);
}

QString encodeQueryComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

RouteLocation RouteLocation::parse(const QString &location)
{
    RouteLocation result;
    result.location = location;
    QStringView rest(location);
    // The fragment goes first, so a "?" after "#" does not start a query.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest = rest.left(hash);
    QStringView queryText;
    if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
        queryText = rest.mid(question + 1);
        rest = rest.left(question);
    }
    result.path = rest.toString();
    if (result.path.isEmpty())
        result.path = QStringLiteral("/");
    for (QStringView segment : QStringView(result.path).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        result.segments.append(decodePathSegment(segment));
    for (QStringView pair : queryText.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QStringView key = eq >= 0 ? pair.left(eq) : pair;
        const QStringView value = eq >= 0 ? pair.mid(eq + 1) : QStringView();
        // A repeated key keeps its last value, and a key without "=" gets an empty one.
        result.query.insert(decodeQueryComponent(key), decodeQueryComponent(value));
    }
    return result;
}

} // namespace orvanel
