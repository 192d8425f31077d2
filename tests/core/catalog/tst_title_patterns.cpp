// Every catalog pattern compiles, and the ECMAScript-to-PCRE2 translation keeps ECMAScript's
// meaning where the two engines differ.

#include "core/catalog/adult_title_filter.h"
#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/errors.h"

#include <QtTest>

using namespace orvanel;

// The table rows go through ecmaRegex() and are judged by matching, so they pin what a pattern
// means, not how its translation is spelled. Only the error test calls ecmaPatternToPcre()
// directly.
class TitlePatternsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPatternCompiles()
    {
        QList<NamedPattern> all = titleNormalizerPatterns();
        all += variantSignalPatterns();
        all += adultTitlePatterns();
        // The total of 31 is pinned because the loop below would also pass on an empty list.
        // Adding or removing a pattern in one of the three lists means changing its number here.
        QCOMPARE(all.size(), 22 + 7 + 2);
        for (const NamedPattern &p : all) {
            QVERIFY2(p.regex->isValid(),
                qPrintable(QStringLiteral("%1: %2 in %3")
                               .arg(QLatin1String(p.name), p.regex->errorString(), p.regex->pattern())));
            // ECMAScript `\b \d \w` are ASCII-only.
            QVERIFY(!(p.regex->patternOptions() & QRegularExpression::UseUnicodePropertiesOption));
        }
    }

    // A row passes when the pattern is found anywhere in the subject, so rows about the whole
    // subject anchor themselves with `^` and `$`. Backslashes are doubled for C++: "\\s" here is
    // the pattern `\s`.
    void translation_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("matches");

        // `$` is the end of the text only, never before a final newline.
        QTest::addRow("dollar at end") << QStringLiteral("abc$") << false << QStringLiteral("abc") << true;
        // Left as it is, PCRE2's `$` also matches before a last newline, so "abc\n" would be
        // accepted.
        QTest::addRow("dollar before newline") << QStringLiteral("abc$") << false << QStringLiteral("abc\n") << false;
        // The first `$` is a class member and the second an anchor, so the translation has to know
        // whether it is inside brackets.
        QTest::addRow("dollar in class is literal") << QStringLiteral("^[$]$") << false << QStringLiteral("$") << true;
        // `\s` is every Unicode white space and U+FEFF, inside and outside classes.
        QTest::addRow("space no-break") << QStringLiteral("a\\sb") << false << QStringLiteral("a\u00A0b") << true;
        // Inside brackets the white space has to be added as members of the class already open,
        // next to `x`.
        QTest::addRow("space BOM in class")
            << QStringLiteral("^[x\\s]+$") << false << QStringLiteral("x\uFEFFx") << true;
        QTest::addRow("space ideographic") << QStringLiteral("^\\s$") << false << QStringLiteral("\u3000") << true;
        QTest::addRow("non-space") << QStringLiteral("^\\S$") << false << QStringLiteral("\u2003") << false;
        // `.` stops at every line terminator.
        QTest::addRow("dot carriage return") << QStringLiteral("^a.b$") << false << QStringLiteral("a\rb") << false;
        // One character stands between a and b, so the match can fail only because `.` refuses
        // U+2028.
        QTest::addRow("dot line separator") << QStringLiteral("^a.b$") << false << QStringLiteral("a\u2028b") << false;
        QTest::addRow("dot letter") << QStringLiteral("^a.b$") << false << QStringLiteral("axb") << true;
        // `\b` and `\w` are ASCII: an accented letter is not a word character.
        QTest::addRow("boundary after accent") << QStringLiteral("\\bvo\\b") << true << QStringLiteral("évo") << true;
        QTest::addRow("word is ascii") << QStringLiteral("^\\w$") << false << QStringLiteral("é") << false;
        // Case folding: ASCII letters in either case, never a non-ASCII look-alike.
        QTest::addRow("caseless ascii") << QStringLiteral("^mkv$") << true << QStringLiteral("MkV") << true;
        // Unicode case folding pairs the Kelvin sign U+212A with k, so a plain caseless match in
        // PCRE2 would accept this subject.
        QTest::addRow("kelvin sign") << QStringLiteral("^4k$") << true << QStringLiteral("4\u212A") << false;
        QTest::addRow("long s") << QStringLiteral("^sd$") << true << QStringLiteral("\u017Fd") << false;
        // The long s folds to s, which lies within a-z, so ranges need the same care as single
        // letters.
        QTest::addRow("long s in range") << QStringLiteral("^[a-z]$") << true << QStringLiteral("\u017F") << false;
        // Both letters of "nf" are outside A-Z as written; they match because the range also
        // covers its lower-case letters.
        QTest::addRow("range other case") << QStringLiteral("^[A-Z0-9]{2,8}$") << true << QStringLiteral("nf") << true;
        QTest::addRow("non-ascii pair in class")
            << QStringLiteral("^espa[nñ]ol$") << true << QStringLiteral("ESPAÑOL") << true;
        QTest::addRow("non-ascii pair outside class") << QStringLiteral("^é$") << true << QStringLiteral("É") << true;
        QTest::addRow("case-sensitive stays") << QStringLiteral("^mkv$") << false << QStringLiteral("MKV") << false;
        // q is in a-z, so its other case Q must be excluded too. Both cases have to be joined
        // before the class is negated.
        QTest::addRow("negated class caseless") << QStringLiteral("^[^a-z]$") << true << QStringLiteral("Q") << false;
        // The letters of an escape are not text to match in either case: widening the d of `\d` or
        // the x of `\x41` would destroy the escape. Here `\d` takes 1 and `\x41` takes A.
        QTest::addRow("escape letters untouched")
            << QStringLiteral("^\\d\\x41$") << true << QStringLiteral("1A") << true;
        QTest::addRow("unicode escape") << QStringLiteral("^\\u00e9$") << false << QStringLiteral("é") << true;
        QTest::addRow("quantifier braces") << QStringLiteral("^x{2}$") << true << QStringLiteral("xX") << true;
        // No digits follow the brace, so it is text here, while `{2}` in the row above is a count.
        QTest::addRow("literal brace") << QStringLiteral("^{a}$") << false << QStringLiteral("{a}") << true;
        QTest::addRow("named group keeps its name")
            << QStringLiteral("^(?<code>ab)$") << true << QStringLiteral("AB") << true;
        // A lookbehind and a named group both begin with `(?<`; only the next character tells them
        // apart.
        QTest::addRow("lookbehind") << QStringLiteral("(?<=x)a$") << true << QStringLiteral("XA") << true;
        QTest::addRow("group prefix") << QStringLiteral("^(?:ab)+$") << true << QStringLiteral("aBAb") << true;
        // Alternatives are tried left to right, as in ECMAScript.
        QTest::addRow("leftmost alternative")
            << QStringLiteral("^(HDR10|HDR10\\+)") << false << QStringLiteral("HDR10+") << true;
        // PCRE2 takes a `]` right after `[` as a member of the class, so `a[]` would be an
        // unclosed class there.
        QTest::addRow("empty class never matches") << QStringLiteral("a[]") << false << QStringLiteral("a") << false;
        QTest::addRow("negated empty class matches all")
            << QStringLiteral("^[^]$") << false << QStringLiteral("\n") << true;
    }
    void translation()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseless);
        QFETCH(QString, subject);
        QFETCH(bool, matches);
        const QRegularExpression re = ecmaRegex(pattern, caseless ? EcmaCase::Insensitive : EcmaCase::Sensitive);
        // Validity is checked first because an invalid expression matches nothing, which would let
        // every row that expects false pass.
        QVERIFY2(re.isValid(), qPrintable(re.errorString() + QLatin1Char(' ') + re.pattern()));
        QCOMPARE(re.match(subject).hasMatch(), matches);
    }

    void leftmostAlternativeKeepsFirstMatch()
    {
        // HDR10+ yields HDR10 (the earlier alternative wins, as in ECMAScript).
        const QRegularExpression re = ecmaRegex(u"\\b(HDR10|HDR10\\+)\\b");
        // `\b` holds between 0 and +, so the first alternative completes and the capture ends
        // before the plus sign.
        QCOMPARE(re.match(QStringLiteral("Film HDR10+ x")).captured(1), QStringLiteral("HDR10"));
    }

    void unsupportedFormsAreProgrammingErrors()
    {
        // `\S` is translated outside brackets, as the "non-space" row shows, but inside a class it
        // throws, as does a class that is never closed.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, ecmaPatternToPcre(u"[\\S]"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, ecmaPatternToPcre(u"[abc"));
    }
};

// The tests need no GUI, only a core application. The .moc include must stay because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TitlePatternsTest)
#include "tst_title_patterns.moc"
