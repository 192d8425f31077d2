// The player page in a real OpenGL window, routed like the application's pages, against the
// Xtream stand-in serving the demo catalog's media: a movie plays under the top bar with its
// title; a channel of 404s shows the failure panel in the same page after a replace, and
// Retry plays again; a cast shows the casting notice; back leaves the player.

#include "fake_player_screen_services.h"
#include "player_media.h"
#include "player_room.h"
#include "routed_window.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "catalog_generator.h"
#include "core/backend/backend_session_revocation.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "features/player/engine/playback_video_item.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_services.h"
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <clocale>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Pixels clearly brighter than black in the middle band of `image` (below the top bar).
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return lit;
}

QString movieLocation(const CatalogEntry &movie)
{
    PlayerRouteRequest request;
    request.type = QStringLiteral("movie");
    request.id = QString::number(movie.id);
    request.extension = movie.extension;
    request.title = movie.name;
    return playerRouteLocation(request);
}

void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(
        window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Lets detached shutdown work finish while the scope still exists.
bool shows(QQuickItem *item)
{
    return item && item->isVisible();
}

} // namespace

class TestGuiPlayerScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }

    void playsFailsRetriesCastsAndLeaves()
    {
        AppTheme::setLight(false);
        XtreamStandIn xtream(generateCatalog({8, 12, 4, 20261214}));
        xtream.setMediaDir(playerMediaDir());
        QVERIFY(xtream.listen());
        const CatalogEntry movie = xtream.catalog().movies.at(0);
        const CatalogEntry other = xtream.catalog().movies.at(1);

        PlayerRoom room;
        QVERIFY(room.opened);
        Scope &scope = room.scope();
        AppRouter &router = *room.router;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));

        router.go(movieLocation(movie));
        QCOMPARE(router.screen(), QStringLiteral("PlayerScreen"));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, room.session.get(), nullptr, room.services.get()), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QCOMPARE(ui.window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        // A real frame under the top bar, which names the movie.
        QTRY_VERIFY_WITH_TIMEOUT(ui.find(QStringLiteral("playerSurface")), 20000);
        auto *video = ui.find(QStringLiteral("playerSurface"))->findChild<PlaybackVideoItem *>();
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() >= 10, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(ui.window->grabWindow()) > 100, 10000);
        QQuickItem *title = ui.find(QStringLiteral("playerHeaderLine"));
        QVERIFY(shows(title));
        QCOMPARE(title->property("text").toString(), movie.name);
        QVERIFY(shows(ui.find(QStringLiteral("playerBackButton"))));
        QVERIFY(!ui.screenshot(QStringLiteral("player_movie")).isNull());
        QCOMPARE(room.health.started, 1);

        // A tap on the centre hides the chrome; the next tap shows it again.
        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, QPoint(ui.window->width() / 2, ui.window->height() / 2));
        QTRY_VERIFY(!model->property("controlsVisible").toBool());
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, QPoint(ui.window->width() / 2, ui.window->height() / 2));
        QTRY_VERIFY(model->property("controlsVisible").toBool());

        // The provider answers 404: the same page shows the failure with the not-found text.
        QQuickItem *page = ui.find(QStringLiteral("playerScreen"));
        xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::withStatus(404));
        router.replace(movieLocation(other));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = ui.find(QStringLiteral("playerFailurePanel"))) && panel->isVisible(), 30000);
        QCOMPARE(ui.find(QStringLiteral("playerScreen")), page);
        QCOMPARE(panel->property("title").toString(), QStringLiteral("Playback could not start"));
        QCOMPARE(panel->property("message").toString(),
            QStringLiteral("The provider says this stream was not found. It may be offline or expired."));
        QCOMPARE(panel->property("actionLabel").toString(), QStringLiteral("Retry"));
        QQuickItem *retry = RoutedWindow::find(panel, QStringLiteral("statusAction"));
        QVERIFY(shows(retry));
        QTest::qWait(350);
        QVERIFY(!ui.screenshot(QStringLiteral("player_not_found")).isNull());
        QCOMPARE(room.health.failed, 1);

        // Retry plays once the provider answers again.
        xtream.clearFaults();
        click(ui.window, retry);
        QTRY_VERIFY_WITH_TIMEOUT(ui.find(QStringLiteral("playerSurface")), 20000);
        QVERIFY(!panel->isVisible());
        QCOMPARE(ui.find(QStringLiteral("playerHeaderLine"))->property("text").toString(), other.name);

        // A receiver picked with the chrome hidden: the chrome shows at once with the cast
        // button's ring, and stays while the cast connects, past the 3 s of auto-hide.
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(ui.window->grabWindow()) > 100, 10000);
        if (model->property("controlsVisible").toBool())
            QTest::mouseClick(ui.window, Qt::LeftButton, {}, QPoint(ui.window->width() / 2, ui.window->height() / 2));
        QTRY_VERIFY(!model->property("controlsVisible").toBool());
        PlayerCastState connecting;
        connecting.connecting = true;
        room.cast.set(connecting);
        QVERIFY(model->property("controlsVisible").toBool());
        QTRY_VERIFY(shows(ui.find(QStringLiteral("castConnectingRing"))));
        QTest::qWait(3600);
        QVERIFY(model->property("controlsVisible").toBool());
        QVERIFY(shows(ui.find(QStringLiteral("castConnectingRing"))));
        QVERIFY(ui.find(QStringLiteral("playerSurface")));

        // A cast plays: the notice replaces the picture.
        PlayerCastState casting;
        casting.casting = true;
        casting.castPlaying = true;
        casting.deviceName = QStringLiteral("Salon TV");
        room.cast.set(casting);
        QTRY_VERIFY(shows(ui.find(QStringLiteral("castingNotice"))));
        QVERIFY(!shows(ui.find(QStringLiteral("playerSurface"))));
        QCOMPARE(ui.find(QStringLiteral("castingLabel"))->property("text").toString(),
            QStringLiteral("Casting to Salon TV"));
        QCOMPARE(ui.find(QStringLiteral("castingTitle"))->property("text").toString(), other.name);
        QTest::qWait(100);
        QVERIFY(!ui.screenshot(QStringLiteral("player_casting")).isNull());

        // The notice stays when the chrome hides: the stage is not left black.
        if (model->property("controlsVisible").toBool())
            QTest::mouseClick(ui.window, Qt::LeftButton, {}, QPoint(ui.window->width() / 2, ui.window->height() / 2));
        QTRY_VERIFY(!model->property("controlsVisible").toBool());
        QTest::qWait(400);
        QVERIFY(shows(ui.find(QStringLiteral("castingNotice"))));
        const QImage hidden = ui.screenshot(QStringLiteral("player_casting_chrome_hidden"));
        QVERIFY(litPixels(hidden) > 100);

        // The receiver ends the media: the notice goes and the paused local picture is back,
        // not a black stage.
        PlayerCastState ended = casting;
        ended.casting = false;
        room.cast.set(ended);
        QTRY_VERIFY(shows(ui.find(QStringLiteral("playerSurface"))));
        QVERIFY(!shows(ui.find(QStringLiteral("castingNotice"))));
        QVERIFY(!playerProvider(scope)->state()->engine()->playing());
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(ui.window->grabWindow()) > 100, 5000);

        // Back disposes the player, leaves (home, with nothing under the player) and ends the
        // cast.
        click(ui.window, ui.find(QStringLiteral("playerBackButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router.path(), QStringLiteral("/"), 10000);
        QTRY_COMPARE(room.health.ended, 1);
        QTRY_VERIFY(!room.cast.state.casting);
        QTRY_VERIFY(!playerProvider(scope)->state().has_value());
    }

    // The controls the bars will place load and show their built-in parts.
    void everyControlLoads()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Orvanel.Features.Player\n"
                          "Item { width: 400; height: 200\n"
                          "  VolumePillBar { objectName: 'pill' }\n"
                          "  PlayPauseControl { objectName: 'playPause' }\n"
                          "  HdrBadge { }\n"
                          "  PlayerTvFocusable { }\n"
                          "  PlayerTvFocusGroup { }\n"
                          "  BlurControlsContainer { height: 40 }\n"
                          "  PlayerIconButton { objectName: 'missingSvg'; icon: 'pause';"
                          " svgAsset: 'assets/icons/player/none.svg'; size: 20 } }",
            QUrl(QStringLiteral("qrc:/tst_gui_player_controls.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        // The play drawing loads; a missing one leaves the built-in icon, faint without action.
        QQuickItem *playPause = RoutedWindow::find(item, QStringLiteral("playPause"));
        QTRY_VERIFY(RoutedWindow::find(playPause, QStringLiteral("playerIconSvg"))->isVisible());
        QQuickItem *missing = RoutedWindow::find(item, QStringLiteral("missingSvg"));
        QTest::qWait(50);
        QVERIFY(!RoutedWindow::find(missing, QStringLiteral("playerIconSvg"))->isVisible());
        QVERIFY(RoutedWindow::find(missing, QStringLiteral("playerIconGlyph"))->isVisible());
        QCOMPARE(missing->property("contentOpacity").toDouble(), 0.2);
        QVERIFY(RoutedWindow::find(item, QStringLiteral("volumeSlider")));
    }
};

int main(int argc, char **argv)
{
    // The render API needs OpenGL, chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_player_screen.moc"
