// The settings screen in a real window against the account and Xtream stand-ins: it opens on
// the sidebar with the appearance category, "Profiles & playlists" shows the demo provider
// online with its latency, a narrow window shows the strip, and the back button leaves.

#include "activation_fixture.h"
#include "routed_window.h"

#include "core/models/credential_notifier.h"
#include "features/session/session_preparing_model.h"
#include "features/settings/settings_services.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Drives the settings screen end to end in one test: a fixture with a signed-in account, a stored
// profile and its Xtream credential feeds a router and the services, and a real window on top of
// them is clicked and resized. The steps build on each other: the category opened in the wide
// layout is the one looked for in the narrow one, and leaving relies on the route that was pushed
// at the start.
class TestGuiSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void providerOnlineInTheSidebarLayout()
    {
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, true);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        QVERIFY(runTask(fx.storage().saveCredential(fx.xtreamCredential(), demo.id)).ok());
        activeProfileIdProvider(fx.scope())->activate(demo.id, fx.storage());
        credentialProvider(fx.scope())->set(fx.xtreamCredential());
        fx.gate->confirmSession();

        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        router->go(QStringLiteral("/live"));
        // Pushing over /live keeps that page underneath, which is where the back button must land
        // at the end.
        router->push(routes::settings);
        SessionPreparingServices sessions(fx.scope(), [](const QString &) {});
        SettingsServices settings(fx.scope());
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &sessions), qPrintable(ui.error));
        // The services live on the stack and are declared before ui, so the window that uses them
        // is destroyed first.
        ui.root->setProperty("settingsServices", QVariant::fromValue(&settings));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        QTRY_VERIFY(ui.find(QStringLiteral("settingsScreen")));
        QTRY_VERIFY(ui.find(QStringLiteral("settingsSidebar")));
        QCOMPARE(ui.find(QStringLiteral("settingsPanelTitle"))->property("text").toString(),
            QStringLiteral("Appearance & language"));

        QVERIFY(ui.click(QStringLiteral("settingsCategory_subscription")));
        QTRY_VERIFY(ui.find(QStringLiteral("serverStatusText")));
        QQuickItem *status = ui.find(QStringLiteral("serverStatusText"));
        // The status text arrives asynchronously, so it is polled for up to 8 seconds instead of
        // being read once.
        QTRY_VERIFY_WITH_TIMEOUT(status->property("text").toString().startsWith(QStringLiteral("En ligne · ")), 8000);
        QVERIFY(status->property("text").toString().endsWith(QStringLiteral("ms")));
        QVERIFY(ui.find(QStringLiteral("refreshNowButton"))->isVisible());
        // Checks only that a picture could be taken, not what it shows.
        const QImage shot = ui.screenshot(QStringLiteral("settings_provider_online"));
        QVERIFY(!shot.isNull());

        // A narrow window lists the categories in a strip and keeps the category.
        ui.window->resize(700, 720);
        QTRY_VERIFY(ui.find(QStringLiteral("settingsStrip")));
        QTRY_VERIFY(ui.find(QStringLiteral("serverStatusText")));

        QVERIFY(ui.click(QStringLiteral("settingsBack")));
        QTRY_COMPARE(router->path(), QStringLiteral("/live"));
    }
};

QTEST_MAIN(TestGuiSettingsScreen)
#include "tst_gui_settings_screen.moc"
