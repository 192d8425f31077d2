// The Movies and Series Discovery bodies under every order in which their sections arrive: each
// section first or last, answering, empty, failing, or running again, the others top down or
// bottom up, with another playlist or profile before or in between, and the viewer switching the
// language or leaving the page and coming back. One rule holds for every order: a rail once on
// show never changes its row (every row is one rail high, so its row is its place on the page)
// nor its title while the catalog and the language stay the same, a move of the viewer's keeps
// every rail on show in its row, and after a change of catalog no rail of the catalog before is
// on show.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/media/trending/trending_providers.h"
#include "core/models/credential_notifier.h"
#include "features/series/series_discovery_body.h"
#include "features/vod/vod_discovery_body.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"

#include <QScopeGuard>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A section's provider that loads until the test settles it, then answers what it was given
// or fails; running again, it keeps its value or lets go of it. It does not follow the
// catalog's generation by itself: its value stays the one read under the catalog before until
// the test settles it again.
template<typename T> struct Answer {
    std::optional<T> value;
    bool fails = false;
    bool forgets = false;
};

template<typename T> QCoro::Task<T> settledAnswer(std::shared_ptr<Answer<T>> answer)
{
    if (answer->fails)
        throw AppException(QStringLiteral("no rails"));
    if (!answer->value)
        throw StayLoading {answer->forgets};
    co_return *answer->value;
}

template<typename T> class Settling {
public:
    void install(Scope &scope, const QString &key)
    {
        const auto answer = m_answer;
        m_provider = new CatalogViewProvider<T>([answer](ViewRun) { return settledAnswer<T>(answer); }, &scope);
        scope.override(key, m_provider);
        m_provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    }
    void installHistory(Scope &scope)
    {
        const auto answer = m_answer;
        m_provider = new BecauseYouWatchedProvider([answer]() { return settledAnswer<T>(answer); }, &scope);
        scope.override(because_you_watched_keys::rows, m_provider);
        m_provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    }
    void settle(T value)
    {
        *m_answer = Answer<T> {std::move(value)};
        m_provider->refresh();
    }
    void fail()
    {
        *m_answer = Answer<T> {std::nullopt, true};
        m_provider->refresh();
    }
    void runAgain(bool forgets)
    {
        *m_answer = Answer<T> {std::nullopt, false, forgets};
        m_provider->refresh();
    }
    ProviderBase *provider() const { return m_provider; }

private:
    std::shared_ptr<Answer<T>> m_answer = std::make_shared<Answer<T>>();
    ProviderBase *m_provider = nullptr;
};

// What differs between the two bodies. A title's id tells its catalog: the thousands.
struct Movies {
    using Model = VodDiscoveryBodyModel;
    using Rail = VodDiscoveryRail;
    using Services = VodServices;
    using Title = Movie;
    using Trending = MatchedTrendingMovie;
    using Genre = VodGenreDiscoveryRail;
    static inline const QString trendingKey = trending_keys::matchedMovies;
    static inline const QString mustWatchKey = vod_discovery_keys::mustWatch;
    static inline const QString newArrivalsKey = vod_discovery_keys::newArrivals;
    static inline const QString genresKey = vod_discovery_keys::popularGenres;

    static Movie title(std::int64_t id)
    {
        Movie m;
        m.streamId = id;
        m.name = QStringLiteral("Film %1").arg(id);
        return m;
    }
    static std::int64_t idOf(const Rail &rail) { return rail.card(0)->movie.streamId; }
    static TmdbMovie tmdb(std::int64_t id)
    {
        TmdbMovie tmdb;
        tmdb.id = id;
        tmdb.title = QStringLiteral("Tmdb %1").arg(id);
        return tmdb;
    }
    static Trending trending(std::int64_t id) { return {tmdb(id), title(id)}; }
    static BecauseYouWatchedRow history(const QString &watched, std::int64_t id)
    {
        return {watched, {MatchedRecommendedMovie {tmdb(id), title(id)}}, {}};
    }
};

struct Shows {
    using Model = SeriesDiscoveryBodyModel;
    using Rail = SeriesDiscoveryRail;
    using Services = SeriesServices;
    using Title = Series;
    using Trending = MatchedTrendingShow;
    using Genre = SeriesGenreDiscoveryRail;
    static inline const QString trendingKey = trending_keys::matchedShows;
    static inline const QString mustWatchKey = series_discovery_keys::mustWatch;
    static inline const QString newArrivalsKey = series_discovery_keys::newArrivals;
    static inline const QString genresKey = series_discovery_keys::popularGenres;

    static Series title(std::int64_t id)
    {
        Series s;
        s.seriesId = id;
        s.name = QStringLiteral("Show %1").arg(id);
        return s;
    }
    static std::int64_t idOf(const Rail &rail) { return rail.card(0)->series.seriesId; }
    static TmdbShow tmdb(std::int64_t id)
    {
        TmdbShow tmdb;
        tmdb.id = id;
        tmdb.name = QStringLiteral("Tmdb %1").arg(id);
        return tmdb;
    }
    static Trending trending(std::int64_t id) { return {tmdb(id), title(id)}; }
    static BecauseYouWatchedRow history(const QString &watched, std::int64_t id)
    {
        return {watched, {}, {MatchedRecommendedShow {tmdb(id), title(id)}}};
    }
};

template<typename Body> QList<typename Body::Title> titles(int count, std::int64_t first)
{
    QList<typename Body::Title> out;
    for (int i = 0; i < count; ++i)
        out.append(Body::title(first + i));
    return out;
}

// A rail's slot, told by its first card: each section answers titles of its own hundred (the
// thousands tell the catalog, "again" adds a hundred).
template<typename Body> QString slotOf(const typename Body::Rail &rail)
{
    switch (Body::idOf(rail) % 100) {
    case 8:
    case 9:
        return QStringLiteral("trending");
    case 10:
        return QStringLiteral("mustWatch");
    case 20:
        return QStringLiteral("newArrivals");
    case 30:
        return QStringLiteral("genre:Action");
    case 40:
        return QStringLiteral("genre:Comedy");
    case 50:
        return QStringLiteral("genre:Horror");
    case 77:
        return QStringLiteral("history:Dune");
    case 78:
        return QStringLiteral("history:Dark");
    default:
        return QStringLiteral("unknown");
    }
}

// The rule, checked on every change of the body: a rail on show (by its slot) stays in the row
// it first showed in, within one catalog, keeps its title, and shows titles of the catalog open
// now. Across a move of the viewer's (another language, leaving the page and coming back) every
// rail on show before it is on show after it, in its row, with its title in the new language.
template<typename Body> struct PlaceWatch {
    int catalog = 0;
    QHash<QString, qsizetype> rows;
    QHash<QString, QString> titles;
    QStringList faults;
    bool anyShown = false;

    void newCatalog()
    {
        ++catalog;
        rows.clear();
        titles.clear();
        anyShown = false;
    }
    // The rails on show now, by slot: (row, title).
    static QHash<QString, QPair<qsizetype, QString>> onShow(const typename Body::Model &model)
    {
        QHash<QString, QPair<qsizetype, QString>> out;
        const auto &rails = model.sections();
        for (qsizetype row = 0; row < rails.size(); ++row) {
            const typename Body::Rail *rail = rails.at(row);
            if (!rail->isLoading() && rail->count() > 0)
                out.insert(slotOf<Body>(*rail), {row, rail->title()});
        }
        return out;
    }
    void check(const typename Body::Model &model, const QString &step)
    {
        const auto &rails = model.sections();
        for (qsizetype row = 0; row < rails.size(); ++row) {
            const typename Body::Rail *rail = rails.at(row);
            if (rail->isLoading() || rail->count() == 0)
                continue;
            anyShown = true;
            if (Body::idOf(*rail) / 1000 != catalog) {
                faults.append(QStringLiteral("%1: %2 of the catalog before on show").arg(step, rail->title()));
                continue;
            }
            const QString slot = slotOf<Body>(*rail);
            const qsizetype was = rows.value(slot, row);
            if (was != row)
                faults.append(
                    QStringLiteral("%1: %2 moved from row %3 to %4").arg(step, rail->title()).arg(was).arg(row));
            rows.insert(slot, was);
            // Another language retitles every rail; the move's own check reads the new titles.
            const QString title = step == u"language" ? rail->title() : titles.value(slot, rail->title());
            if (title != rail->title())
                faults.append(QStringLiteral("%1: %2 became %3").arg(step, title, rail->title()));
            titles.insert(slot, title);
        }
    }
    // After a move: what was on show before is on show in its row, titled in the language now.
    void checkMove(
        const QHash<QString, QPair<qsizetype, QString>> &before, const typename Body::Model &model, const QString &step)
    {
        const auto after = onShow(model);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const auto now = after.value(it.key(), {-1, QString()});
            if (now.first != it->first) {
                faults.append(QStringLiteral("%1: %2 in row %3 went (row now %4)")
                                  .arg(step, it->second)
                                  .arg(it->first)
                                  .arg(now.first));
                continue;
            }
            if (it.key().startsWith(u"history:")) {
                const QString expected = Body::Model::tr("Because you watched ") + it.key().mid(8);
                if (now.second != expected)
                    faults.append(QStringLiteral("%1: %2 reads %3").arg(step, expected, now.second));
            }
            titles.insert(it.key(), now.second);
        }
    }
};

// Walks `steps` on one body. "<section>" answers with rails, "<section> again" with its other
// rails (trending and must-watch other titles, a genre ranked before the first ones, a newer
// "Because you watched" row first), "<section> empty" with none, "<section> fails" fails,
// "<section> reruns" runs again keeping its value and "<section> reruns forgetting" letting go
// of it; "playlist" and "profile" open another catalog, whose titles the later steps answer.
// Each walk starts in a catalog of its own: the profile p1 with a playlist named by `walkId`.
template<typename Body> void walk(ScopedLocalStorage &env, const QString &walkId, const QStringList &steps)
{
    Scope &scope = *env.scope;
    activeProfileIdProvider(scope)->activate(QStringLiteral("p1"), *env.local);
    QVERIFY(usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("panel.test", walkId, "pw")));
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
    const QHash<QString, ProviderBase *> providers {{QStringLiteral("trending"), trending.provider()},
        {QStringLiteral("mustWatch"), mustWatch.provider()}, {QStringLiteral("newArrivals"), newArrivals.provider()},
        {QStringLiteral("genres"), genres.provider()}, {QStringLiteral("history"), history.provider()}};

    typename Body::Services services(scope);
    PlaceWatch<Body> watch;
    watch.newCatalog();
    QString step;
    // The page's loader makes the body anew when the viewer comes back to it.
    std::unique_ptr<typename Body::Model> model;
    const auto openBody = [&] {
        model = std::make_unique<typename Body::Model>();
        QObject::connect(model.get(), &Body::Model::sectionsChanged, model.get(), [&] { watch.check(*model, step); });
        model->setServices(&services);
    };
    openBody();
    bool french = false;
    const auto english = qScopeGuard([&] {
        if (french)
            AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
    });

    for (const QString &current : steps) {
        step = current;
        if (step == u"language" || step == u"away") {
            // Titles are translated where the rails are made: the move must not shift them.
            const auto before = PlaceWatch<Body>::onShow(*model);
            if (step == u"language") {
                french = !french;
                QVERIFY(AppTranslations::instance().install(AppLocale(QString::fromLatin1(french ? "fr" : "en"))));
            } else {
                model.reset();
                openBody();
            }
            QCoreApplication::processEvents();
            watch.checkMove(before, *model, step);
            continue;
        }
        const std::int64_t base = 1000 * watch.catalog;
        const QString section = step.section(u' ', 0, 0);
        const QString how = step.section(u' ', 1);
        const auto genre = [base](const char *label, std::int64_t first) {
            return typename Body::Genre {QString::fromLatin1(label), titles<Body>(8, base + first)};
        };
        if (section == u"playlist" || section == u"profile") {
            watch.newCatalog();
            if (section == u"playlist")
                QVERIFY(
                    usePlaylist(scope, QStringLiteral("p1"), Credential::fromXtreamInput("other.test", walkId, "pw2")));
            else
                activeProfileIdProvider(scope)->activate(QStringLiteral("p2"), *env.local);
            QCoreApplication::processEvents();
            watch.check(*model, step);
            continue;
        }
        ProviderBase *provider = providers.value(section);
        QVERIFY2(provider, qPrintable(step));
        const bool again = how == u"again";
        if (how == u"reruns" || how == u"reruns forgetting") {
            const bool forgets = how.endsWith(u"forgetting");
            if (section == u"trending")
                trending.runAgain(forgets);
            else if (section == u"mustWatch")
                mustWatch.runAgain(forgets);
            else if (section == u"newArrivals")
                newArrivals.runAgain(forgets);
            else if (section == u"genres")
                genres.runAgain(forgets);
            else
                history.runAgain(forgets);
            QTRY_VERIFY2(provider->isLoading() && !(forgets && provider->holdsValue()), qPrintable(step));
        } else if (how == u"fails") {
            if (section == u"trending")
                trending.fail();
            else if (section == u"mustWatch")
                mustWatch.fail();
            else if (section == u"newArrivals")
                newArrivals.fail();
            else if (section == u"genres")
                genres.fail();
            else
                history.fail();
            QTRY_VERIFY2(!provider->isLoading() && provider->hasError(), qPrintable(step));
        } else {
            QVERIFY2(how.isEmpty() || again || how == u"empty", qPrintable(step));
            const bool empty = how == u"empty";
            const std::int64_t other = again ? 100 : 0;
            if (section == u"trending") {
                trending.settle(empty ? QList<typename Body::Trending> {}
                                      : QList {Body::trending(base + other + 9), Body::trending(base + other + 8)});
            } else if (section == u"mustWatch") {
                mustWatch.settle(empty ? QList<typename Body::Title> {} : titles<Body>(6, base + other + 10));
            } else if (section == u"newArrivals") {
                newArrivals.settle(empty ? QList<typename Body::Title> {} : titles<Body>(4, base + other + 20));
            } else if (section == u"genres") {
                genres.settle(empty ? QList<typename Body::Genre> {}
                        : again     ? QList {genre("Horror", 50), genre("Comedy", 40), genre("Action", 30)}
                                    : QList {genre("Action", 30), genre("Comedy", 40)});
            } else {
                const BecauseYouWatchedRow dune = Body::history(QStringLiteral("Dune"), base + 77);
                history.settle(empty ? QList<BecauseYouWatchedRow> {}
                        : again      ? QList {Body::history(QStringLiteral("Dark"), base + 78), dune}
                                     : QList {dune});
            }
            QTRY_VERIFY2(!provider->isLoading() && !provider->hasError(), qPrintable(step));
        }
        watch.check(*model, step);
    }
    QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join(u"\n")));
    // The rule holds for an empty page too: the body showed the open catalog's rails.
    QVERIFY(watch.anyShown);
}

} // namespace

class DiscoveryBodyPlacesTest : public QObject {
    Q_OBJECT

    // One storage for every row (each row opens a catalog of its own): opening one per row
    // took most of the test's time.
    ScopedLocalStorage m_env;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.open(false, QStringLiteral("p1"))); }
    void cleanupTestCase() { m_env.close(); }

    void aShownRailNeverMoves_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("steps");
        const QStringList sections {"trending", "mustWatch", "newArrivals", "genres", "history"};
        struct Fate {
            const char *name;
            QStringList arrival; // where the section arrives among the others
            QStringList later; // once every other section answered
        };
        const QList<Fate> fates {
            {"answers", {"%1"}, {}},
            {"answers empty", {"%1 empty"}, {}},
            {"fails", {"%1 fails"}, {}},
            {"fails, then runs again", {"%1 fails"}, {"%1 reruns", "%1 again"}},
            {"runs again keeping its rails", {"%1"}, {"%1 reruns", "%1 again"}},
            {"runs again without its rails", {"%1"}, {"%1 reruns forgetting", "%1 again"}},
        };
        const auto filled = [](const QStringList &steps, const QString &section) {
            QStringList out;
            for (const QString &step : steps)
                out.append(step.arg(section));
            return out;
        };
        // Another catalog: "" none; the first catalog's sections all answered, then another
        // playlist or profile; or another playlist when half of the first catalog's answered.
        // A move of the viewer's: another language, or away to a search or a category and back,
        // midway or once every section answered.
        const QStringList changes {"", "after another playlist", "after another profile", "another playlist midway",
            "language midway", "language at the end", "away midway", "away at the end"};
        for (const char *body : {"movies", "series"}) {
            for (const QString &section : sections) {
                QStringList others = sections;
                others.removeOne(section);
                for (const Fate &fate : fates) {
                    for (const bool first : {true, false}) {
                        for (const bool topDown : {true, false}) {
                            QStringList order = topDown ? others : QStringList(others.crbegin(), others.crend());
                            if (first)
                                order = filled(fate.arrival, section) + order;
                            else
                                order += filled(fate.arrival, section);
                            order += filled(fate.later, section);
                            for (const QString &change : changes) {
                                QStringList steps = order;
                                if (change == u"after another playlist")
                                    steps = sections + QStringList {"playlist"} + order;
                                else if (change == u"after another profile")
                                    steps = sections + QStringList {"profile"} + order;
                                else if (change == u"another playlist midway")
                                    steps = order.mid(0, order.size() / 2) + QStringList {"playlist"} + order;
                                else if (change.endsWith(u"midway"))
                                    steps.insert(order.size() / 2, change.section(u' ', 0, 0));
                                else if (change.endsWith(u"at the end"))
                                    steps += QStringList {change.section(u' ', 0, 0), "history again"};
                                QTest::addRow("%s: %s %s, %s, the others %s%s%s", body, qPrintable(section), fate.name,
                                    first ? "first" : "last", topDown ? "top down" : "bottom up",
                                    change.isEmpty() ? "" : "; ", qPrintable(change))
                                    << QString::fromLatin1(body) << steps;
                            }
                        }
                    }
                }
            }
        }
    }
    void aShownRailNeverMoves()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, steps);
        const QString walkId = QString::fromLatin1(QTest::currentDataTag());
        if (body == u"movies")
            walk<Movies>(m_env, walkId, steps);
        else
            walk<Shows>(m_env, walkId, steps);
    }
};

QTEST_MAIN(DiscoveryBodyPlacesTest)
#include "tst_discovery_body_places.moc"
