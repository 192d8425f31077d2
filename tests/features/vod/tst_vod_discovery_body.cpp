// The Movies tab's Discovery body without a window: which sections show for loading, failing
// and empty providers, their titles and caps, that a rail on show keeps its place whatever order
// the sections settle in, the rail metrics by window width, the card subtitles and years, a
// card's artwork requests once it shows, that a card opens only in the catalog generation its
// rail was handed over in, and the body that knows the profile has no movies at all.

#include "temp_local_storage.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/utils/clock.h"
#include "features/vod/vod_discovery_body.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// An empty name gives a made-up one, so film(5) is called "Film 5" while film(5, "Raw Name") keeps
// its own. No year, rating or icon is set here; a test that needs one sets it on the returned
// movie.
Movie film(std::int64_t id, const QString &name = QString())
{
    Movie m;
    m.streamId = id;
    m.name = name.isEmpty() ? QStringLiteral("Film %1").arg(id) : name;
    return m;
}

// Stream ids run on from first: films(3, 40) holds 40, 41 and 42. A count of 0 gives an empty
// list, which is how a section that settles without a movie is made.
QList<Movie> films(int count, std::int64_t first = 1)
{
    QList<Movie> out;
    for (int i = 0; i < count; ++i)
        out.append(film(first + i));
    return out;
}

// A vote of 0 stands for no rating: the trending test expects such a card to have no subtitle.
TmdbMovie tmdb(std::int64_t id, double vote = 0, std::optional<QString> poster = std::nullopt)
{
    TmdbMovie m;
    m.id = id;
    m.title = QStringLiteral("Tmdb %1").arg(id);
    m.voteAverage = vote;
    m.posterPath = std::move(poster);
    return m;
}

// The ways a fixed provider can answer. With loading it never settles, with failing its run ends
// in an error, and with data it hands over the value it was given.
enum class State { loading, failing, data };

// The co_return makes this a coroutine, so the exceptions thrown here are kept in the task and
// reach whoever awaits it; they do not leave through the call itself. The parameters are taken by
// value and so live in the coroutine's own frame.
template<typename T> QCoro::Task<T> answer(State state, T value)
{
    // StayLoading is no error to the provider: it leaves the section loading, where the
    // AppException below makes it fail.
    if (state == State::loading)
        throw StayLoading {};
    if (state == State::failing)
        throw AppException(QStringLiteral("no rails"));
    co_return value;
}

// Overrides the provider under key with one that gives the same answer on each run. The lambda
// holds copies of state and value, so a refresh later in the test answers just as the first run
// did. Call it before the model gets its services, so that the sections read the override.
template<typename T> CatalogViewProvider<T> *fixed(Scope &scope, const QString &key, State state, T value)
{
    auto *provider = new CatalogViewProvider<T>([state, value](ViewRun) { return answer<T>(state, value); }, &scope);
    // No delay means no retry. Otherwise a failing section could start again by itself and go back
    // to loading while the test compares the rails.
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    scope.override(key, provider);
    return provider;
}

// The "because you watched" section has a provider type of its own, whose function takes no
// ViewRun, so fixed() cannot make it. It settles with the given rows; an empty list is a history
// without any title.
void installBecauseYouWatched(Scope &scope, QList<BecauseYouWatchedRow> rows)
{
    auto *provider = new BecauseYouWatchedProvider(
        [rows]() -> QCoro::Task<QList<BecauseYouWatchedRow>> {
            // The cast hands co_return a const reference, so the answer is a copy and the captured
            // rows stay whole for the provider's next run.
            co_return static_cast<const QList<BecauseYouWatchedRow> &>(rows);
        },
        &scope);
    scope.override(because_you_watched_keys::rows, provider);
}

// A section's provider that loads until the test settles it, then answers what it was given; a
// later answer comes as the provider's next run (the last one shown meanwhile).
template<typename T> QCoro::Task<T> settledAnswer(std::shared_ptr<std::optional<T>> answer, std::shared_ptr<bool> fails)
{
    // The failure is looked at first, so a section that already has an answer can still be made to
    // fail.
    if (*fails)
        throw AppException(QStringLiteral("TMDB is down"));
    // An unset optional means not settled yet. An empty list is something else: it is a settled
    // answer without movies, which is what the "trending empty" step gives.
    if (!*answer)
        throw StayLoading {};
    co_return **answer;
}

// Lets a test decide when a section settles and with what. One of the install methods has to run
// before settle() or fail(), as both refresh the provider it made. The answer and the failure flag
// sit behind shared pointers held by the provider's function too, so a change made here is seen by
// the next run.
template<typename T> class Settling {
public:
    void install(Scope &scope, const QString &key)
    {
        // Local copies let the lambda capture the shared pointers instead of this. The scope in
        // the test is declared before these objects and so outlives them; its providers must not
        // reach back into them.
        const auto answer = m_answer;
        const auto fails = m_fails;
        auto *provider
            = new CatalogViewProvider<T>([answer, fails](ViewRun) { return settledAnswer<T>(answer, fails); }, &scope);
        provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        scope.override(key, provider);
        m_provider = provider;
    }
    // The same as install() for the history section: its provider type is not a
    // CatalogViewProvider, and its key is always the same. T has to be the list of watched rows
    // here.
    void installHistory(Scope &scope)
    {
        const auto answer = m_answer;
        const auto fails = m_fails;
        auto *provider
            = new BecauseYouWatchedProvider([answer, fails]() { return settledAnswer<T>(answer, fails); }, &scope);
        scope.override(because_you_watched_keys::rows, provider);
        m_provider = provider;
    }
    void settle(T value)
    {
        *m_fails = false;
        *m_answer = std::move(value);
        // Refreshed last: the run this starts must find the new answer and the cleared failure
        // flag.
        m_provider->refresh();
    }
    // The stored answer is left alone; the flag wins over it until the next settle() clears it.
    void fail()
    {
        *m_fails = true;
        m_provider->refresh();
    }
    // The base type is enough to wait for isLoading(), so the steps of a test can treat sections
    // with different value types alike.
    ProviderBase *provider() const { return m_provider; }

private:
    std::shared_ptr<std::optional<T>> m_answer = std::make_shared<std::optional<T>>();
    std::shared_ptr<bool> m_fails = std::make_shared<bool>(false);
    // Null until an install method has run.
    ProviderBase *m_provider = nullptr;
};

// Turns the rails into a list that can be compared at one go. Loading is tested first, so a
// loading rail reads "<loading>" whatever cards it has; one that is not loading but has no card
// reads "<held>", and so cannot be mistaken for a rail with a title.
QStringList titlesOf(const VodDiscoveryBodyModel &model)
{
    QStringList out;
    for (const VodDiscoveryRail *rail : model.sections())
        out.append(rail->isLoading() ? QStringLiteral("<loading>")
                : rail->count() == 0 ? QStringLiteral("<held>")
                                     : rail->title());
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. The class has no fields, so nothing carries over from one test to the
// next. Within a test the scope is declared before the services and the model, so that it is
// destroyed after them.
class VodDiscoveryBodyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The pair 1100 and 1099 pins one breakpoint: at 1100 a card is still 270 wide, one pixel less
    // gives 250. The poster is one and a half times the card in each row, as in 300 and 450 or 210
    // and 315.
    void metrics_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rail");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("poster");
        QTest::addRow("1500") << 1500.0 << 525.0 << 300.0 << 450.0;
        QTest::addRow("1100") << 1100.0 << 490.0 << 270.0 << 405.0;
        QTest::addRow("1099") << 1099.0 << 460.0 << 250.0 << 375.0;
        QTest::addRow("759") << 759.0 << 395.0 << 210.0 << 315.0;
    }
    void metrics()
    {
        QFETCH(double, width);
        QFETCH(double, rail);
        QFETCH(double, card);
        QFETCH(double, poster);
        QCOMPARE(_vodDiscoveryRailMetrics(width), (VodDiscoveryRailMetrics {rail, card, poster}));
    }

    // An empty year or release date leaves that field unset on the movie, and a rating of 0 counts
    // as no rating. Year and rating are joined by " - " only when both are there.
    void subtitles_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("releaseDate");
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("subtitle"); // empty: none
        QTest::addRow("year and rating") << "2014"
                                         << "" << 6.0 << "2014 - 6.0 / 10";
        QTest::addRow("nothing") << ""
                                 << "" << 0.0 << "";
        // A year of "0" counts as missing, so the year is taken from the release date:
        // "2019-03-01" gives "2019".
        QTest::addRow("year from the release date") << "0"
                                                    << "2019-03-01" << 0.0 << "2019";
        // The rating is shown with one decimal, so 7.26 reads 7.3.
        QTest::addRow("year wins") << "1999"
                                   << "" << 7.26 << "1999 - 7.3 / 10";
        // A rating above the scale is held to its top: 11.0 reads "10.0 / 10".
        QTest::addRow("rating held to ten") << ""
                                            << "" << 11.0 << "10.0 / 10";
    }
    void subtitles()
    {
        QFETCH(QString, year);
        QFETCH(QString, releaseDate);
        QFETCH(double, rating);
        QFETCH(QString, subtitle);
        Movie movie = film(1);
        // Assigned only when the row has a value, so that the empty rows test a movie without a
        // year and not one whose year is an empty string.
        if (!year.isEmpty())
            movie.year = year;
        if (!releaseDate.isEmpty())
            movie.releaseDate = releaseDate;
        movie.rating = rating;
        // A movie without a subtitle gives no value at all; value_or turns that into the empty
        // string the table uses for it.
        QCOMPARE(_vodMovieSubtitle(movie, std::nullopt).value_or(QString()), subtitle);
        // An enrichment's rating comes first.
        EnrichedContent enrichment;
        // 8.04 differs from the ratings in the table and shows as 8.0, so the ending below can
        // only come from the enrichment. Only the ending is compared, because the year before it
        // changes from row to row.
        enrichment.rating = 8.04;
        QVERIFY(_vodMovieSubtitle(movie, enrichment)->endsWith(QStringLiteral("8.0 / 10")));
    }

    // Thirty matches go in and eighteen cards come out. A trending card takes its title, rating
    // and poster from the TMDB movie, not from the playlist's film: the first one is "Tmdb 500"
    // and not "Film 1".
    void trendingKeepsEighteen()
    {
        QList<MatchedTrendingMovie> trending;
        // Only the first movie gets a vote, 7.26, so that one list covers a card with a subtitle
        // and one without.
        for (int i = 0; i < 30; ++i)
            trending.append(MatchedTrendingMovie {
                tmdb(500 + i, i == 0 ? 7.26 : 0, QStringLiteral("/p%1.jpg").arg(i)), film(i + 1)});
        const std::optional<VodMovieRailData> rail = _vodTrendingDiscoverySection(trending);
        QVERIFY(rail);
        QCOMPARE(rail->cards.size(), 18);
        QCOMPARE(rail->sequence.size(), 18); // the dialog offers no next after the 18th
        QCOMPARE(rail->cards.first().title, QStringLiteral("Tmdb 500"));
        QCOMPARE(rail->cards.first().subtitle, QStringLiteral("7.3 / 10"));
        // Only the end of the address is checked: the size w500 and the poster path of the first
        // movie.
        QVERIFY(rail->cards.first().posterUrl->endsWith(QStringLiteral("/t/p/w500/p0.jpg")));
        // The second movie has a vote of 0 and so no subtitle.
        QVERIFY(!rail->cards.at(1).subtitle);
        // Without any match there is no section at all, rather than a rail with no cards.
        QVERIFY(!_vodTrendingDiscoverySection({}));
    }

    // The catalog column sets must-watch, new arrivals and the genres together. The history is not
    // a column of its own state: it settles in each row, and only what it recommends changes.
    void sections_data()
    {
        QTest::addColumn<State>("trending");
        QTest::addColumn<State>("catalog");
        QTest::addColumn<bool>("seriesOnlyHistory");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("everything") << State::data << State::data << false
                                    << QStringList {"Trending movies", "Must-watch", "New arrivals", "Popular Action",
                                           "Because you watched Dune"};
        // The first catalog section loading stands for the sections below it.
        QTest::addRow("loading catalog rails")
            << State::data << State::loading << false << QStringList {"Trending movies", "<loading>"};
        // Trending loading stands for the sections below it too: settling empty, it would leave
        // a blank rail above them.
        QTest::addRow("loading trending rail") << State::loading << State::data << false << QStringList {"<loading>"};
        QTest::addRow("failing sections show nothing")
            << State::failing << State::failing << false << QStringList {"Because you watched Dune"};
        QTest::addRow("series-only history")
            << State::data << State::data << true
            << QStringList {"Trending movies", "Must-watch", "New arrivals", "Popular Action"};
    }
    // Builds a body from fixed providers and compares the rails it ends up with, then refreshes
    // one section to see that the first rail survives the rebuild.
    void sections()
    {
        QFETCH(State, trending);
        QFETCH(State, catalog);
        QFETCH(bool, seriesOnlyHistory);
        QFETCH(QStringList, titles);
        Scope scope;
        fixed(scope, trending_keys::matchedMovies, trending,
            QList<MatchedTrendingMovie> {MatchedTrendingMovie {tmdb(9), film(9)}});
        fixed(scope, vod_discovery_keys::mustWatch, catalog, films(18));
        fixed(scope, vod_discovery_keys::newArrivals, catalog, films(3, 40));
        // The genre "Empty" has no films and must not get a rail: the expected titles hold
        // "Popular Action" and no second genre.
        fixed(scope, vod_discovery_keys::popularGenres, catalog,
            QList<VodGenreDiscoveryRail> {{QStringLiteral("Action"), films(8, 60)}, {QStringLiteral("Empty"), {}}});
        // A watched title with nothing recommended yet; one of the two branches below gives it
        // either a show or a movie.
        BecauseYouWatchedRow row {QStringLiteral("Dune"), {}, {}};
        // A title that recommends only shows has nothing for the Movies tab, so its rail must be
        // missing from the expected list.
        if (seriesOnlyHistory)
            row.shows.append(MatchedRecommendedShow {});
        else
            row.movies.append(MatchedRecommendedMovie {tmdb(77, 6.5), film(77)});
        installBecauseYouWatched(scope, {row});

        VodServices services(scope);
        VodDiscoveryBodyModel model;
        model.setServices(&services);
        // The sections settle through the event loop, so the comparison is repeated until it holds
        // or times out.
        QTRY_COMPARE(titlesOf(model), titles);
        // A rail rebuilt with the same movies keeps its object. (A failed section asked again
        // loads, and stands for the sections below it meanwhile.)
        if (!model.sections().isEmpty() && catalog != State::failing) {
            // The pointer itself is compared afterwards, not the title: a new rail object with the
            // same cards would look alike but fail here.
            const VodDiscoveryRail *first = model.sections().first();
            vodDiscoveryNewArrivalsProvider(scope)->refresh();
            QTest::qWait(20);
            QCOMPARE(model.sections().first(), first);
        }
    }

    // The sections settle in any order, and the genre rails come again in another rank with one
    // genre more: from the first rail shown on, no rail on show changes its row (every row is one
    // rail high, so its row is its place on the page), and the first one keeps its title and
    // first card. At the end every section shows in its order, the genres as first shown. A
    // section still loading stands for the sections below it: trending settling empty would leave
    // a blank rail above them, and a section arriving above rails on show waits. A genre the next
    // answer no longer has gives its place to a genre new in that answer.
    void aShownRailKeepsItsPlace_data()
    {
        // The steps are run from left to right, each one settling or failing one section. The
        // titles are what the body must show after the last step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        const QStringList firstRank {"Trending movies", "Must-watch", "New arrivals", "Popular Action",
            "Popular Comedy", "Because you watched Dune"};
        // Every rail waited for trending: the page shows the genres' later rank.
        const QStringList laterRank {"Trending movies", "Must-watch", "New arrivals", "Popular Horror",
            "Popular Comedy", "Popular Action", "Because you watched Dune"};
        // The history settles first, yet nothing may show before trending has settled, since its
        // place is at the top. So the genres still take their second rank here.
        QTest::addRow("history and genres before trending and must-watch")
            << QStringList {"history", "genres", "newArrivals", "mustWatch", "genres again", "trending"} << laterRank;
        QTest::addRow("catalog first, trending last")
            << QStringList {"mustWatch", "newArrivals", "genres", "genres again", "history", "trending"} << laterRank;
        // mid(1) drops "Trending movies" from the list, as trending settles without a movie.
        QTest::addRow("catalog first, trending last, empty") << QStringList {"mustWatch", "newArrivals", "genres",
            "genres again", "history", "trending empty"} << laterRank.mid(1);
        QTest::addRow("catalog first, trending last, failing")
            << QStringList {"mustWatch", "newArrivals", "genres", "history", "trending failing"} << firstRank.mid(1);
        // Trending coming once the rails below its place show waits: shown, it would push them down.
        QTest::addRow("trending empty, then it comes") << QStringList {"mustWatch", "newArrivals", "trending empty",
            "genres", "history", "trending"} << firstRank.mid(1);
        QTest::addRow("trending empty before any rail")
            << QStringList {"trending empty", "mustWatch", "newArrivals", "genres", "history"} << firstRank.mid(1);
        // The later answer has Action and Drama. Action keeps its row and Drama takes the one
        // Comedy had, so the history rail below does not move.
        QTest::addRow("a genre the next answer no longer has")
            << QStringList {"trending", "mustWatch", "newArrivals", "genres", "history", "genres without comedy"}
            << QStringList {"Trending movies", "Must-watch", "New arrivals", "Popular Action", "Popular Drama",
                   "Because you watched Dune"};
        // The genres are on show when they come again as Horror, Comedy and Action. Action and
        // Comedy are both still in the answer and keep their rows, so there is no row to give to
        // Horror and the first rank stays.
        QTest::addRow("trending first, history before the catalog")
            << QStringList {"trending", "history", "genres", "mustWatch", "newArrivals", "genres again"} << firstRank;
        // Ranked again before the page showed them: the page shows the later rank.
        QTest::addRow("genres ranked again while held")
            << QStringList {"genres", "genres again", "history", "trending", "newArrivals", "mustWatch"}
            << QStringList {"Trending movies", "Must-watch", "New arrivals", "Popular Horror", "Popular Comedy",
                   "Popular Action", "Because you watched Dune"};
        // The newest watched title comes first in the answer: its rail goes below those on show.
        QTest::addRow("a newer watched title") << QStringList {"trending", "mustWatch", "newArrivals", "genres",
            "history", "history newer first"} << firstRank + QStringList {"Because you watched Dark"};
    }
    // Runs the steps of one row and watches the rails at each sectionsChanged, not only at the
    // end, so that a rail which moves and later comes back is caught as well.
    void aShownRailKeepsItsPlace()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        Scope scope;
        Settling<QList<MatchedTrendingMovie>> trending;
        Settling<QList<Movie>> mustWatch;
        Settling<QList<Movie>> newArrivals;
        Settling<QList<VodGenreDiscoveryRail>> genres;
        Settling<QList<BecauseYouWatchedRow>> history;
        trending.install(scope, trending_keys::matchedMovies);
        mustWatch.install(scope, vod_discovery_keys::mustWatch);
        newArrivals.install(scope, vod_discovery_keys::newArrivals);
        genres.install(scope, vod_discovery_keys::popularGenres);
        history.installHistory(scope);

        VodServices services(scope);
        VodDiscoveryBodyModel model;
        QHash<QString, int> rowOf; // each title's row when first shown
        QString firstTitle;
        qint64 firstCard = 0;
        QStringList moves;
        // Connected before the model gets its services, so that the first rails it makes are seen
        // too. Two checks follow: one on the rails now on show, and one on the first rail, which
        // also notices when that rail is gone.
        connect(&model, &VodDiscoveryBodyModel::sectionsChanged, this, [&] {
            const QList<VodDiscoveryRail *> &rails = model.sections();
            for (int row = 0; row < rails.size(); ++row) {
                const VodDiscoveryRail *rail = rails.at(row);
                // A loading or empty rail is not on show yet, so it has no row to keep.
                if (rail->isLoading() || rail->count() == 0)
                    continue;
                if (firstTitle.isEmpty()) {
                    firstTitle = rail->title();
                    firstCard = rail->card(0)->movie.streamId;
                }
                // A title not seen before falls back to its present row and so never counts as a
                // move. One known from row 1 and now at row 2 is reported.
                const int was = rowOf.value(rail->title(), row);
                if (was != row)
                    moves.append(QStringLiteral("%1: row %2 to %3").arg(rail->title()).arg(was).arg(row));
                // The new row is kept even after a move, so that one shift is reported once and
                // not again at each later change.
                rowOf.insert(rail->title(), row);
            }
            if (!firstTitle.isEmpty()) {
                const int row = rowOf.value(firstTitle);
                // The list may have become shorter than the row the first rail had; null then
                // counts as having left it.
                const VodDiscoveryRail *rail = row < rails.size() ? rails.at(row) : nullptr;
                if (!rail || rail->isLoading() || rail->title() != firstTitle || rail->count() == 0
                    || rail->card(0)->movie.streamId != firstCard)
                    moves.append(QStringLiteral("first rail %1 left row %2").arg(firstTitle).arg(row));
            }
        });
        model.setServices(&services);

        // The two answers differ in more than their order: Action keeps films 60 to 67, Comedy
        // goes from 70 to 77 over to 71 to 78, and Horror is new and comes first.
        const QList<VodGenreDiscoveryRail> firstGenres {
            {QStringLiteral("Action"), films(8, 60)}, {QStringLiteral("Comedy"), films(8, 70)}};
        const QList<VodGenreDiscoveryRail> genresAgain {{QStringLiteral("Horror"), films(8, 80)},
            {QStringLiteral("Comedy"), films(8, 71)}, {QStringLiteral("Action"), films(8, 60)}};
        // Each step waits for its section to settle before the next one starts, so the order of
        // the steps really is the order in which the sections settle.
        for (const QString &step : std::as_const(steps)) {
            ProviderBase *settling = nullptr;
            if (step == u"trending") {
                trending.settle({MatchedTrendingMovie {tmdb(9), film(9)}, MatchedTrendingMovie {tmdb(8), film(8)}});
                settling = trending.provider();
            } else if (step == u"trending empty") {
                trending.settle({});
                settling = trending.provider();
            } else if (step == u"trending failing") {
                trending.fail();
                settling = trending.provider();
            } else if (step == u"genres without comedy") {
                genres.settle({{QStringLiteral("Action"), films(8, 60)}, {QStringLiteral("Drama"), films(8, 90)}});
                settling = genres.provider();
            } else if (step == u"mustWatch") {
                mustWatch.settle(films(18));
                settling = mustWatch.provider();
            } else if (step == u"newArrivals") {
                newArrivals.settle(films(3, 40));
                settling = newArrivals.provider();
            } else if (step == u"genres" || step == u"genres again") {
                genres.settle(step == u"genres" ? firstGenres : genresAgain);
                settling = genres.provider();
            } else if (step == u"history" || step == u"history newer first") {
                const BecauseYouWatchedRow dune {
                    QStringLiteral("Dune"), {MatchedRecommendedMovie {tmdb(77, 6.5), film(77)}}, {}};
                const BecauseYouWatchedRow dark {
                    QStringLiteral("Dark"), {MatchedRecommendedMovie {tmdb(78, 7.5), film(78)}}, {}};
                // The newer title stands in front of Dune in the answer, which would push Dune
                // down a row if the body just followed the answer.
                history.settle(step == u"history" ? QList {dune} : QList {dark, dune});
                settling = history.provider();
            }
            // A step name that matches no branch leaves this null, so a mistyped step fails with
            // its name instead of being passed over.
            QVERIFY2(settling, qPrintable(step));
            QTRY_VERIFY2(!settling->isLoading(), qPrintable(step));
        }
        QVERIFY2(moves.isEmpty(), qPrintable(moves.join(u"; ")));
        // Joined into one string each, so that a failure prints both lists whole.
        QCOMPARE(titlesOf(model).join(u" | "), titles.join(u" | "));
        // Without this the test could pass on an empty page: no rail on show means no moves
        // either.
        QVERIFY(!firstTitle.isEmpty());
    }

    // Only a body whose every section settled without a movie says the profile has none: a
    // loading or failing section may still have some.
    void noMoviesOnlyWhenEverySectionSettledEmpty_data()
    {
        // Only must-watch changes between the rows; the other sections settle empty in the test,
        // so the answer hangs on this one.
        QTest::addColumn<State>("catalog");
        // Not used by the loading and failing rows, whose provider throws before it gets to its
        // value.
        QTest::addColumn<int>("movies");
        QTest::addColumn<bool>("noMovies");
        QTest::addRow("settled, no movie") << State::data << 0 << true;
        QTest::addRow("settled with movies") << State::data << 3 << false;
        QTest::addRow("still loading") << State::loading << 0 << false;
        QTest::addRow("failing") << State::failing << 0 << false;
    }
    void noMoviesOnlyWhenEverySectionSettledEmpty()
    {
        QFETCH(State, catalog);
        QFETCH(int, movies);
        QFETCH(bool, noMovies);
        Scope scope;
        fixed(scope, trending_keys::matchedMovies, State::data, QList<MatchedTrendingMovie> {});
        fixed(scope, vod_discovery_keys::mustWatch, catalog, films(movies));
        fixed(scope, vod_discovery_keys::newArrivals, State::data, QList<Movie> {});
        fixed(scope, vod_discovery_keys::popularGenres, State::data, QList<VodGenreDiscoveryRail> {});
        installBecauseYouWatched(scope, {});
        VodServices services(scope);
        VodDiscoveryBodyModel model;
        // Made before the services are set, so that a change during the first build is counted.
        QSignalSpy changed(&model, &VodDiscoveryBodyModel::noMoviesChanged);
        model.setServices(&services);
        // A plain wait, because most rows expect nothing to happen: a check that repeats until
        // true would accept the initial false at once, before the sections had settled.
        QTest::qWait(30);
        QCOMPARE(model.hasNoMovies(), noMovies);
        // The model starts out not claiming that there are no movies, so the signal comes once
        // when that turns true and not at all otherwise. A signal for the other rows would mean
        // the body had claimed it for a moment.
        QCOMPARE(changed.size(), noMovies ? 1 : 0);
    }

    // The rows follow each new list by moves, inserts and removals: a rail in both lists is
    // never removed (its delegate stays), and only the rails left out go.
    void sectionRowsFollowTheList_data()
    {
        // Each letter is one rail and a string is the list from top to bottom, so "AC" to "ABC"
        // puts a rail between two that stay.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addRow("first rails") << ""
                                     << "ABC";
        QTest::addRow("one more at the end") << "AB"
                                             << "ABC";
        QTest::addRow("one more in the middle") << "AC"
                                                << "ABC";
        QTest::addRow("a loading rail replaced") << "AXC"
                                                 << "ABC";
        QTest::addRow("moved forward") << "ABCD"
                                       << "DABC";
        QTest::addRow("moved back") << "ABCD"
                                    << "BCDA";
        QTest::addRow("reversed, one gone, one new") << "ABCDE"
                                                     << "EDBAF";
        QTest::addRow("all gone") << "ABC"
                                  << "";
        QTest::addRow("nothing shared") << "ABC"
                                        << "DEF";
    }
    void sectionRowsFollowTheList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // One object for each letter. A letter in both lists gives the same pointer in both, which
        // is how a rail can be known as the one already shown.
        QHash<QChar, QObject *> rails;
        // Parent of the rails made below, so they are deleted with it. It is declared before the
        // rows model and so outlives it.
        QObject owner;
        const auto listOf = [&](const QString &letters) {
            QList<QObject *> list;
            for (const QChar letter : letters) {
                if (!rails.contains(letter)) {
                    rails.insert(letter, new QObject(&owner));
                    rails.value(letter)->setObjectName(letter);
                }
                list.append(rails.value(letter));
            }
            return list;
        };
        const auto lettersOf = [](const QList<QObject *> &list) {
            QString letters;
            for (const QObject *rail : list)
                letters += rail->objectName();
            return letters;
        };
        DiscoverySectionRows rows;
        // Checks the model's signals, row counts and indexes against each other at each change and
        // reports a mismatch as a test failure. A wrong move or insert is thus found even when the
        // final list is right.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.update(listOf(before));
        QCOMPARE(lettersOf(rows.rows()), before);
        QString removed;
        // Connected after the first update, so only the second one is recorded. The signal comes
        // while the rows are still in the list, which is why their names can still be read.
        connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                removed += rows.rows().at(row)->objectName();
        });
        rows.update(listOf(after));
        QCOMPARE(lettersOf(rows.rows()), after);
        // What a view reads through the model must be the same object as in the list.
        for (int row = 0; row < rows.rowCount(); ++row)
            QCOMPARE(rows.data(rows.index(row), Qt::UserRole).value<QObject *>(), rows.rows().at(row));
        QString left;
        // The rails expected to go are those in the first list and not in the second: for "ABCDE"
        // to "EDBAF" that is C alone.
        for (const QChar letter : before) {
            if (!after.contains(letter))
                left += letter;
        }
        // The order in which rows are removed is left to the model, so the letters are sorted
        // before comparing. A rail taken out and put back in would add its letter and fail.
        std::sort(removed.begin(), removed.end());
        QCOMPARE(removed, left);
    }

    // Follows one card from the playlist's own data through the artwork requests to a click. The
    // gate holds back the official answer, so the poster from the provider can be seen on the card
    // before the official title comes.
    void cardAsksOnceWhenVisible()
    {
        Scope scope;
        VodServices services(scope);
        // Starts at -1, so that a dialog which never opens cannot pass for one opened at a valid
        // index.
        int opened = -1;
        QList<Movie> openedSequence;
        services.showVodDetailDialog = [&](const Movie &, const QList<Movie> &items, int index) {
            opened = index;
            openedSequence = items;
        };
        Movie movie = film(5, QStringLiteral("Raw Name"));
        movie.streamIcon = QStringLiteral("http://panel.test/5.jpg");
        movie.year = QStringLiteral("2014");
        // The movie under test is second in the rail, so the index handed to the dialog has to be
        // 1, which a default of 0 would not show.
        VodDiscoveryRail rail(_vodCatalogRail(QStringLiteral("Must-watch"), {film(4), movie}), false);

        VodDiscoveryCardState card;
        int providerAsks = 0;
        int variantAsks = 0;
        TestGate official;
        // Nothing in the cache, so the card has to ask for the official artwork.
        card.cachedOfficialFor = [](const Movie &) { return std::optional<EnrichedContent>(); };
        card.providerPosterFor = [&](Movie) -> QCoro::Task<std::optional<QString>> {
            ++providerAsks;
            co_return QStringLiteral("http://panel.test/detail-5.jpg");
        };
        card.officialArtworkFor = [&](Movie) -> QCoro::Task<std::optional<EnrichedContent>> {
            co_await TestGate::wait(&official);
            // The answer has a title and a rating but no poster, which is what sends the card on
            // to ask for a variant's poster.
            EnrichedContent e;
            e.title = QStringLiteral("Official Title");
            e.rating = 7.0;
            co_return e;
        };
        card.variantPosterFor = [&](Movie) -> QCoro::Task<std::optional<QString>> {
            ++variantAsks;
            co_return std::nullopt;
        };
        card.setRail(&rail);
        card.setIndex(1);
        card.setServices(&services);
        // Before it has been seen, the card shows what the playlist gives: raw name, icon and
        // year.
        QCOMPARE(card.title(), QStringLiteral("Raw Name"));
        QCOMPARE(card.posterUrl(), QStringLiteral("http://panel.test/5.jpg"));
        QCOMPARE(card.subtitle(), QStringLiteral("2014"));
        QCOMPARE(card.visibilityKey(), QStringLiteral("vod-discovery-5-null"));

        card.setVisibleFraction(0.05); // not yet
        QVERIFY(!card.artworkRequested());
        // Two changes above the threshold, as in scrolling a card into view. The second must not
        // ask again, which the counts of 1 further down prove.
        card.setVisibleFraction(0.5);
        card.setVisibleFraction(0.9);
        QTRY_COMPARE(card.posterUrl(), QStringLiteral("http://panel.test/detail-5.jpg"));
        official.open();
        QTRY_COMPARE(card.title(), QStringLiteral("Official Title"));
        // The year still comes from the movie and the rating now from the official answer.
        QCOMPARE(card.subtitle(), QStringLiteral("2014 - 7.0 / 10"));
        QTRY_COMPARE(variantAsks, 1); // no official poster: another copy's poster is asked
        QCOMPARE(providerAsks, 1);

        card.open();
        QCOMPARE(opened, 1);
        // The dialog gets the whole rail as its sequence, not just the movie clicked.
        QCOMPARE(openedSequence.size(), 2);
    }

    // A click queued behind a switch of profile or playlist lands on a rail the body has not
    // rebuilt yet: its card belongs to the closed catalog and opens nothing, in the turn of the
    // change and after it. Handed over again by the body, the rail's cards open.
    void aCardOpensOnlyInTheGenerationOfItsRail_data()
    {
        QTest::addColumn<QString>("change"); // "", "profile", "profile reread", "playlist" or "replaced"
        QTest::addColumn<bool>("sameTurn"); // clicked before the event loop turns
        QTest::addColumn<bool>("handedOverAgain");
        QTest::addColumn<bool>("opens");
        QTest::addRow("nothing changed") << "" << false << false << true;
        QTest::addRow("another profile, clicked in the same turn") << "profile" << true << false << false;
        QTest::addRow("another profile, the rail not rebuilt") << "profile" << false << false << false;
        QTest::addRow("another playlist, the rail not rebuilt") << "playlist" << false << false << false;
        QTest::addRow("the same playlist's catalog replaced, the rail not rebuilt")
            << "replaced" << false << false << false;
        // Rebuilt, the body shows none of the closed profile's rails: its first row loads until
        // its section is read again under the open profile, whose rail opens.
        QTest::addRow("another profile, the old rail handed over again") << "profile" << false << true << false;
        QTest::addRow("another profile, the rail read again") << "profile reread" << false << true << true;
    }
    // Shows a rail, changes the profile, the playlist or the catalog under it, and then clicks the
    // first card. The list of opened ids tells whether the click went through.
    void aCardOpensOnlyInTheGenerationOfItsRail()
    {
        QFETCH(QString, change);
        QFETCH(bool, sameTurn);
        QFETCH(bool, handedOverAgain);
        QFETCH(bool, opens);
        // Real storage on a temporary path is needed here: the profile switch, the playlist and
        // its invalidation all go through it.
        ScopedLocalStorage env;
        QVERIFY(env.open(false, QStringLiteral("p1")));
        Scope &scope = *env.scope;
        QVERIFY(usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("panel.test", "ann", "pw")));
        // Only must-watch has films, so the first rail is must-watch and its first card is movie
        // 1.
        fixed(scope, trending_keys::matchedMovies, State::data, QList<MatchedTrendingMovie> {});
        fixed(scope, vod_discovery_keys::mustWatch, State::data, films(3));
        fixed(scope, vod_discovery_keys::newArrivals, State::data, QList<Movie> {});
        fixed(scope, vod_discovery_keys::popularGenres, State::data, QList<VodGenreDiscoveryRail> {});
        installBecauseYouWatched(scope, {});

        VodServices services(scope);
        QList<qint64> opened;
        services.showVodDetailDialog
            = [&](const Movie &movie, const QList<Movie> &, int) { opened.append(movie.streamId); };
        VodDiscoveryBodyModel model;
        model.setServices(&services);
        // The card takes its rail only once the rail is there, so that both belong to the
        // generation before the change.
        QTRY_COMPARE(titlesOf(model), QStringList {"Must-watch"});
        VodDiscoveryCardState card;
        card.cachedOfficialFor = [](const Movie &) { return std::optional<EnrichedContent>(); };
        card.setRail(model.sections().first());
        card.setIndex(0);
        card.setServices(&services);

        // Matches "profile" and "profile reread" alike: both switch to p2, and they differ only in
        // what is refreshed later.
        if (change.startsWith(u"profile"))
            activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *env.local);
        else if (change == u"playlist")
            QVERIFY(usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("other.test", "bob", "pw2")));
        else if (change == u"replaced")
            QVERIFY(runTask(PlaylistState(*env.local).setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
        // Without the wait the click comes in the same turn as the change, before queued work has
        // run.
        if (!sameTurn)
            QTest::qWait(20);
        if (handedOverAgain) {
            // Reads the other four sections again under p2, so that must-watch has a rail of the
            // new generation. Without it the first row goes on loading and the click opens
            // nothing.
            if (change.endsWith(u"reread")) {
                for (const QString &key : {trending_keys::matchedMovies, vod_discovery_keys::mustWatch,
                         vod_discovery_keys::popularGenres, because_you_watched_keys::rows})
                    qobject_cast<ProviderBase *>(scope.find(key))->refresh();
            }
            // Refreshed in both cases, so that the body has a section changing after the switch.
            vodDiscoveryNewArrivalsProvider(scope)->refresh();
            QTest::qWait(20);
            // None of the closed profile's rails is on show: the card takes the first row the
            // body shows now, a loading rail until its section is read again.
            QVERIFY(!card.rail());
            card.setRail(model.sections().first());
        }
        card.open();
        // Films start at id 1, so a click that goes through leaves exactly that id.
        QCOMPARE(opened, opens ? QList<qint64> {1} : QList<qint64> {});
    }

    // A switch of profile lets go of every section's value in the turn after it: the closed
    // profile's rails are gone from that turn, and the body's rows are made once for all the
    // sections let go, not once per section (each time the page made its rails again).
    void aSwitchDropsTheClosedRailsInOneRebuild()
    {
        ScopedLocalStorage env;
        QVERIFY(env.open(false, QStringLiteral("p1")));
        Scope &scope = *env.scope;
        FakeClock clock;
        // Has to be in place before the switch below, since it acts on the change of profile.
        releaseCatalogListsOnProfileSwitch(scope, clock);
        // p1's rails; under another profile the section reloads for ever, keeping p1's meanwhile.
        const auto perProfile = [&scope]<typename T>(const QString &key, T value) {
            auto *provider = new CatalogViewProvider<T>(
                [&scope, value](ViewRun run) {
                    ActiveProfileIdNotifier *profile = activeProfileIdProvider(scope);
                    // The watch makes the provider run again when the profile changes; without it
                    // the section would keep its settled answer and never go into loading.
                    run.watch(profile, &ActiveProfileIdNotifier::changed);
                    return answer<T>(profile->state() == u"p1" ? State::data : State::loading, value);
                },
                &scope);
            scope.override(key, provider);
        };
        // Filled in by hand with id 90 on both sides, apart from the ids used by the other
        // sections.
        MatchedTrendingMovie trendingFilm;
        trendingFilm.tmdb = tmdb(90, 7.5);
        trendingFilm.iptv = film(90);
        perProfile(trending_keys::matchedMovies, QList<MatchedTrendingMovie> {trendingFilm});
        perProfile(vod_discovery_keys::mustWatch, films(3));
        perProfile(vod_discovery_keys::newArrivals, films(3, 10));
        perProfile(
            vod_discovery_keys::popularGenres, QList<VodGenreDiscoveryRail> {{QStringLiteral("Action"), films(3, 20)}});
        installBecauseYouWatched(scope, {});

        VodServices services(scope);
        VodDiscoveryBodyModel model;
        model.setServices(&services);
        QTRY_COMPARE(
            titlesOf(model), (QStringList {"Trending movies", "Must-watch", "New arrivals", "Popular Action"}));
        // Made only after the first rails are complete, so that the count holds the rebuilds of
        // the switch alone.
        QSignalSpy rebuilt(&model, &VodDiscoveryBodyModel::sectionsChanged);

        activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *env.local);
        QTest::qWait(20);
        // With the sections all loading under p2, the first one stands for the rest, so a single
        // row is left.
        QCOMPARE(titlesOf(model), QStringList {"<loading>"});
        // Four sections with rails are let go at once; a rebuild for each would give 4 here.
        QCOMPARE(rebuilt.count(), 1);
    }

    // The card asks for movie 1's poster and is then given movie 2. When the first answer arrives
    // at last, it must not end up on the card of another movie.
    void lateAnswerForAnotherMovieIsDropped()
    {
        VodDiscoveryRail rail(_vodCatalogRail(QStringLiteral("New arrivals"), {film(1), film(2)}), false);
        VodDiscoveryCardState card;
        TestGate answer;
        card.cachedOfficialFor = [](const Movie &) { return std::optional<EnrichedContent>(); };
        card.providerPosterFor = [&](Movie) -> QCoro::Task<std::optional<QString>> {
            co_await TestGate::wait(&answer);
            co_return QStringLiteral("http://panel.test/late.jpg");
        };
        // The other two sources answer with nothing, so the late poster is the one address that
        // could wrongly appear.
        card.officialArtworkFor = [](Movie) -> QCoro::Task<std::optional<EnrichedContent>> { co_return std::nullopt; };
        card.variantPosterFor = [](Movie) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        card.setRail(&rail);
        card.setIndex(0);
        // Fully visible, which starts the request for movie 1. It now waits at the gate.
        card.setVisibleFraction(1);
        card.setIndex(1); // the card now shows movie 2
        answer.open();
        QTest::qWait(20);
        QCOMPARE(card.streamId(), 2);
        QVERIFY(card.posterUrl() != QStringLiteral("http://panel.test/late.jpg"));
    }

    // A trending card already has its title and poster from TMDB, so it counts as served as soon
    // as it has a rail and an index, and coming into view starts no request.
    void tmdbCardAsksNothing()
    {
        // The list has one match, so there is a section to dereference; only an empty list gives
        // none.
        VodMovieRailData data
            = *_vodTrendingDiscoverySection({MatchedTrendingMovie {tmdb(1, 5, QStringLiteral("/a.jpg")), film(1)}});
        VodDiscoveryRail rail(data, false);
        VodDiscoveryCardState card;
        bool asked = false;
        card.cachedOfficialFor = [](const Movie &) { return std::optional<EnrichedContent>(); };
        card.officialArtworkFor = [&](Movie) -> QCoro::Task<std::optional<EnrichedContent>> {
            asked = true;
            co_return std::nullopt;
        };
        card.setRail(&rail);
        card.setIndex(0);
        // Already true before the card has been visible at all, which is what keeps the next line
        // from asking.
        QVERIFY(card.artworkRequested());
        card.setVisibleFraction(1);
        // Gives a request that was wrongly started time to reach the flag.
        QTest::qWait(10);
        QVERIFY(!asked);
        QCOMPARE(card.title(), QStringLiteral("Tmdb 1"));
    }
};

// Makes the application object and runs the slots above. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(VodDiscoveryBodyTest)
#include "tst_vod_discovery_body.moc"
