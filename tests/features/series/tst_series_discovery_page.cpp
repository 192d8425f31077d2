// The Series tab's Discovery body without a window: which sections show for loading, failing
// and empty providers, their titles and caps, the rail metrics by window width, the card texts,
// and a card's artwork requests once it shows.

#include "test_gate.h"
#include "test_support.h"

#include "core/media/trending/trending_providers.h"
#include "features/series/series_discovery_body.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Checks the Discovery body at three levels without QML: the free functions that turn data into
// metrics, texts and rails, the body model that puts the sections in order, and the state object
// behind a single card. The helpers build small series and TMDB shows, and override a scope's
// providers so that each section loads, fails or answers as a test asks. The card tests replace
// the card's lookup functions instead, and use gates to decide which answer arrives first. Where a
// test expects nothing to change, it waits a short fixed time and then compares.
Series show(std::int64_t id, const QString &name = QString())
{
    Series s;
    s.seriesId = id;
    s.name = name.isEmpty() ? QStringLiteral("Show %1").arg(id) : name;
    return s;
}

// Ids run on from first, so shows(3, 40) gives 40, 41 and 42; tests keep the ranges apart to tell
// sections from one another.
QList<Series> shows(int count, std::int64_t first = 1)
{
    QList<Series> out;
    for (int i = 0; i < count; ++i)
        out.append(show(first + i));
    return out;
}

// The defaults stand for a show with neither rating nor poster: a vote of 0 yields no rating text.
TmdbShow tmdb(std::int64_t id, double vote = 0, std::optional<QString> poster = std::nullopt)
{
    TmdbShow s;
    s.id = id;
    s.name = QStringLiteral("Tmdb %1").arg(id);
    s.voteAverage = vote;
    s.posterPath = std::move(poster);
    return s;
}

// The settled or unsettled condition a section's provider is put in by fixed().
enum class State { loading, failing, data };

// Takes the value by copy so that the coroutine frame owns it. StayLoading keeps the provider in
// its loading state, while AppException makes it fail.
template<typename T> QCoro::Task<T> answer(State state, T value)
{
    if (state == State::loading)
        throw StayLoading {};
    if (state == State::failing)
        throw AppException(QStringLiteral("no rails"));
    co_return value;
}

template<typename T> CatalogViewProvider<T> *fixed(Scope &scope, const QString &key, State state, T value)
{
    auto *provider = new CatalogViewProvider<T>([state, value](ViewRun) { return answer<T>(state, value); }, &scope);
    // Offers no retry delay for any failure, so a failing section stays failed while the test
    // looks at it.
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    scope.override(key, provider);
    return provider;
}

void installBecauseYouWatched(Scope &scope, QList<BecauseYouWatchedRow> rows)
{
    auto *provider = new BecauseYouWatchedProvider(
        [rows]() -> QCoro::Task<QList<BecauseYouWatchedRow>> {
            // The cast makes this a copy from a const reference, so the captured rows remain for a
            // later run of the same provider.
            co_return static_cast<const QList<BecauseYouWatchedRow> &>(rows);
        },
        &scope);
    scope.override(because_you_watched_keys::rows, provider);
}

// Reduces the model to one string per rail, so that order, presence and loading can be compared in
// one go.
QStringList titlesOf(const SeriesDiscoveryBodyModel &model)
{
    QStringList out;
    for (const SeriesDiscoveryRail *rail : model.sections())
        out.append(rail->isLoading() ? QStringLiteral("<loading>") : rail->title());
    return out;
}

} // namespace

// The class has no members: each slot builds its own scope, rails and cards, so a slot can be run
// alone or in any order.
class SeriesDiscoveryPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected columns are rail height, card width and card height. 1500 and 1499 sit on
    // either side of a step, where the rail height drops from 515 to 475; 1099 and 759 fall in
    // narrower steps still.
    void metrics_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rail");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("height");
        QTest::addRow("1500") << 1500.0 << 515.0 << 300.0 << 430.0;
        QTest::addRow("1499") << 1499.0 << 475.0 << 270.0 << 390.0;
        QTest::addRow("1099") << 1099.0 << 445.0 << 250.0 << 360.0;
        QTest::addRow("759") << 759.0 << 380.0 << 210.0 << 305.0;
    }
    void metrics()
    {
        QFETCH(double, width);
        QFETCH(double, rail);
        QFETCH(double, card);
        QFETCH(double, height);
        // The parentheses around the braced value are needed: the preprocessor does not group by
        // braces and would split the macro's argument at the commas.
        QCOMPARE(_seriesDiscoveryRailMetrics(width), (SeriesDiscoveryRailMetrics {rail, card, height}));
    }

    // Ratings are trimmed, parsed, held to at most 10 and shown with one decimal, so "7.46"
    // becomes "7.5 / 10" and "12" becomes "10.0 / 10". Text that is not a number, or a zero, adds
    // nothing, and the year stands alone if there is one.
    void subtitles_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("releaseDate");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("subtitle"); // empty: none
        QTest::addRow("year text wins") << "2019"
                                        << "2021-05-01"
                                        << ""
                                        << "2019";
        // With no year text, the year is taken from the front of the release date.
        QTest::addRow("year from the release date") << ""
                                                    << "2021-05-01"
                                                    << ""
                                                    << "2021";
        QTest::addRow("no year before 1900") << "1850"
                                             << ""
                                             << ""
                                             << "";
        QTest::addRow("rating text with blanks") << ""
                                                 << ""
                                                 << "  8  "
                                                 << "8.0 / 10";
        QTest::addRow("rating not a number") << "2020"
                                             << ""
                                             << "great"
                                             << "2020";
        QTest::addRow("year and rating") << "2020"
                                         << ""
                                         << "7.46"
                                         << "2020 - 7.5 / 10";
        QTest::addRow("rating held to ten") << ""
                                            << ""
                                            << "12"
                                            << "10.0 / 10";
        QTest::addRow("zero rating") << ""
                                     << ""
                                     << "0"
                                     << "";
    }
    // An empty column leaves the field unset rather than setting an empty string, so each row
    // covers a missing value.
    void subtitles()
    {
        QFETCH(QString, year);
        QFETCH(QString, releaseDate);
        QFETCH(QString, rating);
        QFETCH(QString, subtitle);
        Series s = show(1);
        if (!year.isEmpty())
            s.year = year;
        if (!releaseDate.isEmpty())
            s.releaseDate = releaseDate;
        if (!rating.isEmpty())
            s.rating = rating;
        // A missing subtitle is folded into an empty string, to match the table's way of writing
        // "none".
        QCOMPARE(_seriesSubtitle(s, std::nullopt).value_or(QString()), subtitle);
        // An enrichment's rating comes first.
        EnrichedContent enrichment;
        // 6.04 rounds to "6.0". This runs for each row, so it must win over valid, unreadable and
        // zero ratings alike; only the ending is compared because the year in front varies.
        enrichment.rating = 6.04;
        QVERIFY(_seriesSubtitle(s, enrichment)->endsWith(QStringLiteral("6.0 / 10")));
    }

    // A missing enrichment and a blank title both count as no title, which lets a caller fall back
    // to the series' own name; otherwise the blanks around it are trimmed.
    void cleanEnrichedTitle()
    {
        QVERIFY(!_cleanEnrichedTitle(std::nullopt));
        EnrichedContent e;
        e.title = QStringLiteral("  ");
        QVERIFY(!_cleanEnrichedTitle(e));
        e.title = QStringLiteral("  Dark  ");
        QCOMPARE(_cleanEnrichedTitle(e), QStringLiteral("Dark"));
    }

    // Thirty matches go in and 18 come out. Only the first two carry a vote: 7.46 to show rounding
    // and 12 to show the cap at 10; the rest have 0 and so no subtitle.
    void trendingKeepsEighteen()
    {
        QList<MatchedTrendingShow> trending;
        for (int i = 0; i < 30; ++i)
            trending.append(MatchedTrendingShow {tmdb(500 + i,
                                                     i == 0       ? 7.46
                                                         : i == 1 ? 12
                                                                  : 0,
                                                     QStringLiteral("/p%1.jpg").arg(i)),
                show(i + 1)});
        const std::optional<SeriesRailData> rail = _seriesTrendingDiscoverySection(trending);
        QVERIFY(rail);
        QCOMPARE(rail->title, QStringLiteral("Trending series"));
        QCOMPARE(rail->cards.size(), 18);
        // Cards and sequence are cut to the same length, because a card's index is also its place
        // in the sequence handed to the detail.
        QCOMPARE(rail->sequence.size(), 18);
        // The card takes its title from the TMDB show (500), not from the matched series, which is
        // named "Show 1".
        QCOMPARE(rail->cards.first().title, QStringLiteral("Tmdb 500"));
        QCOMPARE(rail->cards.first().subtitle, QStringLiteral("7.5 / 10"));
        QCOMPARE(rail->cards.at(1).subtitle, QStringLiteral("10.0 / 10"));
        QVERIFY(!rail->cards.at(2).subtitle);
        QVERIFY(rail->cards.first().coverUrl->endsWith(QStringLiteral("/t/p/w500/p0.jpg")));
        // No matches means no rail at all, not a rail without cards.
        QVERIFY(!_seriesTrendingDiscoverySection({}));
    }

    // Rows of movies only are left out; each kept row shows its first 18 shows.
    void historyRows()
    {
        // The braces fill title, movies and shows in that order, so this row has one movie and no
        // shows.
        BecauseYouWatchedRow movies {QStringLiteral("Dune"), {MatchedRecommendedMovie {}}, {}};
        BecauseYouWatchedRow series {QStringLiteral("Dark"), {}, {}};
        for (int i = 0; i < 20; ++i)
            series.shows.append(MatchedRecommendedShow {tmdb(700 + i), show(70 + i)});
        QVERIFY(_seriesHistoryDiscoverySections({movies}).isEmpty());
        const QList<SeriesRailData> rails = _seriesHistoryDiscoverySections({movies, series});
        QCOMPARE(rails.size(), 1);
        QCOMPARE(rails.first().title, QStringLiteral("Because you watched Dark"));
        QCOMPARE(rails.first().cards.size(), 18);
        // The 20 shows have ids 70 to 89; keeping the first 18 makes the last one 70 + 17 = 87.
        QCOMPARE(rails.first().sequence.last().seriesId, 87);
        QCOMPARE(rails.first().cards.first().title, QStringLiteral("Tmdb 700"));
    }

    // The catalog column drives must-watch, new arrivals and genres together, while the history
    // always answers. Titles are listed in the order the rails must appear.
    void sections_data()
    {
        QTest::addColumn<State>("trending");
        QTest::addColumn<State>("catalog");
        QTest::addColumn<bool>("movieOnlyHistory");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("everything") << State::data << State::data << false
                                    << QStringList {"Trending series", "Must-watch", "New arrivals", "Popular Drama",
                                           "Because you watched Dark"};
        // The first catalog section loading stands for the sections below it.
        QTest::addRow("loading catalog rails")
            << State::data << State::loading << false << QStringList {"Trending series", "<loading>"};
        // Trending loading stands for the sections below it too: settling empty, it would leave
        // a blank rail above them.
        QTest::addRow("loading trending rail") << State::loading << State::data << false << QStringList {"<loading>"};
        // A failed section is left out without a loading rail, so it does not hold back the
        // history below it.
        QTest::addRow("failing sections show nothing")
            << State::failing << State::failing << false << QStringList {"Because you watched Dark"};
        QTest::addRow("movie-only history")
            << State::data << State::data << true
            << QStringList {"Trending series", "Must-watch", "New arrivals", "Popular Drama"};
    }
    // Overrides the providers in a fresh scope first, then builds the services and the model on
    // it, so the model never sees the real providers for these sections.
    void sections()
    {
        QFETCH(State, trending);
        QFETCH(State, catalog);
        QFETCH(bool, movieOnlyHistory);
        QFETCH(QStringList, titles);
        Scope scope;
        fixed(scope, trending_keys::matchedShows, trending,
            QList<MatchedTrendingShow> {MatchedTrendingShow {tmdb(9), show(9)}});
        fixed(scope, series_discovery_keys::mustWatch, catalog, shows(18));
        fixed(scope, series_discovery_keys::newArrivals, catalog, shows(3, 40));
        // The second genre has no shows, and the expected titles have no "Popular Empty": a genre
        // without series gets no rail.
        fixed(scope, series_discovery_keys::popularGenres, catalog,
            QList<SeriesGenreDiscoveryRail> {{QStringLiteral("Drama"), shows(8, 60)}, {QStringLiteral("Empty"), {}}});
        BecauseYouWatchedRow row {QStringLiteral("Dark"), {}, {}};
        if (movieOnlyHistory)
            row.movies.append(MatchedRecommendedMovie {});
        else
            row.shows.append(MatchedRecommendedShow {tmdb(77, 6.5), show(77)});
        installBecauseYouWatched(scope, {row});

        SeriesServices services(scope);
        SeriesDiscoveryBodyModel model;
        model.setServices(&services);
        // Providers answer asynchronously, so the titles are polled until they settle on the
        // expected list.
        QTRY_COMPARE(titlesOf(model), titles);
        // A rail rebuilt with the same series keeps its object. (A failed section asked again
        // loads, and stands for the sections below it meanwhile.)
        if (!model.sections().isEmpty() && catalog != State::failing) {
            // In the rows that get here, the first rail is trending's or a loading one. Refreshing
            // new arrivals must therefore leave a neighbouring rail's object as it was, compared
            // here by address.
            const SeriesDiscoveryRail *first = model.sections().first();
            seriesDiscoveryNewArrivalsProvider(scope)->refresh();
            QTest::qWait(20);
            QCOMPARE(model.sections().first(), first);
        }
    }

    // Follows one card through its stages: the catalogue's own texts at once, then the provider's
    // cover, then the official title and rating, and last the request for another copy's cover.
    void cardAsksOnceWhenVisible()
    {
        Scope scope;
        SeriesServices services(scope);
        // Starts at -1, which is no valid index, so the check for 1 at the end can only pass if
        // the callback ran.
        int opened = -1;
        QList<Series> openedSequence;
        services.showSeriesDetailDialog = [&](const Series &, const QList<Series> &items, int index) {
            opened = index;
            openedSequence = items;
        };
        Series series = show(5, QStringLiteral("Raw Name"));
        series.cover = QStringLiteral("http://panel.test/5.jpg");
        series.year = QStringLiteral("2014");
        // Two series in the rail let the card sit at index 1, so a mix-up with the first entry
        // would show.
        SeriesDiscoveryRail rail(_seriesCatalogRail(QStringLiteral("Must-watch"), {show(4), series}), false);

        SeriesDiscoveryCardState card;
        int providerAsks = 0;
        int variantAsks = 0;
        // Holds back the official answer so that the provider's cover can be observed on its own
        // first.
        TestGate official;
        // Nothing is cached, which forces the card to go through the asynchronous lookups.
        card.cachedOfficialFor = [](const Series &) { return std::optional<EnrichedContent>(); };
        card.providerCoverFor = [&](Series) -> QCoro::Task<std::optional<QString>> {
            ++providerAsks;
            co_return QStringLiteral("http://panel.test/detail-5.jpg");
        };
        card.officialArtworkFor = [&](Series) -> QCoro::Task<std::optional<EnrichedContent>> {
            co_await TestGate::wait(&official);
            // This answer has a title and a rating but no poster, and the missing poster is what
            // leads to the variant request.
            EnrichedContent e;
            e.title = QStringLiteral(" Official Title ");
            e.rating = 7.0;
            co_return e;
        };
        card.variantCoverFor = [&](Series) -> QCoro::Task<std::optional<QString>> {
            ++variantAsks;
            co_return std::nullopt;
        };
        card.setRail(&rail);
        card.setIndex(1);
        card.setServices(&services);
        QCOMPARE(card.title(), QStringLiteral("Raw Name"));
        QCOMPARE(card.coverUrl(), QStringLiteral("http://panel.test/5.jpg"));
        QCOMPARE(card.subtitle(), QStringLiteral("2014"));
        QCOMPARE(card.visibilityKey(), QStringLiteral("series-discovery-5-null"));

        card.setVisibleFraction(0.06); // not above the threshold
        QVERIFY(!card.resolved());
        // Both calls are above the threshold; the count of one provider request below shows that
        // the second does not ask again.
        card.setVisibleFraction(0.5);
        card.setVisibleFraction(0.9);
        QTRY_COMPARE(card.coverUrl(), QStringLiteral("http://panel.test/detail-5.jpg"));
        official.open();
        // The blanks around the title are trimmed, and the subtitle now joins the catalogue's year
        // with the official rating.
        QTRY_COMPARE(card.title(), QStringLiteral("Official Title"));
        QCOMPARE(card.subtitle(), QStringLiteral("2014 - 7.0 / 10"));
        QTRY_COMPARE(variantAsks, 1); // no official cover: another copy's cover is asked
        QCOMPARE(providerAsks, 1);

        card.open();
        // The callback gets the card's own index along with the whole rail, not just the tapped
        // series.
        QCOMPARE(opened, 1);
        QCOMPARE(openedSequence.size(), 2);
    }

    // A TMDB poster wins whichever answer comes first, and is never replaced afterwards.
    void officialPosterIsNeverReplaced()
    {
        SeriesDiscoveryRail rail(_seriesCatalogRail(QStringLiteral("New arrivals"), {show(1)}), false);
        // Dereferencing is valid because a poster path is given; the same URL is both the answer
        // fed in and the cover expected.
        const QString official = *tmdb(1, 0, QStringLiteral("/official.jpg")).posterUrl();
        SeriesDiscoveryCardState card;
        // Makes the provider's answer arrive after the official poster, the order in which it
        // could overwrite it.
        TestGate provider;
        card.cachedOfficialFor = [](const Series &) { return std::optional<EnrichedContent>(); };
        card.providerCoverFor = [&](Series) -> QCoro::Task<std::optional<QString>> {
            co_await TestGate::wait(&provider);
            co_return QStringLiteral("http://panel.test/late.jpg");
        };
        card.officialArtworkFor = [official](Series) -> QCoro::Task<std::optional<EnrichedContent>> {
            EnrichedContent e;
            e.title = QStringLiteral("Show 1");
            e.posterUrl = official;
            co_return e;
        };
        bool variantAsked = false;
        card.variantCoverFor = [&](Series) -> QCoro::Task<std::optional<QString>> {
            variantAsked = true;
            co_return std::nullopt;
        };
        card.setRail(&rail);
        card.setIndex(0);
        card.setVisibleFraction(1);
        QTRY_COMPARE(card.coverUrl(), official);
        provider.open();
        // The expected result is no change, so there is nothing to poll for; the wait gives the
        // late answer time to arrive.
        QTest::qWait(20);
        QCOMPARE(card.coverUrl(), official);
        // With an official poster in hand there is no reason to look for another copy's cover.
        QVERIFY(!variantAsked);
    }

    // Changes the index while a cover request for series 1 is still waiting on its gate, then lets
    // the answer through; it must not land on series 2.
    void lateAnswerForAnotherSeriesIsDropped()
    {
        SeriesDiscoveryRail rail(_seriesCatalogRail(QStringLiteral("New arrivals"), {show(1), show(2)}), false);
        SeriesDiscoveryCardState card;
        TestGate answer;
        card.cachedOfficialFor = [](const Series &) { return std::optional<EnrichedContent>(); };
        card.providerCoverFor = [&](Series) -> QCoro::Task<std::optional<QString>> {
            co_await TestGate::wait(&answer);
            co_return QStringLiteral("http://panel.test/late.jpg");
        };
        // This lookup and the next one answer with nothing, so the late cover is the only thing
        // that could alter the card.
        card.officialArtworkFor = [](Series) -> QCoro::Task<std::optional<EnrichedContent>> { co_return std::nullopt; };
        card.variantCoverFor = [](Series) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        card.setRail(&rail);
        card.setIndex(0);
        card.setVisibleFraction(1);
        card.setIndex(1); // the card now shows series 2
        answer.open();
        QTest::qWait(20);
        QCOMPARE(card.seriesId(), 2);
        QVERIFY(card.coverUrl() != QStringLiteral("http://panel.test/late.jpg"));
    }

    // A card from the trending section already carries its TMDB title and poster, so it counts as
    // resolved from the start.
    void tmdbCardAsksNothing()
    {
        SeriesRailData data
            = *_seriesTrendingDiscoverySection({MatchedTrendingShow {tmdb(1, 5, QStringLiteral("/a.jpg")), show(1)}});
        SeriesDiscoveryRail rail(data, false);
        SeriesDiscoveryCardState card;
        bool asked = false;
        card.cachedOfficialFor = [](const Series &) { return std::optional<EnrichedContent>(); };
        card.officialArtworkFor = [&](Series) -> QCoro::Task<std::optional<EnrichedContent>> {
            asked = true;
            co_return std::nullopt;
        };
        card.setRail(&rail);
        card.setIndex(0);
        // Checked before the card becomes visible, which shows that the resolved state comes from
        // the rail's data and not from a lookup.
        QVERIFY(card.resolved());
        card.setVisibleFraction(1);
        QTest::qWait(10);
        QVERIFY(!asked);
        // The title is still the TMDB one, not "Show 1" from the matched series.
        QCOMPARE(card.title(), QStringLiteral("Tmdb 1"));
    }
};

QTEST_MAIN(SeriesDiscoveryPageTest)
#include "tst_series_discovery_page.moc"
