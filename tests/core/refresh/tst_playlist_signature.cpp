/*
 * Pins the exact text of playlist signatures, so that a change in their parts, order or format
 * fails a test. Rows go through a real catalog writer into a temporary directory, and the line
 * count and hash it reports join the categories, hidden ids, fingerprint and preferences in a
 * signature. Expected signatures come from spelling out the joined parts by hand and hashing that
 * text with fnv1a64. The last tests cover the JSON that holds one signature per kind, and how
 * unusable stored text is dropped.
 */
#include "core/refresh/playlist_signature.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/utils/text.h"

#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace orvanel;

namespace {

// Both numbers are signed, and the hash is printed in signed decimal, so it can start with a minus
// sign.
struct RawFile {
    std::int64_t lineCount = 0;
    std::int64_t contentHash = 0;
};

// The line count and content hash a catalog writer gives for these rows.
RawFile writeRows(const QString &dir, const QString &name, const QList<QByteArray> &rows)
{
    // The tests write the same name twice in one directory, so publishing has to work when the
    // file already exists.
    std::unique_ptr<CatalogDiskWriter> writer = CatalogDiskWriter::open(dir + u'/' + name);
    writer->addAll(rows);
    writer->finishTemporary();
    writer->publish();
    return {writer->lineCount(), writer->contentHash()};
}

Category category(const QString &id, const QString &name, std::optional<std::int64_t> parent = std::nullopt)
{
    // A category without a parent appears in the signature text as "parent_id":null, not as a
    // missing key.
    return Category {id, name, parent};
}

CatalogProfilePreferences frenchPreferences()
{
    // The audio and subtitle preferences stay at their defaults, which the six-part test expects
    // to be written as "automatic". Changing those defaults changes that expected text.
    CatalogProfilePreferences preferences;
    preferences.preferredLanguages = {QStringLiteral("fr-FR"), QStringLiteral("en-US")};
    preferences.qualityPreference = CatalogQualityPreference::hdMax;
    preferences.showRawIptvSources = true;
    return preferences;
}

// One kind of a playlist as a refresh sees it.
struct KindInput {
    QList<Category> categories;
    // A list rather than a set, so that a test can choose the order in which the ids are given.
    QStringList hidden;
    QList<QByteArray> rows;
    QString fingerprint = QStringLiteral("http://panel.test:8080|demo|pa ss");
};

KindInput baseKind()
{
    KindInput input;
    // The values cover awkward text: accents, an emoji outside the 16-bit range, quotes that JSON
    // must escape, and both a null and a numeric parent.
    input.categories = {category("10", "FR | Films"), category("11", "Séries 🎬", 3), category("12", "UK \"Kids\"")};
    // Deliberately not in sorted order: the signature must contain "10,12".
    input.hidden = {QStringLiteral("12"), QStringLiteral("10")};
    input.rows = {"{\"stream_id\":1,\"name\":\"Été\",\"category_id\":\"10\"}",
        "{\"stream_id\":2,\"name\":\"Night\",\"category_id\":\"11\"}",
        "{\"stream_id\":3,\"name\":\"Road\",\"category_id\":\"10\"}"};
    return input;
}

QString kindSignature(const QString &dir, const QString &file, const KindInput &input)
{
    const RawFile raw = writeRows(dir, file, input.rows);
    // The hash goes before the line count here, while playlistCountAndHashText takes the count
    // first. Both are 64-bit integers, so swapping them would still compile. The set drops the
    // order of the hidden ids, and since QSet iterates in no fixed order, the signature has to
    // sort them.
    return playlistKindContentSignature(input.categories, raw.contentHash, raw.lineCount, input.fingerprint,
        QSet<QString>(input.hidden.cbegin(), input.hidden.cend()), QStringLiteral("movies"), frenchPreferences());
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name plus _data, so the two names
// must be changed together.
class PlaylistSignatureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexOfTheSignedValue_data()
    {
        // Row values must have exactly the column's type, hence the quint64 casts: a plain 0 would
        // be an int.
        QTest::addColumn<quint64>("hash");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << quint64(0) << "0";
        QTest::addRow("positive") << quint64(0x1f) << "1f";
        QTest::addRow("largest positive") << quint64(0x7fffffffffffffff) << "7fffffffffffffff";
        QTest::addRow("minus one") << std::numeric_limits<quint64>::max() << "-1";
        // This value has no positive counterpart in 64 signed bits, so its magnitude must be
        // formed as unsigned.
        QTest::addRow("INT64_MIN") << quint64(0x8000000000000000) << "-8000000000000000";
        // The top bit is set, so the text is a minus sign and 2^64 minus the value:
        // 0x03e84e7c11f8bc8d, printed without its leading zero.
        QTest::addRow("abc behind the offset basis") << quint64(0xfc17b183ee074373) << "-3e84e7c11f8bc8d";
    }
    void hexOfTheSignedValue()
    {
        QFETCH(quint64, hash);
        QFETCH(QString, text);
        QCOMPARE(playlistSignatureHex(hash), text);
    }

    void partsAreClosedByLineFeeds()
    {
        PlaylistSignatureHash one;
        one.addPart(u"abc");
        QCOMPARE(one.text(u"v9:"), QStringLiteral("v9:-3e84e7c11f8bc8d"));
        // A part is hashed as the text followed by a line feed, and the hash runs on across parts.
        QCOMPARE(one.value(), fnv1a64(u"abc\n"));
        // An empty part still adds its line feed, so leaving a part out and passing an empty one
        // give different hashes. UTF-16 and UTF-8 input must hash alike.
        PlaylistSignatureHash parts;
        parts.addPart(u"");
        parts.addPart(u"Séries 🎬");
        parts.addUtf8Part(QStringLiteral("Séries 🎬").toUtf8());
        QCOMPARE(parts.value(), fnv1a64(u"\nSéries 🎬\nSéries 🎬\n"));
    }

    void emptyRawFileCountAndHash()
    {
        QTemporaryDir dir;
        const RawFile raw = writeRows(dir.path(), QStringLiteral("empty.jsonl"), {});
        // With no rows, the hash is the FNV-1a 64-bit offset basis, 14695981039346656037, read as
        // a signed number.
        QCOMPARE(playlistCountAndHashText(raw.lineCount, raw.contentHash), QStringLiteral("0:-3750763034362895579"));
    }

    void kindSignatureIsTheHashOfItsSixParts()
    {
        QTemporaryDir dir;
        const KindInput input = baseKind();
        const RawFile raw = writeRows(dir.path(), QStringLiteral("movies.jsonl"), input.rows);
        // The parts are kind, fingerprint, preferences, sorted hidden ids, categories, and count
        // with hash. Each one ends in a line feed, including the last.
        const QString expectedText = QStringLiteral("movies\n") + input.fingerprint + u'\n'
            + QStringLiteral("{\"preferred_languages\":[\"fr-FR\",\"en-US\"],\"audio_preference\":\"automatic\","
                             "\"subtitle_preference\":\"automatic\",\"quality_preference\":\"hd_max\","
                             "\"show_raw_iptv_sources\":true}")
            + QStringLiteral("\n10,12\n")
            + QStringLiteral("[{\"category_id\":\"10\",\"category_name\":\"FR | Films\",\"parent_id\":null},"
                             "{\"category_id\":\"11\",\"category_name\":\"Séries 🎬\",\"parent_id\":3},"
                             "{\"category_id\":\"12\",\"category_name\":\"UK \\\"Kids\\\"\",\"parent_id\":null}]")
            + u'\n' + QStringLiteral("3:") + QString::number(raw.contentHash) + u'\n';
        // This writes movies.jsonl a second time. The expected text still holds because equal rows
        // give an equal count and hash.
        QCOMPARE(kindSignature(dir.path(), QStringLiteral("movies.jsonl"), input),
            QStringLiteral("v9:") + playlistSignatureHex(fnv1a64(expectedText)));
    }

    void playlistSignatureIsTheHashOfItsElevenParts()
    {
        const QString fingerprint = QStringLiteral("m3u|http://host/list.m3u?username=a&password=b");
        // The last two fields are hash, then count, yet the text puts the count first: -5 and 2
        // become "2:-5".
        const PlaylistKindContent live {{QStringLiteral("b"), QStringLiteral("a")}, {category("1", "News")}, -5, 2};
        const PlaylistKindContent movies {{}, {category("2", "Films")}, 7, 1};
        const PlaylistKindContent series {{QStringLiteral("9")}, {}, 0, 0};
        CatalogProfilePreferences preferences;
        // Parts are grouped by field, not by kind: the three hidden lists, then the three category
        // lists, then the three counts with hashes. Movies hides nothing, which leaves the empty
        // line between "a,b" and "9". The preferences come from toJson() itself, so only the
        // six-part test pins their spelling.
        const QString expectedText = fingerprint + u'\n' + QString::fromUtf8(preferences.toJson()) + u'\n'
            + QStringLiteral("a,b\n\n9\n")
            + QStringLiteral("[{\"category_id\":\"1\",\"category_name\":\"News\",\"parent_id\":null}]") + u'\n'
            + QStringLiteral("[{\"category_id\":\"2\",\"category_name\":\"Films\",\"parent_id\":null}]") + u'\n'
            + QStringLiteral("[]\n2:-5\n1:7\n0:0\n");
        QCOMPARE(playlistContentSignature(fingerprint, live, movies, series, preferences),
            QStringLiteral("v4:") + playlistSignatureHex(fnv1a64(expectedText)));
    }

    // What a signature must notice, and what it must not.
    void kindSignatureFollowsTheContent_data()
    {
        // Each text must match a branch in the test slot exactly; otherwise the input stays equal
        // to baseKind().
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::addRow("hidden ids listed in another order") << "hidden order" << true;
        QTest::addRow("another profile with the same playlist") << "other profile" << true;
        QTest::addRow("one more hidden category") << "hide" << false;
        QTest::addRow("renamed category, rows unchanged") << "rename" << false;
        // "Night" becomes "Nighd", so the line count and the row's length stay the same and only
        // the content hash can differ.
        QTest::addRow("one character of one row") << "row character" << false;
        // The count and the set of rows are unchanged, so this passes only if the content hash
        // depends on row order.
        QTest::addRow("two rows swapped") << "swap" << false;
        QTest::addRow("other password") << "fingerprint" << false;
    }
    void kindSignatureFollowsTheContent()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        QTemporaryDir dir;
        // Only the file name differs for the other profile, so an equal result shows that the path
        // is not part of the signature.
        const QString before = kindSignature(dir.path(), QStringLiteral("p1__movies.jsonl"), baseKind());
        KindInput input = baseKind();
        QString file = QStringLiteral("p1__movies.jsonl");
        if (change == QLatin1String("hidden order"))
            std::reverse(input.hidden.begin(), input.hidden.end());
        else if (change == QLatin1String("other profile"))
            file = QStringLiteral("p2__movies.jsonl");
        else if (change == QLatin1String("hide"))
            input.hidden.append(QStringLiteral("11"));
        else if (change == QLatin1String("rename"))
            input.categories[1].categoryName = QStringLiteral("Series");
        else if (change == QLatin1String("row character"))
            input.rows[1].replace("Night", "Nighd");
        else if (change == QLatin1String("swap"))
            input.rows.swapItemsAt(0, 2);
        else if (change == QLatin1String("fingerprint"))
            input.fingerprint = QStringLiteral("http://panel.test:8080|demo|pa sS");
        const QString after = kindSignature(dir.path(), file, input);
        QCOMPARE(after == before, same);
        QVERIFY(after.startsWith(u"v9:"));
    }

    void decodeKeepsOnlyKindSignatures_data()
    {
        // The rows spell out std::optional<QString> because a bare string literal would be stored
        // as a QString and not match the column type.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<PlaylistKindSignatures>("expected");
        const PlaylistKindSignatures none;
        QTest::addRow("nothing stored") << std::optional<QString>() << none;
        QTest::addRow("empty text") << std::optional<QString>(QString()) << none;
        QTest::addRow("not JSON") << std::optional<QString>("{live: v9") << none;
        QTest::addRow("a bare v4 text") << std::optional<QString>("v4:-12ab") << none;
        QTest::addRow("a JSON array") << std::optional<QString>("[\"v9:1\",\"v9:2\"]") << none;
        QTest::addRow("a JSON string") << std::optional<QString>("\"v9:1\"") << none;
        // Entries are judged one by one: the number and the v4 text are dropped, while the v9 text
        // beside them is kept.
        QTest::addRow("numbers and v4 values")
            << std::optional<QString>("{\"live\":12,\"movies\":\"v4:ab\",\"series\":\"v9:-1f\"}")
            << PlaylistKindSignatures {{"series", "v9:-1f"}};
        // Series comes before live, as in the stored text. QJsonObject sorts its keys and would
        // list live first.
        QTest::addRow("stored order kept")
            << std::optional<QString>("{\"series\":\"v9:3\",\"live\":\"v9:1\",\"movies\":null}")
            << PlaylistKindSignatures {{"series", "v9:3"}, {"live", "v9:1"}};
        // The last value of live is 7, which is not a signature, so live disappears instead of
        // falling back to "v9:1".
        QTest::addRow("a repeated key keeps its last value")
            << std::optional<QString>("{\"live\":\"v9:1\",\"movies\":\"v9:2\",\"live\":7}")
            << PlaylistKindSignatures {{"movies", "v9:2"}};
    }
    void decodeKeepsOnlyKindSignatures()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(PlaylistKindSignatures, expected);
        QCOMPARE(decodePlaylistContentSignatures(stored), expected);
    }

    void encodedSignaturesReadBack()
    {
        const PlaylistKindSignatures signatures {{"live", "v9:1"}, {"movies", "v9:-8000000000000000"}};
        const QString text = encodePlaylistContentSignatures(signatures);
        // The encoded form is compact JSON with the kinds in list order, compared character for
        // character.
        QCOMPARE(text, QStringLiteral("{\"live\":\"v9:1\",\"movies\":\"v9:-8000000000000000\"}"));
        QCOMPARE(decodePlaylistContentSignatures(text), signatures);
        QCOMPARE(
            signatureForKind(signatures, QStringLiteral("movies")), std::optional<QString>("v9:-8000000000000000"));
        // A kind without an entry gives an empty optional, not an empty string.
        QCOMPARE(signatureForKind(signatures, QStringLiteral("series")), std::optional<QString>());
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PlaylistSignatureTest)
#include "tst_playlist_signature.moc"
