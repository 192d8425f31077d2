// The Live TV screen's state without a window: the view mode, the pills, what the channel
// area shows without a playlist, while loading or while the catalog still arrives, after a
// failure, for searches below and from 2,000 channels and for a list forgotten at a profile
// switch, the reset to "All" a frame after the selected category is hidden, favourites and
// opening.

#include "catalog_test_records.h"
#include "fake_live_catalog.h"
#include "temp_local_storage.h"
#include "test_gate.h"
#include "test_support.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog/catalog_cold_window.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/live/live_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "features/live/live_screen_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Ids and names run from 1 to `count`, and the remainder of the id by 3 is the category, so the
// categories are "0", "1" and "2". With six channels, category "1" holds ids 1 and 4, and category
// "2" holds 2 and 5. Later tests count on this split.
QList<StreamItem> numbered(int count)
{
    QList<StreamItem> channels;
    channels.reserve(count);
    for (int i = 1; i <= count; ++i) {
        StreamItem c = channel(i, QStringLiteral("Channel %1").arg(i));
        c.categoryId = QString::number(i % 3);
        channels.append(c);
    }
    return channels;
}

// The names are read through the model's own rows and Name role, so the list holds what a view
// would get, in the order shown.
QStringList names(const LiveChannelListModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row), int(LiveChannelListModel::Role::Name)).toString();
    return out;
}

// Stays suspended until the gate opens, then answers with an empty set. It takes the gate as a
// pointer because a coroutine outlives the call that made it; the gate has to live until the run
// has ended.
QCoro::Task<QSet<QString>> heldRefresh(TestGate *gate)
{
    co_await TestGate::wait(gate);
    co_return QSet<QString> {};
}

// The scope's refresh engine, its download held until `gate` opens.
PlaylistBackgroundRefreshNotifier *installHeldRefresh(Scope &scope, TestGate &gate)
{
    PlaylistRefreshDependencies deps;
    // The inputs are ignored and no request is made: the run lasts as long as the gate stays shut.
    // The lambda keeps a reference to the gate, so the caller owns the gate for the whole run.
    deps.refreshXtream = [&gate](XtreamRefreshInputs) { return heldRefresh(&gate); };
    deps.reportError = [](std::exception_ptr, const QString &) {};
    auto *engine = new PlaylistBackgroundRefreshNotifier(scope, std::move(deps), &scope);
    // The test calls this before it builds the model, so that the model meets the held engine and
    // not one of its own.
    scope.override(kPlaylistBackgroundRefreshKey, engine);
    return engine;
}

} // namespace

// Every test gets a fresh scope, catalog, clock and services from `init`, and builds its model
// itself as a local. The model therefore dies before `cleanup` releases the services it points to.
// Tests steer the model through the scope's providers or its own methods, and read the result from
// `bodyState` and `channels`.
class TestLiveScreenModel : public QObject {
    Q_OBJECT

private:
    // Owns the scope that `scope()` hands out, so nothing may use that scope once the storage is
    // closed.
    ScopedLocalStorage m_storage;
    std::unique_ptr<FakeLiveCatalog> m_catalog;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<LiveServices> m_services;
    // Locations the services asked to open, in order; no player is opened by it.
    QStringList m_pushed;

    Scope &scope() { return *m_storage.scope; }

    // The model gets a plain pointer to the services. A test that has to set a selection, a search
    // or a failure beforehand does so before this call, so that the model starts from it.
    std::unique_ptr<LiveScreenModel> makeModel()
    {
        auto model = std::make_unique<LiveScreenModel>();
        model->setServices(m_services.get());
        return model;
    }

    // The body states `model` passes through while `act` runs.
    template<typename Act> static QStringList statesWhile(LiveScreenModel *model, Act act)
    {
        QStringList states;
        const QMetaObject::Connection recording = QObject::connect(
            model, &LiveScreenModel::bodyStateChanged, model, [model, &states] { states.append(model->bodyState()); });
        act();
        // The lambda writes to a local list by reference, so the connection must end before the
        // list goes out of scope; the model lives on and would signal into it.
        QObject::disconnect(recording);
        return states;
    }

    // Sets the text and moves the fake clock by the whole debounce time, so the search is settled
    // on return without any real waiting. Two calls in a row are thus two separate searches, not
    // one.
    void typeSearch(const QString &text)
    {
        appSearchQueryProvider(scope())->set(text);
        m_clock->advance(DebouncedCatalogSearchQueryNotifier::kDebounce);
    }

private Q_SLOTS:
    void init()
    {
        // Opens the storage with profile "p1" first, as everything below is built on its scope.
        QVERIFY(m_storage.open(true, QStringLiteral("p1")));
        m_catalog = std::make_unique<FakeLiveCatalog>(scope());
        m_clock = std::make_unique<FakeClock>();
        // The debounce runs on the fake clock.
        debouncedCatalogSearchQueryProvider(scope(), *m_clock);
        m_pushed.clear();
        // Without a credential the body state is "noPlaylist" whatever the catalog holds, so every
        // test starts with one. The address is the local machine's.
        credentialProvider(scope())->set(Credential::fromXtreamInput(
            QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        // The second argument is what the services call to go to another screen; here it only
        // notes the location for the test to compare.
        m_services
            = std::make_unique<LiveServices>(scope(), [this](const QString &location) { m_pushed.append(location); });
    }

    // The order matters: the services and the catalog were built on the scope and go before the
    // storage is closed. The clock goes last, because the scope's debounce was given a reference
    // to it.
    void cleanup()
    {
        m_services.reset();
        m_catalog.reset();
        m_storage.close();
        m_clock.reset();
    }

    void everyNewScreenStartsOnLogos()
    {
        m_catalog->publish(numbered(5), numbered(5));
        auto first = makeModel();
        QCOMPARE(first->viewMode(), QStringLiteral("logos"));
        first->setViewMode(QStringLiteral("guide"));
        QCOMPARE(first->viewMode(), QStringLiteral("guide"));
        // "columns" is no mode the model knows: the call is ignored and the mode set before it
        // stays.
        first->setViewMode(QStringLiteral("columns"));
        QCOMPARE(first->viewMode(), QStringLiteral("guide"));
        // The first model is gone before the second is made, so a mode kept anywhere outside the
        // model would show up as "guide" in the next check.
        first.reset();
        QCOMPARE(makeModel()->viewMode(), QStringLiteral("logos"));
    }

    void pillsLeaveHiddenCategoriesOut()
    {
        // The categories are written to the cache the model reads them from. The third one has an
        // empty id on purpose, for the checks at the end.
        CatalogCache cache(*m_storage.local);
        QVERIFY(
            runTask(cache.saveCachedLiveCategories({{QStringLiteral("1"), QStringLiteral("News"), {}},
                        {QStringLiteral("2"), QStringLiteral("Sport"), {}}, {QString(), QStringLiteral("Misc"), {}}}))
                .ok());
        QVERIFY(runTask(hiddenLiveCategoryIdsProvider(scope())->setHidden({QStringLiteral("2")})).ok());
        auto model = makeModel();
        QTRY_COMPARE(model->categoriesState(), QStringLiteral("data"));
        QStringList shown;
        for (const QVariant &pill : model->categoryPills())
            shown << pill.toMap().value(QStringLiteral("name")).toString();
        // "Sport" has the hidden id "2" and is left out; the others keep their order, and the
        // empty id of "Misc" does not cost it its pill.
        QCOMPARE(shown, (QStringList {QStringLiteral("News"), QStringLiteral("Misc")}));

        // A category without id selects every channel, and its own pill, not "All", is selected.
        m_catalog->publish(numbered(4), numbered(4));
        // An empty id is a selection of its own and differs from no selection: the kind is
        // "category" and the id is empty, yet all four channels are listed, though their
        // categories are "1", "2", "0" and "1".
        model->selectCategory(QString());
        QCOMPARE(model->selectionKind(), QStringLiteral("category"));
        QCOMPARE(model->selectedCategoryId(), QString());
        QTRY_COMPARE(model->channels()->count(), 4);
    }

    void bodyWhileLoading_data()
    {
        // "-" stands for no selection, because the empty string is already a valid category id.
        QTest::addColumn<QString>("selection"); // "-": none
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("state");
        QTest::addRow("nothing selected shows the preview")
            << QStringLiteral("-") << QString() << QStringLiteral("preview");
        QTest::addRow("blank search still shows the preview")
            << QStringLiteral("-") << QStringLiteral("  ") << QStringLiteral("preview");
        QTest::addRow("a category shows the ring") << QStringLiteral("1") << QString() << QStringLiteral("loading");
        QTest::addRow("favourites show the ring") << kLiveFavoritesKey << QString() << QStringLiteral("loading");
        QTest::addRow("a search shows the ring")
            << QStringLiteral("-") << QStringLiteral("news") << QStringLiteral("loading");
    }

    void bodyWhileLoading()
    {
        QFETCH(QString, selection);
        QFETCH(QString, search);
        QFETCH(QString, state);
        // The preview is filled and refreshed before `hangs` is set. The other two lists are
        // refreshed after it and never answer, which keeps them loading for the whole test while
        // the preview is ready.
        m_catalog->state().preview = numbered(3);
        m_catalog->preview()->refresh();
        m_catalog->state().hangs = true;
        m_catalog->raw()->refresh();
        m_catalog->selected()->refresh();
        // For "-" the provider is left untouched, which keeps it without a selection.
        if (selection != QLatin1String("-"))
            selectedLiveCategoryProvider(scope())->set(selection);
        typeSearch(search);
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), state);
        // The three preview channels are listed only in the preview state; under the ring the list
        // is empty, so no preview rows pass for the selected category.
        QCOMPARE(model->channels()->count(), state == QLatin1String("preview") ? 3 : 0);
    }

    void searchBelowAndFromTheWorkerThreshold_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstState");
        // The two rows sit on either side of the limit: 1,999 is the largest list searched
        // directly and 2,000 the smallest given to the worker. `firstState` tells whether
        // "searching" has to appear on the way.
        QTest::addRow("1,999 channels search at once") << 1999 << QStringLiteral("channels");
        QTest::addRow("2,000 channels go to the worker") << 2000 << QStringLiteral("searching");
    }

    void searchBelowAndFromTheWorkerThreshold()
    {
        QFETCH(int, count);
        QFETCH(QString, firstState);
        m_catalog->publish(numbered(count), numbered(count));
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        QCOMPARE(model->channels()->count(), count);
        // Watches the model from here on and turns a broken row count, index or change signal into
        // a test failure, through the search and back to the full list.
        QAbstractItemModelTester tester(model->channels(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A worker search may finish before typing returns, so its states are recorded.
        const QStringList states = statesWhile(model.get(), [this] { typeSearch(QStringLiteral("Channel 1234")); });
        // Compares both ways: the worker case must pass through "searching", and the direct case
        // must never show it.
        QCOMPARE(states.contains(QStringLiteral("searching")), firstState == QLatin1String("searching"));
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        // The search may match further names loosely, so only the best match, the first row, is
        // checked. `value(0)` gives an empty string for an empty list, so a missing result fails
        // the comparison and does not crash.
        QCOMPARE(names(model->channels()).value(0), QStringLiteral("Channel 1234"));

        // Blanks only: every channel again.
        typeSearch(QStringLiteral("   "));
        QTRY_COMPARE(model->channels()->count(), count);
        QCOMPARE(model->bodyState(), QStringLiteral("channels"));
    }

    void onlyTheNewestWorkerSearchIsShown()
    {
        // 2,500 channels are above the worker limit, so both searches below run there, and the
        // second is typed without waiting for the first.
        m_catalog->publish(numbered(2500), numbered(2500));
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        typeSearch(QStringLiteral("Channel 2222"));
        typeSearch(QStringLiteral("Channel 1111"));
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        // Let the older search finish too: it must not replace the newer result.
        QTest::qWait(200);
        // Checked after the wait, when a late answer for "Channel 2222" would have had time to
        // take the first row.
        QCOMPARE(names(model->channels()).value(0), QStringLiteral("Channel 1111"));
    }

    void nothingFoundAndEmptyFavourites()
    {
        m_catalog->publish(numbered(20), numbered(20));
        auto model = makeModel();
        // No favourite has been saved in this fresh profile, so the list is empty although the
        // catalog has twenty channels.
        model->selectFavorites();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("empty"));
        model->selectAll();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        typeSearch(QStringLiteral("zzzzqqqq"));
        QTRY_COMPARE(model->bodyState(), QStringLiteral("empty"));
    }

    // A profile without a playlist is told so (and offered the dialog), whatever is selected
    // or typed; attaching one brings the channels.
    void noPlaylistComesFirst()
    {
        m_catalog->publish(numbered(6), numbered(6));
        // Takes the playlist away while six channels are still published and a search that would
        // match them is typed: the missing playlist wins over both.
        credentialProvider(scope())->set(std::nullopt);
        typeSearch(QStringLiteral("channel"));
        auto model = makeModel();
        QCOMPARE(model->bodyState(), QStringLiteral("noPlaylist"));
        QCOMPARE(model->channels()->count(), 0);
        typeSearch(QString());
        QCOMPARE(model->bodyState(), QStringLiteral("noPlaylist"));
        // The same model picks up the new credential, and an M3U list counts as a playlist just as
        // an Xtream login does.
        credentialProvider(scope())->set(Credential::m3uList(QStringLiteral("http://127.0.0.1:9/list.m3u")));
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        QCOMPARE(model->channels()->count(), 6);
    }

    // An empty list while the catalog still arrives shows the ring, not "No channels found";
    // a search that finds nothing is an answer, and so is an empty list once the run is over.
    void emptyWhileTheCatalogArrives_data()
    {
        QTest::addColumn<QString>("arriving"); // "refresh", "cold window" or "-"
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("state");
        QTest::addRow("refresh running") << QStringLiteral("refresh") << QString() << QStringLiteral("loading");
        QTest::addRow("first download") << QStringLiteral("cold window") << QString() << QStringLiteral("loading");
        QTest::addRow("nothing arriving") << QStringLiteral("-") << QString() << QStringLiteral("empty");
        QTest::addRow("search during a refresh")
            << QStringLiteral("refresh") << QStringLiteral("zzzz") << QStringLiteral("empty");
    }
    void emptyWhileTheCatalogArrives()
    {
        QFETCH(QString, arriving);
        QFETCH(QString, search);
        QFETCH(QString, state);
        // Declared ahead of the engine, whose download holds a reference to it.
        TestGate hold;
        PlaylistBackgroundRefreshNotifier *engine = installHeldRefresh(scope(), hold);
        m_catalog->publish({}, {});
        if (arriving == QLatin1String("refresh")) {
            runDetached(engine->start(true, Millis(0)), QStringLiteral("test refresh"));
            // With the gate shut the run cannot finish, so it is still going when the model is
            // built.
            QVERIFY(engine->isRefreshing());
        } else if (arriving == QLatin1String("cold window")) {
            catalogColdWindowProvider(scope())->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        }
        typeSearch(search);
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), state);
        if (arriving == QLatin1String("-"))
            return;

        // The run ends with channels, or with none: either is shown as it is.
        m_catalog->publish(numbered(3), numbered(3));
        if (arriving == QLatin1String("refresh")) {
            hold.open();
            QTRY_VERIFY(!engine->isRefreshing());
        } else {
            catalogColdWindowProvider(scope())->close();
        }
        // The search "zzzz" matches no "Channel n", so its row stays "empty" after the run too;
        // the rows without a search now show the three channels.
        QTRY_COMPARE(model->bodyState(), search.isEmpty() ? QStringLiteral("channels") : QStringLiteral("empty"));
    }

    // A reload keeps the shown rows; a list forgotten at a profile switch leaves the screen,
    // which shows loading meanwhile (never an error or "nothing found").
    void forgottenListLeavesTheScreen()
    {
        m_catalog->publish(numbered(5), numbered(5));
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        QCOMPARE(model->channels()->count(), 5);

        // Keeps the reload from answering, so that the model is held between the old list and a
        // new one.
        m_catalog->state().hangs = true;
        LiveListProvider *streams = liveStreamsProvider(scope());
        m_catalog->selected()->refresh();
        QTRY_VERIFY(streams->isLoading());
        // The state and the rows are separate: the state says "loading" while the five old rows
        // stay in the list.
        QCOMPARE(model->bodyState(), QStringLiteral("loading"));
        QCOMPARE(model->channels()->count(), 5);

        // Both the selected list and the streams list built on it are forgotten, and the states in
        // between are recorded, since a short "error" or "empty" would be gone before a check
        // afterwards. A failing check in the lambda leaves only the lambda, but still fails the
        // test.
        const QStringList states = statesWhile(model.get(), [this, streams] {
            QVERIFY(_takeStaleCatalogValue(m_catalog->selected()));
            QVERIFY(_takeStaleCatalogValue(streams));
        });
        QVERIFY2(!states.contains(QStringLiteral("error")) && !states.contains(QStringLiteral("empty")),
            qPrintable(states.join(u',')));
        QCOMPARE(model->bodyState(), QStringLiteral("loading"));
        QCOMPARE(model->channels()->count(), 0);
    }

    void failureThenRetry()
    {
        // The channels are set along with the failure, so that clearing `rawFails` is enough for
        // the retry to find them.
        m_catalog->state().raw = numbered(6);
        m_catalog->state().rawFails = true;
        m_catalog->raw()->refresh();
        selectedLiveCategoryProvider(scope())->set(QStringLiteral("1"));
        auto model = makeModel();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("error"));
        // Clearing the fault loads nothing by itself; it is `retry` that asks again.
        m_catalog->state().rawFails = false;
        model->retry();
        QTRY_COMPARE(model->bodyState(), QStringLiteral("channels"));
        // Of the six channels, ids 1 and 4 are in category "1": the selection outlives the failure
        // and the retry.
        QCOMPARE(model->channels()->count(), 2);
    }

    void hiddenSelectionResetsAfterAFrame_data()
    {
        QTest::addColumn<QString>("selected"); // "-": All
        // "-" becomes an empty optional, which is what the provider holds for "All".
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("resets");
        QTest::addRow("selected category hidden") << QStringLiteral("2") << QStringList {QStringLiteral("2")} << true;
        QTest::addRow("another category hidden") << QStringLiteral("2") << QStringList {QStringLiteral("1")} << false;
        QTest::addRow("favourites selected") << kLiveFavoritesKey << QStringList {QStringLiteral("2")} << false;
        QTest::addRow("All selected") << QStringLiteral("-") << QStringList {QStringLiteral("2")} << false;
    }

    void hiddenSelectionResetsAfterAFrame()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, hidden);
        QFETCH(bool, resets);
        m_catalog->publish(numbered(9), numbered(9));
        // Declared before the model, so it is destroyed after it; the model keeps a pointer to it.
        FakeFrameClock frames;
        auto model = makeModel();
        model->setFrameClock(&frames);
        const std::optional<QString> selection
            = selected == QLatin1String("-") ? std::nullopt : std::optional<QString>(selected);
        selectedLiveCategoryProvider(scope())->set(selection);

        QVERIFY(runTask(hiddenLiveCategoryIdsProvider(scope())->setHidden(hidden)).ok());
        // One frame callback is waiting if the selected category was hidden, none otherwise.
        // Favourites are a selection without a category of their own and "All" is none at all, so
        // hiding "2" leaves both alone.
        QCOMPARE(frames.pending(), resets ? 1 : 0);
        // Nothing moves before the frame has been drawn.
        QCOMPARE(selectedLiveCategoryProvider(scope())->state(), selection);
        // Draws the one frame; this is what lets a waiting reset run.
        frames.frame();
        QCOMPARE(selectedLiveCategoryProvider(scope())->state(), resets ? std::nullopt : selection);
        QCOMPARE(model->selectionKind(), resets ? QStringLiteral("all") : model->selectionKind());
    }

    void heartsFollowFavouritesAndTilesOpenThePlayer()
    {
        QList<StreamItem> channels = numbered(3);
        // The second channel, id 2 in row 1, gets a name and an icon address with characters that
        // have to be encoded in a location.
        channels[1].name = QStringLiteral("A & B");
        channels[1].streamIcon = QStringLiteral("http://img.test/a b.png");
        m_catalog->publish(channels, channels);
        auto model = makeModel();
        QTRY_COMPARE(model->channels()->count(), 3);
        QAbstractItemModelTester tester(model->channels(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex row = model->channels()->index(1);
        QCOMPARE(row.data(int(LiveChannelListModel::Role::Favorite)).toBool(), false);
        // Takes the channel's id, not its row: id 2 is the tile in row 1.
        model->toggleFavorite(2);
        QTRY_COMPARE(row.data(int(LiveChannelListModel::Role::Favorite)).toBool(), true);
        // The heart is stored under the title of the open playlist, not just in the row.
        QVERIFY(favoritesProvider(scope())->isFavorite(openPlaylistTitle(scope(), TitleKind::live, 2)));

        model->openChannel(2, QStringLiteral("A & B"), QStringLiteral("http://img.test/a b.png"));
        // Without an icon the location has no poster part at all, rather than an empty one.
        model->openChannel(3, QStringLiteral("Channel 3"), QString());
        QCOMPARE(m_pushed,
            (QStringList {QStringLiteral("/player/live/2?title=A%20%26%20B&poster=http%3A%2F%2Fimg.test%2Fa%20b.png"),
                QStringLiteral("/player/live/3?title=Channel%203")}));
        // A tile's menu acts in the generation the channels were read under, as a tap does.
        QVERIFY(!model->catalogKey().isEmpty());
        // Compares with the generation of the streams list, the list the tiles came from.
        QCOMPARE(model->catalogKey(), cardGenerationOf(scope(), liveStreamsProvider(scope())).key());
    }
};

// Makes the application object whose event loop the QTRY checks run while they wait. The moc file
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLiveScreenModel)
#include "tst_live_screen_model.moc"
