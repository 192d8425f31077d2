/*
 * Tests the text helpers: trimming of Unicode blanks, the regular expression class that goes with
 * it, two FNV-1a hashes and percent-encoding of a path segment. Most cases are table rows that
 * compare one input with a fixed result. Two tests work differently: one checks the space class
 * against the predicate over a range of code units, the other recomputes a hash step by step.
 */
#include "core/utils/text.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvanel;

class TextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trim_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("ascii blanks") << QStringLiteral("  a b \t\n") << QStringLiteral("a b");
        QTest::addRow("byte order mark") << QStringLiteral("\uFEFFtitle\uFEFF") << QStringLiteral("title");
        QTest::addRow("no-break and ideographic") << QStringLiteral("\u00A0x\u3000") << QStringLiteral("x");
        // Nothing is left once both ends are trimmed. QString compares a null and an empty string
        // as equal, so either would match.
        QTest::addRow("only blanks") << QStringLiteral(" \u2009 ") << QString();
        QTest::addRow("inner kept") << QStringLiteral("a\uFEFFb") << QStringLiteral("a\uFEFFb");
    }
    void trim()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(trimUnicode(input), expected);
    }

    void spaceClassMatchesWhatTrimRemoves()
    {
        // Anchored at both ends so that the whole text has to be blanks; \z, unlike $, does not
        // let a final newline go unmatched.
        static const QRegularExpression re(QStringLiteral("^") + ecmaSpace() + QStringLiteral("+\\z"));
        QVERIFY(re.isValid());
        // The bound is < and not <=, because a char16_t wraps from 0xFFFF to 0 and the loop would
        // not end.
        for (char16_t c = 0; c < 0xFFFF; ++c) {
            const QString s(QChar(static_cast<ushort>(c)));
            // A lone surrogate is not valid UTF-16, so it cannot serve as a subject for the
            // expression.
            if (QChar(c).isSurrogate())
                continue;
            QCOMPARE(re.match(s).hasMatch(), isEcmaSpace(c));
        }
    }

    void fnv_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<quint32>("hash32");
        QTest::addColumn<qint64>("hash64");
        // With no input the hash stays at its starting value. The 64-bit one has its top bit set
        // and so reads as negative in a qint64.
        QTest::addRow("empty") << QString() << quint32(2166136261u) << qint64(-3750763034362895579LL);
        QTest::addRow("abc") << QStringLiteral("abc") << quint32(440920331u) << qint64(-1792535898324117685LL);
        QTest::addRow("abc newline") << QStringLiteral("abc\n") << quint32(1614007443u)
                                     << qint64(-281561271495081101LL);
    }
    void fnv()
    {
        QFETCH(QString, input);
        QFETCH(quint32, hash32);
        QFETCH(qint64, hash64);
        QCOMPARE(fnv1a32(input), hash32);
        QCOMPARE(fnv1a64Signed(input), hash64);
    }

    void fnvCountsUtf16CodeUnits()
    {
        // A character outside the BMP is two code units, hashed one after the other.
        const QString emoji = QStringLiteral("\U0001F600");
        QCOMPARE(emoji.size(), 2);
        std::uint32_t expected = 0x811c9dc5u;
        // Each 16-bit unit is xored in whole, not split into two bytes. For this emoji the units
        // are 0xD83D and then 0xDE00, and the unsigned product wraps modulo 2^32.
        for (QChar c : emoji) {
            expected ^= c.unicode();
            expected *= 0x01000193u;
        }
        QCOMPARE(fnv1a32(emoji), expected);
    }

    void percentEncode_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("expected");
        QTest::addRow("ordinary") << QStringLiteral("user_01-a.b~") << QStringLiteral("user_01-a.b~");
        QTest::addRow("slash and query") << QStringLiteral("a/b?c#d") << QStringLiteral("a%2Fb%3Fc%23d");
        QTest::addRow("dot dot") << QStringLiteral("..") << QStringLiteral("..");
        // The percent sign is encoded too, so text that is already encoded would be encoded a
        // second time: "%20" becomes "%2520".
        QTest::addRow("percent and space") << QStringLiteral("50% off") << QStringLiteral("50%25%20off");
        // Encoded byte by byte from UTF-8, in which é is C3 A9.
        QTest::addRow("non ascii") << QStringLiteral("é") << QStringLiteral("%C3%A9");
    }
    void percentEncode()
    {
        QFETCH(QString, segment);
        QFETCH(QString, expected);
        QCOMPARE(percentEncodePathSegment(segment), expected);
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
