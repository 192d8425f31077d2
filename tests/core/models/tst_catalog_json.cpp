/*
 * Checks the helpers that turn loosely typed catalog JSON into usable values: text from any
 * scalar, numbers from text, lists and maps from whichever container arrives, guide text that may
 * be base64, and month labels for release dates. Most tests are tables in which a row gives an
 * input and the expected result, with a separate mark for "no value". The helpers answer unusable
 * input with an empty result or the unchanged text, and the tables pin down where that line runs.
 */
#include "core/models/catalog_json.h"
#include "l10n/app_localizations.h"

#include <QtTest>

using namespace orvanel;

namespace {
// JSON written with single quotes keeps the tables readable.
json::Document doc(const char *text)
{
    QByteArray bytes(text);
    // The replacement touches each single quote in the text, so a test value cannot contain an
    // apostrophe.
    bytes.replace('\'', '"');
    auto parsed = json::parse(bytes);
    // Broken test data ends the whole program, because it is a mistake in the table and not a
    // result to report for one row.
    if (!parsed)
        qFatal("bad test JSON: %s", text);
    return std::move(*parsed);
}
} // namespace

class CatalogJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textOfEveryKind_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::addRow("text kept untrimmed") << QByteArray("{'v':' a '}") << true << " a ";
        QTest::addRow("integer") << QByteArray("{'v':12}") << true << "12";
        QTest::addRow("negative integer") << QByteArray("{'v':-3}") << true << "-3";
        // The ".0" keeps a real number apart from the integer of the same value: 7.0 gives "7.0",
        // while 12 gives "12".
        QTest::addRow("whole real keeps .0") << QByteArray("{'v':7.0}") << true << "7.0";
        QTest::addRow("real") << QByteArray("{'v':7.25}") << true << "7.25";
        // The text has the fewest digits that read back as the same double, not the long expansion
        // of its binary value.
        QTest::addRow("shortest form") << QByteArray("{'v':0.1}") << true << "0.1";
        QTest::addRow("small real") << QByteArray("{'v':1.5e-7}") << true << "1.5e-7";
        QTest::addRow("large real") << QByteArray("{'v':1e21}") << true << "1e+21";
        QTest::addRow("large whole real") << QByteArray("{'v':123456789012.0}") << true << "123456789012.0";
        QTest::addRow("true") << QByteArray("{'v':true}") << true << "true";
        QTest::addRow("false") << QByteArray("{'v':false}") << true << "false";
        // A null value and a missing key look the same to the caller: neither gives a text. That
        // differs from an empty text, which would be present.
        QTest::addRow("null") << QByteArray("{'v':null}") << false << "";
        QTest::addRow("absent") << QByteArray("{}") << false << "";
    }
    void textOfEveryKind()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const auto d = doc(json.constData());
        const auto result = jsonText(d, "v");
        QCOMPARE(result.has_value(), present);
        // Dereferencing an empty optional is undefined, so the text is compared only in rows that
        // expect one.
        if (present)
            QCOMPARE(*result, text);
    }

    void integerAndDecimalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("integer"); // invalid = none
        QTest::addColumn<QVariant>("decimal");
        QTest::addRow("plain") << "42" << QVariant(qint64(42)) << QVariant(42.0);
        QTest::addRow("white space around") << " \t42\n" << QVariant(qint64(42)) << QVariant(42.0);
        QTest::addRow("signs") << "-7" << QVariant(qint64(-7)) << QVariant(-7.0);
        QTest::addRow("plus sign") << "+7" << QVariant(qint64(7)) << QVariant(7.0);
        // 0x1F is 1 * 16 + 15 = 31. The integer parser takes the hex form and the decimal parser
        // refuses it, so the two don't accept the same texts.
        QTest::addRow("hex") << "0x1F" << QVariant(qint64(31)) << QVariant();
        // A fraction part rules out an integer even when it is zero; the text is refused rather
        // than rounded or cut.
        QTest::addRow("real text is no integer") << "12.0" << QVariant() << QVariant(12.0);
        QTest::addRow("exponent") << "1e3" << QVariant() << QVariant(1000.0);
        QTest::addRow("leading dot") << ".5" << QVariant() << QVariant(0.5);
        QTest::addRow("garbage") << "12abc" << QVariant() << QVariant();
        QTest::addRow("empty") << "" << QVariant() << QVariant();
        QTest::addRow("NaN is refused") << "NaN" << QVariant() << QVariant();
        QTest::addRow("Infinity is refused") << "Infinity" << QVariant() << QVariant();
        // A number too large for a double gives no value instead of infinity, in line with the
        // refused "Infinity" text.
        QTest::addRow("overflowing decimal") << "1e999" << QVariant() << QVariant();
        QTest::addRow("int64 max") << "9223372036854775807" << QVariant(qint64(9223372036854775807LL))
                                   << QVariant(9223372036854775807.0);
        // One above the int64 maximum gives no integer and does not wrap to a negative one. The
        // double can hold it, since the value is 2 to the power 63.
        QTest::addRow("int64 overflow") << "9223372036854775808" << QVariant() << QVariant(9223372036854775808.0);
    }
    void integerAndDecimalTexts()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, integer);
        QFETCH(QVariant, decimal);
        const auto i = parseIntText(text);
        // Presence is compared before the value, so a parser that wrongly accepts or refuses a
        // text fails here.
        QCOMPARE(i.has_value(), integer.isValid());
        if (i)
            QCOMPARE(*i, integer.toLongLong());
        const auto d = parseDecimalText(text);
        QCOMPARE(d.has_value(), decimal.isValid());
        if (d)
            QCOMPARE(*d, decimal.toDouble());
    }

    void coercions()
    {
        const auto d = doc("{'o':{'a':1,'b':2},'l':[[1],[2]],'t':'x','keys':{'2':0,'1':0}}");
        // An object is accepted where a list is expected: its values 1 and 2 are taken in order
        // and the keys are dropped. Text and a null pointer both give an empty list.
        const auto list = asJsonList(json::member(d, "o"));
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(list[0]->GetInt(), 1);
        QCOMPARE(list[1]->GetInt(), 2);
        QVERIFY(asJsonList(json::member(d, "t")).empty());
        QVERIFY(asJsonList(nullptr).empty());

        // Keys keep the order of the document, "2" before "1", and are not sorted. A list gets its
        // positions as text keys, so callers can walk both shapes in the same way.
        const auto keyed = asJsonKeyedEntries(json::member(d, "keys"));
        QCOMPARE(keyed.size(), size_t(2));
        QCOMPARE(keyed[0].first, QStringLiteral("2"));
        QCOMPARE(keyed[1].first, QStringLiteral("1"));
        const auto indexed = asJsonKeyedEntries(json::member(d, "l"));
        QCOMPARE(indexed.size(), size_t(2));
        QCOMPARE(indexed[0].first, QStringLiteral("0"));
        QCOMPARE(indexed[1].first, QStringLiteral("1"));
        QVERIFY(indexed[1].second->IsArray());
        QVERIFY(asJsonKeyedEntries(json::member(d, "t")).empty());

        // Comparing addresses shows that the object itself is returned and not a copy. Anything
        // else gives an empty object, so a caller can look up members without a type check first.
        QCOMPARE(&asJsonMap(json::member(d, "o")), json::member(d, "o"));
        QVERIFY(asJsonMap(json::member(d, "t")).IsObject());
        QVERIFY(asJsonMap(json::member(d, "t")).ObjectEmpty());
        // This variant reports a wrong type as a null pointer, for callers that must tell "not an
        // object" from "an empty object".
        QVERIFY(asJsonMapOrNull(json::member(d, "l")) == nullptr);
        QCOMPARE(asJsonMapOrNull(json::member(d, "o")), json::member(d, "o"));
    }

    void epgDisplayText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("short text trimmed") << "  News  "
                                            << "News";
        QTest::addRow("base64 decoded") << "SGVsbG8gV29ybGQ="
                                        << "Hello World";
        QTest::addRow("base64 with spaces around") << "  SGVsbG8gV29ybGQ=\n"
                                                   << "Hello World";
        QTest::addRow("utf-8 decoded") << "Q2Fmw6kgY3LDqG1l" << QString::fromUtf8("Café crème");
        QTest::addRow("mostly control characters") << "ABCDEFGH"
                                                   << "ABCDEFGH";
        QTest::addRow("space inside") << "abcd efgh"
                                      << "abcd efgh";
        // This is the earlier "Hello World" text without its padding sign: 15 characters in place
        // of 16. It is shown as it came and the padding is not filled in.
        QTest::addRow("length not a multiple of 4") << "SGVsbG8gV29ybGQ"
                                                    << "SGVsbG8gV29ybGQ";
        // The length of 8 passes the check for a multiple of 4, so the padding has to be checked
        // on its own: base64 ends in at most two signs.
        QTest::addRow("three padding signs") << "SGVsb==="
                                             << "SGVsb===";
        QTest::addRow("padding only") << "========"
                                      << "========";
        // Eight letters of the base64 alphabet pass the checks on characters and length, so an
        // ordinary title like this is saved only by looking at what the decoding gives.
        QTest::addRow("plain word of base64 letters") << "Football"
                                                      << "Football";
        // Decoding works here but leaves nothing to see, so the original text is kept rather than
        // showing an empty title.
        QTest::addRow("decodes to blanks") << "ICAgICAg"
                                           << "ICAgICAg";
        QTest::addRow("empty") << ""
                               << "";
    }
    void epgDisplayText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(decodeEpgDisplayText(input), expected);
    }

    void releaseDateLabels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("candidates"); // "<none>" stands for an absent candidate
        QTest::addColumn<QString>("fallbackYear"); // "<none>" for none
        QTest::addColumn<QString>("expected"); // "<none>" for none
        const QString none = QStringLiteral("<none>");
        QTest::addRow("english") << "en" << QStringList {"2021-03-05"} << none << "March 2021";
        QTest::addRow("french") << "fr_FR" << QStringList {"2021-03-05"} << none << "mars 2021";
        QTest::addRow("spanish") << "es_ES" << QStringList {"2021-03-05"} << none << "marzo de 2021";
        QTest::addRow("time after the date") << "en" << QStringList {"2021-03-05 20:00:00"} << none << "March 2021";
        // The absent entry, the blank one and 30 February are passed over in turn. "2020-12-01" is
        // the first real date and gives the label, so the later 2021 date plays no part.
        QTest::addRow("first valid candidate wins")
            << "en" << QStringList {none, "  ", "2023-02-30", "2020-12-01", "2021-03-05"} << none << "December 2020";
        // A well-formed date before 1800 counts as no date. The fallback year is then used,
        // trimmed from " 2019 " to "2019".
        QTest::addRow("before 1800") << "en" << QStringList {"1799-01-01"} << " 2019 "
                                     << "2019";
        QTest::addRow("month 13") << "en" << QStringList {"2021-13-01"} << " 2019 "
                                  << "2019";
        QTest::addRow("no such day") << "en" << QStringList {"2023-02-30"} << " 2019 "
                                     << "2019";
        // Only dates written year first are read. With no fallback year there is no label at all,
        // instead of the raw text.
        QTest::addRow("other format, no year") << "en" << QStringList {"05/03/2021"} << none << none;
        QTest::addRow("blank year") << "en" << QStringList {} << "  " << none;
    }
    void releaseDateLabels()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, candidates);
        QFETCH(QString, fallbackYear);
        QFETCH(QString, expected);
        // The marker must be the same text as in the data function, because it is turned back into
        // absent values here.
        const QString none = QStringLiteral("<none>");
        QList<std::optional<QString>> list;
        for (const QString &c : candidates)
            list.append(c == none ? std::nullopt : std::optional<QString>(c));
        const auto year = fallbackYear == none ? std::nullopt : std::optional<QString>(fallbackYear);
        const auto label = releaseDateLabel(*lookupAppLocalizations(AppLocale::parse(locale)), list, year);
        // A missing label becomes the marker again, so one comparison covers rows with and without
        // a label.
        QCOMPARE(label.value_or(none), expected);
    }
};

QTEST_GUILESS_MAIN(CatalogJsonTest)
#include "tst_catalog_json.moc"
