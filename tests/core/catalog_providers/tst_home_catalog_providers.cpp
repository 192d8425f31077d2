/*
 * Exercises what the home screen shows: the movie and series picks, the featured movie, the first
 * live channels, the flag for having movies, and the live preview. A test writes raw or canonical
 * catalog files through the fixture, sets hidden categories, the raw switch or a cold window, and
 * then reads the provider. Picks are ranked by language boost and then by lowest id, inline for
 * short lists and on a job for long ones. The cold window has to be opened before a stage is
 * marked, and while it is open the stage reached decides whether a view may answer.
 */
#include "catalog_view_fixture.h"
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog_providers/home_catalog_providers.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The application language the fixture's storage resolves to (its system locale is German).
QString contentLanguage(CatalogViewFixture &fx)
{
    return tmdbContentLanguageProvider(fx.scope())->state();
}

// Ids run upwards from firstId in list order: channels(5, 300, "9") gives 300 to 304, all in
// category 9.
QList<StreamItem> channels(int count, std::int64_t firstId = 1, const QString &category = QStringLiteral("1"))
{
    QList<StreamItem> out;
    for (int i = 0; i < count; ++i)
        out.append(channelIn(firstId + i, QStringLiteral("Channel %1").arg(firstId + i), category));
    return out;
}

} // namespace

class TestHomeCatalogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void picksByLanguageThenLowestId_data()
    {
        QTest::addColumn<int>("plain");
        QTest::addColumn<QString>("source");
        // With the two tagged titles added, the lists hold 32 and 802 movies, one on either side
        // of the switch to a job.
        QTest::addRow("inline") << 30 << catalog_view_sources::inlineGrouping;
        QTest::addRow("on a job") << 800 << catalog_view_sources::gate;
    }
    void picksByLanguageThenLowestId()
    {
        QFETCH(int, plain);
        QFETCH(QString, source);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.setShowRaw(true); // the raw view as it is: the picks rank whatever the selected view holds
        // Ids fall as the list goes on, so taking titles in file order would give the highest
        // plain ids and fail.
        QList<Movie> movies;
        // Plain titles with descending ids, then two titles tagged for every language.
        for (int i = 0; i < plain; ++i)
            movies.append(movieIn(5000 - i, distinctTitle(i)));
        movies.append(movieIn(9001, QStringLiteral("Voyage MULTI")));
        // It has the lower id but is written second, so the tie between the two tagged titles must
        // be settled by id and not by position.
        movies.append(movieIn(9000, QStringLiteral("Retour MULTI")));
        // Checks the premise: if a MULTI title gained no boost in this language, the expected
        // order below would mean nothing.
        QVERIFY(vodCatalogLanguageBoost(contentLanguage(fx), QStringLiteral("Voyage MULTI"))
            > vodCatalogLanguageBoost(contentLanguage(fx), distinctTitle(0)));
        fx.writeItems(catalog_kind::movies, movies);

        MovieListProvider *picks = homeMoviesProvider(fx.scope());
        const QList<std::int64_t> ids = movieIds(fx.valueOf(picks));
        QCOMPARE(picks->source(), source);
        // The tagged titles come first, then the lowest plain ids. With 30 plain titles the ids
        // are 5000 down to 4971, so the list goes on with 4971, 4972 and so on up to the limit.
        QList<std::int64_t> expected {9000, 9001};
        for (int i = 0; i < kHomePickLimit - 2; ++i)
            expected.append(5000 - plain + 1 + i);
        QCOMPARE(ids, expected);
        // The featured movie is the head of the same ranking.
        QCOMPARE(fx.valueOf(featuredMovieProvider(fx.scope()))->streamId, 9000);
    }

    void idsBelowOneArePickedOnlyInline_data()
    {
        QTest::addColumn<int>("plain");
        QTest::addColumn<bool>("picked");
        // Two series are added to the plain ones, so the rows hold 699 and 700 items. The switch
        // to a job lies exactly between them.
        QTest::addRow("697 plus two: inline") << 697 << true;
        QTest::addRow("698 plus two: on a job") << 698 << false;
    }
    void idsBelowOneArePickedOnlyInline()
    {
        QFETCH(int, plain);
        QFETCH(bool, picked);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.setShowRaw(true);
        QList<Series> series;
        for (int i = 0; i < plain; ++i)
            series.append(seriesIn(i + 1, distinctTitle(i)));
        // The MULTI tag lifts both titles above the plain ones, so their absence from a job's
        // picks comes from their ids and not from a low rank.
        series.append(seriesIn(0, QStringLiteral("Zero MULTI")));
        series.append(seriesIn(-3, QStringLiteral("Negative MULTI")));
        fx.writeItems(catalog_kind::series, series);
        const QList<std::int64_t> ids = seriesIds(fx.valueOf(homeSeriesProvider(fx.scope())));
        // The limit is reached in both rows: where ids 0 and -3 are left out, plain series take
        // their places.
        QCOMPARE(ids.size(), kHomePickLimit);
        QCOMPARE(ids.contains(0), picked);
        QCOMPARE(ids.contains(-3), picked);
    }

    void jobPicksMatchTheInlineRanking()
    {
        QList<Movie> movies = distinctMovies(900, 1);
        movies[400].name = QStringLiteral("Odyssee VF MULTI");
        movies[10].name = QStringLiteral("Les amis FRENCH");
        // The boost depends on the language, so the two ways are compared under two of them. The
        // inline function gets no limit, so its default has to agree with kHomePickLimit.
        for (const QString &language : {QStringLiteral("fr-FR"), QStringLiteral("en-US")})
            QCOMPARE(_pickTopMoviesInBackground(movies, language, kHomePickLimit),
                pickTopMoviesByCatalogLanguage(movies, language));
        QVERIFY(_pickTopMoviesInBackground(movies, QStringLiteral("fr-FR"), 0).isEmpty());
    }

    void emptyViewGivesNoPicks()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.valueOf(homeMoviesProvider(fx.scope())).isEmpty());
        // With nothing to pick from, the featured movie is a loaded value that holds no movie, not
        // an error.
        QVERIFY(!fx.valueOf(featuredMovieProvider(fx.scope())).has_value());
        QVERIFY(fx.valueOf(homeLiveStreamsProvider(fx.scope())).isEmpty());
    }

    void picksWaitForTheCanonicalStage()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, distinctMovies(3));
        fx.openColdWindow();
        // The raw stage would be enough for the raw view, but the picks must not be made from it.
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        MovieListProvider *picks = homeMoviesProvider(fx.scope());
        QVERIFY(CatalogViewFixture::staysLoading(picks));
        // No canonical file was written. Once this stage is reached, the picks still find the
        // three movies of the raw file.
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        QCOMPARE(fx.valueOf(picks).size(), 3);
    }

    void homeLiveTakesTheFirstTen()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // The third argument writes the canonical file, which is the one home reads while the raw
        // switch is off.
        fx.writeItems(catalog_kind::live, channels(14), true);
        QCOMPARE(channelIds(fx.valueOf(homeLiveStreamsProvider(fx.scope()))),
            (QList<std::int64_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }

    void hasMoviesReadsTheFirstFileThatExists_data()
    {
        QTest::addColumn<QList<QByteArray>>("canonical");
        QTest::addColumn<QList<QByteArray>>("raw");
        QTest::addColumn<bool>("expected");

        const QByteArray visible = R"({"stream_id":1,"name":"Visible","category_id":"1"})";
        const QByteArray hidden = R"({"stream_id":2,"name":"Hidden","category_id":"9"})";
        const QByteArray adult = R"({"stream_id":3,"name":"XXX Title","category_id":"1"})";
        const QList<QByteArray> none;
        // With no file at all the answer is true, so a catalog that has not been written yet does
        // not count as one without movies.
        QTest::addRow("no files") << none << none << true;
        // The canonical file can be read, so its answer stands even though the raw file has a
        // visible movie.
        QTest::addRow("canonical of hidden movies")
            << QList<QByteArray> {hidden, hidden} << QList<QByteArray> {visible} << false;
        QTest::addRow("canonical visible") << QList<QByteArray> {hidden, visible} << none << true;
        QTest::addRow("raw only, hidden") << none << QList<QByteArray> {hidden} << false;
        QTest::addRow("raw only, visible") << none << QList<QByteArray> {hidden, visible} << true;
        // Just the hidden categories are looked at here, so a title that the raw view would drop
        // as adult still counts.
        QTest::addRow("adult titles count") << none << QList<QByteArray> {adult} << true;
        // The broken line makes the canonical file unreadable and the raw file decides. False
        // proves that it was read, because no file at all would give true.
        QTest::addRow("unreadable canonical, raw tried")
            << QList<QByteArray> {"{broken"} << QList<QByteArray> {hidden} << false;
    }
    void hasMoviesReadsTheFirstFileThatExists()
    {
        QFETCH(QList<QByteArray>, canonical);
        QFETCH(QList<QByteArray>, raw);
        QFETCH(bool, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.hide(CategoryKind::vod, {QStringLiteral("9")});
        // An empty list in a row means that the file is not written, not that an empty file
        // exists.
        if (!canonical.isEmpty())
            fx.writeLines(catalog_kind::movies, canonical, true);
        if (!raw.isEmpty())
            fx.writeLines(catalog_kind::movies, raw);
        QCOMPARE(fx.valueOf(homeHasMoviesProvider(fx.scope())), expected);
    }

    void livePreviewReadsTheChosenFile_data()
    {
        QTest::addColumn<bool>("canonicalFile");
        QTest::addColumn<bool>("showRaw");
        QTest::addColumn<bool>("rawReady");
        QTest::addColumn<QList<std::int64_t>>("firstIds");
        QTest::addColumn<int>("count");

        // Five hidden channels stand at the head of this file. They must not use up places: the
        // preview runs from 1001 to 1100.
        QTest::addRow("canonical file, first 100 visible")
            << true << false << false << QList<std::int64_t> {1001, 1002} << 100;
        // The raw file is there with 250 visible channels, yet the preview stays empty, because
        // neither the raw switch nor a cold window allows raw data.
        QTest::addRow("no canonical file") << false << false << false << QList<std::int64_t> {} << 0;
        QTest::addRow("raw sources switch") << true << true << false << QList<std::int64_t> {1, 2} << 100;
        QTest::addRow("cold window serves raw") << false << false << true << QList<std::int64_t> {1, 2} << 100;
    }
    void livePreviewReadsTheChosenFile()
    {
        QFETCH(bool, canonicalFile);
        QFETCH(bool, showRaw);
        QFETCH(bool, rawReady);
        QFETCH(QList<std::int64_t>, firstIds);
        QFETCH(int, count);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.hide(CategoryKind::live, {QStringLiteral("9")});
        fx.setShowRaw(showRaw);
        fx.writeItems(catalog_kind::live, channels(250) + channels(5, 300, QStringLiteral("9")));
        // The canonical ids start at 1001 and the raw ones at 1, so the first id tells which file
        // was read.
        if (canonicalFile)
            fx.writeItems(catalog_kind::live, channels(5, 500, QStringLiteral("9")) + channels(250, 1001), true);
        if (rawReady) {
            fx.openColdWindow();
            fx.coldWindow()->mark(catalog_kind::live, ColdCatalogStage::rawReady);
        }
        const QList<StreamItem> preview = fx.valueOf(liveCatalogPreviewProvider(fx.scope()));
        QCOMPARE(preview.size(), count);
        QCOMPARE(channelIds(preview.mid(0, firstIds.size())), firstIds);
        // Ids are consecutive, so the hundredth is the first plus 99: 100 from the raw file, 1100
        // from the canonical one. The guard keeps last() and first() off empty lists.
        if (count > 0)
            QCOMPARE(preview.last().streamId, firstIds.first() + 99);
    }

    void livePreviewWaitsWhileLiveDownloads()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::live, channels(3), true);
        fx.openColdWindow();
        LiveListProvider *preview = liveCatalogPreviewProvider(fx.scope());
        // The canonical file is already on disk, but no stage is marked for live, so it may belong
        // to the catalog being replaced.
        QVERIFY(CatalogViewFixture::staysLoading(preview));
        // Closing the window ends the wait without any stage, and the file on disk is then read as
        // usual.
        fx.coldWindow()->close();
        QCOMPARE(fx.valueOf(preview).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestHomeCatalogProviders)
#include "tst_home_catalog_providers.moc"
