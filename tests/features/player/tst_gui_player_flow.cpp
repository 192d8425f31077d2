// The player page's keys in a real window, against the Xtream stand-in serving the demo
// catalog's media: Right three times shows one badge reading 30 seconds at the right edge; F
// goes full screen, Escape leaves it, a second Escape returns to the page underneath. Under a
// window manager (openbox), a maximised window comes back maximised from the mini player.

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
#include "l10n/app_translations.h"
#include "shared/router/player_route.h"
#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <clocale>
#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

struct DrainOnExit {
    ~DrainOnExit() { QTest::qWait(200); }
};

// A window manager on the test's display for one test: maximising is its work, and it is the
// one that drops a maximised window's state when the window is resized. The test set-up
// installs openbox; one already managing the display serves as well.
struct WindowManager {
    QProcess process;
    QString error;
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            error = QStringLiteral("openbox is not installed (scripts/install-deps.sh installs it)");
            return false;
        }
        // It says on either channel that another window manager has the display.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("--sm-disable")});
        if (!process.waitForStarted(5000)) {
            error = QStringLiteral("openbox did not start: ") + process.errorString();
            return false;
        }
        QTest::qWait(800); // it takes over the display
        if (process.state() == QProcess::Running)
            return true;
        const QString output = QString::fromLocal8Bit(process.readAll());
        if (output.contains(QLatin1String("window manager is already running")))
            return true;
        error = program + QStringLiteral(" ended at once: ") + output.trimmed();
        return false;
    }
    ~WindowManager()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
};

// The first film of a small catalog opened on the player route, in a routed window.
struct MovieOnThePlayer {
    XtreamStandIn xtream {generateCatalog({8, 12, 4, 20261214})};
    ScopedLocalStorage scoped;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    AppRouter router {[] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked};
    std::unique_ptr<SessionPreparingServices> session;
    FakeCast cast;
    CountingHealth health;
    std::unique_ptr<PlayerScreenServices> services;
    DrainOnExit drain;
    RoutedWindow ui;
    QString error;

    bool open()
    {
        xtream.setMediaDir(playerMediaDir());
        if (!xtream.listen() || !scoped.open(false, QStringLiteral("p1"))) {
            error = QStringLiteral("no stand-in or storage");
            return false;
        }
        Scope &scope = *scoped.scope;
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        gate.confirmSession();
        session = std::make_unique<SessionPreparingServices>(scope, [](const QString &) {});
        services = std::make_unique<PlayerScreenServices>(scope, cast, health);
        router.go(QStringLiteral("/"));
        const CatalogEntry movie = xtream.catalog().movies.at(0);
        PlayerRouteRequest request;
        request.type = QStringLiteral("movie");
        request.id = QString::number(movie.id);
        request.extension = movie.extension;
        request.title = movie.name;
        router.push(playerRouteLocation(request));
        if (!ui.open(&router, session.get(), nullptr, services.get())) {
            error = ui.error;
            return false;
        }
        return true;
    }
};

} // namespace

class TestGuiPlayerFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        // The application installs its texts at start; the English counts come from them too.
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
    }

    void keysSeekFullScreenAndBack()
    {
        AppTheme::setLight(false);
        MovieOnThePlayer road;
        QVERIFY2(road.open(), qPrintable(road.error));
        Scope &scope = *road.scoped.scope;
        AppRouter &router = road.router;
        RoutedWindow &ui = road.ui;
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("hasPlayerState").toBool(), 20000);
        QVERIFY(!model->property("covered").toBool());
        QTRY_VERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());

        // Three skips: one badge at the right edge, reading 30 seconds. The badge shows for
        // under a second: a slow frame may pass its whole life between two looks, so its
        // highest opacity is what is checked.
        QQuickItem *forward = ui.find(QStringLiteral("seekFeedbackForward"));
        QQuickItem *backward = ui.find(QStringLiteral("seekFeedbackBackward"));
        QVERIFY(forward && backward);
        qreal forwardShown = forward->opacity();
        connect(forward, &QQuickItem::opacityChanged, this,
            [&forwardShown, forward] { forwardShown = std::max(forwardShown, forward->opacity()); });
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(ui.window, Qt::Key_Right);
        QTRY_COMPARE(forward->property("label").toString(), QStringLiteral("30 seconds"));
        QTRY_COMPARE(forwardShown, 1.0);
        disconnect(forward, &QQuickItem::opacityChanged, this, nullptr);
        QVERIFY(!backward->isVisible());
        QVERIFY(forward->x() > ui.window->width() / 2);
        QVERIFY(!ui.screenshot(QStringLiteral("player_seek_badge")).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!forward->isVisible(), 3000);

        // F: full screen; Escape leaves it; a second Escape leaves the player.
        QTest::keyClick(ui.window, Qt::Key_F);
        QTRY_VERIFY(model->property("isFullscreen").toBool());
        QTRY_VERIFY(ui.window->windowStates().testFlag(Qt::WindowFullScreen));
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(!model->property("isFullscreen").toBool());
        QVERIFY(!ui.window->windowStates().testFlag(Qt::WindowFullScreen));
        QVERIFY(!ui.window->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(router.screen(), QStringLiteral("PlayerScreen"));
        // The keys still reach the stage after the toggle.
        QTRY_VERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(router.path(), QStringLiteral("/"), 10000);
        QTRY_VERIFY(!playerProvider(scope)->state().has_value());
    }

    // A maximised window turned into the mini player and back, by its restore button or by
    // Escape (which leaves the player): the window is maximised again, its frame on the screen.
    void miniPlayerGivesTheMaximisedWindowBack_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addRow("restore button") << false;
        QTest::addRow("escape") << true;
    }
    void miniPlayerGivesTheMaximisedWindowBack()
    {
        QFETCH(bool, escape);
        WindowManager manager;
        QVERIFY2(manager.start(), qPrintable(manager.error));
        AppTheme::setLight(false);
        MovieOnThePlayer road;
        QVERIFY2(road.open(), qPrintable(road.error));
        Scope &scope = *road.scoped.scope;
        AppRouter &router = road.router;
        RoutedWindow &ui = road.ui;
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        const QRect screen = ui.window->screen()->geometry();
        ui.window->showMaximized();
        QTRY_VERIFY(ui.window->windowStates().testFlag(Qt::WindowMaximized));
        QTRY_COMPARE(ui.window->frameGeometry().width(), screen.width());
        QObject *model = ui.find(QStringLiteral("playerScreenModel"));
        QVERIFY(model);
        PlayerNotifier *player = playerProvider(scope);
        QTRY_VERIFY_WITH_TIMEOUT(player->engine() && player->engine()->duration().count() > 0, 20000);

        QVERIFY(QMetaObject::invokeMethod(model, "togglePictureInPicture"));
        QTRY_VERIFY(model->property("miniPlayerActive").toBool());
        QTRY_COMPARE(ui.window->width(), 1120);
        QTRY_VERIFY(!ui.window->windowStates().testFlag(Qt::WindowMaximized));

        if (escape) {
            QTRY_VERIFY(ui.find(QStringLiteral("playerRootFocus"))->hasActiveFocus());
            QTest::keyClick(ui.window, Qt::Key_Escape);
            QTRY_COMPARE_WITH_TIMEOUT(router.path(), QStringLiteral("/"), 10000);
        } else {
            QVERIFY(QMetaObject::invokeMethod(model, "togglePictureInPicture"));
            QTRY_VERIFY(!model->property("miniPlayerActive").toBool());
        }
        QTRY_VERIFY_WITH_TIMEOUT(ui.window->windowStates().testFlag(Qt::WindowMaximized), 3000);
        QTRY_VERIFY2(screen.contains(ui.window->frameGeometry()),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                           .arg(ui.window->frameGeometry().x())
                           .arg(ui.window->frameGeometry().y())
                           .arg(ui.window->frameGeometry().width())
                           .arg(ui.window->frameGeometry().height())));
        QVERIFY(!ui.window->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!ui.window->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

int main(int argc, char **argv)
{
    // The render API needs OpenGL, chosen before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses a numeric locale with decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    TestGuiPlayerFlow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_player_flow.moc"
