// The Live TV tab in a real window over the Xtream stand-in's channels and guide: the logo
// grid by category, pills that filter, a heart that adds a favourite without opening the
// channel, the guide with "Now" and "Next" and a progress bar, the search text filtering, and a
// tile opening the player with Back returning to the tab. Screenshots of both views go to
// <build>/screenshots.

#include "account_stand_in.h"
#include "catalog_generator.h"
#include "fake_live_catalog.h"
#include "signed_in_storage.h"
#include "temp_local_storage.h"
#include "test_paths.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/xtream_service.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/values/backend_models.h"
#include "features/live/live_channel_list_model.h"
#include "features/live/live_screen_model.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Walks the visual tree depth first, a parent before its children, and returns the first visible
// match or null. It does not wait; shown() adds the waiting.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Same walk as findItem(), matching the start of the name. With several matches the child order
// decides, which need not be the order on screen.
QQuickItem *firstWithPrefix(QQuickItem *item, const QString &prefix)
{
    if (item->isVisible() && item->objectName().startsWith(prefix))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = firstWithPrefix(child, prefix))
            return found;
    }
    return nullptr;
}

// Counts the item itself and everything below it. Visible means not hidden; an item scrolled
// outside its view still counts.
int countItems(QQuickItem *item, const QString &prefix)
{
    int count = item->isVisible() && item->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countItems(child, prefix);
    return count;
}

// Every tile under `item`, shown or parked in the view's pool.
void collectTiles(QQuickItem *item, QList<QPointer<QQuickItem>> &tiles)
{
    // No visibility test here, unlike the searches above, because parked tiles are wanted too. The
    // QPointer entries turn null if the view destroys a tile.
    if (item->objectName().startsWith(QLatin1String("liveTile_")))
        tiles.append(item);
    for (QQuickItem *child : item->childItems())
        collectTiles(child, tiles);
}

// What draws under `item` through an offscreen layer or a shader effect.
QStringList effectItems(QQuickItem *item)
{
    QStringList found;
    const QByteArray kind = item->metaObject()->className();
    // The layer of an item is a grouped object with its own enabled flag, so it has to be fetched
    // as an object before the flag can be read.
    const auto *layer = item->property("layer").value<QObject *>();
    if (layer && layer->property("enabled").toBool())
        found << QStringLiteral("layer on ") + QString::fromLatin1(kind);
    // The prefix also matches QQuickShaderEffectSource, which renders its source into a texture.
    if (kind.startsWith("QQuickShaderEffect"))
        found << QString::fromLatin1(kind);
    for (QQuickItem *child : item->childItems())
        found << effectItems(child);
    return found;
}

// Follows QObject children rather than visual ones, so non-visual helpers count as well. The
// object itself is the initial 1. The result is only logged, not checked.
int objectCount(QObject *object)
{
    int count = 1;
    for (QObject *child : object->children())
        count += objectCount(child);
    return count;
}

// Samples every seventh pixel in both directions: a 1280 by 720 image gives 183 by 103 samples. A
// window of one flat colour returns 1, so the callers' limit of 20 tells a drawn screen from a
// blank one.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

// All tests share one window, one account and one router, set up once. A filter, favourite or view
// left behind by one test is still there for the next, so each ends back on the Live tab.
class TestGuiLiveScreen : public QObject {
    Q_OBJECT

private:
    // Later members use earlier ones, so the order of declaration matters: it gives the same
    // teardown order as cleanupTestCase() if the set-up stops halfway.
    std::unique_ptr<ScopedLocalStorage> m_scoped;
    std::unique_ptr<AccountStandIn> m_account;
    XtreamCatalog m_catalog;
    std::unique_ptr<XtreamStandIn> m_xtream;
    QList<Category> m_categories;
    std::unique_ptr<FakeLiveCatalog> m_liveCatalog;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<LiveServices> m_services;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Not owned: it points at the same object as m_root and is cleared before that is released.
    QQuickWindow *m_window = nullptr;

    QQuickItem *find(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // The visible item named `name`, waiting for it to appear; the test fails without it.
    QQuickItem *shown(const QString &name) const
    {
        QQuickItem *item = nullptr;
        // The search runs again on each poll, for up to five seconds. A miss ends the whole run
        // through qFatal, so callers can use the returned pointer without a check.
        if (!QTest::qWaitFor([&] { return (item = find(name)) != nullptr; }, 5000))
            qFatal("No visible item named %s", qPrintable(name));
        return item;
    }
    void click(QQuickItem *item)
    {
        // The click goes to the window at the item's centre, not to the item itself. Whatever lies
        // on top at that point receives it, so the item has to be scrolled into view first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    QImage screenshot(const QString &name) const
    {
        const QImage image = m_window->grabWindow();
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the theme before anything is drawn, so the screenshots do not depend on a stored
        // setting.
        AppTheme::setLight(false);
        m_scoped = std::make_unique<ScopedLocalStorage>();
        QVERIFY(m_scoped->open(false, QStringLiteral("p1")));
        Scope &scope = *m_scoped->scope;
        m_account = std::make_unique<AccountStandIn>();
        ProfileSessionNotifier *gate = signInDemoAccount(*m_scoped, *m_account);
        QVERIFY(gate);
        // Done before the router is created with this notifier and sent to the Live tab; the path
        // check after go() would show a redirect elsewhere.
        gate->confirmSession();

        // The provider's channels, categories and guide, as a refresh would have stored them.
        m_catalog = generateCatalog({240, 0, 0, 20261214, 4});
        m_xtream = std::make_unique<XtreamStandIn>(m_catalog);
        QVERIFY(m_xtream->listen());
        const Credential credential
            = Credential::fromXtreamInput(m_xtream->serverUrl(), QStringLiteral("demo"), QStringLiteral("orvanel"));
        // The service is asked for only after the credential is set, and the check on the pointer
        // stops the set-up if none could be made from it.
        credentialProvider(scope)->set(credential);
        const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(scope)->service();
        QVERIFY(service);
        const auto categories = runTask(service->getLiveCategories());
        const auto channels = runTask(service->getLiveStreams(QString()));
        QVERIFY(categories.ok() && channels.ok());
        m_categories = *categories.value;
        QVERIFY(runTask(CatalogCache(*m_scoped->local).saveCachedLiveCategories(m_categories)).ok());
        m_liveCatalog = std::make_unique<FakeLiveCatalog>(scope);
        // Publishes the plain channels together with their grouped form under default preferences.
        // Grouping may merge entries, so the tests read the total from the grid instead of
        // assuming the 240 generated.
        m_liveCatalog->publish(*channels.value, canonicalLiveStreams(*channels.value, CatalogProfilePreferences {}));

        m_router.reset(createRouter(*m_scoped->local, *gate));
        AppRouter *router = m_router.get();
        // The callback holds a plain router pointer, which is why the services are released before
        // the router.
        m_services
            = std::make_unique<LiveServices>(scope, [router](const QString &location) { router->push(location); });
        // The location is set before the window exists, so its first frame already shows the Live
        // tab.
        router->go(QStringLiteral("/live"));
        QCOMPARE(router->path(), QStringLiteral("/live"));

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get(),
            QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/features/live/qml/LiveWindow.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Passed as initial properties so that the bindings find the router and services on their
        // first evaluation; setting them afterwards would let bindings run with null first.
        m_root.reset(component.createWithInitialProperties({{QStringLiteral("router"), QVariant::fromValue(router)},
            {QStringLiteral("services"), QVariant::fromValue(m_services.get())}}));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // Teardown runs against the set-up: the window goes before the engine that made it, the
        // services before the router they push to, and the scope's storage last.
        m_window = nullptr;
        m_root.reset();
        m_engine.reset();
        m_services.reset();
        m_router.reset();
        m_liveCatalog.reset();
        m_xtream.reset();
        m_account.reset();
        m_scoped.reset();
    }

    // One long walk through the tab in which the steps build on each other. Each filter is undone
    // and the full count awaited before the next step, since later steps compare with that count.
    void browseFilterFavouriteGuideSearchAndOpen()
    {
        Scope &scope = *m_scoped->scope;
        AppRouter *router = m_router.get();
        // The logo grid of every channel, with the header.
        QTRY_VERIFY(find(QStringLiteral("liveGrid")));
        QCOMPARE(shown(QStringLiteral("liveTitle"))->property("text").toString(), QStringLiteral("Live TV"));
        QVERIFY(shown(QStringLiteral("livePillFavorites")));
        QVERIFY(shown(QStringLiteral("livePillAll"))->property("selected").toBool());
        // Looks the view up again on each call, so it stays correct when the mode switch replaces
        // the view.
        const auto count = [this](const QString &view) { return shown(view)->property("count").toInt(); };
        const QString grid = QStringLiteral("liveGrid");
        const int all = count(grid);
        QVERIFY2(all > 10, qPrintable(QString::number(all)));
        // More than six tiles means more than one row of the six-column grid.
        QTRY_VERIFY(countItems(m_window->contentItem(), QStringLiteral("liveTile_")) > 6);

        // A tile at rest draws without layers or effects: a page jump builds a screenful of them.
        {
            QQuickItem *tile = firstWithPrefix(m_window->contentItem(), QStringLiteral("liveTile_"));
            QVERIFY(tile);
            qInfo("a Live tile: %d objects", objectCount(tile));
            const QStringList effects = effectItems(tile);
            QVERIFY2(effects.isEmpty(), qPrintable(effects.join(u", ")));
        }

        // A long scroll hands the tiles on to the rows scrolled in, each showing its own channel.
        {
            QQuickItem *view = shown(grid);
            auto *rows = qobject_cast<LiveChannelListModel *>(view->property("model").value<QObject *>());
            QVERIFY(rows);
            QList<QPointer<QQuickItem>> first;
            collectTiles(view, first);
            // Remembers which channel each tile showed before the scroll. The items are the keys,
            // so the same item showing another id afterwards proves it was reused.
            QHash<QQuickItem *, qint64> firstIds;
            for (const QPointer<QQuickItem> &tile : std::as_const(first))
                firstIds.insert(tile, tile->property("streamId").toLongLong());
            QVERIFY(QMetaObject::invokeMethod(view, "positionViewAtEnd"));
            const QString lastTile = QStringLiteral("liveTile_") + QString::number(rows->channels().last().streamId);
            QTRY_VERIFY(find(lastTile));
            // The last tile may appear before the others have been rebound, so the rest get a
            // moment to settle.
            QTest::qWait(100);
            int handedOn = 0;
            for (const QPointer<QQuickItem> &tile : std::as_const(first)) {
                // Destroyed tiles have become null and parked ones are hidden, so neither counts.
                // If the view had built all its tiles anew, handedOn would stay 0.
                if (tile && tile->isVisible() && tile->property("streamId").toLongLong() != firstIds.value(tile))
                    ++handedOn;
            }
            QVERIFY2(handedOn > 0, "the tiles were built again rather than reused");
            QList<QPointer<QQuickItem>> now;
            // Collected again, because the view may have created tiles that were not in the first
            // list.
            collectTiles(view, now);
            for (const QPointer<QQuickItem> &tile : std::as_const(now)) {
                // A parked tile may still carry the channel it showed last, so only visible ones
                // are compared.
                if (!tile->isVisible())
                    continue;
                const qint64 id = tile->property("streamId").toLongLong();
                // The id leads to the row, and the object name, channel name and icon must all
                // belong to it. This catches a reused tile that took over only part of the new
                // channel's data.
                const int row = rows->rowOf(id);
                QVERIFY(row >= 0);
                QCOMPARE(tile->objectName(), QStringLiteral("liveTile_") + QString::number(id));
                QCOMPARE(tile->property("name").toString(), rows->channels().at(row).name);
                QCOMPARE(tile->property("icon").toString(), rows->channels().at(row).streamIcon.value_or(QString()));
            }
            QVERIFY(QMetaObject::invokeMethod(view, "positionViewAtBeginning"));
            QTRY_VERIFY(find(QStringLiteral("liveTile_") + QString::number(rows->channels().first().streamId)));
        }

        // A category pill filters.
        const QString firstCategory = m_categories.first().categoryId;
        QTRY_VERIFY(find(QStringLiteral("livePill_") + firstCategory));
        click(shown(QStringLiteral("livePill_") + firstCategory));
        // Strictly between none and all: the filter has taken hold and the category is not empty.
        QTRY_VERIFY(count(grid) > 0 && count(grid) < all);
        QVERIFY(shown(QStringLiteral("livePill_") + firstCategory)->property("selected").toBool());
        click(shown(QStringLiteral("livePillAll")));
        QTRY_COMPARE(count(grid), all);

        // A heart adds the favourite and stays on the tab.
        QQuickItem *tile = nullptr;
        // The assignment runs again on each attempt, so tile ends up as the item that made the
        // check pass.
        QTRY_VERIFY((tile = firstWithPrefix(m_window->contentItem(), QStringLiteral("liveTile_"))));
        // The id is kept for the later steps because the item itself may be handed to another
        // channel when the filters change the rows.
        const qint64 tileId = tile->property("streamId").toLongLong();
        // What the card menu would act on.
        const QVariantMap target = tile->property("target").toMap();
        QCOMPARE(target.value(QStringLiteral("kind")).toString(), QStringLiteral("live"));
        QCOMPARE(target.value(QStringLiteral("id")).toLongLong(), tileId);
        click(shown(QStringLiteral("liveTileHeart_") + QString::number(tileId)));
        QTRY_VERIFY(favoritesProvider(scope)->isFavorite(openPlaylistTitle(scope, TitleKind::live, tileId)));
        // An unchanged path shows that the click stopped at the heart and did not reach the tile
        // beneath, which would have opened the player.
        QCOMPARE(router->path(), QStringLiteral("/live"));
        // The guide lines under the names, from the stand-in.
        QTRY_VERIFY(find(QStringLiteral("liveTileLine")));
        QTest::qWait(300);
        QVERIFY(distinctColours(screenshot(QStringLiteral("live_logos"))) > 20);

        // The favourites pill shows it.
        click(shown(QStringLiteral("livePillFavorites")));
        // Exactly one, since the heart above added the only favourite of this fresh profile.
        QTRY_COMPARE(count(grid), 1);
        click(shown(QStringLiteral("livePillAll")));
        QTRY_COMPARE(count(grid), all);

        // The guide: "Now" and "Next" with a progress bar.
        click(shown(QStringLiteral("liveModeGuide")));
        QTRY_VERIFY(find(QStringLiteral("liveGuide")));
        QTRY_VERIFY(find(QStringLiteral("liveNextBlock")));
        QTRY_VERIFY(find(QStringLiteral("liveProgress")));
        QVERIFY(shown(QStringLiteral("liveNowBlock")));
        {
            QQuickItem *row = firstWithPrefix(m_window->contentItem(), QStringLiteral("liveGuideRow_"));
            QVERIFY(row);
            qInfo("a Live guide row: %d objects", objectCount(row));
            const QStringList effects = effectItems(row);
            QVERIFY2(effects.isEmpty(), qPrintable(effects.join(u", ")));
        }
        QTest::qWait(300);
        QVERIFY(distinctColours(screenshot(QStringLiteral("live_guide"))) > 20);

        // The search text filters.
        const QString wanted = m_catalog.live.at(5).name;
        // Sets the query directly in its provider, without typing, so this step covers the
        // filtering alone; the keyboard test uses the field.
        appSearchQueryProvider(scope)->set(wanted);
        const QString guide = QStringLiteral("liveGuide");
        // A range rather than 1, because other channels may match the same text.
        QTRY_VERIFY(count(guide) < all && count(guide) > 0);
        appSearchQueryProvider(scope)->set(QString());
        QTRY_COMPARE(count(guide), all);

        // A row opens the player; Back returns to the tab.
        click(shown(QStringLiteral("liveModeLogos")));
        // Found again by id: the view was left and rebuilt its tiles in the meantime, so the
        // earlier pointer cannot be relied on.
        QTRY_VERIFY((tile = find(QStringLiteral("liveTile_") + QString::number(tileId))));
        click(tile);
        QTRY_COMPARE(router->path(), QStringLiteral("/player/live/%1").arg(tileId));
        router->pop();
        QTRY_COMPARE(router->path(), QStringLiteral("/live"));
        QTRY_VERIFY(find(QStringLiteral("liveScreen")));
    }

    // The keyboard moves through both views as through the Movies grid, a ring shows where it
    // is, and Down in the search field hands the keys over to the channels.
    void keysMoveThroughTheChannels_data()
    {
        // The column count drives the expected indexes in the test, so one body serves both the
        // grid and the single-column guide.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<int>("columns");
        QTest::addRow("logo grid") << "liveModeLogos"
                                   << "liveGrid"
                                   << "liveGridFocusRing" << 6;
        QTest::addRow("guide") << "liveModeGuide"
                               << "liveGuide"
                               << "liveGuideFocusRing" << 1;
    }
    void keysMoveThroughTheChannels()
    {
        QFETCH(QString, mode);
        QFETCH(QString, view);
        QFETCH(QString, ring);
        QFETCH(int, columns);
        AppRouter *router = m_router.get();
        click(shown(mode));
        QQuickItem *channels = nullptr;
        QTRY_VERIFY((channels = find(view)) != nullptr);
        const int count = channels->property("count").toInt();
        // The paging steps need more than three full rows: over 18 channels in the grid, over 3 in
        // the guide.
        QVERIFY(count > 3 * columns);

        // The viewer typed in the search field: Down gives the keys to the channels.
        QQuickItem *field = shown(QStringLiteral("searchField"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(channels->hasActiveFocus());
        QVERIFY(!field->hasActiveFocus());

        // Home gives a known start, whatever channel was current when the focus arrived.
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(channels->property("currentIndex").toInt(), 0);
        QTRY_VERIFY(channels->property("atYBeginning").toBool());
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Down);
        // Right adds one and Down adds a row: 0 + 1 + 6 = 7 in the grid. In the guide Right also
        // steps to the next channel, so the result is 0 + 1 + 1 = 2. Up and Left then undo both.
        QTRY_COMPARE(channels->property("currentIndex").toInt(), 1 + columns);
        QTest::keyClick(m_window, Qt::Key_Up);
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_COMPARE(channels->property("currentIndex").toInt(), 0);

        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(channels->property("currentIndex").toInt(), count - 1);
        QTRY_VERIFY(channels->property("atYEnd").toBool());
        // The ring sits around the current channel, which shows whole.
        QQuickItem *last = channels->property("currentItem").value<QQuickItem *>();
        QVERIFY(last && last->isVisible());
        // The ring reaches 4 px beyond the channel on the left and top, so its point (4, 4) must
        // meet the channel's corner. The check is retried because the ring may still be moving.
        QTRY_COMPARE(shown(ring)->mapToScene(QPointF(4, 4)), last->mapToScene(QPointF(0, 0)));
        // The lower edge, measured in the view's own coordinates, must not pass the view's height,
        // or the last channel would be cut off.
        QVERIFY(last->mapToItem(channels, QPointF(0, last->height())).y() <= channels->height());
        QTest::qWait(300);
        screenshot(view + QStringLiteral("_keys_end"));

        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_VERIFY(channels->property("atYBeginning").toBool());
        QTest::keyClick(m_window, Qt::Key_PageDown);
        // At least two rows further: index 12 or more in the grid, 2 or more in the guide. The
        // exact step depends on the height of the view.
        QTRY_VERIFY(channels->property("currentIndex").toInt() >= 2 * columns);
        QTRY_VERIFY(!channels->property("atYBeginning").toBool());
        // The channel the keys moved to shows below the sticky header.
        QQuickItem *current = channels->property("currentItem").value<QQuickItem *>();
        QVERIFY(current);
        // A current item placed at the top edge of the view would lie under the header, so its top
        // has to be at least 194 px down. It is retried while the view scrolls.
        QTRY_VERIFY(current->mapToItem(channels, QPointF(0, 0)).y() >= 194);
        // One page up from one page down must land on the first channel again.
        QTest::keyClick(m_window, Qt::Key_PageUp);
        QTRY_COMPARE(channels->property("currentIndex").toInt(), 0);

        // Enter opens the current channel.
        const qint64 id = channels->property("currentItem").value<QQuickItem *>()->property("streamId").toLongLong();
        // The id was read before this key, since the current item may be gone once the player has
        // replaced the tab.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(router->path(), QStringLiteral("/player/live/%1").arg(id));
        // Returns to the tab so that the next data row finds its mode button again.
        router->pop();
        QTRY_COMPARE(router->path(), QStringLiteral("/live"));
    }
};

QTEST_MAIN(TestGuiLiveScreen)
#include "tst_gui_live_screen.moc"
