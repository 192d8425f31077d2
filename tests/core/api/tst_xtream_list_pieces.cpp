// Large stream lists are decoded as pieces on several threads: the records must be exactly
// those of a plain parse and the plain readers, in order, whatever the text holds where it
// is cut, and an invalid text must fail with the plain parse's error.

#include "core/api/xtream_service.h"

#include <QtTest>

#include <functional>

using namespace orvanel;

namespace {

// About `bytes` of list text made of `item(i)`, joined by `separator`.
QByteArray listOf(qsizetype bytes, const QByteArray &separator, const std::function<QByteArray(int)> &item)
{
    QByteArray out = "[";
    // The size is tested before each element, so the finished text exceeds `bytes` by at most one
    // separator and one item. The elements are whole, since nothing is trimmed to fit.
    for (int i = 0; out.size() < bytes; ++i) {
        if (i)
            out += separator;
        out += item(i);
    }
    return out + ']';
}

// Values change form with `i`: the rating is the number 6.5, or the text "7" when `i` is a
// multiple of 3. The name holds an escaped quote, which a scan for string ends has to step over.
QByteArray movie(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "{\"stream_id\":" + n + ",\"name\":\"Movie " + n + " \\u00e9\\\"\",\"rating\":" + (i % 3 ? "6.5" : "\"7\"")
        + ",\"rating_5based\":" + QByteArray::number(i % 10) + ".25,\"category_id\":\"" + QByteArray::number(i % 40)
        + "\",\"container_extension\":\"mkv\",\"tmdb\":\"" + QByteArray::number(1000 + i) + "\",\"added\":\"16000" + n
        + "\",\"backdrop_path\":[\"b" + n + "\"]}";
}

// Every element carries a "},{" inside a string and inside a nested list.
QByteArray trickyMovie(int i)
{
    const QByteArray n = QByteArray::number(i);
    // "name" is given twice, so the pieces must settle a repeated key the same way as the plain
    // parse. The list under "x" also holds a "},{" that is outside any string and still no element
    // boundary.
    return "{\"stream_id\":" + n + ",\"name\":\"a},{b }, {c " + n + "\",\"info\":{\"tmdb_id\":" + n
        + ",\"x\":[{},{\"y\":\"},{\"}]},\"plot\":\"},\\n{\",\"name\":\"dup\"}";
}

// The reference result: one parse of the whole text, then one record per object element. An answer
// that is not a list gives no records, which the "an object answer" row relies on.
QList<Movie> plainMovies(const QByteArray &text)
{
    QList<Movie> movies;
    const auto document = parseXtreamJson(text);
    if (!document->IsArray())
        return movies;
    for (const json::Value &element : document->GetArray()) {
        if (element.IsObject())
            movies.append(Movie::fromJson(element));
    }
    return movies;
}

// Same reference for any record type, but without the list check of plainMovies, so `text` must be
// a valid list.
template<typename R> QList<R> plainList(const QByteArray &text)
{
    QList<R> records;
    const auto document = parseXtreamJson(text);
    for (const json::Value &element : document->GetArray()) {
        if (element.IsObject())
            records.append(R::fromJson(element));
    }
    return records;
}

// Gives the message of the plain parse, or a null string when the text is valid.
QString plainError(const QByteArray &text)
{
    try {
        parseXtreamJson(text);
    } catch (const XtreamFormatError &e) {
        return e.message();
    }
    return QString();
}

constexpr qsizetype kLarge = 5 << 20; // enough for four pieces of the minimum size

} // namespace

class TestXtreamListPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameRecordsAsPlainParse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("compact") << listOf(kLarge, ",", movie);
        // The replacements also touch the inner "backdrop_path" list. Elements end up separated by
        // "}\n ,\n\t{", so no bare "},{" is left to cut at.
        QTest::newRow("white space around separators")
            << "\r\n  " + listOf(kLarge, " ,\n\t", movie).replace("[", "[\n ").replace("\"]}", "\"]}\n") + " \n";
        QTest::newRow("cut marks inside strings and nested lists") << listOf(kLarge, ",", trickyMovie);
        // Element 3 is null, 5 is a list holding an object, and 10 is a string made of the cut
        // mark. None of them may become a record.
        QTest::newRow("elements that are not objects") << listOf(kLarge, ",", [](int i) {
            return i % 7 == 3 ? QByteArray(i % 2 ? "null" : "\"},{\"") : i % 7 == 5 ? QByteArray("[1,{}]") : movie(i);
        });
        QTest::newRow("an object answer") << "{\"a\":" + listOf(kLarge, ",", movie) + "}";
        // The parser reads a NUL byte as the end of the text: what follows it is no record.
        const QByteArray list = listOf(kLarge, ",", movie);
        // A movie has no ",{" of its own, so this finds a separator and the text before it ends
        // with a whole element.
        const qsizetype quarter = list.indexOf(",{", list.size() / 4);
        QTest::newRow("a NUL byte after a closed list")
            << list.left(quarter) + "]" + QByteArray(1, '\0') + list.mid(quarter);
    }
    void sameRecordsAsPlainParse()
    {
        QFETCH(QByteArray, text);
        const QList<Movie> expected = plainMovies(text);
        // The same text is decoded at each thread count, so the result may not depend on where the
        // cuts fall.
        for (const int threads : {1, 2, 4, 7}) {
            const QList<Movie> movies = decodeXtreamMovies(text, threads);
            QCOMPARE(movies.size(), expected.size());
            QVERIFY2(movies == expected, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
    }

    void otherRecordKinds()
    {
        const QByteArray series = listOf(kLarge, ",", [](int i) {
            return "{\"series_id\":" + QByteArray::number(i) + ",\"name\":\"S},{" + QByteArray::number(i)
                + "\",\"rating\":8.5,\"category_id\":\"3\",\"tmdb_id\":\"x\",\"info\":{\"tmdb\":5}}";
        });
        QCOMPARE(decodeXtreamSeries(series, 4), plainList<Series>(series));
        const QByteArray channels = listOf(kLarge, ",", [](int i) {
            return "{\"stream_id\":\"" + QByteArray::number(i)
                + "\",\"name\":\"C\",\"epg_channel_id\":null,"
                  "\"added\":12.0,\"tv_archive\":1,\"now_playing\":\"  \",\"epg_title\":\"SGVsbG8gV29ybGQ=\"}";
        });
        QCOMPARE(decodeXtreamStreamItems(channels, 4), plainList<StreamItem>(channels));
    }

    void invalidTextFailsLikePlainParse_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray list = listOf(kLarge, ",", movie);
        // Index of the comma between two movies near the middle, so the damage lies far from both
        // ends of the text.
        const qsizetype middle = list.indexOf(",{", list.size() / 2);
        QTest::newRow("cut short") << list.left(list.size() - 1);
        QTest::newRow("missing separator") << QByteArray(list).replace(middle, 1, " ");
        QTest::newRow("doubled separator") << QByteArray(list).insert(middle, ',');
        QTest::newRow("trailing separator") << QByteArray(list).insert(list.size() - 1, ',');
        QTest::newRow("text after the list") << list + " x";
        // The quote lands just after the opening brace, which turns inside and outside of strings
        // around for whatever scans on from there.
        QTest::newRow("stray quote") << QByteArray(list).insert(middle + 2, '"');
    }
    void invalidTextFailsLikePlainParse()
    {
        QFETCH(QByteArray, text);
        const QString expected = plainError(text);
        // A row whose text parsed after all would have no message to compare, so it fails here.
        QVERIFY(!expected.isEmpty());
        try {
            decodeXtreamMovies(text, 4);
            QFAIL("decoded an invalid text");
        } catch (const XtreamFormatError &e) {
            QCOMPARE(e.message(), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestXtreamListPieces)
#include "tst_xtream_list_pieces.moc"
