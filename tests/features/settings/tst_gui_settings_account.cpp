// The account panel in a real window against the account stand-in: signed in, the card shows
// "Connected", the sync sentence for the open profile and the version line.

#include "activation_fixture.h"
#include "routed_window.h"

#include "core/models/credential_notifier.h"
#include "features/session/session_preparing_model.h"
#include "features/settings/settings_services.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class TestGuiSettingsAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectedCardWithTheVersionLine()
    {
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, false);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(demo.id, fx.storage());
        fx.gate->confirmSession();

        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        router->go(routes::settings);
        SessionPreparingServices sessions(fx.scope(), [](const QString &) {});
        SettingsServices settings(fx.scope());
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &sessions), qPrintable(ui.error));
        ui.root->setProperty("settingsServices", QVariant::fromValue(&settings));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        QTRY_VERIFY(ui.find(QStringLiteral("settingsCategory_account")));
        QVERIFY(ui.click(QStringLiteral("settingsCategory_account")));
        QTRY_VERIFY(ui.find(QStringLiteral("accountStatusText")));
        QCOMPARE(
            ui.find(QStringLiteral("accountStatusText"))->property("text").toString(), QStringLiteral("Connected"));
        QVERIFY(ui.find(QStringLiteral("accountSummary"))
                    ->property("text")
                    .toString()
                    .startsWith(u"Sync is active for Demo."));
        QTRY_VERIFY(ui.find(QStringLiteral("appVersionLine"))->property("text").toString().startsWith(u"Version "));
        QVERIFY(!ui.screenshot(QStringLiteral("settings_account_card")).isNull());
    }
};

QTEST_MAIN(TestGuiSettingsAccount)
#include "tst_gui_settings_account.moc"
