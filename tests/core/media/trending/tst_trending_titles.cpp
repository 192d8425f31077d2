/*
 * Checks how TMDB's trending movies and shows are matched to a profile's catalog, first through
 * the plain title and matching functions and then through the providers that load, match, store
 * and read back the pairs. A test writes a catalog to the canonical file or to the cache, fills a
 * list that stands for TMDB's, refreshes the trending provider and reads the matched list, its
 * source and the stored pairs. The two TMDB providers must be replaced before the first read. When
 * a test changes the catalog files under a loaded list, it has to invalidate the disk results and
 * wait for loading to end before it compares again.
 */
#include "catalog_fixture_files.h"
#include "catalog_read_pass.h"
#include "catalog_view_fixture.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

TmdbMovie trendingMovie(std::int64_t id, const QString &title, const QString &date = QStringLiteral("2020-01-01"))
{
    TmdbMovie movie;
    movie.id = id;
    movie.title = title;
    movie.releaseDate = date;
    return movie;
}

TmdbShow trendingShow(std::int64_t id, const QString &name)
{
    TmdbShow show;
    show.id = id;
    show.name = name;
    show.firstAirDate = QStringLiteral("2021-03-01");
    return show;
}

// "<tmdb id>=<catalog id>" per pair, in order.
template<typename Pair> QString pairsText(const QList<Pair> &pairs)
{
    QStringList out;
    for (const Pair &pair : pairs) {
        // The two pair types name their catalog id differently, streamId and seriesId. The branch
        // must be dropped at compile time, because a plain if would need both members on either
        // type and would not compile.
        if constexpr (std::is_same_v<Pair, MatchedTrendingMovie>)
            out.append(QStringLiteral("%1=%2").arg(pair.tmdb.id).arg(pair.iptv.streamId));
        else
            out.append(QStringLiteral("%1=%2").arg(pair.tmdb.id).arg(pair.iptv.seriesId));
    }
    return out.join(u' ');
}

// `count` trending titles named after catalog movies 1, 1 + step, ..., ids 9000 + position.
QList<TmdbMovie> trendingOf(const QList<Movie> &catalog, int count, int step)
{
    QList<TmdbMovie> out;
    // The last index read is (count - 1) * step and has to lie inside the catalog, since at()
    // asserts on a bad index. 24 titles in steps of 7 reach index 161, so 300 movies are enough.
    for (int i = 0; i < count; ++i)
        out.append(trendingMovie(9000 + i, catalog.at(i * step).name));
    return out;
}

} // namespace

class TrendingTitlesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    QList<TmdbMovie> movies;
    QList<TmdbShow> shows;

    Scope &scope() { return fixture->scope(); }

    // Stand-ins for TMDB's lists, installed before anything reads them.
    void installTrending()
    {
        scope().override(
            trending_keys::trendingMovies, new TrendingMoviesProvider([this]() -> QCoro::Task<QList<TmdbMovie>> {
                co_return static_cast<const QList<TmdbMovie> &>(movies); // a copy: QCoro moves from lvalues
            }));
        // As with the movies, the const reference forces a copy, so the member keeps its shows and
        // a second run of the provider answers the same list.
        scope().override(trending_keys::trendingShows,
            new TrendingShowsProvider(
                [this]() -> QCoro::Task<QList<TmdbShow>> { co_return static_cast<const QList<TmdbShow> &>(shows); }));
    }
    void setMovies(QList<TmdbMovie> list)
    {
        // The list is replaced before the refresh, so the run that the refresh starts cannot pick
        // up the old titles.
        movies = std::move(list);
        trendingMoviesProvider(scope())->refresh();
    }
    // Writes the two files of a movie catalog from one list, so that they agree: the canonical
    // rows, and a scoring index with one shorter row per movie in the same order. A test that
    // replaces the catalog goes through here again, or the index would still describe the old
    // titles.
    void writeCanonical(const QList<Movie> &catalog)
    {
        fixture->writeItems(catalog_kind::movies, catalog, /*canonical=*/true);
        QList<QByteArray> scoring;
        for (const Movie &movie : catalog) {
            // Starting from an empty Movie and copying three fields leaves the others at their
            // defaults, so an index row carries id, name and year and nothing else taken from the
            // catalog entry.
            Movie fields;
            fields.streamId = movie.streamId;
            fields.name = movie.name;
            fields.year = movie.year;
            scoring.append(fields.toJson());
        }
        CatalogViewFixture::writeFile(
            CatalogFixtureFiles::of(fixture->store(), kViewProfile).scoringIndexPath(catalog_kind::movies), scoring);
    }
    QList<MatchedTrendingMovie> matched() { return fixture->valueOf(matchedTrendingMoviesProvider(scope())); }
    // Tells which path gave the present list: disk, memory or a signature hit. Different paths can
    // give equal pairs, so comparing the pairs alone would not show which one ran.
    QString matchedSource() { return matchedTrendingMoviesProvider(scope())->source(); }
    // A read that yields no value becomes an empty list here, so an empty result does not tell
    // "nothing was stored" from "an empty list was stored".
    QList<QVariantMap> storedMovies()
    {
        return runTask(fixture->cache().getCachedHomeHeroTrendingMovies(*testReadPass(fixture->cache(), kViewProfile)))
            .value.value_or(QList<QVariantMap> {});
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so rows share no
    // cache, files or provider state. The trending overrides go in once the fixture is open and
    // before a test can read a provider.
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        // One test object serves the whole run, so the lists still hold the previous test's titles
        // unless they are emptied here.
        movies.clear();
        shows.clear();
        installTrending();
    }
    void cleanup() { fixture.reset(); }

    void comparisonForms_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("form");
        // Case is folded, and the colon, apostrophe and exclamation mark act as separators. Runs
        // of separators shrink to one space and the ends are trimmed, while é and œ stay as they
        // are.
        QTest::addRow("French accents kept") << "Amélie : L'Été Œuvre!"
                                             << "amélie l été œuvre";
        // Letters outside the kept set split a word instead of being replaced by a plain one: ß
        // cuts "straße" into "stra e", and ñ and ú fall away around "and".
        QTest::addRow("other letters become spaces") << "Straße  Ñandú"
                                                     << "stra e and";
        QTest::addRow("blank") << "  ...  "
                               << "";
    }
    void comparisonForms()
    {
        QFETCH(QString, title);
        QFETCH(QString, form);
        QCOMPARE(trendingComparisonForm(title), form);
        QCOMPARE(trendingYearOfDate(QStringLiteral("2010-04-01")), QStringLiteral("2010"));
        // Three digits are too few for a year, so the result is empty rather than a shortened
        // year.
        QVERIFY(!trendingYearOfDate(QStringLiteral("201")).has_value());
    }

    void matchingKeepsTrendingOrder()
    {
        // Catalog rows with id 0 or an empty title can't be matched: "Nameless Id" is in both
        // lists and still gives no pair.
        const QList<TrendingCatalogRow> catalog {{1, QStringLiteral("Blue Harbour"), QStringLiteral("2010")},
            {0, QStringLiteral("Nameless Id"), std::nullopt}, {2, QString(), std::nullopt},
            {3, QStringLiteral("Night Train"), std::nullopt}};
        // The first field is the row's own number and comes back in the match, so 0 is valid here
        // and -1 drops the row. "Blue harbour!" equals "Blue Harbour" once case and punctuation
        // are gone.
        const QList<TrendingTmdbRow> tmdb {{0, QStringLiteral("Night Train"), QStringLiteral("2001")},
            {1, QStringLiteral("Blue Harbour"), QStringLiteral("2010")},
            {-1, QStringLiteral("Blue Harbour"), std::nullopt}, {2, QStringLiteral("Blue harbour!"), std::nullopt},
            {3, QStringLiteral("Nameless Id"), std::nullopt}};
        const QList<TrendingMatch> matches = _matchTrendingMoviesInBackground(catalog, tmdb);
        // Pairs follow the trending rows, not the catalog. Catalog id 1 appears twice because a
        // match does not use up the catalog row, and "Night Train" from 2001 still matches id 3,
        // which has no year.
        QCOMPARE(matches, (QList<TrendingMatch> {{0, 3}, {1, 1}, {2, 1}}));
    }

    void emptyTrendingList_data()
    {
        QTest::addColumn<bool>("canonicalFile");
        QTest::addRow("disk") << true;
        QTest::addRow("memory") << false;
    }
    // No titles are set, so the trending list is the empty one left by init(). The result must be
    // a finished empty list that still names its path: the canonical file selects disk, and
    // without it the cached movies select memory.
    void emptyTrendingList()
    {
        QFETCH(bool, canonicalFile);
        const QList<Movie> catalog = distinctMovies(10);
        if (canonicalFile)
            writeCanonical(catalog);
        else
            QVERIFY(runTask(fixture->cache().saveCachedVodMovies(catalog, kViewProfile)).ok());
        QVERIFY(matched().isEmpty());
        QCOMPARE(matchedSource(), canonicalFile ? trending_sources::disk : trending_sources::memory);
    }

    // Every matched pair is stored (more than the hero shows), so a signature hit answers what
    // a fresh match does; a change of order is a change.
    void signatureHitEqualsFreshList()
    {
        const QList<Movie> catalog = distinctMovies(300);
        writeCanonical(catalog);
        setMovies(trendingOf(catalog, 24, 7));
        // The capture has to exist before the first matched() call, or the gate line of that first
        // match would be missed and the counts below would be one short.
        LogCapture log({"orvanel.gate"});
        const QList<MatchedTrendingMovie> fresh = matched();
        QCOMPARE(fresh.size(), 24);
        QCOMPARE(matchedSource(), trending_sources::disk);
        QCOMPARE(storedMovies().size(), 24);

        // Neither the catalog nor the trending list has changed, so the recomputed signature
        // equals the stored one and the stored pairs answer.
        invalidateHomeTrendingDiskResults(scope());
        QTRY_VERIFY(!matchedTrendingMoviesProvider(scope())->isLoading());
        QCOMPARE(pairsText(matched()), pairsText(fresh));
        QCOMPARE(matchedSource(), trending_sources::signatureHit);
        // The count is still 1 after two loads: the signature hit answered without going through
        // the gate, so no second match was run.
        QCOMPARE(log.count(QStringLiteral("[GATE] trending_movies waited")), 1);

        QList<TmdbMovie> reordered = trendingOf(catalog, 24, 7);
        std::reverse(reordered.begin(), reordered.end());
        setMovies(reordered);
        // The source still reads as a signature hit until the new match lands, so the test waits
        // for it to change before it looks at the pairs.
        QTRY_COMPARE(matchedSource(), trending_sources::disk);
        QTRY_VERIFY(!matchedTrendingMoviesProvider(scope())->isLoading());
        // Ids are 9000 plus the position, so the last of the 24 titles, 9023, comes first once the
        // list is reversed. The same titles in another order must not be answered from the stored
        // pairs.
        QCOMPARE(matched().constFirst().tmdb.id, 9023);
        QCOMPARE(log.count(QStringLiteral("[GATE] trending_movies waited")), 2);
    }

    // A refresh of the same playlist left none of the trending titles: the empty match replaces
    // the stored pairs, and the stored list the hero falls back to follows at once.
    void aMatchThatFindsNothingReplacesTheStoredPairs()
    {
        const QList<Movie> catalog = distinctMovies(300);
        writeCanonical(catalog);
        setMovies(trendingOf(catalog, 24, 7));
        QCOMPARE(matched().size(), 24);
        QCOMPARE(storedMovies().size(), 24);
        // Reading the fallback provider now makes it hold the 24 pairs. The last check then proves
        // that it lets go of them, which a first read after the change would not show.
        QCOMPARE(fixture->valueOf(cachedMatchedTrendingMoviesProvider(scope())).size(), 24);

        // The new catalog holds one movie whose title is in no trending entry, so a correct match
        // is empty although both lists have content.
        Movie other;
        other.streamId = 999999;
        other.name = QStringLiteral("Nothing Trending Here");
        writeCanonical({other});
        invalidateHomeTrendingDiskResults(scope());
        QTRY_VERIFY(!matchedTrendingMoviesProvider(scope())->isLoading());
        QVERIFY(matched().isEmpty());
        // The source must be disk, not a signature hit: the catalog files changed, so the stored
        // pairs no longer answer for them even though the trending list is the same.
        QCOMPARE(matchedSource(), trending_sources::disk);
        QVERIFY(storedMovies().isEmpty());
        // The fallback list may follow some event-loop turns after the store, hence the retrying
        // check.
        QTRY_VERIFY(fixture->valueOf(cachedMatchedTrendingMoviesProvider(scope())).isEmpty());
    }

    // With the canonical file gone the memory path serves; it leaves the disk path's full list.
    void memoryPathKeepsTheDiskList()
    {
        const QList<Movie> catalog = distinctMovies(300);
        writeCanonical(catalog);
        // The same catalog is also saved to the cache, so the memory path has the same movies to
        // match once the file is removed, and its pairs can be compared with those from disk.
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(catalog, kViewProfile)).ok());
        setMovies(trendingOf(catalog, 20, 9));
        const QString fresh = pairsText(matched());
        QCOMPARE(storedMovies().size(), 20);

        QVERIFY(
            QFile::remove(CatalogFixtureFiles::of(fixture->store(), kViewProfile).canonicalPath(catalog_kind::movies)));
        invalidateHomeTrendingDiskResults(scope());
        QTRY_COMPARE(matchedSource(), trending_sources::memory);
        QTRY_VERIFY(!matchedTrendingMoviesProvider(scope())->isLoading());
        QCOMPARE(pairsText(matched()), fresh);
        // On its own the memory path stores five pairs, as memoryPathThreshold() shows. Finding 20
        // here means it left the longer list from the disk path in place instead of cutting it
        // down.
        QCOMPARE(storedMovies().size(), 20);
    }

    void memoryPathThreshold_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("backgroundJobs");
        // The two rows sit on either side of the limit: 699 movies are matched inline, and from
        // 700 on the match goes to a background job, which is seen by its log line.
        QTest::addRow("699 inline") << 699 << 0;
        QTest::addRow("700 in the background") << 700 << 1;
    }
    void memoryPathThreshold()
    {
        QFETCH(int, size);
        QFETCH(int, backgroundJobs);
        const QList<Movie> catalog = distinctMovies(size);
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(catalog, kViewProfile)).ok());
        // Eight titles in steps of 80 reach index 560, which fits in the smaller catalog of 699.
        QList<TmdbMovie> trending = trendingOf(catalog, 8, 80);
        // A title with no catalog match is put between two that have one, to show that it is
        // dropped and the pairs around it keep their order.
        trending.insert(2, trendingMovie(7777, QStringLiteral("Nothing Like It")));
        setMovies(trending);
        LogCapture log({"orvanel.gate"});
        const QList<MatchedTrendingMovie> pairs = matched();
        QCOMPARE(matchedSource(), trending_sources::memory);
        // Catalog ids start at 1, so index i * 80 has id i * 80 + 1: position 7 gives index 560
        // and the pair 9007=561. Both sizes must give this same text, so the background job may
        // not change the result.
        QCOMPARE(
            pairsText(pairs), QStringLiteral("9000=1 9001=81 9002=161 9003=241 9004=321 9005=401 9006=481 9007=561"));
        QCOMPARE(log.count(QStringLiteral("[GATE] trending_movies_memfallback")), backgroundJobs);
        // The memory path stores the first five pairs for the hero, and no signature.
        const QList<QVariantMap> stored = storedMovies();
        QCOMPARE(stored.size(), 5);
        QCOMPARE(_matchedTrendingMovieFromCacheJson(stored.constFirst())->iptv.streamId, 1);
        // A signature saved beside these five pairs would let a later hit answer five where a
        // fresh match gives eight.
        QVERIFY(!fixture->cache().getHomeComputeSignature(trending_names::moviesSignature, kViewProfile));
    }

    void foreignPairDroppedButStored()
    {
        // With French as the preferred language, the English entry counts as foreign and the one
        // marked VF does not.
        QVERIFY(
            runTask(catalogProfilePreferencesProvider(scope())->setPreferredLanguages({QStringLiteral("fr-FR")})).ok());
        Movie english = movieIn(1, QStringLiteral("EN | Blue Harbour"));
        Movie french = movieIn(2, QStringLiteral("Night Train VF"));
        // Checks the test's own assumption first. If the language rules change, the test fails
        // here with a clear cause and not further down with a missing pair.
        QCOMPARE(classifyCatalogComprehension(detectCatalogVariantSignals(english.name), {QStringLiteral("fr-FR")}),
            CatalogComprehension::foreign);
        writeCanonical({english, french});
        setMovies(
            {trendingMovie(10, QStringLiteral("Blue Harbour")), trendingMovie(11, QStringLiteral("Night Train"))});
        QCOMPARE(pairsText(matched()), QStringLiteral("11=2"));
        // Both pairs are stored although one is shown: the language filter works on what is read,
        // not on what is saved. The cached provider must filter as well, or the hero would show
        // the foreign pair from the stored list.
        QCOMPARE(storedMovies().size(), 2);
        QCOMPARE(pairsText(fixture->valueOf(cachedMatchedTrendingMoviesProvider(scope()))), QStringLiteral("11=2"));
    }

    void damagedCacheMaps_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("accepted");
        const QVariantMap tmdb {{"id", 10}, {"title", "Blue Harbour"}};
        const QVariantMap iptv {{"stream_id", 3}, {"name", "Blue Harbour"}};
        QTest::addRow("whole pair") << QVariantMap {{"tmdb", tmdb}, {"iptv", iptv}} << true;
        QTest::addRow("catalog id 0") << QVariantMap {{"tmdb", tmdb},
            {"iptv", QVariantMap {{"stream_id", 0}, {"name", "X"}}}}
                                      << false;
        QTest::addRow("blank TMDB title")
            << QVariantMap {{"tmdb", QVariantMap {{"id", 10}, {"title", "  "}}}, {"iptv", iptv}} << false;
        QTest::addRow("TMDB id 0") << QVariantMap {{"tmdb", QVariantMap {{"id", 0}, {"title", "A"}}}, {"iptv", iptv}}
                                   << false;
        // The value is a string that looks like an object. It must be refused and not parsed.
        QTest::addRow("tmdb not a map") << QVariantMap {{"tmdb", QStringLiteral("{}")}, {"iptv", iptv}} << false;
        QTest::addRow("iptv missing") << QVariantMap {{"tmdb", tmdb}} << false;
        // Id and title are fine here, but genre_ids holds text in place of a list, so the record
        // as a whole fails to decode and the pair is refused.
        QTest::addRow("TMDB record that does not decode")
            << QVariantMap {{"tmdb", QVariantMap {{"id", 10}, {"title", "A"}, {"genre_ids", "x"}}}, {"iptv", iptv}}
            << false;
    }
    void damagedCacheMaps()
    {
        QFETCH(QVariantMap, map);
        QFETCH(bool, accepted);
        QCOMPARE(_matchedTrendingMovieFromCacheJson(map).has_value(), accepted);
        // The cached provider skips a damaged map and keeps the others.
        const QVariantMap good {{"tmdb", QVariantMap {{"id", 11}, {"title", "Night Train"}}},
            {"iptv", QVariantMap {{"stream_id", 4}, {"name", "Night Train"}}}};
        // The list is saved under the present generation's key. Under another key the cached
        // provider would answer nothing, and the check below would fail whatever the map held.
        QVERIFY(runTask(fixture->cache().saveCachedHomeHeroTrendingMovies(
                            {map, good}, kViewProfile, catalogGenerationProvider(scope())->key()))
                    .ok());
        // The map under test is stored ahead of the good one, so finding 11=4 shows that a damaged
        // entry is passed over and does not end the reading.
        QCOMPARE(pairsText(fixture->valueOf(cachedMatchedTrendingMoviesProvider(scope()))),
            accepted ? QStringLiteral("10=3 11=4") : QStringLiteral("11=4"));
    }

    // The pairs stored for a playlist belong to its catalog generation: once the profile's
    // playlist is replaced, the stored copy the hero falls back on answers nothing, at once and
    // at the next read (a restart), and a signature hit never answers the old pairs either.
    void aReplacedPlaylistsPairsNeverAnswer()
    {
        const QList<Movie> catalog = distinctMovies(30);
        writeCanonical(catalog);
        // Six titles in steps of 3 use catalog ids 1 to 16, far below the 500 at which the
        // replacement catalog starts, so the id alone tells which catalog a pair came from.
        setMovies(trendingOf(catalog, 6, 3));
        const QString old = pairsText(matched());
        QCOMPARE(matched().size(), 6);
        MatchedTrendingMoviesProvider *cached = cachedMatchedTrendingMoviesProvider(scope());
        QCOMPARE(pairsText(fixture->valueOf(cached)), old);

        // Another playlist is saved for the profile; its catalog has not landed.
        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://other.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        // The stored credential and the invalidated mark are written before the provider changes,
        // so whatever reacts to that change finds the new state in storage.
        QVERIFY(runTask(fixture->storage().saveCredential(other, kViewProfile)).ok());
        QVERIFY(runTask(PlaylistState(fixture->storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        credentialProvider(scope())->set(other);
        CatalogViewFixture::settle();
        QVERIFY2(fixture->valueOf(cached).isEmpty(), qPrintable(pairsText(fixture->valueOf(cached))));
        // The first check covers the list held in the provider. The refresh makes it read storage
        // again, where the old pairs must not answer either.
        cached->refresh();
        QVERIFY2(fixture->valueOf(cached).isEmpty(), qPrintable(pairsText(fixture->valueOf(cached))));

        // The new catalog lands (the same titles under other ids): only its pairs show and stay.
        writeCanonical(distinctMovies(30, 500));
        QVERIFY(runTask(PlaylistState(fixture->storage())
                            .setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile))
                    .ok());
        invalidateHomeTrendingDiskResults(scope());
        QTRY_VERIFY(!matchedTrendingMoviesProvider(scope())->isLoading());
        // The test for an empty list is needed because std::all_of is true for no elements, and a
        // missing answer would then pass as one from the new catalog.
        const auto fromNewCatalog = [](const QList<MatchedTrendingMovie> &pairs) {
            return !pairs.isEmpty() && std::all_of(pairs.cbegin(), pairs.cend(), [](const auto &pair) {
                return pair.iptv.streamId >= 500;
            });
        };
        QVERIFY2(fromNewCatalog(matched()), qPrintable(pairsText(matched())));
        cached->refresh();
        QVERIFY2(fromNewCatalog(fixture->valueOf(cached)), qPrintable(pairsText(fixture->valueOf(cached))));
    }

    // TMDB's list failing (no key, TMDB out of reach) fails the matched list as soon as the list
    // gave up: its failure is not retried again on the way, so the trending section holds no
    // place once TMDB has failed.
    void failingTrendingListFailsTheMatchedList_data()
    {
        QTest::addColumn<bool>("shows");
        QTest::addColumn<bool>("canonicalFile");
        QTest::addColumn<bool>("unreachable");
        // The four rows take movies and shows through the disk and the memory path, with each of
        // the two failures used once for movies and once for shows.
        QTest::addRow("movies from disk, no key") << false << true << false;
        QTest::addRow("movies in memory, TMDB unreachable") << false << false << true;
        QTest::addRow("shows from disk, TMDB unreachable") << true << true << true;
        QTest::addRow("shows in memory, no key") << true << false << false;
    }
    void failingTrendingListFailsTheMatchedList()
    {
        QFETCH(bool, shows);
        QFETCH(bool, canonicalFile);
        QFETCH(bool, unreachable);
        // Fails an event-loop turn after it started, as a request does; it has given up already
        // (its own retries are TMDB's client's business).
        const auto failLater = [unreachable]() -> QCoro::Task<> {
            // Giving up the turn first lets the matched list start waiting on the trending list,
            // so the failure reaches it through that wait.
            co_await yieldToEventLoop();
            if (unreachable)
                throw HttpError(HttpErrorKind::Connection, QStringLiteral("Connection refused"));
            throw TmdbKeyUnavailable();
        };
        ProviderBase *trending = nullptr;
        if (shows) {
            // failLater() always throws, so the co_return is not reached; it gives the coroutine a
            // proper end with the result type the provider asks for.
            trending = new TrendingShowsProvider([failLater]() -> QCoro::Task<QList<TmdbShow>> {
                co_await failLater();
                co_return QList<TmdbShow> {};
            });
        } else {
            trending = new TrendingMoviesProvider([failLater]() -> QCoro::Task<QList<TmdbMovie>> {
                co_await failLater();
                co_return QList<TmdbMovie> {};
            });
        }
        // An empty delay means no retry, so the trending provider stops at its first error. The
        // policy is set before the override, so it is in place for the first run.
        trending->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        scope().override(shows ? trending_keys::trendingShows : trending_keys::trendingMovies, trending);

        if (shows) {
            // The catalog is valid in all four rows, so an error in the matched list can come only
            // from the trending side.
            const QList<Series> catalog {seriesIn(50, QStringLiteral("The Lake House"))};
            if (canonicalFile)
                fixture->writeItems(catalog_kind::series, catalog, /*canonical=*/true);
            else
                QVERIFY(runTask(fixture->cache().saveCachedSeries(catalog, kViewProfile)).ok());
        } else if (canonicalFile) {
            writeCanonical(distinctMovies(5));
        } else {
            QVERIFY(runTask(fixture->cache().saveCachedVodMovies(distinctMovies(5), kViewProfile)).ok());
        }

        // The two provider pointers have no common type for the conditional operator, so one
        // branch is cast to the base class and the other converts to it.
        ProviderBase *disk = shows ? static_cast<ProviderBase *>(_matchedTrendingShowsDiskProvider(scope()))
                                   : _matchedTrendingMoviesDiskProvider(scope());
        ProviderBase *matched = shows ? static_cast<ProviderBase *>(matchedTrendingShowsProvider(scope()))
                                      : matchedTrendingMoviesProvider(scope());
        // Event-loop turns, no waiting: a retry timer never comes due in them.
        for (int turn = 0; turn < 50 && matched->isLoading(); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(trending->hasError());
        // A retry somewhere along the way would leave the matched list loading, as the fifty turns
        // above end long before a retry timer would fire.
        QVERIFY2(!matched->isLoading(), "the matched list still loads after TMDB's list failed");
        QCOMPARE(matched->errorText(), trending->errorText());
        // On the disk path the intermediate provider carries the same error. Without a canonical
        // file it ends with no error, and the failure reaches the matched list by way of the
        // memory path.
        if (canonicalFile)
            QCOMPARE(disk->errorText(), trending->errorText());
        else
            QVERIFY(!disk->isLoading() && !disk->hasError());
    }

    void coldWindowKeepsLoading()
    {
        // The canonical file exists from the start, so what holds the list back below is the stage
        // of the cold window and not a missing file.
        writeCanonical(distinctMovies(5));
        setMovies({trendingMovie(1, distinctTitle(0))});
        fixture->openColdWindow();
        // The raw stage is not enough: the list keeps loading until the canonical stage is marked,
        // and then gives its pair.
        fixture->coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        QVERIFY(CatalogViewFixture::staysLoading(matchedTrendingMoviesProvider(scope())));
        fixture->coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        QCOMPARE(pairsText(matched()), QStringLiteral("1=1"));
    }

    void showsFromDiskAndMemory()
    {
        Series lake = seriesIn(50, QStringLiteral("The Lake House"));
        Series other = seriesIn(51, QStringLiteral("Dark Water"));
        // The trending order is the reverse of the catalog order, so the expected text 70=51 71=50
        // shows that the pairs follow the trending list.
        shows = {trendingShow(70, QStringLiteral("Dark Water")), trendingShow(71, QStringLiteral("The Lake House"))};
        trendingShowsProvider(scope())->refresh();
        QVERIFY(runTask(fixture->cache().saveCachedSeries({lake, other}, kViewProfile)).ok());
        QCOMPARE(pairsText(fixture->valueOf(matchedTrendingShowsProvider(scope()))), QStringLiteral("70=51 71=50"));
        QCOMPARE(matchedTrendingShowsProvider(scope())->source(), trending_sources::memory);
        // Unlike the movies, whose first five pairs are stored, the memory path stores nothing for
        // shows. The disk path below stores both pairs.
        QVERIFY(runTask(fixture->cache().getCachedHomeHeroTrendingShows(*testReadPass(fixture->cache(), kViewProfile)))
                    .value->isEmpty());

        fixture->writeItems(catalog_kind::series, QList<Series> {lake, other}, /*canonical=*/true);
        invalidateHomeTrendingDiskResults(scope());
        // The source was memory until now, so waiting for disk makes sure the pairs compared next
        // come from the new load.
        QTRY_COMPARE(matchedTrendingShowsProvider(scope())->source(), trending_sources::disk);
        QTRY_VERIFY(!matchedTrendingShowsProvider(scope())->isLoading());
        QCOMPARE(pairsText(fixture->valueOf(matchedTrendingShowsProvider(scope()))), QStringLiteral("70=51 71=50"));
        QCOMPARE(runTask(fixture->cache().getCachedHomeHeroTrendingShows(*testReadPass(fixture->cache(), kViewProfile)))
                     .value->size(),
            2);
    }

    void heroBackdropFlagResetsWithTheProfile()
    {
        HomeHeroSessionBackdropPrecached *flag = homeHeroSessionBackdropPrecachedProvider(scope());
        QVERIFY(!flag->isDone());
        QVERIFY(flag->markDone());
        QVERIFY(flag->isDone());
        // The pointer taken at the start is used again after this call, so the flag is reset in
        // place and code that holds it sees the change.
        invalidateProfileScopedContentIn(scope());
        QVERIFY(!flag->isDone());
    }
};

// QCoreApplication provides the event loop that the coroutines and retrying checks need, with no
// display. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TrendingTitlesTest)
#include "tst_trending_titles.moc"
