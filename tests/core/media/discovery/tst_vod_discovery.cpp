// Movie discovery: the ranking of the must-watch, new-arrival and genre rails over a small
// catalog with fixed ids, the messages of the background entries, and the per-profile cache
// (signature hits, stale-while-revalidate, broken files, the in-memory road).

#include "catalog_fixture_files.h"
#include "catalog_view_fixture.h"
#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/gated_catalog.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "test_gate.h"

#include <QDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Ratings, dates and category stay unset, so a test sets just the fields its ranking should depend
// on.
VodDiscoveryPayload record(std::int64_t id, const QString &name, std::optional<QString> genre = std::nullopt)
{
    VodDiscoveryPayload r;
    r.id = id;
    r.name = name;
    r.genre = std::move(genre);
    return r;
}

// Movies 1..count in one genre text, rated so that the smaller id ranks first.
QList<VodDiscoveryPayload> genreRecords(std::int64_t firstId, int count, const QString &genre)
{
    QList<VodDiscoveryPayload> out;
    // Ids start at firstId, so families that are joined need separate ranges, such as 1 to 8 and
    // 20 to 26.
    for (int i = 0; i < count; ++i) {
        VodDiscoveryPayload r = record(firstId + i, distinctTitle(int(firstId) + i), genre);
        // Eight movies run from 9.0 down to 8.3. Every family starts at 9.0, so ratings do not
        // favour one genre over another of the same size.
        r.rating = 9.0 - i * 0.1;
        out.append(r);
    }
    return out;
}

// The order of the rails is kept, so a comparison covers the ranking of the genres too.
QStringList railLabels(const QList<VodGenreRailIds> &rails)
{
    QStringList out;
    for (const VodGenreRailIds &rail : rails)
        out.append(rail.genre);
    return out;
}

std::optional<json::Document> parsed(const QByteArray &text)
{
    return json::parse(text);
}

// A catalog for the cache rows: 24 action, 12 comedy, dated and rated.
QList<Movie> cacheCatalog()
{
    QList<Movie> out;
    // Ids run from 100 to 135, and "added" grows by 1000 seconds each time, which makes id 135 the
    // newest. Ratings repeat every seven movies between 5.0 and 8.0, so many movies tie and the
    // tie rule matters for the result.
    for (int i = 0; i < 36; ++i) {
        Movie m = movieIn(100 + i, distinctTitle(100 + i));
        m.genre = i < 24 ? QStringLiteral("Action") : QStringLiteral("Comedy");
        m.rating = 5.0 + (i % 7) * 0.5;
        m.added = QString::number(1'600'000'000 + i * 1000);
        out.append(m);
    }
    return out;
}

// Gives empty text when the file cannot be opened, which lets the tests poll for content that a
// background run has yet to write.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The ranking tests call the pick functions on hand-made records; the cache tests write a catalog,
// perhaps plant a cache file, and read the providers. init and cleanup run around each data row,
// so each works on a fixture of its own.
class VodDiscoveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;

    Scope &scope() { return fixture->scope(); }
    QString cachePath() const
    {
        return CatalogFixtureFiles::of(fixture->store(), kViewProfile).derivedPath(QStringLiteral("vod_discovery"));
    }
    // Reading the provider is also what sets off a computation or a revalidation, so a test has to
    // plant its cache file and start its log capture before calling this.
    QList<std::int64_t> mustWatch() { return movieIds(fixture->valueOf(vodDiscoveryMustWatchProvider(scope()))); }
    QList<std::int64_t> newArrivals() { return movieIds(fixture->valueOf(vodDiscoveryNewArrivalsProvider(scope()))); }
    // Writes each rail as its genre with all its movie ids, such as "Comedy:100". Two equal texts
    // therefore mean the same rails, the same movies and the same order in both.
    QString genres()
    {
        QStringList out;
        for (const VodGenreDiscoveryRail &rail : fixture->valueOf(vodDiscoveryPopularGenresProvider(scope()))) {
            QStringList ids;
            for (const Movie &movie : rail.movies)
                ids.append(QString::number(movie.streamId));
            out.append(rail.genre + u':' + ids.join(u','));
        }
        return out.join(u' ');
    }
    // The signature the provider computes now.
    // The signature of the current inputs, and that of the same inputs in another catalog
    // generation (a playlist that was replaced).
    QString currentSignature(const QString &generation = QString())
    {
        const DiscoveryCategoryNames names = fixture->valueOf(_vodDiscoveryCategoryNamesProvider(scope()));
        // An empty argument stands for the current generation. The inputs include the canonical
        // file, so this has to be called after writeItems: a signature taken earlier would not
        // match what the provider works out.
        return generationSignature(generation.isEmpty() ? catalogGenerationProvider(scope())->key() : generation,
            _vodDiscoveryDiskSignature(tmdbContentLanguageProvider(scope())->state(),
                CatalogFixtureFiles::of(fixture->store(), kViewProfile).canonicalPath(catalog_kind::movies), names,
                _vodDiscoveryHistorySnapshotProvider(scope())->state().signature()));
    }
    // Settling after the invalidation lets the provider rebuild before the next read; otherwise a
    // test might still look at the earlier result.
    void rebuildDiskResult()
    {
        invalidateVodDiscoveryDiskResult(scope());
        CatalogViewFixture::settle();
    }

private Q_SLOTS:
    void init()
    {
        // This record is cleared without a scope, so it is not part of the fixture. A signature
        // revalidated in an earlier test would otherwise count as done here.
        _resetVodDiscoveryRevalidation();
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
    }
    void cleanup() { fixture.reset(); }

    // --- ranking ---

    void rating_data()
    {
        // The cells are spelled as optionals because a cell must have exactly the type of its
        // column.
        QTest::addColumn<std::optional<double>>("rating");
        QTest::addColumn<std::optional<QString>>("fiveBased");
        QTest::addColumn<std::optional<double>>("expected");
        // A rating of 0 counts as none, so the five-based text is used and doubled: 4.5 becomes 9.
        QTest::addRow("out of five doubled")
            << std::optional(0.0) << std::optional(QStringLiteral("4.5")) << std::optional(9.0);
        // A real rating is taken as it is: 7.5 stands, and the 2 that would double to 4 is not
        // looked at.
        QTest::addRow("rating wins") << std::optional(7.5) << std::optional(QStringLiteral("2")) << std::optional(7.5);
        QTest::addRow("above ten held") << std::optional(12.0) << std::optional<QString>() << std::optional(10.0);
        // A "five-based" value above five is taken to be out of ten already. Doubling 8 would give
        // 16.
        QTest::addRow("five-based above five kept")
            << std::optional<double>() << std::optional(QStringLiteral("8")) << std::optional(8.0);
        // Zero on one side and text that is no number on the other leave no rating at all, which
        // is different from a rating of 0.
        QTest::addRow("nothing") << std::optional(0.0) << std::optional(QStringLiteral("abc"))
                                 << std::optional<double>();
    }
    void rating()
    {
        QFETCH(std::optional<double>, rating);
        QFETCH(std::optional<QString>, fiveBased);
        QFETCH(std::optional<double>, expected);
        VodDiscoveryPayload r = record(1, QStringLiteral("X"));
        r.rating = rating;
        r.rating5based = fiveBased;
        QCOMPARE(_vodRating(r), expected);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<std::int64_t>>("expected");
        QTest::addRow("seconds") << "1700000000" << std::optional<std::int64_t>(1'700'000'000);
        // The division to seconds drops the remainder: the last 123 milliseconds are lost.
        QTest::addRow("milliseconds") << "1700000000123" << std::optional<std::int64_t>(1'700'000'000);
        // The time zone is the local one, so the expected second is computed at run time.
        QTest::addRow("date text") << "2019-03-01 00:00:00"
                                   << std::optional<std::int64_t>(QDate(2019, 3, 1).startOfDay().toSecsSinceEpoch());
        // Spaces around the word and its case make no difference: it still means no date.
        QTest::addRow("null text") << " NULL " << std::optional<std::int64_t>();
        // Zero parses as a number but means that no date is known; read as a time it would be
        // 1970.
        QTest::addRow("zero") << "0" << std::optional<std::int64_t>();
        QTest::addRow("garbage") << "soon" << std::optional<std::int64_t>();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<std::int64_t>, expected);
        QCOMPARE(_catalogDateScore(text), expected);
    }

    void genreLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        // The slash separates two labels while the ampersand joins words within one and is written
        // "And". The accent in "Comédie" is kept.
        QTest::addRow("ampersand and slash")
            << QStringLiteral("Action & Adventure / Comédie")
            << QStringList {QStringLiteral("Action And Adventure"), QStringLiteral("Comédie")};
        // Both halves consist of noise words, so nothing remains to be a label.
        QTest::addRow("only noise") << "4K | VOD" << QStringList {};
        QTest::addRow("duplicates") << "drama;DRAMA" << QStringList {"Drama"};
        // Neither "[sf]" nor "films" survives, so the result is an empty list and not a list with
        // an empty label.
        QTest::addRow("short word upper") << "[sf] films" << QStringList {};
        QTest::addRow("null") << "null" << QStringList {};
    }
    void genreLabels()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QCOMPARE(_genreLabelsFrom(text), labels);
    }

    void mustWatchTiesAndRatings()
    {
        QList<VodDiscoveryPayload> records {record(3, "Gamma"), record(1, "Alpha"), record(2, "Beta")};
        records[0].rating = 8;
        records[1].rating = 8;
        // 4.5 out of five doubles to 9, which puts id 2 ahead of the two movies rated 8. Those two
        // tie and follow as 1, then 3.
        records[2].rating5based = QStringLiteral("4.5"); // 9
        QCOMPARE(_pickVodMustWatchIds(records, "en-US", 2026), (QList<std::int64_t> {2, 1, 3}));
        QVERIFY(_pickVodMustWatchIds({}, "en-US", 2026).isEmpty());
    }

    void newArrivalsFreshness()
    {
        QList<VodDiscoveryPayload> records {record(5, "Old"), record(4, "Seconds"), record(3, "Milliseconds"),
            record(2, "Undated"), record(1, "Year only")};
        // The entry at position 3, "Undated", gets no date on purpose. The others cover seconds,
        // milliseconds and a bare year, so the sort has to bring all three to one scale.
        records[0].added = QStringLiteral("1500000000");
        records[1].added = QStringLiteral("1700000000");
        records[2].added = QStringLiteral("1700000000000"); // the same instant as id 4
        records[4].year = QStringLiteral("2024");
        // Same freshness goes by the smaller id; the bare year ranks after every date; no date: out.
        QCOMPARE(_pickVodNewArrivalIds(records, "en-US"), (QList<std::int64_t> {3, 4, 5, 1}));
    }

    void genreRails_data()
    {
        QTest::addColumn<QList<VodDiscoveryPayload>>("records");
        QTest::addColumn<DiscoveryCategoryNames>("categories");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");

        // Eight action movies make a rail and seven comedies do not, with no category or history
        // to tip it.
        QTest::addRow("seven never a rail") << genreRecords(1, 8, "Action") + genreRecords(20, 7, "Comedy")
                                            << DiscoveryCategoryNames {} << "en-US" << QStringList {"Action"};
        QList<VodDiscoveryPayload> byCategory = genreRecords(1, 8, QString());
        for (VodDiscoveryPayload &r : byCategory) {
            // An empty genre text would still be a set value. Only an absent one makes these
            // movies depend on the name of category "5".
            r.genre.reset();
            r.categoryId = QStringLiteral("5");
        }
        // The French category name is matched to its genre family, and the label shown is that
        // family's French one, "Horreur", not the category's own text.
        QTest::addRow("category name, french label")
            << byCategory << DiscoveryCategoryNames {{"5", "Films d'horreur"}} << "fr-FR" << QStringList {"Horreur"};
        // Both genres hold the same eight movies, so one rail is dropped. For movies Action ranks
        // first and stays; the series ranking keeps Comedy in the same case.
        QTest::addRow("same movies twice is a duplicate")
            << genreRecords(1, 8, "Action, Comedy") << DiscoveryCategoryNames {} << "en-US" << QStringList {"Action"};
        QList<VodDiscoveryPayload> many;
        const QStringList ten {"Action", "Comedy", "Sci-Fi", "Thriller", "Animation", "Fantasy", "Family", "Horror",
            "Romance", "Documentary"};
        // Each genre gets its own block of ids, 100 to 107, 200 to 207 and so on up to 1000, so no
        // two rails share a movie and none is dropped as a duplicate.
        for (int f = 0; f < ten.size(); ++f)
            many += genreRecords(100 * (f + 1), 8, ten.at(f));
        // All ten genres have eight movies with equal ratings, so the order is that of the genres'
        // own ranks, and Romance and Documentary fall off the end. "Sci-Fi" comes out as "Science
        // Fiction", and Spanish gets the English labels.
        QTest::addRow("at most eight") << many << DiscoveryCategoryNames {} << "es-ES"
                                       << QStringList {"Action", "Comedy", "Science Fiction", "Thriller", "Animation",
                                              "Fantasy", "Family", "Horror"};
    }
    void genreRails()
    {
        QFETCH(QList<VodDiscoveryPayload>, records);
        QFETCH(DiscoveryCategoryNames, categories);
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        const QList<VodGenreRailIds> rails = _pickVodPopularGenreRailIds(records, categories, {}, language, 2026);
        QCOMPARE(railLabels(rails), labels);
        // Holds for each row: a rail has at least the eight movies it needs to exist and at most
        // the 18 it may show.
        for (const VodGenreRailIds &rail : rails)
            QVERIFY(rail.ids.size() >= 8 && rail.ids.size() <= 18);
    }

    void historyMovesItsFamilyFirst()
    {
        const QList<VodDiscoveryPayload> records = genreRecords(1, 8, "Action") + genreRecords(20, 8, "Comedy");
        QCOMPARE(railLabels(_pickVodPopularGenreRailIds(records, {}, {}, "en-US", 2026)),
            (QStringList {"Action", "Comedy"}));
        // Position 8 is id 20, the first comedy behind the eight action movies. This one entry is
        // enough to move Comedy ahead of Action.
        const QList<DiscoveryHistoryEntry> history {{20, records.at(8).name, 0.95, 0, QStringLiteral("movie")}};
        QCOMPARE(railLabels(_pickVodPopularGenreRailIds(records, {}, history, "en-US", 2026)),
            (QStringList {"Comedy", "Action"}));
        // Series entries say nothing about movie tastes.
        const QList<DiscoveryHistoryEntry> series {{20, records.at(8).name, 0.95, 0, QStringLiteral("series")}};
        QCOMPARE(railLabels(_pickVodPopularGenreRailIds(records, {}, series, "en-US", 2026)),
            (QStringList {"Action", "Comedy"}));
    }

    void backgroundMessagesAreDecodedDefensively()
    {
        // The raw strings join into one JSON text. Dropped are the item with a text id, the bare 5
        // and the item with a numeric genre; a bad item does not take its neighbours with it.
        // Numeric ratings are the right shape for movies.
        const std::optional<json::Document> message = parsed(
            R"({"items":[{"id":2,"name":"B","rating":7},{"id":"1","name":"A"},5,{"id":3,"name":"C","genre":4},)"
            R"({"id":4,"name":"D","rating":8,"year":"2020"}],"nowYear":"later"})");
        QVERIFY(message);
        // Only ids 2 and 4 are well formed; no "lang" is en-US, a bad year the current one.
        QCOMPARE(_pickVodMustWatchIdsInBackground(*message), (QList<std::int64_t> {4, 2}));
        // Id 2 is well formed but has neither year nor date, so id 4 is the one new arrival.
        QCOMPARE(_pickVodNewArrivalIdsInBackground(*message), (QList<std::int64_t> {4}));
        // Each field has the wrong JSON type: an object for the list, a number for the history, a
        // list for the categories. The entries must answer with empty lists.
        const std::optional<json::Document> notAList = parsed(R"({"items":{"id":1},"history":7,"categories":[]})");
        QVERIFY(_pickVodMustWatchIdsInBackground(*notAList).isEmpty());
        QVERIFY(_pickVodPopularGenreRailIdsInBackground(*notAList).isEmpty());
    }

    // --- providers and cache ---

    void noCanonicalFileRanksInMemoryLikeTheCache()
    {
        const QList<Movie> catalog = cacheCatalog();
        fixture->writeItems(catalog_kind::movies, catalog); // raw only
        QVERIFY(!fixture->valueOf(_vodDiscoveryDiskResultProvider(scope())));
        // The in-memory results are taken now, while no canonical file exists, because after the
        // rebuild below the same providers answer from the cache.
        const QList<std::int64_t> memoryMust = mustWatch();
        const QList<std::int64_t> memoryNew = newArrivals();
        const QString memoryGenres = genres();
        QCOMPARE(memoryMust.size(), 18);
        QCOMPARE(memoryNew.first(), 135);
        QVERIFY2(memoryGenres.startsWith(u"Action:"), qPrintable(memoryGenres));
        // Ranking in memory leaves no cache file behind, so the file checked at the end must come
        // from the canonical road.
        QVERIFY(!QFile::exists(cachePath()));

        fixture->writeItems(catalog_kind::movies, catalog, true);
        // Set up before the rebuild, since the pass is logged while that rebuild runs.
        LogCapture log({"orvanel.catalog.discovery"});
        rebuildDiskResult();
        QVERIFY(fixture->valueOf(_vodDiscoveryDiskResultProvider(scope())));
        QCOMPARE(mustWatch(), memoryMust);
        QCOMPARE(newArrivals(), memoryNew);
        QCOMPARE(genres(), memoryGenres);
        QCOMPARE(log.count(QStringLiteral("[CATALOG] vod discovery pass 1: ")), 1);
        // All 36 movies were kept and have a genre, and they were read from the canonical file.
        QVERIFY(log.lines().last().contains(u"kept=36 genre=36 source=canonical"));
        // The file carries the signature of the inputs as they are now, so a later read can match
        // it without computing.
        QVERIFY(readAll(cachePath()).contains(currentSignature()));
    }

    void staysLoadingBeforeTheCanonicalStage()
    {
        fixture->writeItems(catalog_kind::movies, cacheCatalog(), true);
        fixture->openColdWindow();
        // The canonical file is already on disk, yet the raw stage alone does not release the
        // provider. It answers only once the canonical stage is marked.
        fixture->coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        QVERIFY(CatalogViewFixture::staysLoading(vodDiscoveryMustWatchProvider(scope())));
        fixture->coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        QCOMPARE(mustWatch().size(), 18);
    }

    void cacheRows_data()
    {
        // "%SIG%" becomes the current signature, "%GONE%" the same inputs' signature in a
        // generation that has gone.
        QTest::addColumn<QString>("cache");
        // "computations" is the number of logged passes. In the last column "*" stands for freshly
        // computed rails, of which only the leading Action is checked.
        QTest::addColumn<int>("computations");
        QTest::addColumn<int>("mustWatchCount");
        QTest::addColumn<QString>("genres");
        // One planted movie is expected, where a computation would give 18, so the count itself
        // shows that the file was used as it stands.
        QTest::addRow("matching signature computes nothing")
            << R"({"signature":"%SIG%","mustWatch":[%M],"newArrivals":[],"popularGenres":[]})" << 0 << 1 << "";
        // An empty list under a matching signature is a valid answer: it is neither filled from
        // the new arrivals nor a reason to compute.
        QTest::addRow("empty must-watch stays empty")
            << R"({"signature":"%SIG%","mustWatch":[],"newArrivals":[%M],"popularGenres":[]})" << 0 << 0 << "";
        // The rail with no movies and the one with no genre name are both left out, so one of
        // three remains.
        QTest::addRow("genre rail without movies hidden")
            << R"({"signature":"%SIG%","mustWatch":[],"newArrivals":[],"popularGenres":[{"genre":"Action","movies":[]},{"genre":"Comedy","movies":[%M]},{"movies":[%M]}]})"
            << 0 << 0 << "Comedy:100";
        // Text cut off in the middle counts as no cache: the rails are computed before anything is
        // shown, hence 18 at the first read.
        QTest::addRow("invalid json recomputes") << "{\"signature\": " << 1 << 18 << "*";
        // The rails of a replaced playlist's catalog are never shown, not even stale.
        QTest::addRow("another generation's file recomputes")
            << R"({"signature":"%GONE%","mustWatch":[%M],"newArrivals":[],"popularGenres":[]})" << 1 << 18 << "*";
        QTest::addRow("not an object recomputes") << "[1,2]" << 1 << 18 << "*";
    }
    void cacheRows()
    {
        QFETCH(QString, cache);
        QFETCH(int, computations);
        QFETCH(int, mustWatchCount);
        QFETCH(QString, genres);
        fixture->writeItems(catalog_kind::movies, cacheCatalog(), true);
        // The place markers are filled only after the catalog has been written, because the
        // signature depends on the canonical file.
        cache.replace(QStringLiteral("%SIG%"), currentSignature());
        cache.replace(QStringLiteral("%GONE%"), currentSignature(kViewProfile + QStringLiteral("|gone|0")));
        cache.replace(QStringLiteral("%M"), QString::fromUtf8(movieIn(100, "Kept").toJson()));
        CatalogViewFixture::writeFile(cachePath(), {cache.toUtf8()});

        LogCapture log({"orvanel.catalog.discovery"});
        QCOMPARE(mustWatch().size(), mustWatchCount);
        // The fetched column hides the method of the same name, so this-> is needed to call it.
        const QString shown = this->genres();
        if (genres == u"*")
            QVERIFY(shown.startsWith(u"Action:"));
        else
            QCOMPARE(shown, genres);
        // Checked without waiting: when there is nothing to show, the pass has run before the
        // provider gives its value, unlike the stale case, where it follows in the background.
        QCOMPARE(log.count(QStringLiteral("vod discovery pass 1")), computations);
        if (computations > 0) {
            // The unusable text must have been replaced by a proper object, or the next start
            // would have to compute again.
            const std::optional<json::Document> rewritten = parsed(readAll(cachePath()).toUtf8());
            QVERIFY(rewritten && rewritten->IsObject());
        }
    }

    void staleCacheShowsOldRailsAndRevalidatesOnce()
    {
        fixture->writeItems(catalog_kind::movies, cacheCatalog(), true);
        // The generation is the current one but the inputs are older, which is what makes the file
        // stale and still showable. Both markers are filled by one arg() call, so the inserted
        // JSON is not searched for markers.
        const QString old = QStringLiteral(R"({"signature":"%1","mustWatch":[%2],"newArrivals":[],"popularGenres":[]})")
                                .arg(generationSignature(
                                         catalogGenerationProvider(scope())->key(), QStringLiteral("v3|en-US|0|0|{}|")),
                                    QString::fromUtf8(movieIn(100, "Old").toJson()));
        CatalogViewFixture::writeFile(cachePath(), {old.toUtf8()});

        // Every slot of the catalog gate is held, so the revalidation waits while the provider
        // is rebuilt with the same stale signature.
        TestGate hold;
        CatalogIsolateGate &gate = catalogIsolateGate();
        for (int i = 0; i < gate.maxConcurrency(); ++i) {
            // The gate is passed as a parameter and not captured: parameters are copied into the
            // coroutine's frame, while captures live in the lambda object, which is gone when the
            // coroutine resumes.
            runDetached(
                [](TestGate *held) -> QCoro::Task<> {
                    // Named before the wait: a lambda turned into std::function inside the
                    // co_await operand was destroyed twice.
                    std::function<QCoro::Task<int>()> job = [held]() -> QCoro::Task<int> {
                        co_await TestGate::wait(held);
                        co_return 0;
                    };
                    auto run = runGatedCatalogIsolate<int>(std::move(job), QStringLiteral("test_hold"));
                    co_await std::move(run);
                }(&hold),
                QStringLiteral("test hold"));
        }
        // The holders must have taken their slots before the provider is read; otherwise the
        // revalidation could get a slot and finish at once.
        CatalogViewFixture::settle();

        LogCapture log({"orvanel.catalog.discovery"});
        QCOMPARE(mustWatch(), (QList<std::int64_t> {100})); // the old rails, at once
        for (int i = 0; i < 3; ++i) {
            rebuildDiskResult();
            QCOMPARE(mustWatch(), (QList<std::int64_t> {100}));
        }
        // Four reads with the same stale signature have queued a single revalidation. The holders
        // occupy slots and are not counted as queued.
        QCOMPARE(gate.queued(), 1);
        // Releases the holders, which frees the slots for the waiting revalidation.
        hold.open();
        const QString signature = currentSignature();
        QTRY_VERIFY(readAll(cachePath()).contains(signature));
        QCOMPARE(log.count(QStringLiteral("vod discovery pass 1")), 1);
        // The fresh rails replace the stale ones once written, with no rebuild asked for (a
        // refresh that emptied the catalog must not leave its old titles shown), and nothing is
        // computed again.
        QTRY_COMPARE(mustWatch().size(), 18);
        QCOMPARE(log.count(QStringLiteral("vod discovery pass 1")), 1);
        // No temporary file is left behind.
        const QStringList left
            = QDir(CatalogFixtureFiles::catalogDir(fixture->store())).entryList({QStringLiteral("*.tmp")});
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

    void staleComputationNeverReplacesTheCurrentCache()
    {
        fixture->writeItems(catalog_kind::movies, cacheCatalog(), true);
        // This first read has to come before the older computation, so that there is a current
        // file for it to leave alone.
        QCOMPARE(mustWatch().size(), 18); // computes and writes under the current signature
        const QString current = readAll(cachePath());
        QVERIFY(current.contains(currentSignature()));

        VodDiscoveryDiskArgs args;
        args.canonicalPath = CatalogFixtureFiles::file(
            CatalogFixtureFiles::of(fixture->store(), kViewProfile).canonicalPath(catalog_kind::movies));
        args.cachePath = cachePath();
        // Stands for a run that began with earlier inputs and finishes after the cache has moved
        // on.
        args.signature = QStringLiteral("v3|en-US|1|1|{}|older inputs");
        args.language = QStringLiteral("en-US");
        args.nowYear = 2026;
        const QByteArray computed = _vodDiscoveryDiskCompute(args);
        // The late run still returns its own result under its own signature; what it must not do
        // is write it, so the file below is compared in full.
        QVERIFY(computed.contains("older inputs"));
        QCOMPARE(readAll(cachePath()), current);
    }

    void writesGoThroughTheirOwnTemporaryFile()
    {
        // A temporary cache name still counts as the profile's, so pruning and removal see it.
        const QString name = QFileInfo(cachePath()).fileName() + QStringLiteral(".123-4.tmp");
        QVERIFY(CatalogDiskPaths::belongsToProfile(name, kViewProfile));
        // Another profile id, "p", must not match this name, or removing that profile would take
        // this cache with it.
        QVERIFY(!CatalogDiskPaths::belongsToProfile(name, QStringLiteral("p")));
        QVERIFY(_writeVodDiscoveryCache(cachePath(), "{\"a\":1}"));
        // The second write finds a file already in place and has to replace it completely, leaving
        // no temporary file next to it.
        QVERIFY(_writeVodDiscoveryCache(cachePath(), "{\"a\":2}"));
        QCOMPARE(readAll(cachePath()), QStringLiteral("{\"a\":2}"));
        QVERIFY(QDir(CatalogFixtureFiles::catalogDir(fixture->store())).entryList({QStringLiteral("*.tmp")}).isEmpty());
        // The directory does not exist and is not created for the write; the failure comes back as
        // false.
        QVERIFY(!_writeVodDiscoveryCache(
            CatalogFixtureFiles::catalogDir(fixture->store()) + QStringLiteral("/missing/x.json"), "{}"));
    }

    void signatureSortsCategoryIdsByCodeUnit()
    {
        // A path with no file gives the two zeros. The ids sort as text, so "10" comes before "2",
        // because '1' is less than '2'. The fixed order gives equal categories equal signatures,
        // and the history's part is appended unchanged.
        const QString signature = _vodDiscoveryDiskSignature(
            "fr-FR", "/no/such/file", DiscoveryCategoryNames {{"2", "Deux"}, {"10", "Dix"}}, "movie:1:3");
        QCOMPARE(signature, QStringLiteral(R"(v3|fr-FR|0|0|{"10":"Dix","2":"Deux"}|movie:1:3)"));
    }
};

QTEST_MAIN(VodDiscoveryTest)
#include "tst_vod_discovery.moc"
