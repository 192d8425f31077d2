// The session preparation page in a real window on "/session-preparing": a warming that
// reports stage 1 and then fails leaves one solid segment, three dim ones, the caption for
// step 2 of 4 and "Continue anyway", which opens home.

#include "account_stand_in.h"
#include "routed_window.h"
#include "signed_in_storage.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/values/backend_models.h"
#include "shared/profiles/profile_flow_services.h"
#include "shared/theme/app_theme.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Stage 1, then a failure a moment later.
class FailingWarmup final : public HomeWarmup {
public:
    // QCoro starts a task as soon as it is called, so stage 1 is reported before
    // prefetchHomeBootstrapData() first suspends. The 300 ms wait on the system clock then keeps
    // the failure a separate, later event.
    QCoro::Task<bool> prefetchHomeBootstrapData(StageCallback onStage) override
    {
        onStage(1, 3);
        co_await sleepFor(Clock::system(), Millis(300));
        co_return false;
    }
};

} // namespace

class TestGuiSessionPreparing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedWarmingOffersToContinue()
    {
        AppTheme::setLight(false);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        AccountStandIn account;
        ProfileSessionNotifier *gate = signInDemoAccount(scoped, account);
        QVERIFY(gate);
        scope.override(kHomeWarmupKey, new FailingWarmup);
        // The page takes its four-step form only when a playlist credential is set. Without one it
        // has a single step and never asks the warming, so the failure under test could not
        // happen.
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(QStringLiteral("http://panel.test"), QStringLiteral("u"), QStringLiteral("p")));

        AppRouter *router = createRouter(*scoped.local, *gate);
        // The router comes from createRouter() as a raw pointer and is owned here. Being declared
        // before the services and the window, it is destroyed after both, which matters because
        // the navigation callback holds the bare pointer.
        std::unique_ptr<AppRouter> ownRouter(router);
        SessionPreparingServices services(scope, [router](const QString &location) { router->go(location); });
        router->go(QStringLiteral("/session-preparing"));
        QCOMPARE(router->path(), QStringLiteral("/session-preparing"));

        RoutedWindow ui;
        QVERIFY2(ui.open(router, &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        // find() gives null until the page has built the item, so the pointer is tested before
        // isVisible() on every retry.
        QTRY_VERIFY(ui.find(QStringLiteral("sessionPreparingContinue"))
            && ui.find(QStringLiteral("sessionPreparingContinue"))->isVisible());
        QQuickItem *caption = ui.find(QStringLiteral("sessionPreparingCaption"));
        QVERIFY(caption);
        // One step is complete, so the caption names the one that failed: 1 + 1 = 2 of 4.
        QCOMPARE(caption->property("text").toString(), QStringLiteral("Step 2 of 4"));
        QCOMPARE(ui.find(QStringLiteral("sessionPreparingContinue"))->property("text").toString(),
            QStringLiteral("Continue anyway"));
        QVERIFY(!ui.find(QStringLiteral("sessionPreparingStepLabel"))->isVisible());

        // The colours settle after their 260 ms animation.
        const QColor accent = AppTheme::accent();
        QTRY_COMPARE(ui.find(QStringLiteral("segment0"))->property("color").value<QColor>(), accent);
        // Segments 1 to 3 stand for steps not completed. Their opacity is compared as a rounded
        // whole percentage, so an alpha of 0.0999 still counts as 10 and the colour's limited
        // precision cannot fail the test.
        for (int i = 1; i < 4; ++i) {
            const QString name = QStringLiteral("segment%1").arg(i);
            QTRY_COMPARE_WITH_TIMEOUT(
                qRound(ui.find(name)->property("color").value<QColor>().alphaF() * 100), 10, 2000);
        }
        QTest::qWait(100);
        const QImage shot = ui.screenshot(QStringLiteral("session_preparing_failed"));
        QVERIFY(!shot.isNull());
        // A failed warming must not open the session by itself; the gate stays closed until the
        // button is pressed.
        QVERIFY(!gate->isConfirmed());

        QQuickItem *button = ui.find(QStringLiteral("sessionPreparingContinue"));
        // The click goes to the window, so the button's centre is first mapped from its own
        // coordinates to the scene's.
        QTest::mouseClick(ui.window, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_VERIFY(gate->isConfirmed());
        QTRY_COMPARE(router->path(), QStringLiteral("/"));
    }
};

QTEST_MAIN(TestGuiSessionPreparing)
#include "tst_gui_session_preparing.moc"
