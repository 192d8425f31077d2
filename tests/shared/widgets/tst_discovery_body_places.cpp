// The Movies and Series Discovery bodies across a change of catalog (another playlist, another
// profile): a place held for a rail of the catalog before never stays in the new catalog's body,
// whose rails lay out from the top with its own genres; within the new catalog a rail on show
// keeps its place again.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "features/series/series_discovery_body.h"
#include "features/vod/vod_discovery_body.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A section's provider that loads until the test settles it, then answers what it was given
// (a later answer comes as its next run). It does not follow the catalog's generation by
// itself: the test says when it reloads, keeping its value meanwhile or letting go of it.
template<typename T> struct Answer {
    std::optional<T> value;
    bool forgets = false;
};

template<typename T> QCoro::Task<T> settledAnswer(std::shared_ptr<Answer<T>> answer)
{
    if (!answer->value)
        throw StayLoading {answer->forgets};
    co_return *answer->value;
}

template<typename T> class Settling {
public:
    void install(Scope &scope, const QString &key)
    {
        const auto answer = m_answer;
        auto *provider = new CatalogViewProvider<T>([answer](ViewRun) { return settledAnswer<T>(answer); }, &scope);
        provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        scope.override(key, provider);
        m_provider = provider;
    }
    void installHistory(Scope &scope)
    {
        const auto answer = m_answer;
        auto *provider = new BecauseYouWatchedProvider([answer]() { return settledAnswer<T>(answer); }, &scope);
        scope.override(because_you_watched_keys::rows, provider);
        m_provider = provider;
    }
    void settle(T value)
    {
        m_answer->value = std::move(value);
        m_provider->refresh();
    }
    void reload(bool forgets)
    {
        m_answer->value.reset();
        m_answer->forgets = forgets;
        m_provider->refresh();
    }
    ProviderBase *provider() const { return m_provider; }

private:
    std::shared_ptr<Answer<T>> m_answer = std::make_shared<Answer<T>>();
    ProviderBase *m_provider = nullptr;
};

// What differs between the two bodies. Titles are numbered from `first`; a genre rail holds
// eight of them.
struct Movies {
    using Model = VodDiscoveryBodyModel;
    using Services = VodServices;
    using Title = Movie;
    using Trending = MatchedTrendingMovie;
    using Genre = VodGenreDiscoveryRail;
    static inline const QString trendingKey = trending_keys::matchedMovies;
    static inline const QString mustWatchKey = vod_discovery_keys::mustWatch;
    static inline const QString newArrivalsKey = vod_discovery_keys::newArrivals;
    static inline const QString genresKey = vod_discovery_keys::popularGenres;
    static constexpr const char *trendingTitle = "Trending movies";

    static Movie title(std::int64_t id)
    {
        Movie m;
        m.streamId = id;
        m.name = QStringLiteral("Film %1").arg(id);
        return m;
    }
    static Trending trending(std::int64_t id)
    {
        TmdbMovie tmdb;
        tmdb.id = id;
        tmdb.title = QStringLiteral("Tmdb %1").arg(id);
        return {tmdb, title(id)};
    }
    static BecauseYouWatchedRow history(const QString &watched, std::int64_t id)
    {
        TmdbMovie tmdb;
        tmdb.id = id;
        tmdb.title = QStringLiteral("Tmdb %1").arg(id);
        return {watched, {MatchedRecommendedMovie {tmdb, title(id)}}, {}};
    }
};

struct Shows {
    using Model = SeriesDiscoveryBodyModel;
    using Services = SeriesServices;
    using Title = Series;
    using Trending = MatchedTrendingShow;
    using Genre = SeriesGenreDiscoveryRail;
    static inline const QString trendingKey = trending_keys::matchedShows;
    static inline const QString mustWatchKey = series_discovery_keys::mustWatch;
    static inline const QString newArrivalsKey = series_discovery_keys::newArrivals;
    static inline const QString genresKey = series_discovery_keys::popularGenres;
    static constexpr const char *trendingTitle = "Trending series";

    static Series title(std::int64_t id)
    {
        Series s;
        s.seriesId = id;
        s.name = QStringLiteral("Show %1").arg(id);
        return s;
    }
    static Trending trending(std::int64_t id)
    {
        TmdbShow tmdb;
        tmdb.id = id;
        tmdb.name = QStringLiteral("Tmdb %1").arg(id);
        return {tmdb, title(id)};
    }
    static BecauseYouWatchedRow history(const QString &watched, std::int64_t id)
    {
        TmdbShow tmdb;
        tmdb.id = id;
        tmdb.name = QStringLiteral("Tmdb %1").arg(id);
        return {watched, {}, {MatchedRecommendedShow {tmdb, title(id)}}};
    }
};

template<typename Body> QList<typename Body::Title> titles(int count, std::int64_t first)
{
    QList<typename Body::Title> out;
    for (int i = 0; i < count; ++i)
        out.append(Body::title(first + i));
    return out;
}

// "Trending" for the trending rail, "<loading>" and "<held>" for a loading rail and a held place.
template<typename Body> QStringList titlesOf(const typename Body::Model &model)
{
    QStringList out;
    for (const auto *rail : model.sections())
        out.append(rail->isLoading()                                  ? QStringLiteral("<loading>")
                : rail->count() == 0                                  ? QStringLiteral("<held>")
                : rail->title() == QLatin1String(Body::trendingTitle) ? QStringLiteral("Trending")
                                                                      : rail->title());
    return out;
}

// Walks `steps` on one body. The first catalog ("A") shows every section: trending, must-watch,
// new arrivals, Action and Comedy, "Because you watched Dune". The steps ending in " B" settle one
// section of the next catalog: no trending title ("trending B empty", or two with "trending B"),
// other must-watch titles, no new arrival, the genres Comedy, Horror and Drama, and "Because you
// watched Dark". "playlist" and "profile" change the catalog; "reload" and "forget" make every
// section load again, keeping its value or letting go of it.
template<typename Body> void walk(const QStringList &steps, const QStringList &expected)
{
    ScopedLocalStorage env;
    QVERIFY(env.open(false, QStringLiteral("p1")));
    Scope &scope = *env.scope;
    QVERIFY(usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("panel.test", "ann", "pw")));
    Settling<QList<typename Body::Trending>> trending;
    Settling<QList<typename Body::Title>> mustWatch;
    Settling<QList<typename Body::Title>> newArrivals;
    Settling<QList<typename Body::Genre>> genres;
    Settling<QList<BecauseYouWatchedRow>> history;
    trending.install(scope, Body::trendingKey);
    mustWatch.install(scope, Body::mustWatchKey);
    newArrivals.install(scope, Body::newArrivalsKey);
    genres.install(scope, Body::genresKey);
    history.installHistory(scope);
    const QList<ProviderBase *> all {
        trending.provider(), mustWatch.provider(), newArrivals.provider(), genres.provider(), history.provider()};

    typename Body::Services services(scope);
    typename Body::Model model;
    model.setServices(&services);

    const auto genre = [](const char *label, std::int64_t first) {
        return typename Body::Genre {QString::fromLatin1(label), titles<Body>(8, first)};
    };
    for (const QString &step : steps) {
        QList<ProviderBase *> settling;
        if (step == u"A") {
            trending.settle({Body::trending(9), Body::trending(8)});
            mustWatch.settle(titles<Body>(6, 10));
            newArrivals.settle(titles<Body>(4, 20));
            genres.settle({genre("Action", 30), genre("Comedy", 40)});
            history.settle({Body::history(QStringLiteral("Dune"), 77)});
            settling = all;
        } else if (step == u"playlist") {
            QVERIFY(usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("other.test", "bob", "pw2")));
        } else if (step == u"profile") {
            activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *env.local);
        } else if (step == u"reload" || step == u"forget") {
            const bool forgets = step == u"forget";
            trending.reload(forgets);
            mustWatch.reload(forgets);
            newArrivals.reload(forgets);
            genres.reload(forgets);
            history.reload(forgets);
            for (const ProviderBase *provider : all)
                QTRY_VERIFY2(provider->isLoading() && provider->holdsValue() != forgets, qPrintable(step));
        } else if (step == u"trending B") {
            trending.settle({Body::trending(109), Body::trending(108)});
            settling = {trending.provider()};
        } else if (step == u"trending B empty") {
            trending.settle({});
            settling = {trending.provider()};
        } else if (step == u"mustWatch B") {
            mustWatch.settle(titles<Body>(6, 210));
            settling = {mustWatch.provider()};
        } else if (step == u"newArrivals B") {
            newArrivals.settle({});
            settling = {newArrivals.provider()};
        } else if (step == u"genres B") {
            genres.settle({genre("Comedy", 240), genre("Horror", 250), genre("Drama", 260)});
            settling = {genres.provider()};
        } else if (step == u"history B") {
            history.settle({Body::history(QStringLiteral("Dark"), 277)});
            settling = {history.provider()};
        } else {
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
        }
        for (const ProviderBase *provider : std::as_const(settling))
            QTRY_VERIFY2(!provider->isLoading(), qPrintable(step));
    }
    // Joined, so a failure shows the whole page.
    QCOMPARE(titlesOf<Body>(model).join(u" | "), expected.join(u" | "));
}

} // namespace

class DiscoveryBodyPlacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placesHoldWithinOneCatalog_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        const QStringList catalogB {"mustWatch B", "newArrivals B", "genres B", "history B"};
        // The next catalog laid out from the top: no place of the catalog before, its own genres.
        const QStringList fresh {
            "Must-watch", "Popular Comedy", "Popular Horror", "Popular Drama", "Because you watched Dark"};
        for (const char *body : {"movies", "series"}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", body, name) << QString::fromLatin1(body);
            };
            // Each section answers again one by one, the old catalog's values showing until then.
            row("another playlist, the sections answered again")
                << QStringList {"A", "playlist"} + catalogB + QStringList {"trending B empty"} << fresh;
            row("another profile, the sections answered again")
                << QStringList {"A", "profile"} + catalogB + QStringList {"trending B empty"} << fresh;
            row("another playlist, the sections reloading with the old values")
                << QStringList {"A", "playlist", "reload"} + catalogB + QStringList {"trending B empty"} << fresh;
            // The body shows loading rails before the next catalog's sections arrive: within the
            // next catalog, trending settling empty once the rails below it show holds its place.
            row("another playlist, loading first, trending last and empty") << QStringList {"A", "playlist", "forget"}
                    + catalogB + QStringList {"trending B empty"} << QStringList {"<held>"} + fresh;
            // Within the next catalog as within the first: a shown trending rail that goes leaves
            // its place held.
            row("another profile, trending shown, then empty") << QStringList {"A", "profile", "trending B"} + catalogB
                    + QStringList {"trending B empty"} << QStringList {"<held>"} + fresh;
        }
    }
    void placesHoldWithinOneCatalog()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        if (body == u"movies")
            walk<Movies>(steps, titles);
        else
            walk<Shows>(steps, titles);
    }
};

QTEST_MAIN(DiscoveryBodyPlacesTest)
#include "tst_discovery_body_places.moc"
