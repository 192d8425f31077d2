/*
 * Checks which route the canonical movie, series and live providers take to their list, and that
 * grouping gives the same list by whichever route. A test writes raw items, and sometimes a
 * canonical file, into a fresh fixture, then reads the provider through valueOf(). After that,
 * source() names the route taken: the canonical file, the raw list, inline grouping, the grouping
 * job or the signature cache. The sizes used matter, because a raw list goes to the job, and from
 * there into the cache, at 700 items. The last test calls the rebuild functions directly, without
 * a provider.
 */
#include "catalog_read_pass.h"
#include "catalog_view_fixture.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_signature.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Reads the preferences from the scope the provider under test also uses, so that expected lists
// and signatures are computed from the same input as the provider's own.
CatalogProfilePreferences preferencesOf(CatalogViewFixture &fx)
{
    return catalogProfilePreferencesProvider(fx.scope())->state();
}

} // namespace

class TestCanonicalCatalogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prefersTheCanonicalFile()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // The hidden category and the title filter must still apply to a list that comes from the
        // canonical file. Of the three canonical movies below, 41 goes because it is in category 9
        // and 42 because of its title, which leaves 40.
        fx.hide(CategoryKind::vod, {QStringLiteral("9")});
        fx.writeItems(catalog_kind::movies, distinctMovies(5));
        fx.writeItems(catalog_kind::movies,
            QList<Movie> {movieIn(40, QStringLiteral("Kept")),
                movieIn(41, QStringLiteral("Hidden"), QStringLiteral("9")), movieIn(42, QStringLiteral("XXX Dropped"))},
            true);
        // The capture has to exist before the provider is read, or the gate line counted below
        // would be missed.
        LogCapture gate({"orvanel.gate"});
        MovieListProvider *provider = vodMoviesCanonicalCatalogProvider(fx.scope());
        QCOMPARE(movieIds(fx.valueOf(provider)), (QList<std::int64_t> {40}));
        QCOMPARE(provider->source(), catalog_view_sources::file);
        QCOMPARE(gate.count(QStringLiteral("[GATE] read_disk_movies ")), 1);
    }

    // The rows sit on both sides of each limit. With 0 or 1 items there is nothing to group and
    // the raw list is served; 699 is the last size grouped inline and 700 the first that goes to
    // the job. Only the job's result is stored.
    void groupsTheRawListBySize_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("cached");

        QTest::addRow("empty") << 0 << catalog_view_sources::raw << false;
        QTest::addRow("one item") << 1 << catalog_view_sources::raw << false;
        QTest::addRow("699 inline") << 699 << catalog_view_sources::inlineGrouping << false;
        QTest::addRow("700 on a job") << 700 << catalog_view_sources::gate << true;
    }
    void groupsTheRawListBySize()
    {
        QFETCH(int, count);
        QFETCH(QString, source);
        QFETCH(bool, cached);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // Every fifth title repeats the one before it, so groups of two form.
        const QList<Movie> raw = distinctMovies(count, 1, 5);
        fx.writeItems(catalog_kind::movies, raw);
        LogCapture gate({"orvanel.gate"});
        MovieListProvider *provider = vodMoviesCanonicalCatalogProvider(fx.scope());
        const QList<Movie> value = fx.valueOf(provider);
        QCOMPARE(provider->source(), source);

        // The same list whichever way it was grouped.
        const QList<Movie> expected = count <= 1 ? raw : canonicalMovies(raw, preferencesOf(fx));
        // Up to one item the raw list itself is expected; above that, the list canonicalMovies()
        // gives when called directly. Comparing both 699 and 700 with it shows that moving the
        // work to a job changes nothing in the result.
        QCOMPARE(value, expected);
        // Without this, a grouping that merged nothing would pass the comparison above, since both
        // sides would equal the raw list.
        if (count > 1)
            QVERIFY(value.size() < raw.size());
        // This gate line belongs to the job, so inline grouping must leave the count at 0.
        QCOMPARE(gate.count(QStringLiteral("[GATE] canonical_movie_primaries ")), cached ? 1 : 0);
        // The store is read past the provider. ok() says only that the read worked, which it does
        // in every row; has_value() says whether an entry was stored.
        const auto entry = runTask(fx.cache().getCachedCanonicalVodMovies(*testReadPass(fx.cache(), kViewProfile)));
        QVERIFY(entry.ok());
        QCOMPARE(entry.value->has_value(), cached);
        if (cached)
            QCOMPARE((*entry.value)->movies, expected);
    }

    void reusesTheSignatureCache()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // 750 is above the 700 limit on purpose: a smaller list is grouped inline and never
        // reaches the signature cache.
        fx.writeItems(catalog_kind::movies, distinctMovies(750, 1, 3));
        LogCapture gate({"orvanel.gate"});
        MovieListProvider *provider = vodMoviesCanonicalCatalogProvider(fx.scope());
        const QList<Movie> grouped = fx.valueOf(provider);
        QCOMPARE(provider->source(), catalog_view_sources::gate);

        // Nothing has changed since the first build, so the signature is the same and the stored
        // list is found. The gate count of 1 below is still the first build's.
        provider->refresh();
        QCOMPARE(fx.valueOf(provider), grouped);
        QCOMPARE(provider->source(), catalog_view_sources::signatureCache);
        QCOMPARE(gate.count(QStringLiteral("[GATE] canonical_movie_primaries ")), 1);

        // A changed input misses it.
        QVERIFY(
            runTask(catalogProfilePreferencesProvider(fx.scope())->setQualityPreference(CatalogQualityPreference::best))
                .ok());
        // The value is read so that source() reports on the rebuild; the list itself is not
        // compared here.
        fx.valueOf(provider);
        QCOMPARE(provider->source(), catalog_view_sources::gate);
    }

    void ignoresAnEmptyStoredList()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::series, QList<Series> {});
        QList<Series> raw;
        // There are 700 series, just enough for the job, and their titles are all distinct, so
        // grouping must leave 700 of them.
        for (int i = 0; i < 700; ++i)
            raw.append(seriesIn(i + 1, distinctTitle(i)));
        fx.writeItems(catalog_kind::series, raw);
        // The signature must equal the one the provider computes, or the empty entry saved under
        // it would never be looked up and the test would prove nothing. The signatureCache source
        // at the end confirms that the lookup works.
        const QString signature = vodCanonicalSignature(700, preferencesOf(fx), {}, std::nullopt);
        QVERIFY(runTask(fx.cache().saveCachedCanonicalSeries(signature, {}, kViewProfile)).ok());

        SeriesListProvider *provider = vodSeriesCanonicalCatalogProvider(fx.scope());
        // An empty entry under the right signature counts as a miss: the job runs and all 700
        // series appear, where a hit would have shown an empty catalog.
        QCOMPARE(fx.valueOf(provider).size(), 700);
        QCOMPARE(provider->source(), catalog_view_sources::gate);
        provider->refresh();
        fx.valueOf(provider);
        QCOMPARE(provider->source(), catalog_view_sources::signatureCache); // the same signature, now stored
    }

    // A canonical file is already grouped, so a change of language preference must not rebuild the
    // list while the file serves it. Without the file the provider groups the raw list by those
    // preferences and has to rebuild.
    void preferencesMatterOnlyPastTheFile_data()
    {
        QTest::addColumn<bool>("canonicalFile");
        QTest::addColumn<bool>("rebuilds");
        QTest::addRow("file serves") << true << false;
        QTest::addRow("grouped") << false << true;
    }
    void preferencesMatterOnlyPastTheFile()
    {
        QFETCH(bool, canonicalFile);
        QFETCH(bool, rebuilds);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, distinctMovies(4));
        if (canonicalFile)
            fx.writeItems(catalog_kind::movies, distinctMovies(2), true);
        MovieListProvider *provider = vodMoviesCanonicalCatalogProvider(fx.scope());
        fx.valueOf(provider);
        // Taken after the first value, so that the first build is not counted as a rebuild.
        const int generation = provider->generation();
        QVERIFY(runTask(catalogProfilePreferencesProvider(fx.scope())->setPreferredLanguages({QStringLiteral("fr-FR")}))
                    .ok());
        // Gives a rebuild set off by the change time to happen before the generation is compared;
        // without it, "no rebuild" could just mean "not yet".
        CatalogViewFixture::settle();
        QCOMPARE(provider->generation() != generation, rebuilds);
        // The hidden set is watched either way.
        fx.hide(CategoryKind::vod, {QStringLiteral("5")});
        CatalogViewFixture::settle();
        // In the row with the file this is the first move, which shows that the provider still
        // reacts to something.
        QVERIFY(provider->generation() != generation);
    }

    // The ids tell which list was served: 100 exists only in the canonical file, and 1, 2 and 3
    // only in the raw list. All three raw ids present also means that no channel was merged into
    // another.
    void liveServesRawChannelsWhenAsked_data()
    {
        QTest::addColumn<bool>("showRaw");
        QTest::addColumn<bool>("rawReady");
        QTest::addColumn<QList<std::int64_t>>("expected");

        QTest::addRow("canonical file") << false << false << QList<std::int64_t> {100};
        QTest::addRow("raw sources switch") << true << false << QList<std::int64_t> {1, 2, 3};
        QTest::addRow("cold window serves raw") << false << true << QList<std::int64_t> {1, 2, 3};
    }
    void liveServesRawChannelsWhenAsked()
    {
        QFETCH(bool, showRaw);
        QFETCH(bool, rawReady);
        QFETCH(QList<std::int64_t>, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.setShowRaw(showRaw);
        fx.writeItems(catalog_kind::live,
            QList<StreamItem> {channelIn(1, QStringLiteral("One")), channelIn(2, QStringLiteral("One HD")),
                channelIn(3, QStringLiteral("Two"))});
        fx.writeItems(catalog_kind::live, QList<StreamItem> {channelIn(100, QStringLiteral("Canonical"))}, true);
        // Only the raw stage is marked, so the canonical file is passed over although it is on
        // disk. In the other rows no cold window is opened.
        if (rawReady) {
            fx.openColdWindow();
            fx.coldWindow()->mark(catalog_kind::live, ColdCatalogStage::rawReady);
        }
        QCOMPARE(channelIds(fx.valueOf(liveStreamsCatalogProvider(fx.scope()))), expected);
    }

    // While a cold window is open, a list on disk is not enough: the provider keeps loading until
    // its kind reaches the stage it needs. Live needs only rawReady, since it can show raw
    // channels, while movies wait for canonicalReady.
    void coldWindowHoldsTheCanonicalViews()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, distinctMovies(3));
        fx.writeItems(catalog_kind::live,
            QList<StreamItem> {channelIn(1, QStringLiteral("A")), channelIn(2, QStringLiteral("B"))});
        fx.openColdWindow();
        LiveListProvider *live = liveStreamsCatalogProvider(fx.scope());
        MovieListProvider *movies = vodMoviesCanonicalCatalogProvider(fx.scope());
        QVERIFY(CatalogViewFixture::staysLoading(live));
        fx.coldWindow()->mark(catalog_kind::live, ColdCatalogStage::rawReady);
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        QCOMPARE(channelIds(fx.valueOf(live)), (QList<std::int64_t> {1, 2}));
        // Movies are already marked rawReady at this point, so it is the missing canonical stage
        // that holds them back.
        QVERIFY(CatalogViewFixture::staysLoading(movies));
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        // No canonical file was written, so these three come from the raw list, whose titles are
        // distinct and stay apart.
        QCOMPARE(fx.valueOf(movies).size(), 3);
    }

    void largeLiveListGoesThroughTheJob()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QList<StreamItem> raw;
        // 720 channels are enough for the job, so live goes the same way as movies: the job first,
        // then the signature cache after a refresh with unchanged input.
        for (int i = 0; i < 720; ++i)
            raw.append(channelIn(i + 1, distinctTitle(i)));
        fx.writeItems(catalog_kind::live, raw);
        LiveListProvider *live = liveStreamsCatalogProvider(fx.scope());
        QCOMPARE(fx.valueOf(live), canonicalLiveStreams(raw, preferencesOf(fx)));
        QCOMPARE(live->source(), catalog_view_sources::gate);
        live->refresh();
        fx.valueOf(live);
        QCOMPARE(live->source(), catalog_view_sources::signatureCache);
    }

    void rebuildTakesTheLaterDuplicate()
    {
        // Two items with one id: the later one stands for every answered occurrence of the id,
        // with the primary's artwork where the primary has it.
        StreamItem first = channelIn(7, QStringLiteral("Same"));
        StreamItem later = channelIn(7, QStringLiteral("Same"));
        // The logo is what tells the two items apart, so the comparison in the loop fails if an
        // answered item is still `first`.
        later.streamIcon = QStringLiteral("http://logo.test/later.png");
        const QList<StreamItem> live = _rebuiltCanonicalLive({first, later}, {});
        QVERIFY(!live.isEmpty());
        for (const StreamItem &c : live)
            QCOMPARE(c, later);

        // The two movies each bring something the other was not given: the primary a poster and a
        // tmdbId, the duplicate a plot. The rebuilt movie must carry all three, so the later copy
        // may not simply overwrite the primary.
        Movie primary = movieIn(3, QStringLiteral("Film Baca"));
        primary.streamIcon = QStringLiteral("http://img.test/poster.jpg");
        primary.tmdbId = 55;
        Movie duplicate = movieIn(3, QStringLiteral("Film Baca"));
        duplicate.plot = QStringLiteral("The later copy's plot");
        const QList<Movie> movies = _rebuiltCanonicalMovies({primary, duplicate}, {});
        QVERIFY(!movies.isEmpty());
        QCOMPARE(movies.first().plot, duplicate.plot);
        QCOMPARE(movies.first().streamIcon, primary.streamIcon);
        QCOMPARE(movies.first().tmdbId, std::optional<std::int64_t>(55));
    }
};

QTEST_GUILESS_MAIN(TestCanonicalCatalogProviders)
#include "tst_canonical_catalog_providers.moc"
