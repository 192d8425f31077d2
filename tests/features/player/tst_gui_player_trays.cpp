// The trays in a real window. Against the Xtream stand-in, Down on a live channel opens the
// channel tray with counted chips; "Guide" shows the rows with their programme blocks; a row's
// click switches channel in place and closes the tray. On an episode of a two-season queue, Down
// opens the episode tray on the playing season, its season pills in the screen's language; a
// card plays its episode.

#include "fake_live_catalog.h"
#include "fake_player_screen_services.h"
#include "player_media.h"
#include "player_room.h"
#include "routed_window.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "catalog_generator.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_session_revocation.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "features/player/player_screen_services.h"
#include "l10n/app_translations.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QTest>

#include <clocale>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Drives the player page with synthesized keys and clicks, and reads the outcome from named QML
// items, model properties and the router's path. Each test builds a room, puts its data
// (credential, catalog or episode queue) in that room's scope and sets the location, and only then
// opens the window, so the page starts with its data in place. The tests that press keys first
// wait for the page's root item to hold focus. The QTRY_ checks keep the event loop running while
// bindings, loaded items and replies settle. The interface language is shared by the whole
// process, so it is reset after each test.
void click(QQuickWindow *window, QQuickItem *item)
{
    // Maps the middle of the item to scene coordinates, which mouseClick takes as window
    // positions: a 100 x 40 item at (20, 10) is clicked at (70, 30). The point is taken once, so
    // the item must exist and already be at rest.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Walks the visual tree and counts visible items whose object name begins with `prefix`, `item`
// included. isVisible() is also false under a hidden parent, so hidden branches add nothing. Being
// scrolled out of view does not make an item invisible, so such items still count.
int countNamed(QQuickItem *item, const QString &prefix)
{
    int count = item->isVisible() && item->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countNamed(child, prefix);
    return count;
}

} // namespace

// Qt Test runs the private slots as tests, apart from the reserved ones: initTestCase comes once
// before the tests, cleanup follows every test and data row, and a slot ending in _data fills the
// table for its namesake.
class TestGuiPlayerTrays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps Qt Test from running any of the tests, so missing media is reported
    // once, not as a series of playback timeouts.
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    // Restores English here and not at the end of the test that changes it, because a failed check
    // returns from its slot early and would leave the language set for the next one.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void channelTrayOpensCountsAndSwitches()
    {
        AppTheme::setLight(false);
        XtreamStandIn xtream(generateCatalog({24, 0, 0, 20261214, 4}));
        xtream.setMediaDir(playerMediaDir());
        QVERIFY(xtream.listen());

        PlayerRoom room;
        QVERIFY(room.opened);
        Scope &scope = room.scope();
        AppRouter &router = *room.router;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        // Requested only after the credential is in the scope; the requests below go through this
        // service.
        const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(scope)->service();
        QVERIFY(service);
        const auto categories = runTask(service->getLiveCategories());
        const auto channels = runTask(service->getLiveStreams(QString()));
        // ok() is tested before the value is read. More than three channels are needed: positions
        // 1 and 2 are used below, and the grid check waits for more than three tiles.
        QVERIFY(categories.ok() && channels.ok() && channels.value->size() > 3);
        QVERIFY(runTask(CatalogCache(*room.scoped.local).saveCachedLiveCategories(*categories.value)).ok());
        FakeLiveCatalog liveCatalog(scope);
        liveCatalog.publish(*channels.value, *channels.value);

        const StreamItem playing = channels.value->at(1);
        const StreamItem next = channels.value->at(2);
        // Home goes in first, so the pushed player has a page beneath it.
        router.go(QStringLiteral("/"));
        PlayerRouteRequest request;
        request.type = QStringLiteral("live");
        request.id = QString::number(playing.streamId);
        request.title = playing.name;
        router.push(playerRouteLocation(request));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, room.session.get(), nullptr, room.services.get()), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        // This pointer is still used after the channel has changed, so it relies on the switch
        // keeping the same page object.
        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        // Key events go to the item with active focus; a Down sent before this point could be
        // lost.
        QTRY_VERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());

        // Down: the tray, on grid and All, every chip counted.
        QTest::keyClick(ui.window, Qt::Key_Down);
        QTRY_VERIFY(model->property("channelTrayVisible").toBool());
        QTRY_VERIFY(ui.find(QStringLiteral("liveChannelTray")));
        QQuickItem *all = nullptr;
        QTRY_VERIFY((all = ui.find(QStringLiteral("liveTrayChip_all_"))));
        // Only the end of the label is compared, so its wording is free: with 24 channels it must
        // end in "24". The wait allows the count to arrive after the chip.
        QTRY_VERIFY(all->property("label").toString().endsWith(QString::number(channels.value->size())));
        QVERIFY(all->property("selected").toBool());
        // The space before the zero matters: without it, a label ending in "10" would pass too.
        QVERIFY(ui.find(QStringLiteral("liveTrayChip_favorites___favorites__"))
                    ->property("label")
                    .toString()
                    .endsWith(QStringLiteral(" 0")));
        const QString firstCategory = categories.value->first().categoryId;
        QTRY_VERIFY(ui.find(QStringLiteral("liveTrayChip_category_") + firstCategory));
        QVERIFY(ui.find(QStringLiteral("liveTrayGrid")));
        QTRY_VERIFY(countNamed(ui.window->contentItem(), QStringLiteral("trayTileName")) > 3);
        QVERIFY(!ui.screenshot(QStringLiteral("player_channel_tray_grid")).isNull());

        // Guide: rows with a "Now" block; a click switches channel in place and closes the tray.
        click(ui.window, ui.find(QStringLiteral("liveTrayMode_guide")));
        QQuickItem *guide = nullptr;
        QTRY_VERIFY((guide = ui.find(QStringLiteral("liveTrayGuide"))));
        QTRY_VERIFY(countNamed(ui.window->contentItem(), QStringLiteral("trayNowBlock")) > 1);
        QVERIFY(!ui.screenshot(QStringLiteral("player_channel_tray_guide")).isNull());
        // The row delegates are children of the view's contentItem, not of the view itself, so the
        // search has to start there.
        QQuickItem *rows = guide->property("contentItem").value<QQuickItem *>();
        QVERIFY(rows);
        QQuickItem *target = nullptr;
        for (QQuickItem *row : rows->childItems()) {
            // A child without a streamId property yields 0 and so does not match the wanted
            // channel.
            if (row->property("streamId").toLongLong() == next.streamId)
                target = row;
        }
        QVERIFY(target);
        click(ui.window, target);
        // A prefix is compared because the path may go on after the id.
        QTRY_VERIFY(router.path().startsWith(QStringLiteral("/player/live/") + QString::number(next.streamId)));
        QTRY_VERIFY(!model->property("channelTrayVisible").toBool());
        // Waits for the item to leave the tree, which can happen later than the model's flag
        // turning false.
        QTRY_VERIFY(!ui.find(QStringLiteral("liveChannelTray")));
        QCOMPARE(router.screen(), QStringLiteral("PlayerScreen"));

        // Up closes a reopened tray.
        QTest::keyClick(ui.window, Qt::Key_Down);
        QTRY_VERIFY(ui.find(QStringLiteral("liveChannelTray")));
        // The tray was last closed in guide mode, so finding the grid shows that a reopened tray
        // starts on the grid again.
        QVERIFY(ui.find(QStringLiteral("liveTrayGrid")));
        QTest::keyClick(ui.window, Qt::Key_Up);
        QTRY_VERIFY(!ui.find(QStringLiteral("liveChannelTray")));

        // In the tray the arrows walk the grid and Enter plays the channel under them.
        QTest::keyClick(ui.window, Qt::Key_Down);
        // The earlier tray is gone, so the tray, its model and its grid are all looked up afresh
        // for this opening.
        QQuickItem *tray = nullptr;
        QTRY_VERIFY((tray = ui.find(QStringLiteral("liveChannelTray"))));
        QObject *trayModel = tray->property("model").value<QObject *>();
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = ui.find(QStringLiteral("liveTrayGrid"))));
        // Read from the grid and not assumed, since one Down must move by exactly one row,
        // whatever the layout.
        const int columns = grid->property("columns").toInt();
        QTRY_VERIFY(trayModel->property("currentIndex").toInt() >= 0);
        const int from = trayModel->property("currentIndex").toInt();
        // A tile must exist straight below the start. With from = 2 and 5 columns, the target is
        // 7, which needs at least 8 channels.
        QVERIFY(from + columns < channels.value->size());
        QTest::keyClick(ui.window, Qt::Key_Down);
        // The key position starts from the playing channel: with from = 2 and 5 columns, Down
        // gives 7, Left 6 and Right 7 again.
        QTRY_COMPARE(trayModel->property("keyIndex").toInt(), from + columns);
        // Left and Right go along the tiles.
        QTest::keyClick(ui.window, Qt::Key_Left);
        QTRY_COMPARE(trayModel->property("keyIndex").toInt(), from + columns - 1);
        QTest::keyClick(ui.window, Qt::Key_Right);
        QTRY_COMPARE(trayModel->property("keyIndex").toInt(), from + columns);
        QTRY_VERIFY(ui.find(QStringLiteral("trayTileKeyed")));
        // Moving within the grid must not close the tray.
        QVERIFY(model->property("channelTrayVisible").toBool());
        QVERIFY(!ui.screenshot(QStringLiteral("player_channel_tray_keys")).isNull());
        QVariantMap keyChannel;
        // The call runs directly on this thread, so the result is filled on return; it fails if
        // the model has no such invokable method. It has to come before Enter, which closes the
        // tray.
        QVERIFY(QMetaObject::invokeMethod(trayModel, "keyChannel", Q_RETURN_ARG(QVariantMap, keyChannel)));
        const qint64 keyed = keyChannel.value(QStringLiteral("streamId")).toLongLong();
        // A missing streamId would read as 0, and the path check below would then look for the
        // wrong channel.
        QVERIFY(keyed > 0);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(router.path().startsWith(QStringLiteral("/player/live/") + QString::number(keyed)));
        QTRY_VERIFY(!ui.find(QStringLiteral("liveChannelTray")));
    }

    // Down on an episode of a queue spanning two seasons: the tray with both pills, in the
    // screen's language, the playing episode's season shown and its card marked; a card plays
    // its episode in place.
    void episodeTrayOpensOnThePlayingSeason_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("season1Label");
        QTest::addColumn<QString>("season2Label");
        QTest::addRow("English") << QStringLiteral("en") << QStringLiteral("Season 1") << QStringLiteral("Season 2");
        QTest::addRow("French") << QStringLiteral("fr") << QStringLiteral("Saison 1") << QStringLiteral("Saison 2");
        // The Spanish row expects the English words for the season labels.
        QTest::addRow("Spanish") << QStringLiteral("es") << QStringLiteral("Season 1") << QStringLiteral("Season 2");
    }
    void episodeTrayOpensOnThePlayingSeason()
    {
        QFETCH(QString, language);
        QFETCH(QString, season1Label);
        QFETCH(QString, season2Label);
        // Installed before the window opens, so the page is built in the row's language.
        AppTranslations::instance().install(AppLocale(language));
        AppTheme::setLight(false);
        PlayerRoom room;
        QVERIFY(room.opened);
        Scope &scope = room.scope();
        AppRouter &router = *room.router;

        // The stills come from the stand-in's pictures.
        XtreamStandIn xtream(generateCatalog({4, 0, 0, 20261214}));
        QVERIFY(xtream.listen());
        QList<SeriesEpisodeQueueEntry> entries;
        // Season 2 is queued ahead of season 1, so queue order and season order differ: 201 is at
        // 0, 202 at 1 and 101 at 2.
        for (const auto &[id, season] : {std::pair {"201", 2}, {"202", 2}, {"101", 1}}) {
            SeriesEpisodeQueueEntry entry;
            entry.episodeId = QString::fromLatin1(id);
            entry.containerExtension = QStringLiteral("mp4");
            entry.title = QStringLiteral("Episode ") + entry.episodeId;
            entry.seasonNumber = season;
            // Resolving a path that begins with a slash keeps the server's scheme, host and port
            // and replaces the rest.
            entry.stillUrl
                = QUrl(xtream.serverUrl())
                      .resolved(QUrl(QStringLiteral("/images/still/") + entry.episodeId + QStringLiteral(".svg")))
                      .toString();
            entries.append(entry);
        }
        // The last argument is the starting position in the queue: 1 is episode 202, the same one
        // the location below names.
        seriesPlaybackQueueProvider(scope)->startQueue(entries, std::nullopt, 9, QStringLiteral("Demo Show"), 1);
        router.go(QStringLiteral("/"));
        router.push(buildSeriesPlayerLocation(QStringLiteral("Episode 202"), QStringLiteral("mp4"), std::nullopt, 0, 9,
            QStringLiteral("Demo Show"), QStringLiteral("202")));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, room.session.get(), nullptr, room.services.get()), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        QTRY_VERIFY(model->property("seriesEpisodeQueueActive").toBool());
        QTRY_VERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());

        QTest::keyClick(ui.window, Qt::Key_Down);
        QTRY_VERIFY(ui.find(QStringLiteral("seriesEpisodeTray")));
        QQuickItem *season1 = nullptr;
        QTRY_VERIFY((season1 = ui.find(QStringLiteral("episodeTraySeason_1"))));
        QQuickItem *season2Pill = ui.find(QStringLiteral("episodeTraySeason_2"));
        QVERIFY(!season1->property("selected").toBool());
        QVERIFY(season2Pill->property("selected").toBool());
        QCOMPARE(season1->property("label").toString(), season1Label);
        QCOMPARE(season2Pill->property("label").toString(), season2Label);
        QTRY_COMPARE(countNamed(ui.window->contentItem(), QStringLiteral("episodeTrayCard")), 2);
        // Both stills load: no fallback box is left.
        QTRY_COMPARE_WITH_TIMEOUT(
            countNamed(ui.window->contentItem(), QStringLiteral("episodeTrayThumbFallback")), 0, 8000);
        // The language is part of the name, so the rows do not overwrite each other's picture.
        QVERIFY(!ui.screenshot(QStringLiteral("player_episode_tray_") + language).isNull());

        // Season 1's only card plays episode 101 in place and closes the tray.
        click(ui.window, season1);
        // Waiting for a single card ensures the season has changed; the lookup that follows could
        // otherwise return a card of season 2.
        QTRY_COMPARE(countNamed(ui.window->contentItem(), QStringLiteral("episodeTrayCard")), 1);
        click(ui.window, ui.find(QStringLiteral("episodeTrayCard")));
        QTRY_VERIFY(router.path().startsWith(QStringLiteral("/player/series/101")));
        QTRY_VERIFY(!ui.find(QStringLiteral("seriesEpisodeTray")));
        // This is the position in the whole queue, not within the season: 101 is the first card of
        // season 1 but third in the queue.
        QCOMPARE(seriesPlaybackQueueProvider(scope)->state()->currentIndex, 2);
    }

    // The demo's short episode is in its last 30 s at once, so its next-up card shows. When the
    // pointer brings the controls back, the card moves up and leaves the bar's cast, send-to-TV
    // and mini player buttons free to click.
    void nextUpCardLeavesTheBarButtonsFree()
    {
        AppTheme::setLight(false);
        PlayerRoom room;
        QVERIFY(room.opened);
        Scope &scope = room.scope();
        AppRouter &router = *room.router;

        XtreamStandIn xtream(generateCatalog({4, 0, 0, 20261214}));
        // Unlike the episode tray test, this one needs the episode to play, so media and a
        // credential are both provided.
        xtream.setMediaDir(playerMediaDir());
        QVERIFY(xtream.listen());
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        QList<SeriesEpisodeQueueEntry> entries;
        // The second entry gives the playing episode 201 a successor for the card to offer.
        for (const char *id : {"201", "202"}) {
            SeriesEpisodeQueueEntry entry;
            entry.episodeId = QString::fromLatin1(id);
            entry.containerExtension = QStringLiteral("mp4");
            entry.title = QStringLiteral("Episode ") + entry.episodeId;
            entry.seasonNumber = 2;
            entries.append(entry);
        }
        seriesPlaybackQueueProvider(scope)->startQueue(entries, std::nullopt, 9, QStringLiteral("Demo Show"), 0);
        router.go(QStringLiteral("/"));
        router.push(buildSeriesPlayerLocation(QStringLiteral("Episode 201"), QStringLiteral("mp4"), std::nullopt, 0, 9,
            QStringLiteral("Demo Show"), QStringLiteral("201")));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, room.session.get(), nullptr, room.services.get()), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QQuickItem *overlay = nullptr;
        // The overlay is looked up again on each pass, as it may not exist until playback is under
        // way.
        QTRY_VERIFY_WITH_TIMEOUT((overlay = ui.find(QStringLiteral("nextUpOverlay"))) && overlay->isVisible(), 20000);
        QQuickItem *card = ui.find(QStringLiteral("nextUpCard"));
        QVERIFY(card);

        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        // Two different points are used, so at least one is a real movement wherever the pointer
        // was before.
        QTest::mouseMove(ui.window, QPoint(400, 300));
        QTest::mouseMove(ui.window, QPoint(420, 310));
        QTRY_VERIFY(model->property("controlsVisible").toBool());
        QTest::qWait(400); // the chrome's fade and the card's move
        QVERIFY(overlay->isVisible());
        // Measured after the wait, since a box taken in mid-move would be out of date. Scene
        // coordinates make it comparable with buttons that have other parents.
        const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        for (const QString &name : {QStringLiteral("castButton"), QStringLiteral("sendToTvButton"),
                 QStringLiteral("pictureInPictureButton")}) {
            QQuickItem *button = ui.find(name);
            // Visibility is required first; a hidden button would otherwise prove nothing about
            // the space left free.
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            // Boxes that only share an edge do not intersect: a button ending at x = 140 passes
            // beside a card starting at 140.
            QVERIFY2(!box.intersects(cardBox),
                qPrintable(QStringLiteral("%1 at %2,%3 under the card %4,%5 %6x%7")
                               .arg(name)
                               .arg(box.x())
                               .arg(box.y())
                               .arg(cardBox.x())
                               .arg(cardBox.y())
                               .arg(cardBox.width())
                               .arg(cardBox.height())));
        }
        QVERIFY(!ui.screenshot(QStringLiteral("player_next_up_over_bar")).isNull());
    }
};

int main(int argc, char **argv)
{
    // The render API needs OpenGL, chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // On Unix the constructor adopts the environment's locale, so the numeric locale has to be set
    // after it, not before.
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerTrays test;
    // The return value becomes the exit code, which is nonzero when a test fails.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_player_trays.moc"
