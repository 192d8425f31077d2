/*
 * Turns an ECMAScript pattern into PCRE2 text in one left-to-right pass and compiles the result.
 * Each construct the two dialects treat differently has its own branch, which consumes its source
 * characters and moves on; whatever no branch claims is copied as it stands. Case-insensitive
 * matching is spelled out in the text itself, by adding the other-case partners of each letter, so
 * the compiled expression carries no case option. Constructs that cannot be translated raise
 * ProgrammingError.
 */
#include "core/utils/ecma_regex.h"

#include "core/utils/errors.h"
#include "core/utils/text.h"

namespace orvanel {

namespace {

// ECMAScript's non-Unicode Canonicalize: simple upper-casing, except that a non-ASCII
// character never maps onto an ASCII one.
QChar canonical(QChar c)
{
    // The result is a full code point, so one that does not fit a single UTF-16 unit leaves the
    // character unchanged.
    const char32_t upper = QChar::toUpper(c.unicode());
    if (upper > 0xFFFF)
        return c;
    // LONG S (U+017F) upper-cases to the ASCII `S`, so it stays itself here and never equals `s`.
    if (c.unicode() >= 128 && upper < 128)
        return c;
    return QChar(static_cast<char16_t>(upper));
}

// The other-case partners of `c` that ECMAScript treats as equal to it (empty for caseless
// characters). Only the simple lower- and upper-case mappings are considered.
QString caseVariants(QChar c)
{
    QString out;
    const QChar canon = canonical(c);
    // Lower-casing the canonical form finds partners that the character's own mappings miss: final
    // sigma gets capital sigma from its upper case and the ordinary small sigma only from this
    // last candidate.
    const char32_t candidates[]
        = {QChar::toLower(c.unicode()), QChar::toUpper(c.unicode()), canon.unicode(), QChar::toLower(canon.unicode())};
    for (char32_t cand : candidates) {
        if (cand > 0xFFFF)
            continue;
        const QChar q(static_cast<char16_t>(cand));
        // A candidate counts only if it shares the canonical form. KELVIN SIGN lower-cases to `k`,
        // but `k` canonicalizes to `K` and KELVIN SIGN to itself, so `k` is rejected.
        if (q != c && canonical(q) == canon && !out.contains(q))
            out.append(q);
    }
    return out;
}

// Characters that need a backslash to stand for themselves inside a PCRE2 class.
QString classLiteral(QChar c)
{
    if (c == u'\\' || c == u']' || c == u'[' || c == u'^' || c == u'-')
        return QStringLiteral("\\") + c;
    return QString(c);
}

// Copies one escape sequence starting at `i` (which points at the backslash); returns its
// length in the source.
qsizetype escapeLength(QStringView p, qsizetype i)
{
    if (i + 1 >= p.size())
        return 1;
    const QChar next = p[i + 1];
    // Braced forms run through the closing brace, so `\p{L}` is 5 long; without a closing brace
    // the rest of the pattern is taken.
    if ((next == u'x' || next == u'p' || next == u'P') && i + 2 < p.size() && p[i + 2] == u'{') {
        const qsizetype close = p.indexOf(u'}', i + 3);
        return close < 0 ? p.size() - i : close - i + 1;
    }
    // Backslash, `u` and four digits. With fewer than four characters left, the escape falls
    // through to length 2.
    if (next == u'u' && i + 5 < p.size())
        return 6;
    if (next == u'x' && i + 3 < p.size())
        return 4;
    return 2;
}

// Expects exactly the slice measured by escapeLength. Inside a class the result is spliced among
// the members, so it must not bring brackets of its own.
QString translateEscape(QStringView esc, bool inClass)
{
    if (esc == u"\\s")
        return inClass ? kEcmaSpaceClass : ecmaSpace();
    if (esc == u"\\S") {
        // A negated set cannot be written as extra members of a surrounding class, so this stops
        // instead of changing the meaning.
        if (inClass)
            throw ProgrammingError(QStringLiteral("\\S inside a character class is not supported"));
        return QStringLiteral("[^") + kEcmaSpaceClass + QLatin1Char(']');
    }
    if (esc.size() == 6 && esc[1] == u'u')
        return QStringLiteral("\\x{") + esc.mid(2).toString() + QLatin1Char('}');
    return esc.toString();
}

} // namespace

QString ecmaPatternToPcre(QStringView p, EcmaCase caseMode)
{
    const bool caseless = caseMode == EcmaCase::Insensitive;
    QString out;
    out.reserve(p.size() * 2);
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == u'\\') {
            const qsizetype len = escapeLength(p, i);
            out += translateEscape(p.mid(i, len), false);
            i += len;
            continue;
        }
        if (c == u'[') {
            // Character class: copy members, splice `\s`, add other-case partners.
            ++i;
            const bool negated = i < p.size() && p[i] == u'^';
            if (negated)
                ++i;
            // PCRE2 reads a `]` right after the opening as a member, so an empty class has to be
            // replaced before the member loop.
            if (i < p.size() && p[i] == u']') {
                // ECMAScript `[]` never matches; `[^]` matches any code unit.
                out += negated ? QStringLiteral("[\\s\\S]") : QStringLiteral("(?!)");
                ++i;
                continue;
            }
            QString members;
            while (i < p.size() && p[i] != u']') {
                if (p[i] == u'\\') {
                    const qsizetype len = escapeLength(p, i);
                    members += translateEscape(p.mid(i, len), true);
                    i += len;
                    continue;
                }
                const QChar lo = p[i];
                // A hyphen makes a range only between two plain characters. In `[a-]` and `[a-\d]`
                // the `a` is added alone and the hyphen comes round next as an escaped literal.
                const bool isRange = i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']' && p[i + 2] != u'\\';
                if (isRange) {
                    const QChar hi = p[i + 2];
                    members += classLiteral(lo) + QLatin1Char('-') + classLiteral(hi);
                    if (caseless) {
                        // `[a-f]` gains `A-F` and `[A-F]` gains `a-f`. Any other range with a
                        // letter at either end is refused, since its partners need not form one
                        // range; `0-9` needs none.
                        if (lo >= u'a' && hi <= u'z' && lo <= hi)
                            members += classLiteral(lo.toUpper()) + QLatin1Char('-') + classLiteral(hi.toUpper());
                        else if (lo >= u'A' && hi <= u'Z' && lo <= hi)
                            members += classLiteral(lo.toLower()) + QLatin1Char('-') + classLiteral(hi.toLower());
                        else if (lo.isLetter() || hi.isLetter())
                            throw ProgrammingError(QStringLiteral("caseless range outside a-z/A-Z"));
                    }
                    i += 3;
                    continue;
                }
                members += classLiteral(lo);
                if (caseless) {
                    for (QChar v : caseVariants(lo))
                        members += classLiteral(v);
                }
                ++i;
            }
            // The loop also ends when the text runs out, and then no `]` was found.
            if (i >= p.size())
                throw ProgrammingError(QStringLiteral("unterminated character class"));
            out += QLatin1Char('[') + (negated ? QStringLiteral("^") : QString()) + members + QLatin1Char(']');
            ++i;
            continue;
        }
        if (c == u'$') {
            out += QStringLiteral("\\z");
            ++i;
            continue;
        }
        if (c == u'.') {
            out += QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
            ++i;
            continue;
        }
        if (c == u'(' && i + 2 < p.size() && p[i + 1] == u'?') {
            // Group prefixes ("(?:", "(?=", "(?!", "(?<=", "(?<!", "(?<name>") hold no letters to fold.
            qsizetype len = 3;
            // `(?<=` and `(?<!` are 4 characters, while a named group is copied up to its `>`, 8
            // for `(?<year>`. Taking the name whole keeps caseless mode from expanding its
            // letters.
            if (p[i + 2] == u'<') {
                const bool lookbehind = i + 3 < p.size() && (p[i + 3] == u'=' || p[i + 3] == u'!');
                const qsizetype close = p.indexOf(u'>', i + 3);
                len = lookbehind ? 4 : (close < 0 ? p.size() - i : close - i + 1);
            }
            out += p.mid(i, len);
            i += len;
            continue;
        }
        if (c == u'{') {
            // A quantifier's braces hold digits and a comma only; any other brace is literal.
            const qsizetype close = p.indexOf(u'}', i);
            // Also false when there is no closing brace (-1) or nothing between the braces.
            // `{2,3}` is copied whole, `{x}` starts with an escaped brace.
            bool quantifier = close > i + 1;
            for (qsizetype k = i + 1; quantifier && k < close; ++k)
                quantifier = (p[k] >= u'0' && p[k] <= u'9') || p[k] == u',';
            if (quantifier) {
                out += p.mid(i, close - i + 1);
                i = close + 1;
            } else {
                out += QStringLiteral("\\{");
                ++i;
            }
            continue;
        }
        if (caseless) {
            // In caseless mode `k` becomes `[kK]`, a single item, so a quantifier after it still
            // applies to the whole letter. Digits and punctuation have no variants and are copied
            // below.
            const QString variants = caseVariants(c);
            if (!variants.isEmpty()) {
                out += QLatin1Char('[') + classLiteral(c);
                for (QChar v : variants)
                    out += classLiteral(v);
                out += QLatin1Char(']');
                ++i;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QRegularExpression ecmaRegex(QStringView ecmaPattern, EcmaCase caseMode)
{
    // Setting CaseInsensitiveOption here would bring back PCRE2's folding across the ASCII
    // boundary. A syntax error does not throw; it shows in the result's isValid().
    return QRegularExpression(ecmaPatternToPcre(ecmaPattern, caseMode));
}

} // namespace orvanel
