/*
 * Checks how two storage caches shrink: the TMDB enrichment box, cut by age once it grows too
 * large, and the playlist catalog box, which loses lists that a profile also has on disk. Tests
 * that need storage build their own TempLocalStorage, fill boxes directly or through the caches,
 * run the coroutines to completion with runTask, and then look at the raw keys and sizes left in
 * the box. The enrichment tests rest on generated entries whose number gives both key and age, so
 * the surviving keys show exactly where the cut fell. The catalog tests swap in fake disk files
 * through a factory set on the storage, which has to happen before the caches or the prune ask for
 * them.
 */
#include "catalog_read_pass.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/startup_pruning.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "core/storage/local_storage.h"
#include "fake_catalog_disk_files.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
const QDateTime kEpochStart = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

// Gives UTC text with milliseconds, the form cached entries carry in _cachedAt. For example,
// isoAt(1) is 1970-01-01T00:00:00.001Z, older than the entries made by enrichmentEntries.
QString isoAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// `count` enrichment entries, entry i cached at i seconds after 2026-01-01.
QList<QPair<QString, QVariant>> enrichmentEntries(int count, int firstIndex = 0)
{
    // A fixed base keeps the ages independent of the day the test runs.
    const qint64 base = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QList<QPair<QString, QVariant>> out;
    for (int i = firstIndex; i < firstIndex + count; ++i) {
        // The number is padded to five digits, so entry 498 becomes movie:00498. The tests spell
        // out these padded keys, so a change of width would break their lookups.
        out.append({QStringLiteral("movie:%1").arg(i, 5, 10, QLatin1Char('0')),
            QVariantMap {{QStringLiteral("_cacheVersion"), QStringLiteral("v4")},
                {QStringLiteral("_cachedAt"), isoAt(base + i * 1000LL)}}});
    }
    return out;
}

// Ids run from "0" to count - 1, unlike streams(), whose ids start at 1.
QList<Category> categories(int count)
{
    QList<Category> out;
    for (int i = 0; i < count; ++i)
        out.append(Category {QString::number(i), QStringLiteral("C"), std::nullopt});
    return out;
}

QList<StreamItem> streams(int count)
{
    QList<StreamItem> out;
    for (int i = 0; i < count; ++i) {
        StreamItem s;
        s.streamId = i + 1;
        s.name = QStringLiteral("S%1").arg(i + 1);
        out.append(s);
    }
    return out;
}

// Disk files whose first raw lookup fails, to show how the startup prune handles an error from one
// of its parts. The remaining overrides do nothing and report that no file exists.
class FailingDiskFiles final : public CatalogDiskFiles {
public:
    QCoro::Task<bool> hasRawCatalog(QString) override
    {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore stored in the task and surfaces when the task is awaited, rather
        // than being thrown at the call itself.
        throw StorageException(QStringLiteral("listing failed"));
        co_return false;
    }
    QCoro::Task<bool> hasCanonicalCatalog(QString) override { co_return false; }
    QCoro::Task<bool> hasAnyCatalogFile(QString) override { co_return false; }
    QCoro::Task<> deleteProfile(QString) override { co_return; }
    QCoro::Task<> deleteAllExcept(QString) override { co_return; }
    QCoro::Task<bool> copyProfile(QString, QString) override { co_return false; }
};

ViewerProfile profile(const QString &id)
{
    ViewerProfile p;
    p.id = id;
    return p;
}
} // namespace

// Qt Test runs the private slots as test cases, except that a slot ending in _data supplies the
// rows for the test of the same name. Renaming one of such a pair without the other would leave
// the test without its rows.
class TestStartupPruning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeSchedulesOnePruneAbove5500();
    void pruneKeepsTheNewest_data();
    void pruneKeepsTheNewest();
    void unreadableTimesGoFirst();
    void cachedAtReading_data();
    void cachedAtReading();
    void rawRecommendations();
    void enrichmentRoundTrip();
    void diskBackedListsLeaveTheBox();
    void deleteEntrySweepsOrphanedGenerations();
    void startupPruneRunsBothAndReportsAFailure();
};

// Pins the size at which a write schedules a prune: 5500 entries are still accepted quietly, and
// the 5501st sets the pending flag.
void TestStartupPruning::writeSchedulesOnePruneAbove5500()
{
    TempLocalStorage storage;
    QVERIFY(storage.ok());
    Box &box = storage.box(box_names::tmdbEnrichmentCache);
    // Filling the box directly bypasses setTmdbEnrichment, so nothing is scheduled before the
    // writes under test.
    QVERIFY(runTask(box.putAll(enrichmentEntries(5499))).ok());
    TmdbEnrichmentCache cache(*storage);

    // The time is 1 ms after the epoch, which makes this the oldest entry and the first to go,
    // although it was written after the bulk entries.
    QVERIFY(runTask(cache.setTmdbEnrichment(QStringLiteral("a"), {{QStringLiteral("_cachedAt"), isoAt(1)}})).ok());
    QCOMPARE(box.size(), 5500);
    QVERIFY(!cache.isPruneScheduled());

    QVERIFY(runTask(cache.setTmdbEnrichment(QStringLiteral("b"), {{QStringLiteral("_cachedAt"), isoAt(2)}})).ok());
    QCOMPARE(box.size(), 5501);
    QVERIFY(cache.isPruneScheduled());
    // A second write while the prune is pending schedules no other.
    QVERIFY(runTask(cache.setTmdbEnrichment(QStringLiteral("c"), {{QStringLiteral("_cachedAt"), isoAt(3)}})).ok());
    // The wait keeps processing events, which lets the pending prune run. The size can only be
    // checked once the flag has cleared.
    QTRY_VERIFY_WITH_TIMEOUT(!cache.isPruneScheduled(), 10000);
    QCOMPARE(box.size(), TmdbEnrichmentCache::kKeepEntries);
    QVERIFY(!box.contains(QStringLiteral("a")));
    // The last bulk entry has the latest time of all, so it must survive.
    QVERIFY(box.contains(QStringLiteral("movie:05498")));
}

void TestStartupPruning::pruneKeepsTheNewest_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("remaining");
    // One entry over 5000 cuts the box to 4500, while exactly 5000 is left alone. Calling the
    // prune directly thus acts at a lower size than the 5501 at which a write schedules it.
    QTest::newRow("5001 entries") << 5001 << 4500;
    QTest::newRow("5000 entries") << 5000 << 5000;
}

void TestStartupPruning::pruneKeepsTheNewest()
{
    QFETCH(int, entries);
    QFETCH(int, remaining);
    TempLocalStorage storage;
    Box &box = storage.box(box_names::tmdbEnrichmentCache);
    QVERIFY(runTask(box.putAll(enrichmentEntries(entries))).ok());
    QVERIFY(runTask(TmdbEnrichmentCache(*storage).pruneTmdbEnrichmentCache(), 20000).ok());
    QCOMPARE(box.size(), remaining);
    // From 5001 entries, 5001 - 4500 = 501 are removed, which are numbers 0 to 500. Number 501 is
    // the oldest one kept. The row with 5000 entries removes nothing, so it has no such boundary
    // to check.
    if (remaining < entries) {
        QVERIFY(!box.contains(QStringLiteral("movie:00500")));
        QVERIFY(box.contains(QStringLiteral("movie:00501")));
    }
}

// Entries without a usable _cachedAt count as the oldest. The box holds 4998 + 3 = 5001 entries,
// so 501 must go: the three unreadable ones and then the 498 oldest dated ones, numbers 0 to 497.
void TestStartupPruning::unreadableTimesGoFirst()
{
    TempLocalStorage storage;
    Box &box = storage.box(box_names::tmdbEnrichmentCache);
    auto entries = enrichmentEntries(4998);
    entries.append({QStringLiteral("zz-missing"), QVariantMap {{QStringLiteral("_miss"), true}}});
    entries.append(
        {QStringLiteral("zz-bad"), QVariantMap {{QStringLiteral("_cachedAt"), QStringLiteral("yesterday")}}});
    // Raw recommendations share this box but carry savedAt instead of _cachedAt, so the prune sees
    // them as undated and drops them early.
    entries.append({QStringLiteral("rawrecs:movie:5"),
        QVariantMap {{QStringLiteral("savedAt"), qlonglong(1)}, {QStringLiteral("items"), QVariantList {}}}});
    QVERIFY(runTask(box.putAll(entries)).ok());
    QCOMPARE(box.size(), 5001);
    QVERIFY(runTask(TmdbEnrichmentCache(*storage).pruneTmdbEnrichmentCache(), 20000).ok());
    QCOMPARE(box.size(), 4500);
    QVERIFY(!box.contains(QStringLiteral("zz-missing")));
    QVERIFY(!box.contains(QStringLiteral("zz-bad")));
    QVERIFY(!box.contains(QStringLiteral("rawrecs:movie:5")));
    QVERIFY(!box.contains(QStringLiteral("movie:00497")));
    QVERIFY(box.contains(QStringLiteral("movie:00498")));
}

void TestStartupPruning::cachedAtReading_data()
{
    QTest::addColumn<QVariant>("cachedAt");
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("iso utc with ms")
        << QVariant(QStringLiteral("2026-01-02T03:04:05.678Z"))
        << qlonglong(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC).toMSecsSinceEpoch());
    QTest::newRow("iso utc") << QVariant(QStringLiteral("2026-01-02T03:04:05Z"))
                             << qlonglong(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch());
    // A QDateTime held in the variant is accepted as well as text; ten seconds after the epoch
    // gives 10000 ms.
    QTest::newRow("date-time value") << QVariant(kEpochStart.addSecs(10)) << qlonglong(10'000);
    QTest::newRow("not a date") << QVariant(QStringLiteral("soon")) << qlonglong(0);
    // A plain number is not taken as milliseconds. It reads as 0, just like bad text or a missing
    // value.
    QTest::newRow("number") << QVariant(qlonglong(1234)) << qlonglong(0);
    QTest::newRow("missing") << QVariant() << qlonglong(0);
}

void TestStartupPruning::cachedAtReading()
{
    QFETCH(QVariant, cachedAt);
    QFETCH(qlonglong, expected);
    QVariantMap entry;
    // The invalid variant of the "missing" row leaves the key out altogether, so that row tests an
    // absent field and not an empty one.
    if (cachedAt.isValid())
        entry.insert(QStringLiteral("_cachedAt"), cachedAt);
    QCOMPARE(TmdbEnrichmentCache::_tmdbEnrichmentCachedAt(QVariant(entry)), expected);
}

void TestStartupPruning::rawRecommendations()
{
    TempLocalStorage storage;
    FakeClock clock;
    TmdbEnrichmentCache cache(*storage, clock);
    const QList<QVariantMap> items {{{QStringLiteral("id"), qlonglong(1)}}, {{QStringLiteral("id"), qlonglong(2)}}};
    // An id of 0 is refused: the save succeeds as a call but writes nothing to the box.
    QVERIFY(runTask(cache.saveCachedTmdbRawRecs(QStringLiteral("movie"), 0, items)).ok());
    QCOMPARE(storage.box(box_names::tmdbEnrichmentCache).size(), 0);
    QVERIFY(!cache.getCachedTmdbRawRecs(QStringLiteral("movie"), 0));

    QVERIFY(runTask(cache.saveCachedTmdbRawRecs(QStringLiteral("show"), 42, items)).ok());
    QVERIFY(storage.box(box_names::tmdbEnrichmentCache).contains(QStringLiteral("rawrecs:show:42")));
    // The age limit is inclusive. At exactly kRawRecsValidMs the entry is still returned, and one
    // more millisecond makes it a miss.
    clock.advance(Millis(TmdbEnrichmentCache::kRawRecsValidMs));
    // Falling back to an empty list turns an unexpected miss into a failed comparison instead of a
    // read from an empty optional.
    QCOMPARE(cache.getCachedTmdbRawRecs(QStringLiteral("show"), 42).value_or(QList<QVariantMap> {}), items);
    QVERIFY(!cache.getCachedTmdbRawRecs(QStringLiteral("movie"), 42));
    clock.advance(Millis(1));
    QVERIFY(!cache.getCachedTmdbRawRecs(QStringLiteral("show"), 42));

    // A savedAt stored as text reads as none; non-map items are skipped.
    Box &box = storage.box(box_names::tmdbEnrichmentCache);
    // The text holds the current clock time, so it is the type of savedAt and not its age that
    // causes the miss.
    QVERIFY(runTask(box.put(QStringLiteral("rawrecs:movie:7"),
                        QVariantMap {{QStringLiteral("savedAt"), QString::number(clock.nowMsSinceEpoch())},
                            {QStringLiteral("items"), QVariantList {}}}))
                .ok());
    QVERIFY(!cache.getCachedTmdbRawRecs(QStringLiteral("movie"), 7));
    QVERIFY(runTask(box.put(QStringLiteral("rawrecs:movie:8"),
                        QVariantMap {{QStringLiteral("savedAt"), qlonglong(clock.nowMsSinceEpoch())},
                            {QStringLiteral("items"), QVariantList {3, QVariantMap {{QStringLiteral("id"), 9}}}}}))
                .ok());
    QCOMPARE(cache.getCachedTmdbRawRecs(QStringLiteral("movie"), 8)->size(), 1);
}

// A record marked _miss is stored and read back unchanged like any other entry, while a key that
// was never written gives an empty optional. Callers can therefore tell a remembered miss from an
// unknown key.
void TestStartupPruning::enrichmentRoundTrip()
{
    TempLocalStorage storage;
    TmdbEnrichmentCache cache(*storage);
    const QVariantMap entry {{QStringLiteral("_miss"), true}, {QStringLiteral("_cacheVersion"), QStringLiteral("v4")},
        {QStringLiteral("_cachedAt"), QStringLiteral("2026-01-01T00:00:00.000Z")}};
    QVERIFY(runTask(cache.setTmdbEnrichment(QStringLiteral("movie:x"), entry)).ok());
    QCOMPARE(cache.getTmdbEnrichment(QStringLiteral("movie:x")).value_or(QVariantMap {}), entry);
    QVERIFY(!cache.getTmdbEnrichment(QStringLiteral("movie:y")));
}

void TestStartupPruning::diskBackedListsLeaveTheBox()
{
    TempLocalStorage storage;
    auto disk = std::make_shared<FakeCatalogDiskFiles>();
    // The lambda hands out the same shared object each time, so files added to disk later in the
    // test are visible to whoever obtained it from the factory.
    CatalogCache::setDiskFilesFactory(*storage, [disk] { return disk; });
    QVERIFY(runTask(storage->saveViewerProfiles({profile("p1"), profile("p2")})).ok());
    CatalogCache cache(*storage);
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
        QVERIFY(runTask(cache.saveCachedLiveStreams(streams(600), id)).ok());
        QVERIFY(runTask(cache.saveCachedVodMovies({}, id)).ok());
        QVERIFY(runTask(cache.saveCachedSeries({}, id)).ok());
        QVERIFY(runTask(cache.saveCachedLiveCategories(categories(2), id)).ok());
        QVERIFY(runTask(cache.saveCachedCanonicalLiveStreams(QStringLiteral("s"), streams(2), id)).ok());
        // Reading the list once gives the cache a chance to remember it, so that the later check
        // on _memoKeys covers memory as well as the box.
        QVERIFY(runTask(cache.getCachedLiveStreams(*testReadPass(cache, id))).ok());
    }
    // p1 gets both raw and canonical files, while p2 gets only two raw lists and no canonical
    // file. The prune must tell full disk coverage from partial coverage.
    disk->addRaw(QStringLiteral("p1"));
    disk->addCanonical(QStringLiteral("p1"));
    disk->addRaw(QStringLiteral("p2"), {QStringLiteral("movies"), QStringLiteral("series")});

    QVERIFY(runTask(StartupPruning(*storage).pruneStartupCaches(), 20000).ok());
    Box &box = storage.box(box_names::playlistCatalogCache);
    QStringList p1Keys;
    // Keeps only the part between the first and second bar, so p1|vod_movies|123|chunk:0 would
    // count as vod_movies. Several keys of one list then collapse to a single name once duplicates
    // are removed.
    for (const QString &key : box.keysWithPrefix(QStringLiteral("p1|")))
        p1Keys.append(key.section(QLatin1Char('|'), 1, 1));
    p1Keys.removeDuplicates();
    // The categories stay in the box even though p1 has its lists on disk; the stream, movie,
    // series and canonical lists are gone.
    QCOMPARE(p1Keys, QStringList {QStringLiteral("live_categories")});
    QVERIFY(!cache._memoKeys().contains(QStringLiteral("p1|live_streams")));
    // Only two raw files: p2 keeps its lists.
    QCOMPARE(runTask(cache.getCachedLiveStreams(*testReadPass(cache, QStringLiteral("p2")))).value->size(), 600);
    QVERIFY(box.contains(QStringLiteral("p2|live_canonical")));
}

void TestStartupPruning::deleteEntrySweepsOrphanedGenerations()
{
    TempLocalStorage storage;
    CatalogCache cache(*storage);
    Box &box = storage.box(box_names::playlistCatalogCache);
    QVERIFY(runTask(cache.saveCachedVodMovies({}, QStringLiteral("p1"))).ok());
    // Chunks of a save that failed before its header, and of the chunk form without prefix.
    const QVariantMap chunk {{QStringLiteral("items"), QVariantList {}}};
    QVERIFY(runTask(box.put(QStringLiteral("p1|vod_movies|123|chunk:0"), chunk)).ok());
    QVERIFY(runTask(box.put(QStringLiteral("p1|vod_movies|chunk:4"), chunk)).ok());
    // This key merely begins with the same text as the deleted entry. It must survive, which a
    // sweep over the bare prefix p1|vod_movies without the following bar would not allow.
    QVERIFY(runTask(box.put(QStringLiteral("p1|vod_movies_x"), chunk)).ok());
    QVERIFY(runTask(cache._deleteCatalogCacheEntry(box, QStringLiteral("p1|vod_movies"))).ok());
    QCOMPARE(box.keysWithPrefix(QStringLiteral("p1|")), QStringList {QStringLiteral("p1|vod_movies_x")});
}

// A failing disk lookup must not stop the enrichment prune. The 5100 entries still drop to 4500,
// and the error reaches the caller afterwards with its text intact.
void TestStartupPruning::startupPruneRunsBothAndReportsAFailure()
{
    TempLocalStorage storage;
    CatalogCache::setDiskFilesFactory(*storage, [] { return std::make_shared<FailingDiskFiles>(); });
    QVERIFY(runTask(storage->saveViewerProfiles({profile("p1")})).ok());
    QVERIFY(runTask(storage.box(box_names::tmdbEnrichmentCache).putAll(enrichmentEntries(5100))).ok());
    const auto result = runTask(StartupPruning(*storage).pruneStartupCaches(), 20000);
    // Checked before the error, so that a timeout is not mistaken for the expected failure.
    QVERIFY(result.finished);
    QVERIFY(result.error);
    QCOMPARE(result.errorText(), QStringLiteral("listing failed"));
    QCOMPARE(storage.box(box_names::tmdbEnrichmentCache).size(), 4500);
}

// Runs the tests with a QCoreApplication, which provides the event handling the scheduled prune
// needs without requiring a display.
QTEST_GUILESS_MAIN(TestStartupPruning)
#include "tst_startup_pruning.moc"
