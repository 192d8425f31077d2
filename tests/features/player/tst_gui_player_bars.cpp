// The on-demand bar in a real window, against the Xtream stand-in serving the demo catalog's
// media: the time reads "mm:ss / mm:ss" and dragging the timeline seeks the movie.

#include "fake_player_screen_services.h"
#include "player_media.h"
#include "routed_window.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "catalog_generator.h"
#include "core/backend/backend_session_revocation.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_services.h"
#include "shared/platform/app_window.h"
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A movie of the demo catalog playing in a real window, served by the Xtream stand-in.
struct MovieOnScreen {
    XtreamStandIn xtream {generateCatalog({8, 12, 4, 20261214})};
    ScopedLocalStorage scoped;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<SessionPreparingServices> session;
    FakeCast cast;
    CountingHealth health;
    std::unique_ptr<PlayerScreenServices> services;
    RoutedWindow ui;
    PlayerNotifier *player = nullptr;
    QObject *model = nullptr;

    ~MovieOnScreen()
    {
        // The window goes first; its player's shutdown work drains before the scope goes.
        ui.root.reset();
        QTest::qWait(200);
    }

    bool open()
    {
        AppTheme::setLight(false);
        xtream.setMediaDir(playerMediaDir());
        if (!xtream.listen() || !scoped.open(false, QStringLiteral("p1")))
            return false;
        Scope &scope = *scoped.scope;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        gate.confirmSession();
        router = std::make_unique<AppRouter>([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        session = std::make_unique<SessionPreparingServices>(scope, [](const QString &) {});
        services = std::make_unique<PlayerScreenServices>(scope, cast, health);
        const CatalogEntry movie = xtream.catalog().movies.at(0);
        PlayerRouteRequest request;
        request.type = QStringLiteral("movie");
        request.id = QString::number(movie.id);
        request.extension = movie.extension;
        request.title = movie.name;
        router->go(playerRouteLocation(request));
        if (!ui.open(router.get(), session.get(), nullptr, services.get())) {
            qWarning() << ui.error;
            return false;
        }
        if (!QTest::qWaitForWindowExposed(ui.window))
            return false;
        player = playerProvider(scope);
        model = ui.find(QStringLiteral("playerScreenModel"));
        return model != nullptr;
    }
};

// Pixels of the image that are not near black.
int litPixels(const QImage &image, QRect area)
{
    int lit = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4)
            lit += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
    }
    return lit;
}

} // namespace

class TestGuiPlayerBars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }

    void draggingTheTimelineSeeks()
    {
        MovieOnScreen m;
        QVERIFY(m.open());
        RoutedWindow &ui = m.ui;
        PlayerNotifier *player = m.player;
        QTRY_VERIFY_WITH_TIMEOUT(player->engine() && player->engine()->duration().count() > 0, 20000);
        const auto duration = player->engine()->duration();

        QQuickItem *label = nullptr;
        QTRY_VERIFY((label = ui.find(QStringLiteral("vodTimeLabel"))) && label->isVisible());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d / \\d\\d:\\d\\d$"))
                    .match(label->property("text").toString())
                    .hasMatch());
        QVERIFY(!ui.screenshot(QStringLiteral("player_vod_bar")).isNull());

        // A drag from the start to three quarters seeks there when it ends.
        auto *bar = ui.find(QStringLiteral("vodBottomBar"))->property("vodState").value<QObject *>();
        QVERIFY(bar);
        QQuickItem *slider = ui.find(QStringLiteral("vodTimelineSlider"));
        QVERIFY(slider && slider->isVisible());
        const QPointF start = slider->mapToScene(QPointF(2, slider->height() / 2));
        const QPointF end = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2));
        QTest::mousePress(ui.window, Qt::LeftButton, {}, start.toPoint());
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(ui.window, (start + (end - start) * (i / 10.0)).toPoint(), 10);
        QTRY_VERIFY(bar->property("scrubbing").toBool());
        QTest::mouseRelease(ui.window, Qt::LeftButton, {}, end.toPoint(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(player->engine()->position() > duration / 2, 10000);
        QVERIFY(!bar->property("scrubbing").toBool());

        // The drag leaves the keys with the player: Right is the 10 s skip with its badge, not
        // a tenth of the film moved by the slider.
        QObject *model = m.model;
        QVERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());
        auto *feedback = model->property("seekFeedback").value<QObject *>();
        QVERIFY(feedback);
        QTest::keyClick(ui.window, Qt::Key_Right);
        QTRY_VERIFY(feedback->property("visible").toBool());
        QVERIFY(feedback->property("forward").toBool());
        QCOMPARE(feedback->property("seconds").toInt(), 10);

        // The subtitle line sits above the bar while the controls show, near the edge without.
        QQuickItem *subtitle = ui.find(QStringLiteral("playerSubtitleBox"));
        QQuickItem *barItem = ui.find(QStringLiteral("vodBottomBar"));
        QVERIFY(subtitle && barItem);
        const auto subtitleBottom = [subtitle] { return subtitle->mapToScene(QPointF(0, subtitle->height())).y(); };
        QTRY_VERIFY(model->property("controlsVisible").toBool());
        QTRY_VERIFY(subtitleBottom() <= barItem->mapToScene(QPointF(0, 0)).y());
        // The skip ran past the end of the short film; its end shows the controls, so they are
        // hidden after it.
        QTRY_VERIFY_WITH_TIMEOUT(!player->engine()->playing(), 15000);
        QTRY_VERIFY(model->property("controlsVisible").toBool());
        QMetaObject::invokeMethod(model, "hideControlsNow");
        QTRY_COMPARE(qRound(subtitleBottom()), qRound(ui.window->height() - 24.0));
    }

    // A frosted box of the bar shows the part of the video under it after the window grows (as
    // full screen makes it): the bar moved down, the box did not move in its row.
    void frostedBarsFollowTheWindow()
    {
        MovieOnScreen m;
        QVERIFY(m.open());
        RoutedWindow &ui = m.ui;
        QQuickItem *videoLayer = ui.find(QStringLiteral("playerVideoLayer"));
        QVERIFY(videoLayer);
        QQuickItem *blur = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((blur = ui.find(QStringLiteral("controlsBlur"))), 20000);
        const auto copyRect = [blur]() -> QRectF {
            for (QQuickItem *child : blur->childItems()) {
                if (auto *item = child->property("item").value<QQuickItem *>())
                    return item->property("sourceRect").toRectF();
            }
            return {};
        };
        const auto underBox = [blur, videoLayer] {
            return QRectF(blur->mapToItem(videoLayer, QPointF(0, 0)), QSizeF(blur->width(), blur->height()));
        };
        QTRY_VERIFY(!copyRect().isEmpty());
        QTRY_COMPARE(copyRect(), underBox());
        const QSize before = ui.window->size();
        const double yBefore = underBox().y();
        ui.window->resize(before.width() + 300, before.height() + 200);
        QTRY_VERIFY(underBox().y() > yBefore + 100);
        QTRY_COMPARE(copyRect(), underBox());
    }

    // The mini player shows the playing picture with its controls, clipped to its rounded
    // shape, and its button takes the window back.
    void miniPlayerShowsTheVideo()
    {
        MovieOnScreen m;
        QVERIFY(m.open());
        RoutedWindow &ui = m.ui;
        QQuickItem *surface = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((surface = ui.find(QStringLiteral("playerSurface"))), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m.player->engine()->position().count() > 0, 20000);

        QMetaObject::invokeMethod(m.model, "togglePictureInPicture");
        QTRY_VERIFY(m.model->property("miniPlayerActive").toBool());
        QTRY_COMPARE(ui.window->width(), 1120);
        QVERIFY(m.model->property("controlsVisible").toBool());
        QTest::qWait(400);
        const QImage shot = ui.screenshot(QStringLiteral("player_mini_player"));
        QVERIFY(!shot.isNull());
        // The picture in the middle and the bar at the bottom are drawn.
        const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 3);
        QVERIFY2(litPixels(shot, middle) > 100, "the mini player's video is black");
        QQuickItem *barItem = ui.find(QStringLiteral("vodBottomBar"));
        QVERIFY(barItem && barItem->isVisible());
        const QPointF barTop = barItem->mapToScene(QPointF(0, 0));
        QVERIFY2(litPixels(shot, QRect(0, int(barTop.y()), shot.width(), int(barItem->height()))) > 20,
            "the mini player's controls are not drawn");
        // Its corners are see-through where a compositor blends them, and cut off the window
        // where none does, so they never show black.
        QVERIFY(ui.window->format().alphaBufferSize() >= 8);
        QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shot.pixel(shot.width() - 1, shot.height() - 1)), 0);
        QCOMPARE(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
        const QRegion mask = ui.window->mask();
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(ui.window->width() - 1, ui.window->height() - 1)));
        QVERIFY(mask.contains(QPoint(ui.window->width() / 2, 0)));
        QVERIFY(mask.contains(QPoint(0, ui.window->height() / 2)));

        QMetaObject::invokeMethod(m.model, "togglePictureInPicture");
        QTRY_VERIFY(!m.model->property("miniPlayerActive").toBool());
        QTRY_VERIFY(ui.window->mask().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // The application's surfaces: OpenGL for the render API, with an alpha channel.
    selectWindowSurfaces();
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerBars test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_player_bars.moc"
