/*
 * Checks the functions that read catalog files of one JSON record per line: streaming, lookup by
 * ids, the scoring file with its fallback, and the variant index. Each test writes exact bytes to
 * a temporary file and reads them back through the readers. A missing file reads as empty, whereas
 * bad UTF-8 is an error; how a malformed record is treated differs between the readers. The folder
 * is shared by all tests of the class, so file names are kept distinct where contents must not
 * mix.
 */
#include "catalog_fixture_files.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;

namespace {
// The readers take a file only a pass names; these tests read files of their own.
CatalogFile file(const QString &path)
{
    return testing::CatalogFixtureFiles::file(path);
}
} // namespace

namespace {

// Writes the bytes as given and adds no newline, which the tests of line ends and cut-off files
// depend on. The file is closed on return, before a reader opens it. A failure aborts with qFatal
// because QVERIFY cannot be used in a function that returns a value.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    f.write(bytes);
    return path;
}

// The bytes a document's pool took from the system.
std::size_t poolBytes(const json::Document &doc)
{
    // rapidjson gives access to the allocator only on a non-const document. Capacity counts whole
    // chunks taken, not the bytes in use, which is the figure that matters for memory.
    return const_cast<json::Document &>(doc).GetAllocator().Capacity();
}

// Records are serialized again after parsing, so comparisons see the parsed object and not the raw
// line.
QList<QByteArray> streamAll(const QString &path)
{
    QList<QByteArray> out;
    readCatalogJsonl(file(path), [&](const json::Value &map) {
        out.append(json::serialize(map));
        return true;
    });
    return out;
}

// True for the readers' own error type alone; another exception passes through and fails the test.
bool failsWithCatalogError(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const CatalogDiskError &) {
        return true;
    }
    return false;
}

} // namespace

class CatalogDiskReadersTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void streamSkipsBlankAndNonObjectLines()
    {
        // Blank lines and valid JSON that is not an object are passed over in silence. Invalid
        // JSON is treated differently: the streaming reader fails on it.
        const QString path = writeTemp(m_dir, "a.jsonl", "\n  \t\nnull\n[1,2]\n\"x\"\n{\"a\":1}\n");
        QCOMPARE(streamAll(path), QList<QByteArray> {"{\"a\":1}"});
        QVERIFY(streamAll(m_dir.filePath("missing.jsonl")).isEmpty());
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // No newline at the end: the last record must still be delivered.
        QTest::addRow("LF") << QByteArray("{\"i\":1}\n{\"i\":2}\n{\"i\":3}");
        QTest::addRow("CRLF") << QByteArray("{\"i\":1}\r\n{\"i\":2}\r\n{\"i\":3}\r\n");
        QTest::addRow("CR") << QByteArray("{\"i\":1}\r{\"i\":2}\r{\"i\":3}");
        // "\r\r\n" is a CR followed by a CRLF and "\n\r" an LF followed by a CR, so each adds a
        // blank line that must be skipped.
        QTest::addRow("mixed, blank CR lines") << QByteArray("{\"i\":1}\r\r\n{\"i\":2}\n\r{\"i\":3}\r");
    }

    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeTemp(m_dir, "ends.jsonl", bytes);
        QCOMPARE(streamAll(path), (QList<QByteArray> {"{\"i\":1}", "{\"i\":2}", "{\"i\":3}"}));
        // The lookup must split lines the same way; ids 2 and 3 both lie behind a line end, so a
        // missed one would lose them.
        QHash<std::int64_t, std::shared_ptr<const json::Document>> byId
            = readCatalogJsonlByIds(file(path), "i", {2, 3});
        QCOMPARE(byId.size(), 2);
    }

    void crlfSplitAcrossReadChunks()
    {
        // A CR at the very end of one read chunk and its LF at the start of the next.
        QByteArray bytes = "{\"s\":\"" + QByteArray(256 * 1024 - 9, 'x') + "\"}\r\n{\"s\":1}\n";
        // Six bytes open the record, 262135 follow as x and two close it, which puts the CR at
        // 262143, the last byte of the first 256 KiB. The check guards that sum if the text is
        // edited.
        QCOMPARE(bytes.indexOf('\r'), 256 * 1024 - 1);
        const QString path = writeTemp(m_dir, "chunk.jsonl", bytes);
        QCOMPARE(streamAll(path).size(), 2);
    }

    void strictUtf8AndInvalidJson_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // In the first three rows the JSON around the string is well formed, so nothing but the
        // UTF-8 check can make them fail.
        QTest::addRow("lone continuation byte") << QByteArray("{\"a\":\"\x80\"}\n");
        QTest::addRow("overlong slash") << QByteArray("{\"a\":\"\xC0\xAF\"}\n");
        QTest::addRow("encoded surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}\n");
        // The file ends in the middle of a character. The valid line before it does not save the
        // read.
        QTest::addRow("truncated at end") << QByteArray("{\"a\":1}\n{\"b\":\"\xE2\x82");
        QTest::addRow("invalid JSON") << QByteArray("{\"a\":1}\n{oops}\n");
    }

    void strictUtf8AndInvalidJson()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeTemp(m_dir, "bad.jsonl", bytes);
        QVERIFY(failsWithCatalogError([&] { streamAll(path); }));
    }

    void validUtf8Passes()
    {
        // Two-byte characters, a four-byte one and a no-break space: the strict check must not
        // reject valid text.
        const QString path = writeTemp(m_dir, "ok.jsonl", QString::fromUtf8("{\"n\":\"Été 😀 \u00a0\"}\n").toUtf8());
        QCOMPARE(streamAll(path).size(), 1);
    }

    void earlyStopClosesTheFile()
    {
        const QString path = writeTemp(m_dir, "stop.jsonl", "{\"i\":1}\n{\"i\":2}\n{oops}\n");
        int seen = 0;
        // The callback returns true for the first record and false for the second, so reading ends
        // there and the invalid third line raises no error.
        readCatalogJsonl(file(path), [&](const json::Value &) { return ++seen < 2; });
        QCOMPARE(seen, 2);
        QVERIFY(QFile::remove(path)); // not held open
    }

    void extractIntField_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("value"); // -1: nothing
        QTest::addRow("number") << QByteArray("{\"stream_id\":42,\"name\":\"x\"}") << qint64(42);
        QTest::addRow("digits in a text") << QByteArray("{\"stream_id\":\"42\"}") << qint64(42);
        // The field is matched in the raw text, without parsing: a digit or an opening quote must
        // follow the colon directly, so a space there means no result.
        QTest::addRow("space after colon") << QByteArray("{\"stream_id\": 42}") << qint64(-1);
        QTest::addRow("minus sign") << QByteArray("{\"stream_id\":-42}") << qint64(-1);
        QTest::addRow("null") << QByteArray("{\"stream_id\":null}") << qint64(-1);
        QTest::addRow("leading digits of a text") << QByteArray("{\"stream_id\":\"12ab\"}") << qint64(12);
        QTest::addRow("anywhere in the line") << QByteArray("{\"x\":{\"stream_id\":7}}") << qint64(7);
        // One above the largest 64-bit signed value: the result is nothing, not a wrapped number.
        QTest::addRow("too large") << QByteArray("{\"stream_id\":9223372036854775808}") << qint64(-1);
        QTest::addRow("largest") << QByteArray("{\"stream_id\":9223372036854775807}") << qint64(9223372036854775807LL);
        QTest::addRow("absent") << QByteArray("{\"series_id\":1}") << qint64(-1);
    }

    void extractIntField()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint64, value);
        const auto got = extractJsonlIntField(line, "stream_id");
        // -1 can stand for "nothing" because a negative number in the line is never extracted, as
        // the minus sign row shows.
        QCOMPARE(got.value_or(-1), value);
    }

    void byIds()
    {
        QVERIFY(readCatalogJsonlByIds(file(m_dir.filePath("missing")), "stream_id", {}).isEmpty());
        QVERIFY(readCatalogJsonlByIds(file(m_dir.filePath("missing")), "stream_id", {1}).isEmpty());
        const QString path = writeTemp(m_dir, "ids.jsonl",
            "{\"stream_id\":1,\"n\":\"first\"}\n"
            "{\"stream_id\":3,oops}\n"
            "{\"stream_id\":1,\"n\":\"second\"}\n"
            "\n"
            "{\"stream_id\":\"2\",\"n\":\"two\"}\n"
            "{\"stream_id\":2,oops}\n");
        // Id 1 occurs twice and its first record is kept. Both ids are found by the fifth line, so
        // the broken last line, which also bears id 2, does no harm.
        const auto found = readCatalogJsonlByIds(file(path), "stream_id", {1, 2});
        QCOMPARE(found.size(), 2);
        QCOMPARE(json::string(json::member(*found.value(1), "n")), QStringLiteral("first"));
        // Stored under the id of the raw text, even though the object holds a text.
        QCOMPARE(json::string(json::member(*found.value(2), "n")), QStringLiteral("two"));
        // The invalid line of id 3 fails only when 3 is wanted.
        QVERIFY(failsWithCatalogError([&] { readCatalogJsonlByIds(file(path), "stream_id", {3}); }));
    }

    void scoringFallsBackToMain()
    {
        const QString main = writeTemp(m_dir, "main.jsonl", "{\"from\":\"main\"}\n");
        const QString scoring = writeTemp(m_dir, "scoring.jsonl", "{\"from\":\"scoring\"}\n");
        // Each file holds one record that names its origin, so the returned text tells which of
        // the two was read.
        const auto from = [](const QString &m, const QString &s) {
            QString origin;
            readCatalogScoringJsonl(file(m), file(s), [&](const json::Value &map) {
                origin = json::string(json::member(map, "from"));
                return true;
            });
            return origin;
        };
        QCOMPARE(from(main, scoring), QStringLiteral("scoring"));
        // An empty scoring path and, below, a path without a file both lead to the main file.
        QCOMPARE(from(main, QString()), QStringLiteral("main"));
        QCOMPARE(from(main, m_dir.filePath("nope.jsonl")), QStringLiteral("main"));
    }

    void variantIndex()
    {
        const QString path = writeTemp(m_dir, "v.jsonl",
            "{\"v\":[{\"id\":1,\"n\":\"single\"}]}\n"
            "not json\n"
            "{\"v\":{\"id\":2}}\n"
            "{\"v\":[{\"id\":5,\"n\":\"a\"},3,{\"id\":9,\"n\":\"b\"}]}\n"
            "{\"v\":[{\"id\":7.0},{\"id\":null},{\"n\":\"no id\"}]}\n"
            "{\"v\":[{\"id\":9,\"n\":\"later\"},{\"id\":11}]}\n");
        // The lines holding a single variant, no JSON, or a `v` that is not an array leave no
        // entry. The fourth loses its stray 3 and keeps two variants.
        const auto index = readCatalogVariantIndex(file(path));
        QVERIFY(!index.contains(1));
        QVERIFY(!index.contains(2));
        QCOMPARE(index.value(5)->Size(), 2u);
        QCOMPARE(json::string(json::member((*index.value(5))[1], "n")), QStringLiteral("b"));
        // 7.0 counts as the id 7. The variants without a usable id get no key but stay in the
        // group, so its size is three.
        QCOMPARE(index.value(7)->Size(), 3u);
        // Id 9 is in two groups and the later line wins, while 5 still leads to the earlier group.
        QCOMPARE(json::string(json::member((*index.value(9))[0], "n")), QStringLiteral("later"));
        // The variants of a group share one document and not copies of it.
        QVERIFY(index.value(9) == index.value(11));
        // The keys are 5, 7, 9 and 11.
        QCOMPARE(index.size(), 4);

        // An id given as text is an error in a group, although a line that is not JSON at all is
        // skipped; bytes that are not UTF-8 are an error too.
        const QString bad = writeTemp(m_dir, "vbad.jsonl", "{\"v\":[{\"id\":\"5\"},{\"id\":6}]}\n");
        QVERIFY(failsWithCatalogError([&] { readCatalogVariantIndex(file(bad)); }));
        const QString badUtf8 = writeTemp(m_dir, "vutf.jsonl", "{\"v\":[]}\n\xFF\n");
        QVERIFY(failsWithCatalogError([&] { readCatalogVariantIndex(file(badUtf8)); }));
    }

    // Each record read by itself keeps a pool near its own size: rapidjson's default pool takes
    // 64 KiB at the first string, which a variant index of 10,000 groups turned into 600 MB.
    void recordsKeepPoolsOfTheirOwnSize()
    {
        QByteArray lines;
        // Fifty groups with two ids each: the first has 1 and 2, the last 99 and 100, hence 100
        // keys.
        for (int group = 0; group < 50; ++group) {
            lines += QStringLiteral("{\"v\":[{\"id\":%1,\"name\":\"Film %1 (2019)\",\"stream_icon\":"
                                    "\"http://img.test/%1.jpg\"},{\"id\":%2,\"name\":\"FR - Film %1\"}]}\n")
                         .arg(group * 2 + 1)
                         .arg(group * 2 + 2)
                         .toUtf8();
        }
        const QString path = writeTemp(m_dir, "pools.jsonl", lines);
        const auto index = readCatalogVariantIndex(file(path));
        QCOMPARE(index.size(), 100);
        for (const auto &group : index) {
            QCOMPARE(group->Size(), 2u);
            QVERIFY2(poolBytes(*group) <= 4096, qPrintable(QString::number(poolBytes(*group))));
        }
        // Id 41 belongs to group 20, since 20 * 2 + 1 is 41, and the names of both its variants
        // use that first id.
        QCOMPARE(json::string(json::member((*index.value(41))[1], "name")), QStringLiteral("FR - Film 41"));

        const QString records = writeTemp(m_dir, "records.jsonl",
            "{\"stream_id\":1,\"name\":\"One\",\"stream_icon\":\"http://img.test/1.jpg\"}\n"
            "{\"stream_id\":2,\"name\":\"Two\"}\n");
        const auto found = readCatalogJsonlByIds(file(records), "stream_id", {1, 2});
        QCOMPARE(found.size(), 2);
        for (const auto &doc : found)
            QVERIFY(poolBytes(*doc) <= 4096);
        // The text is read after the reader has returned, so a small pool must still keep the
        // strings alive with their document.
        QCOMPARE(json::string(json::member(*found.value(1), "stream_icon")), QStringLiteral("http://img.test/1.jpg"));
    }
};

QTEST_GUILESS_MAIN(CatalogDiskReadersTest)
#include "tst_catalog_disk_readers.moc"
