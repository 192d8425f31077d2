/*
 * Checks the JSON layer from both ends: the writer's exact bytes, then what the parsers and the
 * lenient readers make of good, odd and broken input. Qt Test runs the private slots as tests, and
 * a slot whose name ends in _data fills the table for the slot of the same name, which runs once
 * per row and fetches its columns by name. Most expectations sit at numeric limits, where a detour
 * through double or a wrapped integer would change the result. The tests share no state, so each
 * can run alone.
 */
#include "core/utils/json.h"
#include "core/utils/json_parse.h"
#include "core/utils/whole_number.h"

#include <QtTest>

#include <limits>

using namespace orvanel;

class JsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerKeepsKeyOrderAndNumberKinds()
    {
        // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so the exact
        // digits show that integers are not written through a double. The keys z, a, m would come
        // out in another order if they were sorted. An empty optional drops the key with field()
        // but writes null with nullable().
        json::Writer w;
        w.startObject()
            .key("z")
            .value(std::int64_t(9007199254740993LL))
            .key("a")
            .value(1.0)
            .key("m")
            .value(QStringLiteral("é\"x"))
            .field("absent", std::optional<QString>())
            .nullable("none", std::optional<std::int64_t>())
            .key("neg")
            .value(std::int64_t(-281561271495081101LL))
            .endObject();
        QCOMPARE(w.data(),
            QByteArray(
                "{\"z\":9007199254740993,\"a\":1.0,\"m\":\"é\\\"x\",\"none\":null,\"neg\":-281561271495081101}"));
    }

    void tolerantReaders_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("flag");
        QTest::addRow("right types") << QByteArray("{\"v\":\"x\",\"i\":7,\"n\":2.5,\"b\":true}") << "x" << qint64(7)
                                     << 2.5 << true;
        QTest::addRow("wrong types") << QByteArray("{\"v\":5,\"i\":\"7\",\"n\":\"2.5\",\"b\":1}") << "" << qint64(0)
                                     << 0.0 << false;
        // The readers differ on purpose: 7.0 is refused as an integer and gives 0, while the
        // integer 7 is accepted as a number. The "v" and "b" members are missing here, so this row
        // also covers the defaults for absent members.
        QTest::addRow("real is not an integer") << QByteArray("{\"i\":7.0,\"n\":7}") << "" << qint64(0) << 7.0 << false;
        QTest::addRow("not an object") << QByteArray("[1,2]") << "" << qint64(0) << 0.0 << false;
        // 2^63 is one more than the largest int64, so the integer reader gives 0, yet as a power
        // of two it is exact as a double.
        QTest::addRow("integer past the int64 range")
            << QByteArray("{\"i\":9223372036854775808,\"n\":9223372036854775808}") << "" << qint64(0)
            << 9223372036854775808.0 << false;
    }
    void tolerantReaders()
    {
        QFETCH(QByteArray, doc);
        auto parsed = json::parse(doc);
        // A failed QVERIFY returns from the slot, so the dereferences below never touch an empty
        // result.
        QVERIFY(parsed);
        QFETCH(QString, text);
        QCOMPARE(json::string(json::member(*parsed, "v")), text);
        QFETCH(qint64, integer);
        QFETCH(double, number);
        QFETCH(bool, flag);
        QCOMPARE(json::integer(json::member(*parsed, "i")), integer);
        QCOMPARE(json::number(json::member(*parsed, "n")), number);
        QCOMPARE(json::boolean(json::member(*parsed, "b")), flag);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("value");
        QTest::addRow("whole") << 42.0 << true << qint64(42);
        QTest::addRow("real truncated") << -7.9 << true << qint64(-7);
        // The int64 range is lopsided: -2^63 fits but 2^63 does not. The largest int64 itself
        // becomes 2^63 when converted to double, so a plain "not above the maximum" test would let
        // the next row through.
        QTest::addRow("lowest int64") << -9223372036854775808.0 << true << std::numeric_limits<qint64>::min();
        QTest::addRow("2^63") << 9223372036854775808.0 << false << qint64(0);
        QTest::addRow("far past the range") << 1e300 << false << qint64(0);
        QTest::addRow("below the range") << -1e19 << false << qint64(0);
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
        QTest::addRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0);
    }
    void wholeNumbers()
    {
        QFETCH(double, number);
        QFETCH(bool, present);
        QFETCH(qint64, value);
        const std::optional<std::int64_t> got = wholeNumber(number);
        QCOMPARE(got.has_value(), present);
        // Rows without a result carry 0 only as filler, so the value is compared just for the
        // others.
        if (present)
            QCOMPARE(*got, value);
    }

    void int64RoundTripsExactly()
    {
        // Compact, in key order and at both ends of int64, so serialising must give back the same
        // bytes. Through a double the larger value would become 9223372036854775808.
        const QByteArray text = "{\"sig\":-9223372036854775808,\"big\":9223372036854775807}";
        auto doc = json::parse(text);
        QVERIFY(doc);
        QCOMPARE(json::integer(json::member(*doc, "sig")), std::numeric_limits<std::int64_t>::min());
        QCOMPARE(json::serialize(*doc), text);
    }

    void invalidJsonIsReportedNotThrown()
    {
        QString error;
        QVERIFY(!json::parse(QByteArray("{\"a\":"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!json::parse(QByteArray()));
    }

    // Numbers whose digits are all zero, or nonzero but below the smallest double, read as zero
    // whatever their fraction or exponent; numbers beyond the largest double are "too big" however
    // they are written. RapidJSON alone reads some of them as garbage or past its own tables. The
    // in-place parse agrees, strings are left alone and invalid numbers stay invalid.
    void numbersAtTheEdges_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("expected"); // the first element, re-serialised; empty: invalid

        QTest::addRow("large exponent") << QByteArray("[0e77]") << "0.0";
        QTest::addRow("long fraction") << QByteArray("[0.00000000000000000000000000000]") << "0.0";
        QTest::addRow("negative") << QByteArray("[-0.000000000000000000000000000000000e-5]") << "-0.0";
        QTest::addRow("inside an object") << QByteArray("{\"rating\":0E+77}") << "{\"rating\":0.0}";
        QTest::addRow("text untouched") << QByteArray("[\"0e77\",1]") << "\"0e77\"";
        // A scan that took the escaped quote for the end of the string would treat the 0e77 inside
        // the text as a number.
        QTest::addRow("escaped quote before") << QByteArray("[\"a\\\"0e77\",0e77]") << "\"a\\\"0e77\"";
        QTest::addRow("ordinary number") << QByteArray("[1.5e2]") << "150.0";
        QTest::addRow("leading zeros stay invalid") << QByteArray("[00e5]") << QString();
        QTest::addRow("bare exponent stays invalid") << QByteArray("[0e]") << QString();
        QTest::addRow("zero then garbage stays invalid") << QByteArray("[-0e225.5]") << QString();
        QTest::addRow("zero then exponent stays invalid") << QByteArray("[0e4e+90]") << QString();
        QTest::addRow("fraction below 1e-323") << "[0." + QByteArray(400, '0') + "1]"
                                               << "0.0";
        QTest::addRow("exponent below 1e-323") << QByteArray("[1e-325]") << "0.0";
        // The exponent has twenty digits and does not fit in 64 bits, so it cannot simply be
        // accumulated in an integer. The sign survives the underflow.
        QTest::addRow("negative, huge exponent") << QByteArray("[-12.5e-99999999999999999999]") << "-0.0";
        QTest::addRow("underflow then garbage stays invalid") << QByteArray("[1e-400.5]") << QString();
        QTest::addRow("subnormal kept") << QByteArray("[2.5e-320]") << "2.5e-320";
        QTest::addRow("just below 1e308 kept") << QByteArray("[9.5e307]") << "9.5e307";
        QTest::addRow("1e308 and more are too big") << QByteArray("[1.8e308]") << QString();
        // The digits alone make 1e308, which a double can hold; only together with the exponent do
        // they reach 1e616.
        QTest::addRow("digits and exponent past the largest double")
            << "[1" + QByteArray(308, '0') + "e308]" << QString();
        QTest::addRow("significand that wraps at 2^64")
            << QByteArray("[0.0000000000018446744073709551615744073709551615]") << "1.8446744073709553e-12";
        // The first twenty digits are 2^64 - 1. Adding the final 9 in 64-bit arithmetic wraps
        // round to 2^64 - 1 again, so the result looks plausible but is ten times too small.
        QTest::addRow("negative significand that wraps")
            << QByteArray("[-184467440737095516159]") << "-184467440737095500000.0";
        QTest::addRow("negative, past the largest double") << QByteArray("{\"a\":-1e309}") << QString();
    }

    void numbersAtTheEdges()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, expected);
        const std::optional<json::Document> parsed = json::parse(doc);
        // The in-place parse works inside the buffer it is given, so it gets its own copy; the
        // non-const data() detaches it from doc. The buffer is declared before the document
        // because parsed strings may point into it and it has to outlive them.
        QByteArray insitu = doc;
        json::Document inPlace;
        json::parseFullPrecisionInsitu(inPlace, insitu.data(), insitu.size());
        if (expected.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY(inPlace.HasParseError());
            return;
        }
        QVERIFY(parsed);
        QVERIFY(!inPlace.HasParseError());
        // Rows whose root is an object are compared whole, the others by their first element.
        const json::Value &first = parsed->IsArray() ? (*parsed)[0] : *parsed;
        const json::Value &firstInPlace = inPlace.IsArray() ? inPlace[0] : inPlace;
        // Compared as text because QCOMPARE on doubles allows a tolerance and would not tell -0.0
        // from 0.0.
        QCOMPARE(QString::fromUtf8(json::serialize(first)), expected);
        QCOMPARE(QString::fromUtf8(json::serialize(firstInPlace)), expected);
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
