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
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <clocale>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

struct DrainOnExit {
    ~DrainOnExit() { QTest::qWait(200); }
};

} // namespace

class TestGuiPlayerBars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }

    void draggingTheTimelineSeeks()
    {
        AppTheme::setLight(false);
        XtreamStandIn xtream(generateCatalog({8, 12, 4, 20261214}));
        xtream.setMediaDir(playerMediaDir());
        QVERIFY(xtream.listen());
        const CatalogEntry movie = xtream.catalog().movies.at(0);

        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        ProfileSessionNotifier gate;
        gate.confirmSession();
        BackendSessionRevocationNotifier revoked;
        AppRouter router([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        SessionPreparingServices session(scope, [](const QString &) {});
        FakeCast cast;
        CountingHealth health;
        PlayerScreenServices services(scope, cast, health);
        DrainOnExit drain;

        PlayerRouteRequest request;
        request.type = QStringLiteral("movie");
        request.id = QString::number(movie.id);
        request.extension = movie.extension;
        request.title = movie.name;
        router.go(playerRouteLocation(request));
        RoutedWindow ui;
        QVERIFY2(ui.open(&router, &session, nullptr, &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        PlayerNotifier *player = playerProvider(scope);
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
    }
};

int main(int argc, char **argv)
{
    // The render API needs OpenGL, chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerBars test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_player_bars.moc"
