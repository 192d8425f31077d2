// The hero banner and carousel without a window: which titles the hero shows (matched, stored,
// TMDB, none), when the carousel may show (its backdrops precached, generations dropping stale
// runs), what the buttons do (resume position, safe route, the catalog or the "still being
// prepared" snack), and the carousel's active card and ambient colour.

#include "catalog_view_fixture.h"
#include "test_gate.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog_providers/home_catalog_providers.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/media/trending/home_hero_backdrop.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "features/home/hero/home_hero_banner.h"
#include "features/home/hero/home_hero_carousel.h"
#include "shared/home/home_prefetch.h"
#include "shared/widgets/app_snack_host.h"

#include <QUrlQuery>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

class RecordingPrecacher final : public HomeImagePrecacher {
public:
    QStringList loaded;
    QCoro::Task<bool> precache(QPointer<QQuickItem>, QString url) override
    {
        loaded.append(url);
        co_return !url.contains(QStringLiteral("broken"));
    }
};

MatchedTrendingMovie matched(qint64 id, bool backdrop = true)
{
    MatchedTrendingMovie match;
    match.tmdb.id = 9000 + id;
    match.tmdb.title = QStringLiteral("Hero %1").arg(id);
    match.tmdb.overview = QStringLiteral("Overview %1").arg(id);
    match.tmdb.voteAverage = 6.84;
    match.tmdb.posterPath = QStringLiteral("/p%1.jpg").arg(id);
    if (backdrop)
        match.tmdb.backdropPath = QStringLiteral("/b%1.jpg").arg(id);
    match.tmdb.genreIds = {878, 28};
    match.iptv.streamId = id;
    match.iptv.name = QStringLiteral("Film & Co %1").arg(id);
    match.iptv.duration = QStringLiteral("01:45:00");
    return match;
}

QList<MatchedTrendingMovie> matchedList(int count, qint64 first = 1, bool backdrops = true)
{
    QList<MatchedTrendingMovie> out;
    for (int i = 0; i < count; ++i)
        out.append(matched(first + i, backdrops));
    return out;
}

QList<TmdbMovie> trendingList(int count)
{
    QList<TmdbMovie> out;
    for (int i = 0; i < count; ++i) {
        TmdbMovie movie;
        movie.id = 500 + i;
        movie.title = QStringLiteral("Trending %1").arg(i);
        movie.backdropPath = QStringLiteral("/t%1.jpg").arg(i);
        out.append(movie);
    }
    return out;
}

QHash<QString, QString> queryOf(const QString &location)
{
    QHash<QString, QString> out;
    const QUrlQuery query(location.section(QLatin1Char('?'), 1));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

QCoro::Task<QSet<QString>> heldRefresh(TestGate *gate)
{
    co_await TestGate::wait(gate);
    co_return QSet<QString> {};
}

} // namespace

class HomeHeroBannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    std::unique_ptr<FakeFrameClock> frames;
    std::unique_ptr<HomeServices> services;
    RecordingPrecacher *precacher = nullptr;
    QStringList pushed;
    QStringList went;
    QList<QPair<Movie, int>> details;

    Scope &scope() { return fixture->scope(); }

    // The lists the stand-ins answer; an error for a list that is absent.
    void install(std::optional<QList<MatchedTrendingMovie>> fresh, std::optional<QList<MatchedTrendingMovie>> cached,
        std::optional<QList<TmdbMovie>> trending, std::optional<bool> hasMovies = true)
    {
        const auto view = [](std::optional<QList<MatchedTrendingMovie>> list) {
            return new MatchedTrendingMoviesProvider([list](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> {
                if (!list)
                    throw AppException(QStringLiteral("no matches"));
                co_return *list;
            });
        };
        scope().override(trending_keys::matchedMovies, view(fresh));
        scope().override(trending_keys::cachedMovies, view(cached));
        auto *raw = new TrendingMoviesProvider([trending]() -> QCoro::Task<QList<TmdbMovie>> {
            if (!trending)
                throw AppException(QStringLiteral("unreachable"));
            co_return *trending;
        });
        raw->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        scope().override(trending_keys::trendingMovies, raw);
        scope().override(
            catalog_view_keys::homeHasMovies, new BoolViewProvider([hasMovies](ViewRun) -> QCoro::Task<bool> {
                if (!hasMovies)
                    throw AppException(QStringLiteral("no catalog"));
                co_return *hasMovies;
            }));
    }

    void flushFrames(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i) {
            CatalogViewFixture::settle(5);
            frames->frame();
        }
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        frames = std::make_unique<FakeFrameClock>();
        services = std::make_unique<HomeServices>(scope());
        services->frameClock = frames.get();
        pushed.clear();
        went.clear();
        details.clear();
        services->pushRoute = [this](const QString &location) { pushed.append(location); };
        services->goRoute = [this](const QString &location) { went.append(location); };
        services->showVodDetailDialog = [this](const Movie &movie, const QList<Movie> &items, int) {
            details.append({movie, int(items.size())});
        };
        precacher = new RecordingPrecacher;
        scope().override(kHomeImagePrecacherKey, precacher);
    }
    void cleanup()
    {
        services.reset();
        fixture.reset();
    }

    void choosesTheTitles_data()
    {
        QTest::addColumn<int>("fresh"); // -1: failed
        QTest::addColumn<int>("cached");
        QTest::addColumn<int>("trending"); // -1: unreachable
        QTest::addColumn<int>("hasMovies"); // -1: failed
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<int>("loads"); // backdrops precached before the carousel shows
        QTest::addRow("25 matched: 18") << 25 << 0 << 20 << 1 << "hero" << 18 << "matched_1" << 5;
        QTest::addRow("fresh empty, cached") << 0 << 4 << 20 << 1 << "hero" << 4 << "matched_1" << 0;
        QTest::addRow("fresh failed, cached") << -1 << 3 << 20 << 1 << "hero" << 3 << "matched_1" << 0;
        QTest::addRow("20 trending: 8") << 0 << 0 << 20 << 1 << "hero" << 8 << "tmdb_500" << 5;
        QTest::addRow("catalog check failed: TMDB") << 0 << 0 << 2 << -1 << "hero" << 2 << "tmdb_500" << 2;
        QTest::addRow("no movies: no hero") << 0 << 0 << 20 << 0 << "none" << 0 << "" << 0;
        // A refresh of the same playlist left no movie: the pairs stored before it are titles
        // the catalog no longer holds.
        QTest::addRow("no movies, pairs stored before: no hero") << 0 << 4 << 20 << 0 << "none" << 0 << "" << 0;
        QTest::addRow("TMDB unreachable: empty frame") << 0 << 0 << -1 << 1 << "frame" << 0 << "" << 0;
        QTest::addRow("TMDB empty: empty frame") << -1 << 0 << 0 << 1 << "frame" << 0 << "" << 0;
    }
    void choosesTheTitles()
    {
        QFETCH(int, fresh);
        QFETCH(int, cached);
        QFETCH(int, trending);
        QFETCH(int, hasMovies);
        QFETCH(QString, state);
        QFETCH(int, items);
        QFETCH(QString, firstId);
        QFETCH(int, loads);
        install(fresh < 0 ? std::nullopt : std::optional(matchedList(fresh)), matchedList(cached),
            trending < 0 ? std::nullopt : std::optional(trendingList(trending)),
            hasMovies < 0 ? std::nullopt : std::optional(hasMovies == 1));
        HomeHeroBanner banner;
        banner.setServices(services.get());
        QTRY_COMPARE(banner.state(), state);
        QCOMPARE(banner.heroItems().size(), items);
        if (items == 0)
            return;
        QCOMPARE(banner.heroItems().first().id, firstId);
        const QVariantMap first = banner.items().first().toMap();
        QCOMPARE(first.value(QStringLiteral("ratingLabel")).toString(),
            firstId.startsWith(u"matched") ? QStringLiteral("6.8") : QString());
        // The first five backdrops are loaded, one per frame, before the carousel shows.
        flushFrames();
        QTRY_VERIFY(banner.isReady());
        QCOMPARE(precacher->loaded.size(), loads);
        for (const QString &url : std::as_const(precacher->loaded))
            QVERIFY(url.contains(QStringLiteral("/w1920/")));
    }

    // The stored list shows at once; the same titles keep the carousel; others start over.
    void cachedThenFresh()
    {
        QList<MatchedTrendingMovie> fresh = matchedList(3);
        install(QList<MatchedTrendingMovie> {}, matchedList(3), trendingList(2));
        HomeHeroBanner banner;
        banner.setServices(services.get());
        QTRY_VERIFY(banner.isReady());
        QCOMPARE(banner.key(), QStringLiteral("matched_1,2,3"));
        QVERIFY(precacher->loaded.isEmpty());
        // Same ids in the same order (another overview): still ready, nothing loaded.
        fresh[0].tmdb.overview = QStringLiteral("New text");
        scope().override(trending_keys::matchedMovies,
            new MatchedTrendingMoviesProvider(
                [fresh](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> { co_return fresh; }));
        banner.setServices(nullptr);
        banner.setServices(services.get());
        QTRY_COMPARE(
            banner.items().first().toMap().value(QStringLiteral("overview")).toString(), QStringLiteral("New text"));
        QVERIFY(banner.isReady());
        // Other titles: the loading frame until their backdrops are cached.
        const QList<MatchedTrendingMovie> other = matchedList(3, 10);
        scope().override(trending_keys::matchedMovies,
            new MatchedTrendingMoviesProvider(
                [other](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> { co_return other; }));
        banner.setServices(nullptr);
        banner.setServices(services.get());
        QTRY_COMPARE(banner.key(), QStringLiteral("matched_10,11,12"));
        QVERIFY(!banner.isReady());
        flushFrames();
        QTRY_VERIFY(banner.isReady());
        QCOMPARE(precacher->loaded.size(), 3);
    }

    // The session flag shows the carousel at once; a stale precache run never marks it ready.
    void sessionFlagAndMissingBackdrops()
    {
        install(matchedList(5, 1, false), QList<MatchedTrendingMovie> {}, trendingList(2));
        HomeHeroBanner banner;
        banner.setServices(services.get());
        QTRY_COMPARE(banner.state(), QStringLiteral("hero"));
        // All backdrops missing: ready right after the first frame, nothing loaded.
        QVERIFY(!banner.isReady());
        frames->frame();
        QTRY_VERIFY(banner.isReady());
        QVERIFY(precacher->loaded.isEmpty());

        homeHeroSessionBackdropPrecachedProvider(scope())->markDone();
        const QList<MatchedTrendingMovie> other = matchedList(2, 30);
        scope().override(trending_keys::matchedMovies,
            new MatchedTrendingMoviesProvider(
                [other](ViewRun) -> QCoro::Task<QList<MatchedTrendingMovie>> { co_return other; }));
        banner.setServices(nullptr);
        banner.setServices(services.get());
        QTRY_COMPARE(banner.key(), QStringLiteral("matched_30,31"));
        QVERIFY(banner.isReady());
        flushFrames();
        QVERIFY(precacher->loaded.isEmpty());
    }

    // Watch plays the catalog movie from its saved position; the route's values are encoded and
    // a missing or unsafe extension becomes mp4; Details opens the dialog alone.
    void matchedActions_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expectedExt");
        // The history entry's name (none: never watched) and the resume it gives.
        QTest::addColumn<QString>("watchedAs");
        QTest::addColumn<QString>("resume");
        QTest::addRow("history resume") << "mkv"
                                        << "mkv" << QStringLiteral("Film & Co 1") << QStringLiteral("61000");
        QTest::addRow("never watched, no extension") << QString() << "mp4" << QString() << QStringLiteral("0");
        QTest::addRow("unsafe extension") << "mp4&x=1"
                                          << "mp4" << QStringLiteral("Film & Co 1") << QStringLiteral("61000");
        // Sent or cast from a card that showed the slide's TMDB name.
        QTest::addRow("history under the TMDB name") << "mkv"
                                                     << "mkv" << QStringLiteral("Hero 1") << QStringLiteral("61000");
        // Another playlist's film under the same id is not this film's history.
        QTest::addRow("another film under the same id")
            << "mkv"
            << "mkv" << QStringLiteral("Crimson Tide Rising") << QStringLiteral("0");
    }
    void matchedActions()
    {
        QFETCH(QString, ext);
        QFETCH(QString, expectedExt);
        QFETCH(QString, watchedAs);
        QFETCH(QString, resume);
        const bool watched = !watchedAs.isEmpty();
        if (watched) {
            const QVariantMap entry {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("id"), 1},
                {QStringLiteral("name"), watchedAs}, {QStringLiteral("lastPositionMs"), 61000.7},
                {QStringLiteral("progress"), 0.3}};
            testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory)
                ->putNow(kViewProfile + QLatin1Char('|') + WatchHistoryNotifier::entryKey(entry), entry);
            watchHistoryProvider(scope())->invalidate();
        }
        QList<MatchedTrendingMovie> list = matchedList(2);
        list[0].iptv.containerExtension = ext.isNull() ? std::nullopt : std::optional(ext);
        install(list, QList<MatchedTrendingMovie> {}, trendingList(2));
        HomeHeroBanner banner;
        banner.setServices(services.get());
        QTRY_COMPARE(banner.state(), QStringLiteral("hero"));
        if (watched)
            QTRY_VERIFY(watchHistoryProvider(scope())->hasValue());
        banner.setServices(nullptr);
        banner.setServices(services.get());
        banner.play(0);
        QCOMPARE(pushed.size(), 1);
        QVERIFY(pushed.first().startsWith(QStringLiteral("/player/movie/1?")));
        const QHash<QString, QString> query = queryOf(pushed.first());
        QCOMPARE(query.value(QStringLiteral("ext")), expectedExt);
        QCOMPARE(query.value(QStringLiteral("title")), QStringLiteral("Film & Co 1"));
        QCOMPARE(query.value(QStringLiteral("resume")), resume);
        QCOMPARE(query.value(QStringLiteral("poster")), QStringLiteral("https://image.tmdb.org/t/p/w500/p1.jpg"));
        banner.details(1);
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().first.streamId, 2);
        QCOMPARE(details.first().second, 0);
        banner.play(7);
        QCOMPARE(pushed.size(), 1);
    }

    // TMDB slides during the first load: "Preparing", and the snack while the refresh runs,
    // else the movie catalog.
    void tmdbFallbackActions_data()
    {
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("playlist");
        QTest::addRow("refresh running") << true << true;
        QTest::addRow("no refresh") << false << true;
        // The catalog tabs would be empty: both buttons open the playlist dialog instead.
        QTest::addRow("no playlist") << false << false;
    }
    void tmdbFallbackActions()
    {
        QFETCH(bool, refreshing);
        QFETCH(bool, playlist);
        int dialogs = 0;
        services->openPlaylistDialog = [&dialogs](QQuickItem *) { ++dialogs; };
        TestGate hold;
        PlaylistRefreshDependencies deps;
        deps.refreshXtream = [&hold](XtreamRefreshInputs) { return heldRefresh(&hold); };
        deps.reportError = [](std::exception_ptr, const QString &) {};
        auto *engine = new PlaylistBackgroundRefreshNotifier(scope(), std::move(deps), &scope());
        scope().override(kPlaylistBackgroundRefreshKey, engine);
        if (playlist)
            credentialProvider(scope())->set(Credential::fromXtreamInput(
                QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));
        catalogColdWindowProvider(scope())->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        install(QList<MatchedTrendingMovie> {}, QList<MatchedTrendingMovie> {}, trendingList(3));
        HomeHeroBanner banner;
        banner.setServices(services.get());
        QTRY_COMPARE(banner.state(), QStringLiteral("hero"));
        const QVariantMap first = banner.items().first().toMap();
        QVERIFY(first.value(QStringLiteral("isPreparing")).toBool());
        QCOMPARE(
            first.value(QStringLiteral("chips")).toList().first().toMap().value(QStringLiteral("label")).toString(),
            QStringLiteral("PREPARING"));
        if (refreshing) {
            runDetached(engine->start(true, Millis(0)), QStringLiteral("test refresh"));
            QVERIFY(engine->isRefreshing());
        }
        QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        banner.play(0);
        banner.details(1);
        if (refreshing) {
            QCOMPARE(snacks.count(), 2);
            QCOMPARE(snacks.first().first().toString(),
                QStringLiteral(
                    "The playlist is still being prepared, please wait a moment before browsing the catalog."));
            QVERIFY(went.isEmpty());
            hold.open();
            QTRY_VERIFY(!engine->isRefreshing());
        } else {
            QCOMPARE(snacks.count(), 0);
            QCOMPARE(went, playlist ? (QStringList {QStringLiteral("/vod"), QStringLiteral("/vod")}) : QStringList());
        }
        QCOMPARE(dialogs, playlist ? 0 : 2);
        QVERIFY(pushed.isEmpty());
        // The window closing turns the label back.
        catalogColdWindowProvider(scope())->close();
        QTRY_VERIFY(!banner.items().first().toMap().value(QStringLiteral("isPreparing")).toBool());
    }

    // The carousel: one expanded card, a click elsewhere moves it, the same ids keep it, other
    // ids reset it; the active title is the shell's base ambient, hovered posters tint it.
    void carousel()
    {
        QStringList bases;
        QStringList tints;
        QList<QStringList> prefetched;
        int clears = 0;
        int baseClears = 0;
        services->activateShellAmbientBase = [&](const QString &url) { bases.append(url); };
        services->activateShellAmbientFromPoster = [&](const QString &url) { tints.append(url); };
        services->scheduleShellAmbientClear = [&] { ++clears; };
        services->clearShellAmbientBase = [&] { ++baseClears; };
        services->prefetchPalettes = [&](const QStringList &urls) { prefetched.append(urls); };
        const auto item = [](const QString &id, const QString &poster, const QString &backdrop = QString()) {
            return QVariant(QVariantMap {
                {QStringLiteral("id"), id}, {QStringLiteral("paletteUrl"), poster.isEmpty() ? backdrop : poster}});
        };
        auto carousel = std::make_unique<HomeHeroCarousel>();
        carousel->setServices(services.get());
        QSignalSpy scrolls(carousel.get(), &HomeHeroCarousel::scrollToIndexRequested);
        QSignalSpy jumps(carousel.get(), &HomeHeroCarousel::jumpToStartRequested);

        // One item: its card is active; a backdrop-only item tints the shell with its backdrop.
        carousel->setItems({item(QStringLiteral("a"), QString(), QStringLiteral("http://img.test/a-backdrop.jpg"))});
        QCOMPARE(carousel->activeIndex(), 0);
        QVERIFY(bases.isEmpty());
        frames->frame();
        QCOMPARE(bases, (QStringList {QStringLiteral("http://img.test/a-backdrop.jpg")}));
        QCOMPARE(jumps.count(), 0);

        const QVariantList three {item(QStringLiteral("a"), QStringLiteral("pa")),
            item(QStringLiteral("b"), QStringLiteral("pb")), item(QStringLiteral("c"), QStringLiteral("pc"))};
        carousel->setItems(three);
        frames->frame();
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(bases.last(), QStringLiteral("pa"));

        carousel->selectIndex(2);
        QCOMPARE(carousel->activeIndex(), 2);
        QCOMPARE(bases.last(), QStringLiteral("pc"));
        QCOMPARE(prefetched.last(), (QStringList {QStringLiteral("pb"), QStringLiteral("pc")}));
        frames->frame();
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(scrolls.first().first().toInt(), 2);
        carousel->selectIndex(3);
        carousel->selectIndex(-1);
        QCOMPARE(carousel->activeIndex(), 2);

        // Same ids: the active card stays; a reorder resets it and jumps to the start.
        carousel->setItems(three);
        frames->frame();
        QCOMPARE(carousel->activeIndex(), 2);
        QCOMPARE(jumps.count(), 1);
        carousel->setItems({three.at(1), three.at(0), three.at(2)});
        QCOMPARE(carousel->activeIndex(), 0);
        frames->frame();
        QCOMPARE(jumps.count(), 2);
        QCOMPARE(bases.last(), QStringLiteral("pb"));

        // Card to card: each hover tints, each exit asks the shell's delayed clear.
        carousel->hoverEnter(1);
        carousel->hoverExit();
        carousel->hoverEnter(2);
        QCOMPARE(tints, (QStringList {QStringLiteral("pa"), QStringLiteral("pc")}));
        QCOMPARE(clears, 1);

        // Removal: the base goes in a later turn.
        carousel.reset();
        QCOMPARE(baseClears, 0);
        QTRY_COMPARE(baseClears, 1);
    }

    // Each card decodes its own palette when it is made and when its artwork changes, once per
    // address: the cards made again for a list with the same ids ask nothing new.
    void cardPalettes()
    {
        QStringList prefetched;
        services->prefetchPalette = [&](const QString &url) { prefetched.append(url); };
        const auto list = [](const QStringList &ids, const QStringList &palettes) {
            QVariantList items;
            for (int i = 0; i < ids.size(); ++i)
                items.append(
                    QVariantMap {{QStringLiteral("id"), ids.at(i)}, {QStringLiteral("paletteUrl"), palettes.at(i)}});
            return items;
        };
        // What the row's cards do when they are made for `items`.
        const auto makeCards = [](HomeHeroCarousel &carousel, const QVariantList &items) {
            for (int i = 0; i < items.size(); ++i)
                carousel.prefetchPalette(i, items.at(i).toMap().value(QStringLiteral("paletteUrl")).toString());
        };
        HomeHeroCarousel carousel;
        carousel.setServices(services.get());

        const QVariantList first = list({"a", "b", "c"}, {"pa", "pb", ""});
        carousel.setItems(first);
        makeCards(carousel, first);
        QCOMPARE(prefetched, (QStringList {"pa", "pb"})); // no artwork, no palette

        // The same ids again (the stored list, then the fresh one): only a changed artwork is new.
        const QVariantList fresh = list({"a", "b", "c"}, {"pa", "pb2", "pc"});
        carousel.setItems(fresh);
        makeCards(carousel, fresh);
        QCOMPARE(prefetched, (QStringList {"pa", "pb", "pb2", "pc"}));
        carousel.prefetchPalette(1, QStringLiteral("pb2"));
        QCOMPARE(prefetched.size(), 4);

        // Other ids: new cards, each asks again, whether they come before or after the list.
        prefetched.clear();
        const QVariantList other = list({"d", "a", "b", "e"}, {"pd", "pa", "pb2", "pe"});
        makeCards(carousel, other);
        carousel.setItems(other);
        QCOMPARE(prefetched, (QStringList {"pd", "pa", "pb2", "pe"}));
        prefetched.clear();
        const QVariantList again = list({"a"}, {"pa"});
        carousel.setItems(again);
        makeCards(carousel, again);
        QCOMPARE(prefetched, (QStringList {"pa"}));
        carousel.prefetchPalette(-1, QStringLiteral("px"));
        QCOMPARE(prefetched.size(), 1);
    }
};

QTEST_MAIN(HomeHeroBannerTest)
#include "tst_home_hero_banner.moc"
