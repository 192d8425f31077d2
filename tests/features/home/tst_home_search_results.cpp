// The home search view without a window: short texts, full groups, groups arriving apart,
// failures against no results, the in-memory search with raw sources, the worker's live
// answers (three rows, none without a live index), and titles and channels found in the catalog
// of the playlist before a change, which open and play nothing, also when they arrive or are shown
// again after the change.

#include "catalog_view_fixture.h"

#include "catalog_fixture_files.h"
#include "core/catalog/search/fuzzy_search.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/json.h"
#include "features/home/search/home_search_results.h"
#include "shared/widgets/cards/media_card_menu.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Searches the home page's three kinds, movies, series and live channels, and checks what
// HomeSearchResults shows and what a click on a row does. The answers come from two places: lists
// in memory, put into the scope by overriding the catalog providers, or index files on disk read
// through HomeSearchService. The builders below make both, with different names and ids, so a test
// can tell which one answered. A test installs its lists or files first, then calls searchFor()
// and waits for the groups, as answers arrive through the event loop. The playlist tests change
// the playlist around a search and record what opens.
QByteArray indexRow(const char *idKey, int id, const QString &name)
{
    json::Writer w;
    w.startObject().key(idKey).value(id).key("name").value(name).key("st").value(normalize(name));
    w.key("category_id").value(QStringLiteral("1")).endObject();
    return w.data();
}

// A list view answering after `delayMs`, or failing.
template<typename T> CatalogViewProvider<QList<T>> *listView(QList<T> items, int delayMs = 0, bool fail = false)
{
    // The lambda is a coroutine, and its captures live in the lambda object, not in the coroutine
    // frame; the provider has to keep that object until the sleep is over. The delay runs on the
    // system clock, so tests wait for it in real time.
    auto *provider = new CatalogViewProvider<QList<T>>([items, delayMs, fail](ViewRun) -> QCoro::Task<QList<T>> {
        if (delayMs > 0)
            co_await sleepFor(Clock::system(), Millis(delayMs));
        if (fail)
            throw AppException(QStringLiteral("catalog failed"));
        co_return items;
    });
    // An empty answer means no retry, so one exception settles the view as failed and the outcome
    // tests need not sit through repeated attempts.
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    return provider;
}

// Ids and names count from 1, so the first film is id 1, "Abba 1"; the menu targets built further
// down rely on that pair.
QList<Movie> movies(int count, const QString &prefix = QStringLiteral("Abba"))
{
    QList<Movie> out;
    for (int i = 0; i < count; ++i)
        out.append(movieIn(i + 1, prefix + QStringLiteral(" %1").arg(i + 1)));
    return out;
}

// "Abbey" shares its first three letters with "Abba", so the text "abb" finds films and shows in
// one search.
QList<Series> series(int count)
{
    QList<Series> out;
    for (int i = 0; i < count; ++i)
        out.append(seriesIn(i + 1, QStringLiteral("Abbey %1").arg(i + 1)));
    return out;
}

// "Abc News" answers to "abc", the text the channel tests type; the name with blanks also shows
// how a title is encoded in a route.
QList<StreamItem> channels(int count)
{
    QList<StreamItem> out;
    for (int i = 0; i < count; ++i) {
        StreamItem item;
        item.streamId = i + 1;
        item.name = QStringLiteral("Abc News %1").arg(i + 1);
        out.append(item);
    }
    return out;
}

} // namespace

class HomeSearchResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    std::unique_ptr<HomeServices> services;
    std::unique_ptr<HomeSearchService> search;

    Scope &scope() { return fixture->scope(); }

    // Called before searchFor(), so the search reads these views from its start. Just the series
    // list can be delayed here, which lets one group lag behind the others.
    void installLists(QList<Movie> m, QList<Series> s, QList<StreamItem> l, bool failMovies = false,
        bool failSeries = false, bool failLive = false, int seriesDelay = 0)
    {
        scope().override(catalog_view_keys::allMovies, listView(m, 0, failMovies));
        scope().override(catalog_view_keys::allSeries, listView(s, seriesDelay, failSeries));
        scope().override(catalog_view_keys::allLiveStreams, listView(l, 0, failLive));
    }
    // Ids start at 1000, away from the lists in memory, which start at 1. A count of 3 with "Abc
    // Channel" gives 1000 to 1002, named "Abc Channel 1" to "Abc Channel 3".
    void writeIndex(const QString &kind, const char *idKey, int count, const QString &prefix)
    {
        QList<QByteArray> lines;
        for (int i = 0; i < count; ++i)
            lines.append(indexRow(idKey, 1000 + i, prefix + QStringLiteral(" %1").arg(i + 1)));
        CatalogViewFixture::writeFile(
            CatalogFixtureFiles::of(fixture->store(), kViewProfile).searchIndexPath(kind), lines);
    }
    // Services come before the query, because setting the text can start a search and that needs
    // the scope and the search service.
    std::unique_ptr<HomeSearchResults> searchFor(const QString &text)
    {
        auto results = std::make_unique<HomeSearchResults>();
        results->setServices(services.get());
        results->setQuery(text);
        return results;
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        search = std::make_unique<HomeSearchService>();
        services = std::make_unique<HomeServices>(scope());
        services->homeSearch = search.get();
    }
    // Takes things down in the reverse order of init(): the services point to the search service
    // and were built on the fixture's scope, so they go first.
    void cleanup()
    {
        services.reset();
        search.reset();
        fixture.reset();
    }

    // Length is judged without the outer blanks, so "  a  " is one character although five were
    // typed. The three films that could match stay unread, as no search starts.
    void shortTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << QString();
        QTest::addRow("one character") << QStringLiteral("a");
        QTest::addRow("one character in blanks") << QStringLiteral("  a  ");
    }
    void shortTexts()
    {
        QFETCH(QString, text);
        installLists(movies(3), {}, {});
        auto results = searchFor(text);
        QCOMPARE(results->state(), QStringLiteral("keepTyping"));
        QCOMPARE(results->searchesStarted(), 0);
    }

    // A group shows at most ten rows, and full means that limit was reached, not that something
    // was cut: exactly 10 matches count as full, 9 do not, and 30 are cut to 10.
    void fullGroups_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("full");
        QTest::addRow("ten") << 10 << 10 << true;
        QTest::addRow("nine") << 9 << 9 << false;
        QTest::addRow("thirty") << 30 << 10 << true;
    }
    void fullGroups()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(bool, full);
        installLists(movies(count), {}, {});
        // The blanks around the word must not keep it from matching.
        auto results = searchFor(QStringLiteral(" abba "));
        QTRY_COMPARE(results->state(), QStringLiteral("groups"));
        QTRY_COMPARE(results->movies()->count(), shown);
        QCOMPARE(results->moviesFull(), full);
        QVERIFY(!results->seriesFull());
    }

    void groupsArriveApart()
    {
        // The 300 ms on the series list leave a window in which the films are already there. The
        // check for zero shows must run inside it, so it follows the wait for the films directly.
        installLists(movies(2), series(2), {}, false, false, false, 300);
        auto results = searchFor(QStringLiteral("abb"));
        QTRY_COMPARE(results->movies()->count(), 2);
        QCOMPARE(results->state(), QStringLiteral("groups"));
        QCOMPARE(results->series()->count(), 0);
        QTRY_COMPARE(results->series()->count(), 2);
    }

    // One kind that answers, even with nothing, is enough for "noResults"; "unavailable" needs all
    // three to fail. The text "zzzz" matches none of the installed names, so a list that loads
    // finds nothing.
    void outcomes_data()
    {
        QTest::addColumn<bool>("failMovies");
        QTest::addColumn<bool>("failSeries");
        QTest::addColumn<bool>("failLive");
        QTest::addColumn<QString>("state");
        QTest::addRow("two kinds fail, one finds nothing") << true << true << false << "noResults";
        QTest::addRow("all three fail") << true << true << true << "unavailable";
        QTest::addRow("nothing found") << false << false << false << "noResults";
    }
    void outcomes()
    {
        QFETCH(bool, failMovies);
        QFETCH(bool, failSeries);
        QFETCH(bool, failLive);
        QFETCH(QString, state);
        installLists(movies(2), series(2), channels(2), failMovies, failSeries, failLive);
        auto results = searchFor(QStringLiteral("zzzz"));
        QTRY_COMPARE(results->state(), state);
        // Compared in each row, so the message carries the typed text even when the state is
        // "unavailable".
        QCOMPARE(
            results->noResultsMessage(), QStringLiteral("Nothing matched \"zzzz\". Try another title or channel."));
    }

    // Index files exist, but with raw sources shown the lists in memory answer.
    void rawSourcesSearchInMemory()
    {
        // Five indexed films against three in memory, under different names: the count, the name
        // and the untouched load counter each show that the index was passed over.
        writeIndex(catalog_kind::movies, "stream_id", 5, QStringLiteral("Abba Indexed"));
        installLists(movies(3, QStringLiteral("Abba Memory")), {}, {});
        fixture->setShowRaw(true);
        auto results = searchFor(QStringLiteral("abba"));
        QTRY_COMPARE(results->movies()->count(), 3);
        QVERIFY(results->movies()->movies().first().name.startsWith(u"Abba Memory"));
        QCOMPARE(search->loadsStarted(), 0);
    }

    void workerLiveAnswers_data()
    {
        QTest::addColumn<bool>("liveIndex");
        QTest::addColumn<int>("channels");
        QTest::addRow("three rows") << true << 3;
        QTest::addRow("no live index") << false << 0;
    }
    void workerLiveAnswers()
    {
        QFETCH(bool, liveIndex);
        // This local hides the builder function of the same name, which is why the list below is
        // made with ::channels.
        QFETCH(int, channels);
        writeIndex(catalog_kind::movies, "stream_id", 2, QStringLiteral("Abc Film"));
        writeIndex(catalog_kind::series, "series_id", 2, QStringLiteral("Abc Show"));
        if (liveIndex)
            writeIndex(catalog_kind::live, "stream_id", 3, QStringLiteral("Abc Channel"));
        // The lists in memory would find more: a worker answer is final.
        installLists(movies(5, QStringLiteral("Abc Memory")), {}, ::channels(7));
        auto results = searchFor(QStringLiteral("abc"));
        QTRY_COMPARE(results->movies()->count(), 2);
        QTRY_COMPARE(results->series()->count(), 2);
        // Leaves time for a late answer from memory to replace or add to the rows. Without a live
        // index the seven channels in memory would then show up where none is expected.
        CatalogViewFixture::settle(200);
        QCOMPARE(results->live().size(), channels);
        QVERIFY(!results->liveFull());
        if (channels > 0)
            QCOMPARE(results->live().first().toMap().value(QStringLiteral("name")).toString(),
                QStringLiteral("Abc Channel 1"));
    }

    void channelClickPlaysIt()
    {
        installLists({}, {}, channels(1));
        QStringList pushed;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        auto results = searchFor(QStringLiteral("abc"));
        QTRY_COMPARE(results->live().size(), 1);
        results->playLive(0);
        // The route carries the channel's id in the path and its name percent-encoded, so each
        // blank in "Abc News 1" becomes %20.
        QCOMPARE(pushed, (QStringList {QStringLiteral("/player/live/1?title=Abc%20News%201")}));
    }

    // Found in the catalog of the playlist before: its id means another channel, or none, to the
    // new one. Clicked in the turn of the change (the search has not run again yet), it plays
    // nothing; a channel found again after the change plays.
    void channelFoundBeforeThePlaylistChangedPlaysNothing_data()
    {
        QTest::addColumn<bool>("foundAgain");
        QTest::addColumn<int>("plays");
        QTest::addRow("clicked in the turn of the change") << false << 0;
        QTest::addRow("found again") << true << 1;
    }
    void channelFoundBeforeThePlaylistChangedPlaysNothing()
    {
        QFETCH(bool, foundAgain);
        QFETCH(int, plays);
        installLists({}, {}, channels(1));
        QStringList pushed;
        services->pushRoute = [&pushed](const QString &location) { pushed.append(location); };
        auto results = searchFor(QStringLiteral("abc"));
        QTRY_COMPARE(results->live().size(), 1);
        // Returns without the event loop having run in this test, so the results still hold the
        // row found under the old playlist when the click comes straight after.
        QVERIFY(usePlaylist(scope(), kViewProfile, Credential::fromXtreamInput("other.test", "bob", "pw2")));
        if (foundAgain) {
            QTest::qWait(20);
            // The new playlist's list, as its view reads it again under the new generation.
            allLiveStreamsProvider(scope())->refresh();
            // Replaces the old results with a new search made after the refresh. The channel has
            // the same id and name as before, so what lets it play is when it was found, not what
            // it is.
            results = searchFor(QStringLiteral("abc"));
            QTRY_COMPARE(results->live().size(), 1);
        }
        results->playLive(0);
        QCOMPARE(pushed.size(), plays);
    }

    // The lists searched are the catalog of the playlist before a change: whether the results
    // were shown before it, or the search was typed just before it and answers after it, what
    // they name are the old playlist's ids. Past the turn of the change, no film or show opens,
    // no channel plays, and no card's menu acts.
    void resultsOfThePlaylistBeforeOpenNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typedDuringTheChange");
        // Each kind is tried both ways, which makes six rows. Neither the moment of typing nor the
        // kind may change the outcome.
        for (const char *kind : {"movies", "series", "channels"}) {
            QTest::addRow("%s shown before the change", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s typed during the change", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void resultsOfThePlaylistBeforeOpenNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, typedDuringTheChange);
        // With 300 ms the lists are still loading when the playlist changes, so the answer arrives
        // after it. With 0 the rows are waited for first and the change finds them on screen.
        const int delay = typedDuringTheChange ? 300 : 0;
        scope().override(
            catalog_view_keys::allMovies, listView(kind == u"movies" ? movies(2) : QList<Movie> {}, delay));
        scope().override(
            catalog_view_keys::allSeries, listView(kind == u"series" ? series(2) : QList<Series> {}, delay));
        scope().override(catalog_view_keys::allLiveStreams,
            listView(kind == u"channels" ? channels(2) : QList<StreamItem> {}, delay));
        // All three ways out write to this one list. Only the kind under test has items, so an
        // entry would come from the row being clicked.
        QStringList opened;
        services->showVodDetailDialog
            = [&opened](const Movie &movie, const QList<Movie> &, int) { opened.append(movie.name); };
        services->showSeriesDetailDialog
            = [&opened](const Series &show, const QList<Series> &, int) { opened.append(show.name); };
        services->pushRoute = [&opened](const QString &location) { opened.append(location); };
        // Gives the three groups one way to be counted: films and shows are models with a count,
        // channels a plain list.
        const auto count = [&kind](HomeSearchResults &r) -> int {
            if (kind == u"movies")
                return r.movies()->count();
            if (kind == u"series")
                return r.series()->count();
            return int(r.live().size());
        };

        auto results = searchFor(kind == u"channels" ? QStringLiteral("abc") : QStringLiteral("abb"));
        if (!typedDuringTheChange)
            QTRY_COMPARE(count(*results), 2);
        QVERIFY(usePlaylist(scope(), kViewProfile, Credential::fromXtreamInput("other.test", "bob", "pw2")));
        // The rows must still be there after the change. Otherwise the click below would hit an
        // empty group and the test would pass without proving anything.
        QTRY_COMPARE(count(*results), 2);
        CatalogViewFixture::settle(100); // past the turn of the change, and any search it started

        // Films and shows get their menu target built by hand, with the key of the generation
        // their model carries, if it is stamped. A channel row brings its own target, so that one
        // is taken as it is.
        QVariantMap menuTarget;
        if (kind == u"movies") {
            results->movies()->open(0);
            menuTarget = {{"kind", "movie"}, {"id", 1}, {"name", "Abba 1"}};
            if (results->movies()->generation().isStamped())
                menuTarget.insert("catalogKey", results->movies()->generation().key());
        } else if (kind == u"series") {
            results->series()->open(0);
            menuTarget = {{"kind", "series"}, {"seriesId", 1}, {"name", "Abbey 1"}};
            if (results->series()->generation().isStamped())
                menuTarget.insert("catalogKey", results->series()->generation().key());
        } else {
            results->playLive(0);
            menuTarget = results->live().first().toMap().value(QStringLiteral("menuTarget")).toMap();
        }
        QCOMPARE(opened, QStringList {});
        // A menu is held back in either of two ways: its target names no generation at all, or it
        // names one that cardMayOpen() refuses under the playlist now in use.
        const MediaCardMenuTarget target = MediaCardMenuTarget::fromVariant(menuTarget);
        QVERIFY(!target.generation || !cardMayOpen(&scope(), *target.generation));
    }
};

QTEST_MAIN(HomeSearchResultsTest)
#include "tst_home_search_results.moc"
