#pragma once

// ECMAScript (non-Unicode mode) patterns on QRegularExpression (PCRE2).
//
// The catalog's patterns are written in ECMAScript syntax. PCRE2 agrees on most of it (ASCII
// `\b \d \w` without UseUnicodePropertiesOption, left-to-right alternatives), but differs on:
//   - `$` also matches before a final "\n"                       -> written as `\z`
//   - `\s` is ASCII-only                                         -> the shared Unicode class
//   - `.` stops only at "\n"                                     -> excludes \r, U+2028, U+2029
//   - case-insensitive matching folds across the ASCII boundary  -> letters expanded by hand
//     (PCRE2 lets `k` match KELVIN SIGN and `s` match LONG S; ECMAScript never lets a
//     non-ASCII character match an ASCII one, and folds the others by simple upper-casing).
// `ecmaRegex` takes the pattern text exactly as written for ECMAScript and returns the
// equivalent QRegularExpression, so pattern texts in code read like their ECMAScript originals.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace orvanel {

enum class EcmaCase { Sensitive, Insensitive };

// The PCRE2 text of an ECMAScript pattern (see above). Supports the subset the catalog uses:
// escapes are copied through except `\s`/`\S` (and `\uXXXX`, which becomes `\x{XXXX}`);
// `\S` inside a character class is not supported (a ProgrammingError).
QString ecmaPatternToPcre(QStringView ecmaPattern, EcmaCase caseMode = EcmaCase::Sensitive);

// Compiled form of `ecmaPatternToPcre`. Keep the result in a `static const`.
QRegularExpression ecmaRegex(QStringView ecmaPattern, EcmaCase caseMode = EcmaCase::Sensitive);

// A named, compiled pattern; modules list theirs so one test can check that all compile.
struct NamedPattern {
    const char *name;
    const QRegularExpression *regex;
};

} // namespace orvanel
