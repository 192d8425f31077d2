#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace orvanel {

// ECMAScript `\s` inside a character class: every Unicode white space plus U+FEFF.
// Use it as `"[" + kEcmaSpaceClass + "]"` or through `ecmaSpace()` in patterns.
extern const QString kEcmaSpaceClass;

// `[<class>]`, ready to splice into a QRegularExpression pattern.
QString ecmaSpace();

// True for every code unit that ECMAScript counts as white space (includes U+FEFF).
bool isEcmaSpace(char16_t c);

// Trims ECMAScript white space from both ends; QString::trimmed keeps U+FEFF.
QString trimUnicode(QStringView text);
// The same without a copy: a view into `text`.
QStringView trimmedView(QStringView text);

// ASCII classes, as the `\\d`, `\\w` and `[a-z]` of the catalog patterns mean them (never Unicode).
constexpr bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
constexpr bool isAsciiDigit(QChar c)
{
    return isAsciiDigit(c.unicode());
}
constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
constexpr bool isAsciiAlnum(char16_t c)
{
    return isAsciiDigit(c) || isAsciiLetter(c);
}
// `\\w`: letters, digits and the underscore.
constexpr bool isAsciiWordChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'_';
}
constexpr char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Case-insensitive comparisons against an ASCII lower-case needle; only ASCII letters fold.
bool equalsAsciiLower(QStringView text, QLatin1StringView lowerNeedle);
bool containsAsciiLower(QStringView text, QLatin1StringView lowerNeedle);
// True when `text` starts with the ASCII `prefix`, exactly.
bool startsWithAscii(QStringView text, const char *prefix);

// FNV-1a over UTF-16 code units, as the stored signatures use.
std::uint32_t fnv1a32(QStringView text);
std::uint64_t fnv1a64(QStringView text);
// The same hash seen as a signed integer (the form stored in JSON).
std::int64_t fnv1a64Signed(QStringView text);

// Percent-encodes one URL path segment: unreserved characters stay, everything else
// (including '/', '?', '#', '%') is escaped, so ordinary values come out unchanged.
QString percentEncodePathSegment(QStringView segment);

} // namespace orvanel
