// The home prefetch: its stages and their limits on the fake clock, a failing derived rail, the
// hero backdrops (two at most, the session flag, leaving while the first loads) and the genre
// rails' posters (six of each kind, movies first).

#include "catalog_view_fixture.h"

#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "shared/home/home_prefetch.h"
#include "shared/home/home_rail_sources.h"
#include "shared/platform/window_frame_clock.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Records every address and, while `hold` is set, keeps each load waiting until released.
class RecordingPrecacher final : public HomeImagePrecacher {
public:
    QStringList loaded;
    bool hold = false;
    // Set by a load that is being held. It captures a local of that coroutine, so call it only
    // while the load is still waiting.
    std::function<void()> release;

    QCoro::Task<bool> precache(QPointer<QQuickItem>, QString url) override
    {
        // Noted before any waiting, so a test can see that a load has begun while it is still
        // held.
        loaded.append(url);
        if (hold) {
            bool released = false;
            release = [&released] { released = true; };
            // Polls on the system clock, so a held load goes on after release() even in a test
            // that does not move a fake clock.
            while (!released)
                co_await sleepFor(Clock::system(), Millis(5));
        }
        co_return true;
    }
};

// Derived rails: a failing because-you-watched provider and fixed genre rows.
class FixedRails final : public HomeRailSources {
public:
    QList<HomeTitleRow> rows;
    // Stays null until the rail is first asked for, which lets a test check that the prefetch got
    // that far.
    ComputedProvider<int> *failing = nullptr;

    HomeTitleRows genreRows(Scope &) override { return {false, rows}; }
    ProviderBase *becauseYouWatchedProvider(Scope &scope) override
    {
        if (!failing) {
            failing = new ComputedProvider<int>(
                []() -> QCoro::Task<int> {
                    // The co_return below is not reached, but it makes the lambda a coroutine: the
                    // exception is then kept in the task and appears when the task is awaited, not
                    // at the call.
                    throw AppException(QStringLiteral("recommendations failed"));
                    co_return 0;
                },
                &scope);
            // Offers no delay whatever the attempt or the error, so the provider is given nothing
            // to wait for before another try.
            failing->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        }
        return failing;
    }
};

// An empty optional makes a movie without a backdrop.
TmdbMovie trendingMovie(int id, std::optional<QString> backdrop)
{
    TmdbMovie movie;
    movie.id = id;
    movie.title = QStringLiteral("Trending %1").arg(id);
    movie.backdropPath = std::move(backdrop);
    return movie;
}

} // namespace

class HomePrefetchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    // Handed to the scope by installStandIns(), which sets a new one for each case; not deleted
    // here. The same goes for rails.
    RecordingPrecacher *precacher = nullptr;
    FixedRails *rails = nullptr;
    // Read when the trending provider computes, so a change takes effect only after a refresh().
    bool trendingHangs = false;
    QList<TmdbMovie> trending;
    QList<MatchedTrendingMovie> matched;

    Scope &scope() { return fixture->scope(); }

    void installStandIns()
    {
        scope().override(
            trending_keys::trendingMovies, new TrendingMoviesProvider([this]() -> QCoro::Task<QList<TmdbMovie>> {
                // Leaves the provider without a value or an error, like a request that does not
                // answer.
                if (trendingHangs)
                    throw StayLoading {};
                // Returning through a const reference copies the list, so the member still holds
                // its movies for the next refresh.
                co_return static_cast<const QList<TmdbMovie> &>(trending);
            }));
        scope().override(trending_keys::trendingShows,
            new TrendingShowsProvider([]() -> QCoro::Task<QList<TmdbShow>> { co_return QList<TmdbShow> {}; }));
        // Serves both the fresh and the cached matches, so the two cannot disagree within a case.
        const auto matchedView = [this](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> {
            co_return static_cast<const QList<MatchedTrendingMovie> &>(matched);
        };
        scope().override(trending_keys::matchedMovies, new MatchedTrendingMoviesProvider(matchedView));
        scope().override(trending_keys::cachedMovies, new MatchedTrendingMoviesProvider(matchedView));
        precacher = new RecordingPrecacher;
        scope().override(kHomeImagePrecacherKey, precacher);
        rails = new FixedRails;
        scope().override(kHomeRailSourcesKey, rails);
    }
    // The stand-ins read their lists again (they computed once when installed).
    void refreshStandIns()
    {
        trendingMoviesProvider(scope())->refresh();
        matchedTrendingMoviesProvider(scope())->refresh();
        cachedMatchedTrendingMoviesProvider(scope())->refresh();
    }
    // Hands out a function and not a clock, because the prefetch asks for the clock again as it
    // goes; stopsWhenItsWindowGoes relies on that. The null window gives a clock that needs no
    // window on screen.
    static FrameClockSource loopFrames()
    {
        return [] { return &frameClockFor(nullptr); };
    }
    // Needed by the stage tests: without a playlist the prefetch reports no stage at all.
    void signIn()
    {
        credentialProvider(scope())->set(
            Credential::fromXtreamInput(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        // Reset before installStandIns(), because the providers compute from these members when
        // installed.
        trendingHangs = false;
        trending.clear();
        matched.clear();
        installStandIns();
    }
    void cleanup() { fixture.reset(); }

    void withoutPlaylistReportsNothing()
    {
        QList<int> stages;
        FakeClock clock;
        const auto result = runTask(prefetchHomeBootstrapData(
            scope(), [&](int stage, int) { stages.append(stage); }, loopFrames(), clock));
        QVERIFY(result.ok());
        // Having nothing to prefetch counts as success: the task answers true, and the fake clock
        // did not have to move for it.
        QVERIFY(*result.value);
        QVERIFY(stages.isEmpty());
    }

    // A hanging trending request holds stage 1 for its 8 s, no longer; a failing derived rail
    // neither fails the prefetch nor escapes it.
    void stagesRunWithinTheirLimits()
    {
        signIn();
        trendingHangs = true;
        // The provider already answered with an empty list in init(), so without this refresh the
        // request would not hang.
        trendingMoviesProvider(scope())->refresh();
        FakeClock clock;
        QList<int> stages;
        std::optional<bool> answer;
        // Kept in a named variable because the coroutine reads its captures through the lambda
        // object; a temporary would be gone after the first suspension.
        auto run = [&]() -> QCoro::Task<> {
            // Packs both numbers into one: 13 is stage 1 of 3, and 33 is stage 3 of 3.
            auto prefetch = prefetchHomeBootstrapData(
                scope(), [&](int stage, int total) { stages.append(stage * 10 + total); }, loopFrames(), clock);
            answer = co_await std::move(prefetch);
        };
        QCoro::Task<> task = run();
        // Gives the prefetch real time to reach its wait. If the fake clock moved earlier, the 8 s
        // could be counted from a later moment.
        CatalogViewFixture::settle(100);
        // One millisecond short of the limit. The single one added below makes 8000, which pins
        // the limit exactly.
        clock.advance(Millis(7999));
        CatalogViewFixture::settle(50);
        QVERIFY(stages.isEmpty());
        clock.advance(Millis(1));
        // Stage 1 ends at 8 s; the later stages may follow within the same wait.
        QTRY_VERIFY(!stages.isEmpty());
        QCOMPARE(stages.first(), 13);
        // The history settles on its own; the fresh matches answered at once.
        QTRY_VERIFY(answer.has_value());
        QVERIFY(*answer);
        QCOMPARE(stages, (QList<int> {13, 23, 33}));
        // Shows that the derived rail was really asked, so the true answer above was given in
        // spite of its failure.
        QVERIFY(rails->failing != nullptr);
        QTRY_VERIFY(rails->failing->hasError());
    }

    // The window closes while stage 1 waits: the stages stop there, without asking the gone
    // window's frame clock for a frame.
    void stopsWhenItsWindowGoes()
    {
        signIn();
        trendingHangs = true;
        trendingMoviesProvider(scope())->refresh();
        FakeClock clock;
        QList<int> stages;
        std::optional<bool> answer;
        bool windowGone = false;
        // Reads the flag on each call, so the same source gives a clock before the window goes and
        // null afterwards.
        FrameClockSource frames = [&]() { return windowGone ? nullptr : &frameClockFor(nullptr); };
        auto run = [&]() -> QCoro::Task<> {
            auto prefetch = prefetchHomeBootstrapData(
                scope(), [&](int stage, int) { stages.append(stage); }, frames, clock);
            answer = co_await std::move(prefetch);
        };
        QCoro::Task<> task = run();
        CatalogViewFixture::settle(100);
        windowGone = true;
        // Ends the wait of stage 1. The prefetch then finds no clock, answers false and does not
        // report even the stage whose limit just ran out.
        clock.advance(Millis(8000));
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!*answer);
        QVERIFY(stages.isEmpty());
    }

    void heroBackdrops_data()
    {
        QTest::addColumn<QStringList>("backdrops");
        QTest::addColumn<bool>("fromMatches");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("flag");
        QTest::addRow("matched: two of five") << QStringList {"/a.jpg", "/b.jpg", "/c.jpg"} << true << 2 << true;
        QTest::addRow("trending without matches") << QStringList {"/t.jpg"} << false << 1 << true;
        QTest::addRow("no backdrop anywhere") << QStringList {QString()} << false << 0 << false;
    }
    void heroBackdrops()
    {
        QFETCH(QStringList, backdrops);
        QFETCH(bool, fromMatches);
        QFETCH(int, loaded);
        QFETCH(bool, flag);
        QList<TmdbMovie> movies;
        // An empty string in the table stands for a movie without a backdrop and becomes an empty
        // optional here.
        for (int i = 0; i < backdrops.size(); ++i)
            movies.append(trendingMovie(
                i + 1, backdrops.at(i).isEmpty() ? std::nullopt : std::optional<QString>(backdrops.at(i))));
        // Fills one list and leaves the other empty from init(), so each row shows which source
        // the backdrops came from.
        if (fromMatches) {
            for (const TmdbMovie &movie : movies)
                matched.append({movie, movieIn(movie.id, movie.title)});
        } else {
            trending = movies;
        }
        refreshStandIns();
        QQuickItem context;
        const auto result = runTask(precacheHomeHeroBackdrops(&context, scope(), frameClockFor(nullptr)));
        QVERIFY(result.ok());
        QCOMPARE(precacher->loaded.size(), loaded);
        for (const QString &url : std::as_const(precacher->loaded))
            QVERIFY2(url.contains(u"/w1920/"), qPrintable(url));
        // The session flag follows the loads: with nothing to load it stays unset.
        QCOMPARE(homeHeroSessionBackdropPrecachedProvider(scope())->isDone(), flag);
    }

    void leavingDuringTheFirstBackdropStops()
    {
        // Three matches, so a second backdrop would be loaded if leaving went unnoticed.
        for (int i = 1; i <= 3; ++i)
            matched.append({trendingMovie(i, QStringLiteral("/b%1.jpg").arg(i)), movieIn(i, QStringLiteral("M"))});
        refreshStandIns();
        precacher->hold = true;
        auto context = std::make_unique<QQuickItem>();
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await precacheHomeHeroBackdrops(context.get(), scope(), frameClockFor(nullptr));
            done = true;
        };
        QCoro::Task<> task = run();
        // Once the address is recorded, release is set as well, since the load sets it before it
        // first suspends.
        QTRY_COMPARE(precacher->loaded.size(), 1);
        // The item goes while the load is held, and the load is released only then, so the task
        // wakes up to find its context gone.
        context.reset();
        precacher->release();
        QTRY_VERIFY(done);
        QCOMPARE(precacher->loaded.size(), 1);
        QVERIFY(!homeHeroSessionBackdropPrecachedProvider(scope())->isDone());
    }

    // Ten movies and ten series: six of each, movies first, in row order.
    void railPostersSixOfEachKind()
    {
        HomeTitleRow movies;
        HomeTitleRow series;
        series.isSeries = true;
        for (int i = 1; i <= 10; ++i) {
            Movie movie = movieIn(i, QStringLiteral("Film %1").arg(i));
            // The spaces are deliberate: the expected addresses have none, so they must be trimmed
            // before loading.
            movie.streamIcon = QStringLiteral(" http://img.test/m%1.jpg ").arg(i);
            movies.movies.append(movie);
            // Ids from 101 to 110 keep the series apart from movies 1 to 10.
            Series show = seriesIn(100 + i, QStringLiteral("Show %1").arg(i));
            show.cover = QStringLiteral("http://img.test/s%1.jpg").arg(i);
            series.series.append(show);
        }
        // The series row comes first, yet the movies are expected first, so the order must come
        // from the kind and not from the row's place.
        rails->rows = {series, movies};
        QQuickItem context;
        const auto result = runTask(precacheHomeRailPosterImages(&context, scope(), frameClockFor(nullptr)), 10000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QStringList expected;
        for (int i = 1; i <= 6; ++i)
            expected.append(QStringLiteral("http://img.test/m%1.jpg").arg(i));
        for (int i = 1; i <= 6; ++i)
            expected.append(QStringLiteral("http://img.test/s%1.jpg").arg(i));
        // Comparing whole lists checks the count, the order and the absence of items 7 to 10
        // together.
        QCOMPARE(precacher->loaded, expected);
    }
};

QTEST_MAIN(HomePrefetchTest)
#include "tst_home_prefetch.moc"
