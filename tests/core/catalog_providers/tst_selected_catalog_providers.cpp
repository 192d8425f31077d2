/*
 * Checks which catalog list the selected providers hand out, and when the variant index of movies
 * or series is read again. Each test opens its own CatalogViewFixture, writes items or index lines
 * through it and reads providers from the fixture's scope, so nothing carries over between rows.
 * Results are judged by item ids, by whether two lists share storage and by whether a provider's
 * generation moved. Order matters: open() comes first, and reads placed before a write, stage mark
 * or invalidation set the state that the later reads are compared with.
 */
#include "catalog_view_fixture.h"
#include "core/catalog_providers/selected_catalog_providers.h"

using namespace orvanel;
using namespace orvanel::testing;

class TestSelectedCatalogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The canonical list is expected only when the raw switch is off and there is more than one
    // raw movie. Values in a row must follow the column order: showRaw, rawCount, expected,
    // watchesCanonical.
    void choosesTheView_data()
    {
        QTest::addColumn<bool>("showRaw");
        QTest::addColumn<int>("rawCount");
        QTest::addColumn<QList<std::int64_t>>("expected");
        QTest::addColumn<bool>("watchesCanonical");

        QTest::addRow("canonical") << false << 3 << QList<std::int64_t> {90, 91} << true;
        QTest::addRow("raw sources switch") << true << 3 << QList<std::int64_t> {1, 2, 3} << false;
        // Canonical movies 90 and 91 are stored for this row too, so getting id 1 shows that a
        // single raw movie is enough to bypass them.
        QTest::addRow("one item") << false << 1 << QList<std::int64_t> {1} << false;
        QTest::addRow("no items") << false << 0 << QList<std::int64_t> {} << false;
    }
    void choosesTheView()
    {
        QFETCH(bool, showRaw);
        QFETCH(int, rawCount);
        QFETCH(QList<std::int64_t>, expected);
        QFETCH(bool, watchesCanonical);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.setShowRaw(showRaw);
        fx.writeItems(catalog_kind::movies, distinctMovies(rawCount));
        // Ids 90 and 91 cannot collide with the raw ids 1 to 3, so the ids alone tell which list
        // was chosen.
        fx.writeItems(catalog_kind::movies,
            QList<Movie> {movieIn(90, QStringLiteral("A")), movieIn(91, QStringLiteral("B"))}, true);
        MovieListProvider *selected = vodMoviesCatalogProvider(fx.scope());
        const QList<Movie> value = fx.valueOf(selected);
        QCOMPARE(movieIds(value), expected);

        // The aliases hand out the very same list.
        const QList<Movie> alias = fx.valueOf(allMoviesProvider(fx.scope()));
        // isSharedWith compares storage, not contents, so an equal but separately built list
        // fails. Empty lists are exempt because they need not share a block.
        QVERIFY(alias.isSharedWith(value) || value.isEmpty());

        // Only the canonical case depends on the canonical view.
        const int generation = selected->generation();
        vodMoviesCanonicalCatalogProvider(fx.scope())->refresh();
        fx.valueOf(vodMoviesCanonicalCatalogProvider(fx.scope()));
        CatalogViewFixture::settle();
        // This works in both directions: rows with false also fail if the provider rebuilds
        // although it did not use the canonical view.
        QCOMPARE(selected->generation() != generation, watchesCanonical);
    }

    void followsTheColdWindowStages()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QList<Series> raw;
        for (int i = 0; i < 4; ++i)
            raw.append(seriesIn(i + 1, distinctTitle(i % 2))); // two titles, two copies each
        // No canonical list is written in this test, so the two entries expected at the end must
        // come from these four: ids 1 and 3 share one title, 2 and 4 the other.
        fx.writeItems(catalog_kind::series, raw);
        fx.openColdWindow();
        SeriesListProvider *selected = vodSeriesCatalogProvider(fx.scope());
        // The series are already stored here, so it is the window's stage that keeps the provider
        // loading, not a lack of data.
        QVERIFY(CatalogViewFixture::staysLoading(selected));

        fx.coldWindow()->mark(catalog_kind::series, ColdCatalogStage::rawReady);
        QCOMPARE(seriesIds(fx.valueOf(selected)), (QList<std::int64_t> {1, 2, 3, 4}));
        QCOMPARE(seriesIds(fx.valueOf(allSeriesProvider(fx.scope()))), (QList<std::int64_t> {1, 2, 3, 4}));

        fx.coldWindow()->mark(catalog_kind::series, ColdCatalogStage::canonicalReady);
        CatalogViewFixture::settle();
        // Only the count is checked, which leaves open which copy of each title is kept.
        QCOMPARE(fx.valueOf(selected).size(), 2);
        QCOMPARE(fx.valueOf(allSeriesProvider(fx.scope())).size(), 2);
    }

    void liveAliasFollowsTheLiveView()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::live,
            QList<StreamItem> {channelIn(1, QStringLiteral("A")), channelIn(2, QStringLiteral("B"))});
        const QList<StreamItem> live = fx.valueOf(liveStreamsCatalogProvider(fx.scope()));
        QVERIFY(fx.valueOf(allLiveStreamsProvider(fx.scope())).isSharedWith(live));
    }

    void emptyProfileGivesEmptyViews()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.valueOf(allMoviesProvider(fx.scope())).isEmpty());
        QVERIFY(fx.valueOf(allSeriesProvider(fx.scope())).isEmpty());
        QVERIFY(fx.valueOf(allLiveStreamsProvider(fx.scope())).isEmpty());
        // No value means there is no index, which differs from an index that is present but empty,
        // as in the "no group at all" row below.
        QVERIFY(!fx.valueOf(movieSourceVariantIndexProvider(fx.scope())).has_value());
        QVERIFY(!fx.valueOf(seriesSourceVariantIndexProvider(fx.scope())).has_value());
    }

    void readsTheVariantIndex_data()
    {
        // Each line is one JSON object, and its "v" array holds the members of one group.
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QList<std::int64_t>>("ids");

        QTest::addRow("two groups")
            << QList<QByteArray> {R"({"v":[{"id":1,"n":"A","x":"mkv"},{"id":2,"n":"A FR","x":"mp4"}]})",
                   R"({"v":[{"id":5,"n":"B"},{"id":6,"n":"B"},{"id":7,"n":"B"}]})"}
            << true << QList<std::int64_t> {1, 2, 5, 6, 7};
        // Id 1 has no alternative in its group and gets no key, while 3 and 4 keep theirs.
        QTest::addRow("groups of one dropped")
            << QList<QByteArray> {R"({"v":[{"id":1,"n":"Alone"}]})", R"({"v":[{"id":3,"n":"C"},{"id":4,"n":"C"}]})"}
            << true << QList<std::int64_t> {3, 4};
        QTest::addRow("no group at all") << QList<QByteArray> {R"({"v":[{"id":1,"n":"Alone"}]})"} << true
                                         << QList<std::int64_t> {};
    }
    void readsTheVariantIndex()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, present);
        QFETCH(QList<std::int64_t>, ids);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeVariantIndex(catalog_kind::movies, lines);
        const SourceVariantIndex index = fx.valueOf(movieSourceVariantIndexProvider(fx.scope()));
        QCOMPARE(index.has_value(), present);
        // The dereference relies on the row expecting a present index, as each row here does; a
        // failed QCOMPARE above has already left the test.
        QList<std::int64_t> keys = index->keys();
        // Sorting removes any dependence on the order of keys(), so the expected ids must be
        // listed in ascending order.
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, ids);
        // In "two groups" this compares ids 1 and 2. A new row needs its two smallest ids in the
        // same group.
        if (ids.size() >= 2)
            QCOMPARE(index->value(ids[0]), index->value(ids[1])); // members share one group
        // The series index is another file.
        QVERIFY(!fx.valueOf(seriesSourceVariantIndexProvider(fx.scope())).has_value());
    }

    void invalidationRereadsTheIndex()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        SourceVariantIndexProvider *movies = movieSourceVariantIndexProvider(fx.scope());
        SourceVariantIndexProvider *series = seriesSourceVariantIndexProvider(fx.scope());
        // Reading both before the files exist makes "absent" the result that must survive until
        // each index is invalidated.
        QVERIFY(!fx.valueOf(movies).has_value());
        QVERIFY(!fx.valueOf(series).has_value());

        fx.writeVariantIndex(catalog_kind::movies, {R"({"v":[{"id":1,"n":"A"},{"id":2,"n":"A"}]})"});
        fx.writeVariantIndex(catalog_kind::series, {R"({"v":[{"id":8,"n":"S"},{"id":9,"n":"S"}]})"});
        CatalogViewFixture::settle();
        QVERIFY(!fx.valueOf(movies).has_value()); // the file is not watched

        // Only the movie index is invalidated, so the series must still read as absent although
        // its file exists by now.
        invalidateMovieSourceVariantIndex(fx.scope());
        QCOMPARE(fx.valueOf(movies)->size(), 2);
        QVERIFY(!fx.valueOf(series).has_value());
        invalidateSeriesSourceVariantIndexForWidget(fx.scope());
        QVERIFY(fx.valueOf(series)->contains(9));
    }
};

QTEST_GUILESS_MAIN(TestSelectedCatalogProviders)
#include "tst_selected_catalog_providers.moc"
