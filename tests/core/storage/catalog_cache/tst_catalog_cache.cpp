/*
 * Exercises CatalogCache over a temporary storage, checking both what its getters answer and what
 * is left in the playlist catalog box. A list is stored as a header under "profile|kind", with its
 * elements in chunk entries whose keys start with the header's chunkPrefix. Tests either save
 * through the cache and inspect those entries, or put entries by hand and read them through the
 * cache. A list read needs a read pass from testReadPass, and _memoKeys() then shows which decoded
 * lists are held. Tasks are run to their end by runTask, except in the test that needs a read
 * still under way.
 */
#include "catalog_read_pass.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage.h"
#include "started_task.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// The expected box keys below spell this id out, as in "p1|vod_movies", so it cannot change here
// alone.
const QString kP1 = QStringLiteral("p1");

// Ids run on from firstId without gaps and are part of the name, so lists made with another
// firstId or tag differ in their elements, not just in length. movies(2, 900) gives ids 900 and
// 901, named "Movie 900" and "Movie 901".
QList<Movie> movies(int count, int firstId = 1, const QString &tag = QStringLiteral("Movie"))
{
    QList<Movie> out;
    for (int i = 0; i < count; ++i) {
        Movie m;
        m.streamId = firstId + i;
        m.name = tag + QLatin1Char(' ') + QString::number(firstId + i);
        m.categoryId = QStringLiteral("7");
        m.rating = 6.5;
        out.append(m);
    }
    return out;
}

// Ids are decimal text starting at "1", so categories(3) gives "1" to "3", named "Cat 1" to "Cat
// 3".
QList<Category> categories(int count)
{
    QList<Category> out;
    for (int i = 0; i < count; ++i)
        out.append(Category {QString::number(i + 1), QStringLiteral("Cat %1").arg(i + 1), std::nullopt});
    return out;
}

// An element in its stored form. Some tests put it into a category list although it carries a
// stream_id; they compare just the number of elements, so the foreign key does not matter there.
QVariantMap itemMap(qint64 id)
{
    return QVariantMap {{QStringLiteral("stream_id"), id}, {QStringLiteral("name"), QStringLiteral("N%1").arg(id)}};
}

// The '|' added to the key keeps out kinds that merely begin alike: "p1|series|" does not match
// "p1|series_categories|chunk:0". It also leaves out the header, whose key ends before that '|'.
// Chunks of all generations are returned, which is how a leftover generation is noticed.
QStringList chunkKeys(Box &box, const QString &cacheKey)
{
    QStringList out;
    for (const QString &key : box.keysWithPrefix(cacheKey + QLatin1Char('|'))) {
        if (key.contains(QStringLiteral("|chunk:")))
            out.append(key);
    }
    return out;
}

// The read is called first and awaited last. A QCoro::Task begins to run when it is called, so the
// read has gone as far as its first suspension before the save starts, and its answer is the one
// returned. Awaiting it at once would leave nothing to overlap.
QCoro::Task<QList<Movie>> readWhileSaving(CatalogCache &cache, QList<Movie> next)
{
    auto read = cache.getCachedVodMovies(*testReadPass(cache, kP1));
    auto save = cache.saveCachedVodMovies(std::move(next), kP1);
    co_await std::move(save);
    co_return co_await std::move(read);
}

// Both saves are called before either is awaited, so the second starts while the first may still
// be waiting. With an await between the two calls this would be a plain sequence of saves, and the
// overlap would go untested.
QCoro::Task<> twoSaves(CatalogCache &cache, QList<Movie> first, QList<Movie> second)
{
    auto a = cache.saveCachedVodMovies(std::move(first), kP1);
    auto b = cache.saveCachedVodMovies(std::move(second), kP1);
    co_await std::move(a);
    co_await std::move(b);
}
} // namespace

// Qt Test runs the private slots, and a slot with a "_data" twin runs once for each row of it. The
// class has no fields: a test function builds its own storage and cache, so none depends on what
// another left behind.
class TestCatalogCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chunkedSaveWritesGenerationsOf250();
    void emptyListWritesNoChunkAndIsNotMemoised();
    void secondSaveLeavesOneGeneration();
    void legacyFormsAreRead_data();
    void legacyFormsAreRead();
    void nonMapElementsAreSkipped();
    void memoAnswersTheSameListUntilTheNextSave();
    void memoKeepsTheFourMostRecent();
    void memoOfAClosedProfileIsDropped();
    void versionReaders_data();
    void versionReaders();
    void canonicalRoundTripAndRefusals();
    void noProfileDoesNothing();
    void homeSignatures();
    void readDuringSaveAnswersAWholeList();
    void overlappingSavesLeaveNoOrphanedChunks();
    void mapCachesKeepTheirMaps();
    void homeListsAreTheirGenerations_data();
    void homeListsAreTheirGenerations();
    void readWhoseStorageGoesAnswersNothing_data();
    void readWhoseStorageGoesAnswersNothing();
};

void TestCatalogCache::chunkedSaveWritesGenerationsOf250()
{
    TempLocalStorage storage;
    QVERIFY(storage.ok());
    FakeClock clock;
    CatalogCache cache(*storage, clock);
    // One movie more than a full chunk of 250, the smallest list that needs a second chunk: the
    // sizes below must be 250 and 1.
    const QList<Movie> list = movies(251);
    QVERIFY(runTask(cache.saveCachedVodMovies(list, kP1)).ok());

    Box &box = storage.box(box_names::playlistCatalogCache);
    const QVariantMap header = box.get(QStringLiteral("p1|vod_movies"))->toMap();
    QCOMPARE(header.value(QStringLiteral("chunks")).toLongLong(), 2);
    // Comparing with the clock now, after the save, works because the fake clock has not been
    // advanced in between.
    QCOMPARE(header.value(QStringLiteral("updatedAt")).toLongLong(), clock.nowMsSinceEpoch());
    const QString prefix = header.value(QStringLiteral("chunkPrefix")).toString();
    // The first save at a given moment numbers its generation with the milliseconds times 1000. At
    // 5 ms that is 5000, which leaves 5001 to 5999 for numbers that still sort before the next
    // millisecond.
    QCOMPARE(prefix, QStringLiteral("p1|vod_movies|") + QString::number(clock.nowMsSinceEpoch() * 1000));
    QCOMPARE(box.get(prefix + QStringLiteral("|chunk:0"))->toMap().value(QStringLiteral("items")).toList().size(), 250);
    QCOMPARE(box.get(prefix + QStringLiteral("|chunk:1"))->toMap().value(QStringLiteral("items")).toList().size(), 1);

    const auto read = runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1)));
    QVERIFY(read.ok());
    QCOMPARE(*read.value, list);
}

void TestCatalogCache::emptyListWritesNoChunkAndIsNotMemoised()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    // An empty list is still saved as a header, with chunks at 0, so "saved but empty" leaves a
    // trace in the box.
    QVERIFY(runTask(cache.saveCachedLiveCategories({}, kP1)).ok());
    Box &box = storage.box(box_names::playlistCatalogCache);
    QCOMPARE(box.get(QStringLiteral("p1|live_categories"))->toMap().value(QStringLiteral("chunks")).toLongLong(), 0);
    QVERIFY(chunkKeys(box, QStringLiteral("p1|live_categories")).isEmpty());
    QVERIFY(runTask(cache.getCachedLiveCategories(*testReadPass(cache, kP1))).value->isEmpty());
    // Checked after the read, since it is the read that would have put a decoded list into the
    // memo.
    QVERIFY(cache._memoKeys().isEmpty());
}

void TestCatalogCache::secondSaveLeavesOneGeneration()
{
    TempLocalStorage storage;
    FakeClock clock;
    CatalogCache cache(*storage, clock);
    // 600 movies fill three chunks (250, 250, 100) and the next save's 260 fill two (250, 10).
    // Were the first generation to stay, five chunk keys would be found instead of two. The ids do
    // not overlap either: 1 to 600 against 1000 to 1259.
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(600), kP1)).ok());
    // Same millisecond: the generations must still differ and the old one go.
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(260, 1000), kP1)).ok());
    Box &box = storage.box(box_names::playlistCatalogCache);
    const QVariantMap header = box.get(QStringLiteral("p1|vod_movies"))->toMap();
    const QString prefix = header.value(QStringLiteral("chunkPrefix")).toString();
    const QStringList chunks = chunkKeys(box, QStringLiteral("p1|vod_movies"));
    QCOMPARE(chunks.size(), 2);
    // The count alone would also fit two chunks left from the old generation. Together with the
    // prefix named by the current header it shows that just the new ones remain.
    for (const QString &key : chunks)
        QVERIFY2(key.startsWith(prefix + QStringLiteral("|chunk:")), qPrintable(key));
    QCOMPARE(*runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value, movies(260, 1000));
}

void TestCatalogCache::legacyFormsAreRead_data()
{
    QTest::addColumn<QVariantMap>("header");
    // Empty when the header carries its elements itself; otherwise the key under which the test
    // puts two chunk entries.
    QTest::addColumn<QString>("chunkBase");
    QTest::addColumn<int>("expected");

    // The count is text and no chunkPrefix is given, so the chunks are looked up under the list's
    // own key: "p1|live_categories|chunk:0" and "p1|live_categories|chunk:1". Two chunks of two
    // elements give 4.
    QTest::newRow("chunks as text, no prefix")
        << QVariantMap {{QStringLiteral("updatedAt"), qlonglong(5)}, {QStringLiteral("chunks"), QStringLiteral("2")}}
        << QStringLiteral("p1|live_categories") << 4;
    QTest::newRow("inline items") << QVariantMap {{QStringLiteral("items"),
        QVariantList {itemMap(1), itemMap(2), itemMap(3)}}}
                                  << QString() << 3;
    // A chunk count of 0 does not mean an empty list when the header has items of its own: the
    // inline element is still answered.
    QTest::newRow("inline with chunks 0")
        << QVariantMap {{QStringLiteral("chunks"), qlonglong(0)}, {QStringLiteral("items"), QVariantList {itemMap(1)}}}
        << QString() << 1;
    // Items of the wrong type read as an empty list; the read itself still succeeds.
    QTest::newRow("items not a list") << QVariantMap {{QStringLiteral("items"), QStringLiteral("x")}} << QString() << 0;
}

void TestCatalogCache::legacyFormsAreRead()
{
    QFETCH(QVariantMap, header);
    QFETCH(QString, chunkBase);
    QFETCH(int, expected);
    TempLocalStorage storage;
    Box &box = storage.box(box_names::playlistCatalogCache);
    QVERIFY(runTask(box.put(QStringLiteral("p1|live_categories"), header)).ok());
    if (!chunkBase.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            // Chunk i holds the ids 2i+1 and 2i+2: chunk 0 has 1 and 2, chunk 1 has 3 and 4. The
            // loop's bound of 2 has to agree with the "2" in the header of the row that uses
            // chunks.
            const QVariantMap chunk {{QStringLiteral("items"), QVariantList {itemMap(2 * i + 1), itemMap(2 * i + 2)}}};
            QVERIFY(runTask(box.put(chunkBase + QStringLiteral("|chunk:") + QString::number(i), chunk)).ok());
        }
    }
    CatalogCache cache(*storage);
    const auto read = runTask(cache.getCachedLiveCategories(*testReadPass(cache, kP1)));
    QVERIFY(read.ok());
    QCOMPARE(read.value->size(), expected);
    // Without an integer updatedAt nothing is memoised, so every read decodes again.
    if (!header.contains(QStringLiteral("updatedAt")))
        QVERIFY(cache._memoKeys().isEmpty());
}

void TestCatalogCache::nonMapElementsAreSkipped()
{
    TempLocalStorage storage;
    Box &box = storage.box(box_names::playlistCatalogCache);
    // The keys follow from chunkPrefix, so the chunk put below has to be named
    // "p1|series|9|chunk:0". The header announces two chunks while a single one is stored.
    const QVariantMap header {{QStringLiteral("updatedAt"), qlonglong(1)}, {QStringLiteral("chunks"), qlonglong(2)},
        {QStringLiteral("chunkPrefix"), QStringLiteral("p1|series|9")}};
    QVERIFY(runTask(box.put(QStringLiteral("p1|series"), header)).ok());
    // A number and a text stand between the two maps. Both are passed over without leaving a
    // placeholder, so the second map is found at index 1 and not at 3.
    const QVariantMap chunk {{QStringLiteral("items"),
        QVariantList {QVariantMap {{QStringLiteral("series_id"), 1}, {QStringLiteral("name"), QStringLiteral("A")}}, 42,
            QStringLiteral("text"),
            QVariantMap {{QStringLiteral("series_id"), 2}, {QStringLiteral("name"), QStringLiteral("B")}}}}};
    QVERIFY(runTask(box.put(QStringLiteral("p1|series|9|chunk:0"), chunk)).ok());
    // Chunk 1 is missing: the rest is answered in order.
    CatalogCache cache(*storage);
    const auto read = runTask(cache.getCachedSeries(*testReadPass(cache, kP1)));
    QCOMPARE(read.value->size(), 2);
    QCOMPARE(read.value->at(0).name, QStringLiteral("A"));
    QCOMPARE(read.value->at(1).name, QStringLiteral("B"));
}

void TestCatalogCache::memoAnswersTheSameListUntilTheNextSave()
{
    TempLocalStorage storage;
    FakeClock clock;
    CatalogCache cache(*storage, clock);
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(300), kP1)).ok());
    const QList<Movie> first = *runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value;
    // Three more lists are saved and read, which with the movies makes four. That is as many as
    // the memo keeps, so the movie list has to be in it still.
    QVERIFY(runTask(cache.saveCachedLiveCategories(categories(3), kP1)).ok());
    QVERIFY(runTask(cache.saveCachedVodCategories(categories(3), kP1)).ok());
    QVERIFY(runTask(cache.saveCachedSeriesCategories(categories(3), kP1)).ok());
    QVERIFY(runTask(cache.getCachedLiveCategories(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedVodCategories(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedSeriesCategories(*testReadPass(cache, kP1))).ok());
    const QList<Movie> second = *runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value;
    // QList copies share their buffer, so equal addresses prove that the second read did not
    // decode again; equal contents would not show that. The list "first" lives until the end of
    // the test, which also keeps its address from being reused by the later list.
    QCOMPARE(second.constData(), first.constData());

    // A new save within the same millisecond still leads to a fresh decode.
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(2, 900), kP1)).ok());
    // The clock has not moved, so both generations have the same updatedAt. The time alone
    // therefore cannot tell the new list from the memoised one.
    const QList<Movie> third = *runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value;
    QVERIFY(third.constData() != first.constData());
    QCOMPARE(third, movies(2, 900));
}

void TestCatalogCache::memoKeepsTheFourMostRecent()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    QVERIFY(runTask(cache.saveCachedLiveCategories(categories(1), kP1)).ok());
    QVERIFY(runTask(cache.saveCachedVodCategories(categories(1), kP1)).ok());
    QVERIFY(runTask(cache.saveCachedSeriesCategories(categories(1), kP1)).ok());
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(1), kP1)).ok());
    // The rows are stored under the generation that the current pass names. Stored under another
    // one, the later read would answer nothing and the memo would be one list short.
    QVERIFY(runTask(cache.saveCachedHomeGenreRows({itemMap(1)}, kP1, testReadPass(cache, kP1)->generation())).ok());
    // Five different lists are read in a row. The fifth pushes out the one used longest ago,
    // live_categories, and the keys are then listed from the oldest use to the latest.
    QVERIFY(runTask(cache.getCachedLiveCategories(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedVodCategories(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedSeriesCategories(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).ok());
    QVERIFY(runTask(cache.getCachedHomeGenreRows(*testReadPass(cache, kP1))).ok());
    QCOMPARE(cache._memoKeys(),
        QStringList({QStringLiteral("p1|vod_categories"), QStringLiteral("p1|series_categories"),
            QStringLiteral("p1|vod_movies"), QStringLiteral("p1|home_genre_rows")}));
    // A hit moves the entry to the most recent place.
    QVERIFY(runTask(cache.getCachedVodCategories(*testReadPass(cache, kP1))).ok());
    QCOMPARE(cache._memoKeys().constLast(), QStringLiteral("p1|vod_categories"));
}

void TestCatalogCache::memoOfAClosedProfileIsDropped()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    storage->setActiveProfileScope(QStringLiteral("p1"));
    // No profile id is passed here or to testReadPass on the next line, so both use the active
    // scope, p1. The p10 calls name their profile, which lets two profiles be in the memo at once.
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(3))).ok());
    QVERIFY(runTask(cache.getCachedVodMovies(*testReadPass(cache))).ok());
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(3), QStringLiteral("p10"))).ok());
    QVERIFY(runTask(cache.getCachedVodMovies(*testReadPass(cache, QStringLiteral("p10")))).ok());
    QCOMPARE(cache._memoKeys().size(), 2);
    // The change of scope is itself what drops the entry: no read or save comes between it and the
    // check.
    storage->setActiveProfileScope(QStringLiteral("p2"));
    // "p1|" is the prefix: p10's list stays.
    QCOMPARE(cache._memoKeys(), QStringList {QStringLiteral("p10|vod_movies")});
}

void TestCatalogCache::versionReaders_data()
{
    QTest::addColumn<QVariant>("updatedAt");
    // An expected -1 stands for "no version", because the test turns an empty optional into -1.
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("integer") << QVariant(qlonglong(1234)) << qlonglong(1234);
    QTest::newRow("decimal text") << QVariant(QStringLiteral("77")) << qlonglong(77);
    // Text counts only when all of it is a number: "7x" gives no version, not 7. In the same way
    // 3.5 below is refused rather than cut to 3.
    QTest::newRow("bad text") << QVariant(QStringLiteral("7x")) << qlonglong(-1);
    QTest::newRow("real") << QVariant(3.5) << qlonglong(-1);
}

void TestCatalogCache::versionReaders()
{
    QFETCH(QVariant, updatedAt);
    QFETCH(qlonglong, expected);
    TempLocalStorage storage;
    Box &box = storage.box(box_names::playlistCatalogCache);
    // The header has nothing but updatedAt. The version is answered from it alone, without a list
    // and without a task to wait for.
    QVERIFY(runTask(box.put(QStringLiteral("p1|live_streams"), QVariantMap {{QStringLiteral("updatedAt"), updatedAt}}))
                .ok());
    CatalogCache cache(*storage);
    const auto version = cache.getCachedLiveStreamsVersion(*testReadPass(cache, kP1));
    QCOMPARE(version.value_or(-1), expected);
    QVERIFY(!cache.getCachedSeriesVersion(*testReadPass(cache, kP1)));
}

void TestCatalogCache::canonicalRoundTripAndRefusals()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    QVERIFY(runTask(cache.saveCachedCanonicalVodMovies(QStringLiteral("sig-1"), movies(520), kP1)).ok());
    const auto read = runTask(cache.getCachedCanonicalVodMovies(*testReadPass(cache, kP1)));
    // There are two levels here: read.value is the result of the task, and inside it an optional
    // tells whether a usable list was found. A refusal leaves the inner one empty while the task
    // still succeeds.
    QVERIFY(read.value->has_value());
    QCOMPARE((*read.value)->signature, QStringLiteral("sig-1"));
    QCOMPARE((*read.value)->movies, movies(520));

    Box &box = storage.box(box_names::playlistCatalogCache);
    QVERIFY(
        runTask(box.put(QStringLiteral("p1|series_canonical"),
                    QVariantMap {{QStringLiteral("signature"), QString()}, {QStringLiteral("items"), QVariantList {}}}))
            .ok());
    QVERIFY(!runTask(cache.getCachedCanonicalSeries(*testReadPass(cache, kP1))).value->has_value());
    // The signature is present but the items are text. A plain list reads this as empty, whereas a
    // canonical list is refused as a whole, so the caller does not get a signature paired with a
    // list that was never stored.
    QVERIFY(runTask(box.put(QStringLiteral("p1|live_canonical"),
                        QVariantMap {{QStringLiteral("signature"), QStringLiteral("s")},
                            {QStringLiteral("items"), QStringLiteral("no")}}))
                .ok());
    QVERIFY(!runTask(cache.getCachedCanonicalLiveStreams(*testReadPass(cache, kP1))).value->has_value());
}

void TestCatalogCache::noProfileDoesNothing()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    // Without a profile a save has no key to write under. It succeeds all the same and leaves the
    // box untouched, so callers need not check for an open profile first.
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(3))).ok());
    QVERIFY(runTask(cache.saveCachedCanonicalSeries(QStringLiteral("s"), {})).ok());
    QVERIFY(runTask(cache.setHomeComputeSignature(QStringLiteral("home_trending_movies"), QStringLiteral("x"))).ok());
    QCOMPARE(storage.box(box_names::playlistCatalogCache).size(), 0);
    // Without a profile the gate gives no pass, so nothing can be read.
    QVERIFY(!testReadPass(cache));
    // Signatures are kept in the preferences box, not in the catalog box counted above, so the
    // getter is asked as well.
    QVERIFY(!cache.getHomeComputeSignature(QStringLiteral("home_trending_movies")));
}

void TestCatalogCache::homeSignatures()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    QVERIFY(runTask(cache.setHomeComputeSignature(QStringLiteral("home_trending_movies"), QStringLiteral("abc"), kP1))
                .ok());
    // The key is "sig|", the profile, '|' and the name of the list. It is checked literally, since
    // signatures stored under another spelling would no longer be found.
    QCOMPARE(storage.box(box_names::appPreferences).get(QStringLiteral("sig|p1|home_trending_movies"))->toString(),
        QStringLiteral("abc"));
    QCOMPARE(cache.getHomeComputeSignature(QStringLiteral("home_trending_movies"), kP1).value_or(QString()),
        QStringLiteral("abc"));
    // A stored value that is not text is treated as no signature; the number 12 is not turned into
    // "12".
    QVERIFY(runTask(storage.box(box_names::appPreferences).put(QStringLiteral("sig|p1|home_trending_shows"), 12)).ok());
    QVERIFY(!cache.getHomeComputeSignature(QStringLiteral("home_trending_shows"), kP1));
}

void TestCatalogCache::readDuringSaveAnswersAWholeList()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    // 1000 movies take four chunks, so the read has several to collect while the save runs. The
    // new list differs in length, ids and names, so a mixture of the two could equal neither.
    const QList<Movie> before = movies(1000);
    const QList<Movie> after = movies(300, 5000, QStringLiteral("New"));
    QVERIFY(runTask(cache.saveCachedVodMovies(before, kP1)).ok());
    const auto read = runTask(readWhileSaving(cache, after), 20000);
    QVERIFY(read.ok());
    // The read started first: it answers the old list whole, never the part of it that was
    // left when the save deleted the old generation.
    QCOMPARE(read.value->size(), before.size());
    QCOMPARE(*read.value, before);
    // Once both tasks have ended, a fresh read must give the new list: the older read may neither
    // hold back the save nor leave its own list in the memo.
    QCOMPARE(*runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value, after);
}

void TestCatalogCache::overlappingSavesLeaveNoOrphanedChunks()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    QVERIFY(runTask(cache.saveCachedVodMovies(movies(500), kP1)).ok());
    QVERIFY(runTask(twoSaves(cache, movies(1200, 1, QStringLiteral("A")), movies(700, 1, QStringLiteral("B"))), 20000)
                .ok());
    Box &box = storage.box(box_names::playlistCatalogCache);
    const QVariantMap header = box.get(QStringLiteral("p1|vod_movies"))->toMap();
    const QString prefix = header.value(QStringLiteral("chunkPrefix")).toString();
    const QStringList chunks = chunkKeys(box, QStringLiteral("p1|vod_movies"));
    // The three saves would write 2, 5 and 3 chunks for 500, 1200 and 700 movies. Exactly 3 means
    // that both earlier generations were removed, including the one whose save was overtaken.
    QCOMPARE(chunks.size(), 3);
    for (const QString &key : chunks)
        QVERIFY2(key.startsWith(prefix), qPrintable(key));
    QCOMPARE(*runTask(cache.getCachedVodMovies(*testReadPass(cache, kP1))).value, movies(700, 1, QStringLiteral("B")));
}

void TestCatalogCache::mapCachesKeepTheirMaps()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    QList<QVariantMap> rows;
    // 260 rows go past one chunk. A row mixes a whole number, a real and a nested list with a text
    // and a bool, so the final comparison fails if any value or level is lost on the way.
    for (int i = 0; i < 260; ++i)
        rows.append(QVariantMap {{QStringLiteral("id"), qlonglong(i)}, {QStringLiteral("score"), 0.5},
            {QStringLiteral("tags"), QVariantList {QStringLiteral("a"), true}}});
    QVERIFY(runTask(cache.saveCachedHomeBecauseYouWatched(rows, kP1, testReadPass(cache, kP1)->generation())).ok());
    QCOMPARE(*runTask(cache.getCachedHomeBecauseYouWatched(*testReadPass(cache, kP1))).value, rows);
}

// A home list read for a catalog generation answers only the list stored under it: another
// generation's, or one stored before generations were kept, reads as nothing (and is not
// memoised in the place of the right one).
void TestCatalogCache::homeListsAreTheirGenerations_data()
{
    QTest::addColumn<QString>("stored"); // "=": the pass's generation; empty: none recorded
    QTest::addColumn<bool>("answers");
    // The generation is not known until a test has its storage and pass, so "=" is a mark that the
    // test replaces. The two rows after it differ in one part each: the last in "p1||7", the
    // middle one in "p1|b|0".
    QTest::addRow("the same generation") << "=" << true;
    QTest::addRow("another stamp") << "p1||7" << false;
    QTest::addRow("another playlist") << "p1|b|0" << false;
    QTest::addRow("stored before generations") << "" << false;
}

void TestCatalogCache::homeListsAreTheirGenerations()
{
    QFETCH(QString, stored);
    QFETCH(bool, answers);
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    const std::optional<CatalogReadPass> pass = testReadPass(cache, kP1);
    QVERIFY(pass);
    // Turns the row's text into the key to store under: "=" becomes the generation of this pass,
    // an empty text becomes no key at all, and a text such as "p1||7" is used as it stands.
    const std::optional<QString> storedKey = stored == u"=" ? std::optional(pass->generation())
        : stored.isEmpty()                                  ? std::nullopt
                                                            : std::optional(stored);
    const QList<QVariantMap> rows {itemMap(1), itemMap(2)};
    QVERIFY(runTask(cache.saveCachedHomeHeroTrendingMovies(rows, kP1, storedKey)).ok());
    QVERIFY(runTask(cache.saveCachedHomeGenreRows(rows, kP1, storedKey)).ok());
    // The second round would catch a refused list that the first had put into the memo, and shows
    // that a matching list is answered again.
    for (int read = 0; read < 2; ++read) {
        QCOMPARE(runTask(cache.getCachedHomeHeroTrendingMovies(*pass)).value->size(), answers ? 2 : 0);
        QCOMPARE(runTask(cache.getCachedHomeGenreRows(*pass)).value->size(), answers ? 2 : 0);
    }
}

void TestCatalogCache::readWhoseStorageGoesAnswersNothing_data()
{
    QTest::addColumn<bool>("oneList");
    // Both forms yield while they decode a list longer than one chunk.
    QTest::newRow("one inline list") << true;
    QTest::newRow("chunks") << false;
}

void TestCatalogCache::readWhoseStorageGoesAnswersNothing()
{
    QFETCH(bool, oneList);
    TempLocalStorage storage;
    // Three chunks' worth, so that a good part is still to be decoded when the read first yields.
    const QList<Movie> list = movies(3 * CatalogCache::kChunkSize);
    // Saves write chunks, so the inline form has to be put into the box by hand.
    if (oneList) {
        QVariantList items;
        for (const Movie &m : list)
            items.append(
                QVariantMap {{QStringLiteral("stream_id"), qlonglong(m.streamId)}, {QStringLiteral("name"), m.name}});
        QVERIFY(runTask(
            storage.box(box_names::playlistCatalogCache)
                .put(QStringLiteral("p1|vod_movies"),
                    QVariantMap {{QStringLiteral("updatedAt"), qlonglong(7)}, {QStringLiteral("items"), items}}))
                    .ok());
    } else {
        QVERIFY(runTask(CatalogCache(*storage).saveCachedVodMovies(list, kP1)).ok());
    }
    CatalogCache cache(*storage);
    StartedTask<QList<Movie>> read(cache.getCachedVodMovies(*testReadPass(cache, kP1)));
    // A precondition of the test: had the read ended already, removing the storage would come too
    // late to show anything.
    QVERIFY(!read.finished());
    // The storage goes with its memo while the list is decoded.
    delete storage.release();
    // QTRY_VERIFY keeps the event loop running while it waits, which the suspended read needs in
    // order to resume. It then ends normally with an empty list, not with an error.
    QTRY_VERIFY(read.finished());
    QVERIFY(read.result().ok());
    QVERIFY(read.result().value->isEmpty());
}

// The tasks need an event loop but no windows, so a QCoreApplication is enough. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCatalogCache)
#include "tst_catalog_cache.moc"
