#pragma once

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

// FNV-1a over UTF-16 code units, as the stored signatures use.
std::uint32_t fnv1a32(QStringView text);
std::uint64_t fnv1a64(QStringView text);
// The same hash seen as a signed integer (the form stored in JSON).
std::int64_t fnv1a64Signed(QStringView text);

// Percent-encodes one URL path segment: unreserved characters stay, everything else
// (including '/', '?', '#', '%') is escaped, so ordinary values come out unchanged.
QString percentEncodePathSegment(QStringView segment);

} // namespace orvanel
