#include "core/api/tmdb/tmdb_test_support.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_catalog.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Empty arguments are not copied in: the title falls back to "Movie 11" for id 11, while the
// release date and original title keep their default state.
TmdbMovie tmdbMovie(
    qint64 id, const QString &title = QString(), const QString &date = QString(), const QString &original = QString())
{
    TmdbMovie m;
    m.id = id;
    m.title = title.isEmpty() ? QStringLiteral("Movie %1").arg(id) : title;
    if (!date.isEmpty())
        m.releaseDate = date;
    if (!original.isEmpty())
        m.originalTitle = original;
    return m;
}

QList<qint64> idsOf(const QList<TmdbMovie> &movies)
{
    QList<qint64> out;
    for (const auto &m : movies)
        out.append(m.id);
    return out;
}

// An empty year becomes nullopt, so a row without a year differs from one holding an empty string.
RecommendationCatalogRow row(const QString &name, qint64 id, const QString &year = QString())
{
    return {name, id, year.isEmpty() ? std::nullopt : std::optional<QString>(year)};
}

// The arguments run id, title, date, original, but the row is filled by position as id, original,
// date, title. Keep the two orders in mind when adding a field.
RecommendationTmdbRow tmdbRow(
    qint64 id, const QString &title, const QString &date = QString(), const QString &original = QString())
{
    return {id, original.isEmpty() ? std::nullopt : std::optional<QString>(original),
        date.isEmpty() ? std::nullopt : std::optional<QString>(date), title};
}

} // namespace

class DetailRecommendationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergeKeepsOrderWithoutRepeats()
    {
        // Id 12 is in both lists and appears once, at its first position; id 0 is dropped as
        // unusable.
        const auto merged
            = mergeTmdbMoviesDedupe({tmdbMovie(11), tmdbMovie(12)}, {tmdbMovie(12), tmdbMovie(13), tmdbMovie(0)});
        QCOMPARE(idsOf(merged), (QList<qint64> {11, 12, 13}));
        TmdbShow a;
        a.id = 5;
        TmdbShow b;
        b.id = 0;
        // The show with id 0 goes and the repeated id 5 collapses, leaving one entry.
        QCOMPARE(mergeTmdbShowsDedupe({b, a}, {a}).size(), 1);
    }

    void storedListsLastThirtyDays_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("requests");
        // Expected requests for the second read: none while the stored list is under thirty days
        // old, then two, because recommendations and similar titles are fetched separately.
        QTest::addRow("29 days: stored") << 29 << 0;
        QTest::addRow("31 days: asked again") << 31 << 2;
    }
    void storedListsLastThirtyDays()
    {
        QFETCH(int, daysAgo);
        QFETCH(int, requests);
        TmdbStandIn standIn;
        standIn.addCatalog(XtreamCatalog::small());
        QVERIFY(standIn.listen());
        useTmdbOrigin(standIn.baseUrl());
        HttpClient client;
        const auto tmdb = makeTmdb(client, QString::fromLatin1(TmdbStandIn::kDefaultKey));
        TempLocalStorage storage;
        QVERIFY(storage.ok());
        FakeClock clock;

        const auto first = runTask(_rawMovieRecommendations(tmdb, storage.get(), &clock, 811001));
        QVERIFY(first.ok());
        QVERIFY(!first.value->isEmpty());
        QCOMPARE(standIn.requests().size(), 2);
        QCOMPARE(standIn.requestCount(QStringLiteral("/3/movie/811001/recommendations")), 1);
        QCOMPARE(standIn.requestCount(QStringLiteral("/3/movie/811001/similar")), 1);
        // Emptying the log here makes the final count cover the second read alone.
        standIn.clearLog();

        // The cast must come before the multiplication: 29 days is 2,505,600,000 ms, which already
        // overflows a 32-bit int.
        clock.advance(Millis(qint64(daysAgo) * 24 * 3600 * 1000));
        const auto again = runTask(_rawMovieRecommendations(tmdb, storage.get(), &clock, 811001));
        QVERIFY(again.ok());
        QCOMPARE(*again.value, *first.value);
        QCOMPARE(standIn.requests().size(), requests);
    }

    void emptyAndInvalidAskNothingOrStoreNothing()
    {
        TmdbStandIn standIn;
        standIn.addCatalog(XtreamCatalog::small());
        QVERIFY(standIn.listen());
        useTmdbOrigin(standIn.baseUrl());
        HttpClient client;
        const auto tmdb = makeTmdb(client, QString::fromLatin1(TmdbStandIn::kDefaultKey));
        TempLocalStorage storage;
        FakeClock clock;
        // Ids of zero or below yield an empty list without reaching the server, both through the
        // stored path and directly on the client.
        QVERIFY(runTask(_rawMovieRecommendations(tmdb, storage.get(), &clock, 0)).value->isEmpty());
        QVERIFY(runTask(tmdb->getMovieRecommendations(0)).value->isEmpty());
        QVERIFY(runTask(tmdb->getTvSimilar(-1)).value->isEmpty());
        QCOMPARE(standIn.requests().size(), 0);

        // Both answers fail: the empty merge is not stored, so the next read asks again.
        standIn.setFault(QStringLiteral("/3/movie/"), FaultSwitch::withStatus(503));
        QVERIFY(runTask(_rawMovieRecommendations(tmdb, storage.get(), &clock, 811001)).value->isEmpty());
        // Reads the cache directly, since an empty result alone would not show whether an empty
        // list had been saved.
        QVERIFY(!TmdbEnrichmentCache(*storage, clock).getCachedTmdbRawRecs(QStringLiteral("movie"), 811001));
        standIn.clearFaults();
        standIn.clearLog();
        QVERIFY(!runTask(_rawMovieRecommendations(tmdb, storage.get(), &clock, 811001)).value->isEmpty());
        // Two requests prove that the list came from the server and not from storage.
        QCOMPARE(standIn.requests().size(), 2);
    }

    void matching_data()
    {
        QTest::addColumn<QList<RecommendationCatalogRow>>("catalog");
        QTest::addColumn<QList<RecommendationTmdbRow>>("tmdb");
        QTest::addColumn<QList<qint64>>("matchedIptvIds");

        // The prefix and the bracketed year are ignored when keys are compared, so row 1 equals
        // "Heat". Both rows fit and neither year is 2011, so the earlier row wins.
        QTest::addRow("exact key whatever the years")
            << QList<RecommendationCatalogRow> {row("FR | Heat (1995)", 1), row("Heat", 2, "2020")}
            << QList<RecommendationTmdbRow> {tmdbRow(100, "Heat", "2011-01-01")} << QList<qint64> {1};
        QTest::addRow("original title") << QList<RecommendationCatalogRow> {row("Les Choristes", 7,
            "2004")} << QList<RecommendationTmdbRow> {tmdbRow(100, "The Chorus", "2004-03-17", "Les Choristes")}
                                        << QList<qint64> {7};
        QTest::addRow("different key and year")
            << QList<RecommendationCatalogRow> {row("Heat Wave", 1, "1990")}
            << QList<RecommendationTmdbRow> {tmdbRow(100, "Heat Waves", "2011-01-01")} << QList<qint64> {};
        // Both dates fall in 2011, yet the near-match fails because the catalog side holds a full
        // date instead of a bare year.
        QTest::addRow("full-date catalog year never passes")
            << QList<RecommendationCatalogRow> {row("Heat Wave", 1, "2011-01-01")}
            << QList<RecommendationTmdbRow> {tmdbRow(100, "Heat Waves", "2011-05-01")} << QList<qint64> {};
        // A catalog row is not used up by a match: both TMDB titles, compared without regard to
        // case, return id 4.
        QTest::addRow("two titles, one copy")
            << QList<RecommendationCatalogRow> {row("Alien", 4)}
            << QList<RecommendationTmdbRow> {tmdbRow(100, "Alien"), tmdbRow(101, "ALIEN")} << QList<qint64> {4, 4};
        // Results follow the TMDB list, not the catalog, and the unmatched "Gamma" leaves no gap.
        QTest::addRow("tmdb order") << QList<RecommendationCatalogRow> {row("Alpha", 1), row("Beta", 2)}
                                    << QList<RecommendationTmdbRow> {tmdbRow(100, "Beta"), tmdbRow(101, "Gamma"),
                                           tmdbRow(102, "Alpha")}
                                    << QList<qint64> {2, 1};
    }
    void matching()
    {
        QFETCH(QList<RecommendationCatalogRow>, catalog);
        QFETCH(QList<RecommendationTmdbRow>, tmdb);
        QFETCH(QList<qint64>, matchedIptvIds);
        QList<qint64> got;
        for (const auto &pair : _matchMovieRecommendationsCompute({catalog, tmdb}))
            got.append(pair.iptvId);
        QCOMPARE(got, matchedIptvIds);
    }

    // Above 600 word candidates only the same year's are compared before the whole catalog;
    // up to 600 the same year's only join the word candidates.
    void commonWordsNarrowToTheYear_data()
    {
        QTest::addColumn<int>("commonTitles");
        QTest::addColumn<qint64>("matched");
        // With 10 fillers there are 12 candidates, so the yearless row 5 still competes and wins
        // by coming first. With 700 the limit is passed, only rows from 2001 are compared, and row
        // 6 wins.
        QTest::addRow("10 candidates: catalog order") << 10 << qint64(5);
        QTest::addRow("700 candidates: same year only") << 700 << qint64(6);
    }
    void commonWordsNarrowToTheYear()
    {
        QFETCH(int, commonTitles);
        QFETCH(qint64, matched);
        QList<RecommendationCatalogRow> catalog;
        // Filler ids start at 1000 so they cannot collide with 5 and 6, and their year, 1990,
        // keeps them out of the same-year group.
        for (int i = 0; i < commonTitles; ++i)
            catalog.append(row(QStringLiteral("Love Story Number %1").arg(i), 1000 + i, QStringLiteral("1990")));
        catalog.append(row(QStringLiteral("Love Story Returns X"), 5));
        catalog.append(row(QStringLiteral("Love Story Returns Y"), 6, QStringLiteral("2001")));
        const auto pairs
            = _matchMovieRecommendationsCompute({catalog, {tmdbRow(100, "Love Story Returns", "2001-02-03")}});
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.at(0).iptvId, matched);
    }

    void showsMatchByName()
    {
        const auto pairs = _matchShowRecommendationsCompute(
            {{row("FR | Dark (2017)", 30), row("Dark Matter", 31, "2015")}, {tmdbRow(9, "Dark Matter", "2015-06-12")}});
        // The pair holds the catalog id first and the TMDB id second. "Dark" shares a word with
        // the title but loses to the exact name.
        QCOMPARE(pairs, (QList<RecommendationPair> {{31, 9}}));
    }

    void asyncMatchPairsRecords()
    {
        Movie a;
        a.streamId = 1;
        a.name = QStringLiteral("Alpha");
        Movie b;
        b.streamId = 2;
        b.name = QStringLiteral("Beta");
        // The TMDB list is in reverse catalog order, so getting stream 2 first shows that each
        // pair joins the right records and keeps the TMDB order.
        const auto matched
            = runTask(matchTmdbMoviesToCatalogAsync({tmdbMovie(100, "Beta"), tmdbMovie(101, "Alpha")}, {a, b}));
        QVERIFY(matched.ok());
        QCOMPARE(matched.value->size(), 2);
        QCOMPARE(matched.value->at(0).iptv.streamId, 2);
        QCOMPARE(matched.value->at(0).tmdb.id, 100);
        // An empty catalog gives an empty list, not a missing value.
        QVERIFY(runTask(matchTmdbMoviesToCatalogAsync({tmdbMovie(100, "Beta")}, {})).value->isEmpty());
    }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(DetailRecommendationsTest)
#include "tst_detail_recommendations.moc"
