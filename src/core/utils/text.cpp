/*
 * Text helpers that work on single UTF-16 code units: white space trimming, FNV-1a hashes, ASCII
 * comparisons and path escaping. The trimming functions rest on isEcmaSpace(), whose list must
 * stay the same as kEcmaSpaceClass, or patterns and trimming would disagree.
 */
#include "core/utils/text.h"

#include <QByteArray>
#include <QUrl>

namespace orvanel {

const QString kEcmaSpaceClass
    = QStringLiteral("\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                     "\\x{205F}\\x{3000}\\x{FEFF}");

QString ecmaSpace()
{
    return QLatin1Char('[') + kEcmaSpaceClass + QLatin1Char(']');
}

bool isEcmaSpace(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isEcmaSpace(text[end - 1].unicode()))
        --end;
    // Text that is all white space ends with begin equal to end, giving an empty view.
    return text.sliced(begin, end - begin);
}

QString trimUnicode(QStringView text)
{
    return trimmedView(text).toString();
}

std::uint32_t fnv1a32(QStringView text)
{
    std::uint32_t hash = 0x811c9dc5u;
    for (QChar c : text) {
        // Mixes in a whole code unit at once, so text beyond U+00FF hashes differently from a
        // byte-wise FNV-1a.
        hash ^= c.unicode();
        hash *= 0x01000193u;
    }
    return hash;
}

std::uint64_t fnv1a64(QStringView text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (QChar c : text) {
        hash ^= c.unicode();
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::int64_t fnv1a64Signed(QStringView text)
{
    // Hashes from 2^63 up come out negative.
    return static_cast<std::int64_t>(fnv1a64(text));
}

QString percentEncodePathSegment(QStringView segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment.toString()));
}

bool equalsAsciiLower(QStringView text, QLatin1StringView lowerNeedle)
{
    if (text.size() != lowerNeedle.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the text is folded: an upper-case letter in the needle never matches.
        if (asciiLower(text[i].unicode()) != static_cast<char16_t>(lowerNeedle[i].unicode()))
            return false;
    }
    return true;
}

bool containsAsciiLower(QStringView text, QLatin1StringView lowerNeedle)
{
    // Negative when the needle is longer than the text, so the loop does not run; an empty needle
    // matches at 0.
    const qsizetype last = text.size() - lowerNeedle.size();
    for (qsizetype start = 0; start <= last; ++start) {
        if (equalsAsciiLower(text.sliced(start, lowerNeedle.size()), lowerNeedle))
            return true;
    }
    return false;
}

bool startsWithAscii(QStringView text, const char *prefix)
{
    qsizetype i = 0;
    for (; prefix[i]; ++i) {
        // The length check comes first, so a prefix longer than the text fails without reading
        // past its end.
        if (i >= text.size() || text[i].unicode() != static_cast<char16_t>(prefix[i]))
            return false;
    }
    return true;
}

} // namespace orvanel
