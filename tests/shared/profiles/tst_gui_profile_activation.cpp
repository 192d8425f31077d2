// Activating the demo profile in a real window against the account and Xtream stand-ins: home
// shows with the expiry warning of a provider account ending in 3 days, and the account
// exchange (a pull) reaches the account service after the activation returned.

#include "activation_fixture.h"
#include "routed_window.h"

#include "app_profile_flow_host.h"
#include "shared/profiles/profile_activation.h"
#include "shared/theme/app_theme.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class TestGuiProfileActivation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void activatingTheDemoProfileWarnsOfTheExpiry()
    {
        // The theme setting is global, so it is fixed before the window is built and the
        // screenshot keeps one look.
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        fx.xtream->setExpiry(QDateTime::currentDateTimeUtc().addDays(3));
        QVERIFY(fx.account->setProfileCredentialsJson(
            kDemoEmail, kDemoRemoteId, fx.xtreamAccountJson(fx.xtream->serverUrl())));
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, true);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());

        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        // The callback holds the router by reference, so the router has to outlive these services;
        // declaring it first ensures that.
        SessionPreparingServices services(fx.scope(), [&router](const QString &location) { router->go(location); });
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QCOMPARE(router->path(), QStringLiteral("/select-profile"));

        // The language callback is fixed to English because the snack text is compared below.
        auto host = std::make_shared<AppProfileFlowHost>(
            ui.window, router.get(), fx.scope(), [] { return QStringLiteral("en"); });
        const QString sync = QStringLiteral("/profiles/") + kDemoRemoteId + QStringLiteral("/sync");
        const auto run = runTask(activateViewerProfileSession(host, demo), 20000);
        QVERIFY(run.ok());
        QVERIFY(*run.value);
        // The count is taken before anything turns the event loop again. Read after the waits
        // below, it could already include the later pull.
        const int pullsWhenReturned = fx.accountRequests("GET", sync);

        QCOMPARE(router->path(), QStringLiteral("/"));
        QVERIFY(router->isShellOnTop());
        QQuickItem *snacks = ui.find(QStringLiteral("snacks"));
        QVERIFY(snacks);
        // Only the text up to the bracket is compared, because the date inside it depends on the
        // day of the run.
        QTRY_VERIFY_WITH_TIMEOUT(snacks->property("message").toString().startsWith(
                                     QStringLiteral("Heads up: your IPTV subscription expires in 3 days (")),
            10000);
        QVERIFY(snacks->property("message").toString().endsWith(QStringLiteral(").")));
        QTest::qWait(300);
        QVERIFY(!ui.screenshot(QStringLiteral("profile_activation_expiry")).isNull());

        // Zero here and one below together prove the order: the activation returned first, then
        // the exchange sent a single GET.
        QCOMPARE(pullsWhenReturned, 0);
        QTRY_COMPARE(fx.accountRequests("GET", sync), 1);
        // The window content is released while the router and the services it was opened with
        // still exist, and before the fixture closes.
        ui.root.reset();
        fx.close();
    }
};

// QTEST_MAIN creates a GUI application object, which a real window needs.
QTEST_MAIN(TestGuiProfileActivation)
#include "tst_gui_profile_activation.moc"
