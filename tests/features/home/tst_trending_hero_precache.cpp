// The root listener that keeps the trending hero backdrops cached: which list it takes 3 s after
// the first frame (the matches when they hold movies, else the raw trending list), and which
// later changes it follows (every new match list; raw changes only while no match exists).

#include "catalog_view_fixture.h"

#include "core/media/trending/trending_providers.h"
#include "features/home/trending_hero_precache_listener.h"
#include "shared/home/home_prefetch.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

enum class Matches { Movies, Empty, Loading, Failed };

// Accepts every address at once; the listener records what it handed over.
class AcceptingPrecacher final : public HomeImagePrecacher {
public:
    // Looks at neither the item nor the address, so a test needs no window to draw into.
    QCoro::Task<bool> precache(QPointer<QQuickItem>, QString) override { co_return true; }
};

// "/a.jpg" gives a movie with that backdrop path, an empty text one without a backdrop.
QList<TmdbMovie> moviesWith(const QStringList &backdrops, int firstId)
{
    QList<TmdbMovie> movies;
    for (int i = 0; i < backdrops.size(); ++i) {
        TmdbMovie movie;
        // Ids run on from firstId. The tests start raw lists at 1 or 50 and matches at 100 or 200,
        // so no two of their lists share an id.
        movie.id = firstId + i;
        movie.title = QStringLiteral("Trending %1").arg(movie.id);
        // Leaves the field at its default instead of assigning an empty text, which is how a movie
        // without a backdrop is modelled here.
        if (!backdrops.at(i).isEmpty())
            movie.backdropPath = backdrops.at(i);
        movies.append(movie);
    }
    return movies;
}

// The size and path of each address ("w1920/a.jpg"), so rows stay readable.
QStringList sizedPaths(const QStringList &urls)
{
    QStringList out;
    for (const QString &url : urls) {
        // The marker is five characters long, hence at + 5: an address ending in
        // "/t/p/w1920/a.jpg" becomes "w1920/a.jpg". An address without the marker is kept whole,
        // so it shows up in full in a failed comparison.
        const qsizetype at = url.indexOf(u"/t/p/");
        out.append(at < 0 ? url : url.mid(at + 5));
    }
    return out;
}

// Builds expected values in the form sizedPaths() returns: "/m1.jpg" becomes "w1920/m1.jpg".
QStringList w1920(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths)
        out.append(QStringLiteral("w1920") + path);
    return out;
}

} // namespace

// init() rebuilds the whole set-up before each data row, so no row sees another's lists or clock
// time. A test fills trending and matched, refreshes the providers that read them, and then
// watches what the listener hands over.
class TrendingHeroPrecacheTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    // services keeps plain pointers to both fakes, so they must outlive it; they are declared
    // before it and therefore destroyed after it.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakeFrameClock> frames;
    std::unique_ptr<HomeServices> services;
    QList<TmdbMovie> trending;
    QList<MatchedTrendingMovie> matched;
    Matches matchState = Matches::Movies;

    Scope &scope() { return fixture->scope(); }

    void installStandIns()
    {
        scope().override(
            trending_keys::trendingMovies, new TrendingMoviesProvider([this]() -> QCoro::Task<QList<TmdbMovie>> {
                // Returning through a const reference copies the list and leaves the member
                // filled, so a later refresh can read it again.
                co_return static_cast<const QList<TmdbMovie> &>(trending);
            }));
        auto *matches = new MatchedTrendingMoviesProvider([this](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> {
            // Both throws come before matched is read. The loading and failed rows keep "/m1.jpg"
            // in that list, so it would appear in the result if stale matches were taken.
            if (matchState == Matches::Loading)
                throw StayLoading {};
            if (matchState == Matches::Failed)
                throw AppException(QStringLiteral("matching failed"));
            co_return static_cast<const QList<MatchedTrendingMovie> &>(matched);
        });
        // An empty optional for every attempt means no retry delay, so a failed match settles as
        // an error and the wait in refreshMatches() can end.
        matches->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        scope().override(trending_keys::matchedMovies, matches);
        scope().override(kHomeImagePrecacherKey, new AcceptingPrecacher);
    }
    // Pairs each trending movie with a catalog movie of the same id and title. It only fills the
    // list; refreshMatches() has to follow.
    void setMatches(const QStringList &backdrops, int firstId = 100)
    {
        matched.clear();
        for (const TmdbMovie &movie : moviesWith(backdrops, firstId))
            matched.append({movie, movieIn(static_cast<int>(movie.id), movie.title)});
    }
    // Both stand-ins read their lists again and are waited for (a loading match never settles).
    void refreshTrending()
    {
        trendingMoviesProvider(scope())->refresh();
        QTRY_VERIFY(!trendingMoviesProvider(scope())->isLoading());
    }
    void refreshMatches()
    {
        MatchedTrendingMoviesProvider *matches = matchedTrendingMoviesProvider(scope());
        matches->refresh();
        // Waiting for isLoading() to turn false would time out in this state, so the opposite is
        // checked.
        if (matchState == Matches::Loading)
            QVERIFY(CatalogViewFixture::staysLoading(matches));
        else
            QTRY_VERIFY(!matches->isLoading());
    }
    std::unique_ptr<TrendingHeroPrecacheListener> makeListener()
    {
        auto listener = std::make_unique<TrendingHeroPrecacheListener>();
        listener->setServices(services.get());
        return listener;
    }
    // The first frame, then the 3 s; nothing goes before the delay has run out.
    void runFirstPass(TrendingHeroPrecacheListener &listener)
    {
        frames->frame();
        CatalogViewFixture::settle(20);
        // Stops one millisecond short, at 2999 ms of the 3 s, to show that nothing is handed over
        // early; the last millisecond below then reaches the delay exactly.
        clock->advance(kTrendingHeroPrecacheDelay - Millis(1));
        CatalogViewFixture::settle(20);
        QCOMPARE(listener.precached(), QStringList());
        clock->advance(Millis(1));
        CatalogViewFixture::settle(20);
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        clock = std::make_unique<FakeClock>();
        frames = std::make_unique<FakeFrameClock>();
        services = std::make_unique<HomeServices>(scope());
        services->clock = clock.get();
        services->frameClock = frames.get();
        trending.clear();
        matched.clear();
        matchState = Matches::Movies;
        installStandIns();
    }
    void cleanup()
    {
        // The services were built on the fixture's scope, so they go first.
        services.reset();
        fixture.reset();
    }

    void afterFirstFrame_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<QStringList>("matchedBackdrops");
        QTest::addColumn<QStringList>("trendingBackdrops");
        QTest::addColumn<QStringList>("expected");
        const QStringList raw {"/t1.jpg", "/t2.jpg"};
        // The five are counted before the empty ones are dropped: places one to five hold four
        // backdrops, and "/m6.jpg" in sixth place does not fill the gap.
        QTest::addRow("matches: first five, absent dropped")
            << int(Matches::Movies) << QStringList {"/m1.jpg", "", "/m3.jpg", "/m4.jpg", "/m5.jpg", "/m6.jpg"} << raw
            << w1920({"/m1.jpg", "/m3.jpg", "/m4.jpg", "/m5.jpg"});
        QTest::addRow("matches loading: raw list")
            << int(Matches::Loading) << QStringList {"/m1.jpg"} << raw << w1920(raw);
        QTest::addRow("matching failed: raw list")
            << int(Matches::Failed) << QStringList {"/m1.jpg"} << raw << w1920(raw);
        QTest::addRow("no match: raw list") << int(Matches::Empty) << QStringList {} << raw << w1920(raw);
        // Same rule for the raw list: two of the first five are empty, which leaves three, and
        // "/t6.jpg" stays out.
        QTest::addRow("raw list: first five, absent dropped")
            << int(Matches::Empty) << QStringList {} << QStringList {"", "/t2.jpg", "/t3.jpg", "/t4.jpg", "", "/t6.jpg"}
            << w1920({"/t2.jpg", "/t3.jpg", "/t4.jpg"});
        QTest::addRow("no backdrop anywhere")
            << int(Matches::Empty) << QStringList {} << QStringList {"", ""} << QStringList {};
    }
    void afterFirstFrame()
    {
        QFETCH(int, matches);
        QFETCH(QStringList, matchedBackdrops);
        QFETCH(QStringList, trendingBackdrops);
        QFETCH(QStringList, expected);
        trending = moviesWith(trendingBackdrops, 1);
        // matchState is still Movies from init(), so the refresh below settles with these matches
        // before the row's own state is applied.
        setMatches(matchedBackdrops);
        refreshTrending();
        refreshMatches();
        // Loading again or failing after holding movies: the stale movies are not taken.
        matchState = static_cast<Matches>(matches);
        if (matchState == Matches::Loading || matchState == Matches::Failed)
            refreshMatches();
        auto listener = makeListener();
        runFirstPass(*listener);
        QCOMPARE(sizedPaths(listener->precached()), expected);
    }

    // Changes after the first pass: what each new value adds to the handed-over addresses.
    void laterChanges_data()
    {
        QTest::addColumn<QStringList>("matchedBefore");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QStringList>("backdrops");
        QTest::addColumn<QStringList>("added");
        QTest::addRow("raw change while matches exist")
            << QStringList {"/m1.jpg"} << QStringLiteral("raw") << QStringList {"/n1.jpg"} << QStringList {};
        QTest::addRow("raw change without matches")
            << QStringList {} << QStringLiteral("raw") << QStringList {"/n1.jpg"} << w1920({"/n1.jpg"});
        QTest::addRow("new matches") << QStringList {"/m1.jpg"} << QStringLiteral("matched")
                                     << QStringList {"/n1.jpg", "/n2.jpg"} << w1920({"/n1.jpg", "/n2.jpg"});
        // The raw list has not changed here; "/t1.jpg" is added because the matches that hid it
        // are gone.
        QTest::addRow("matches emptied: raw list")
            << QStringList {"/m1.jpg"} << QStringLiteral("matched") << QStringList {} << w1920({"/t1.jpg"});
    }
    void laterChanges()
    {
        QFETCH(QStringList, matchedBefore);
        QFETCH(QString, changed);
        QFETCH(QStringList, backdrops);
        QFETCH(QStringList, added);
        trending = moviesWith({"/t1.jpg"}, 1);
        setMatches(matchedBefore);
        refreshTrending();
        refreshMatches();
        auto listener = makeListener();
        runFirstPass(*listener);
        const QStringList before = listener->precached();
        // Without a first pass that handed something over, the row expecting no addition would
        // pass even with a listener that does nothing.
        QVERIFY(!before.isEmpty());
        if (changed == u"raw") {
            trending = moviesWith(backdrops, 50);
            refreshTrending();
        } else {
            setMatches(backdrops, 200);
            refreshMatches();
        }
        CatalogViewFixture::settle(20);
        // precached() keeps growing, so the entries from the first pass are cut off. With one
        // entry before and three after, mid(1) leaves the two new ones.
        QCOMPARE(sizedPaths(listener->precached().mid(before.size())), added);
    }
};

QTEST_MAIN(TrendingHeroPrecacheTest)
#include "tst_trending_hero_precache.moc"
