// The account panel in a real window against the account stand-in: signed in, the card shows
// "Connected", the sync sentence for the open profile and the version line; the sign-in dialog
// connects a signed-out device; the change-password dialog shows the service's refusal.

#include "activation_fixture.h"
#include "routed_window.h"

#include "core/backend/backend_providers.h"
#include "core/models/credential_notifier.h"
#include "features/session/session_preparing_model.h"
#include "features/settings/settings_services.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace Qt::StringLiterals;

namespace {

// The settings screen on the account category in a window, signed in or not.
struct AccountWindow {
    // The order of the members matters, as they are destroyed from the last to the first. The
    // window goes before the services and the router it holds bare pointers to, and the fixture
    // with its scope and storage goes last.
    ActivationFixture fx;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<SessionPreparingServices> sessions;
    std::unique_ptr<SettingsServices> settings;
    RoutedWindow ui;

    // Returns false at the first step that fails, because the QVERIFY macros return without a
    // value and cannot be used in a function that returns bool. The callers wrap it in QVERIFY2
    // instead.
    bool open(bool signedIn = true)
    {
        AppTheme::setLight(false);
        if (!fx.open() || (signedIn && !fx.signIn()))
            return false;
        // Ties the local profile "p1" to the remote id of the demo account, so the open profile is
        // one the account can sync.
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, false);
        if (!runTask(fx.storage().upsertViewerProfile(demo)).ok())
            return false;
        // The profile is stored first and activated second, so the active id names a profile that
        // is already in the storage.
        activeProfileIdProvider(fx.scope())->activate(demo.id, fx.storage());
        // The gate is confirmed before the router is asked for the settings, since the router is
        // built on that gate.
        fx.gate->confirmSession();
        router.reset(createRouter(fx.storage(), *fx.gate));
        router->go(routes::settings);
        // The settings tests never leave through the preparation page, so its navigation callback
        // does nothing.
        sessions = std::make_unique<SessionPreparingServices>(fx.scope(), [](const QString &) {});
        settings = std::make_unique<SettingsServices>(fx.scope());
        if (!ui.open(router.get(), sessions.get()))
            return false;
        // The root item exists only once the window has opened, so the services are handed over
        // afterwards. The property carries a plain pointer; ownership stays with this struct.
        ui.root->setProperty("settingsServices", QVariant::fromValue(settings.get()));
        return QTest::qWaitForWindowExposed(ui.window);
    }
    // Sets the text property directly instead of sending keys. Like text() below, it uses the
    // found item without a check, so callers must first wait until the field exists.
    void type(const QString &field, const QString &text) { ui.find(field)->setProperty("text", text); }
    QString text(const QString &name) { return ui.find(name)->property("text").toString(); }
};

} // namespace

class TestGuiSettingsAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds the setup step by step with its own locals, declared in an order that destroys the
    // window before the services and the router.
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
        // The sentence has to carry the open profile's name, "Demo". Only its beginning is
        // compared, so what follows may vary.
        QVERIFY(ui.find(QStringLiteral("accountSummary"))
                    ->property("text")
                    .toString()
                    .startsWith(u"Sync is active for Demo."));
        // Polled, as the version may be filled in after the card is shown. Comparing only the
        // prefix keeps the test independent of the version number.
        QTRY_VERIFY(ui.find(QStringLiteral("appVersionLine"))->property("text").toString().startsWith(u"Version "));
        QVERIFY(!ui.screenshot(QStringLiteral("settings_account_card")).isNull());
    }

    void signInDialogConnects()
    {
        AccountWindow w;
        QVERIFY2(w.open(true), qPrintable(w.ui.error));
        // The click itself is retried until it succeeds, which covers the time the category list
        // needs to appear.
        QTRY_VERIFY(w.ui.click(QStringLiteral("settingsCategory_account")));
        // This button shows that the card has reached its signed-in form, so the logout that
        // follows is a real change of state.
        QTRY_VERIFY(w.ui.find(QStringLiteral("resyncButton")));
        // The session goes while the settings are open: the card offers to connect again.
        QVERIFY(runTask(backendSessionProvider(w.fx.scope())->logout()).ok());
        QTRY_VERIFY(w.ui.find(QStringLiteral("connectAccountButton"))
            && w.ui.find(QStringLiteral("connectAccountButton"))->isVisible());
        QCOMPARE(w.text(QStringLiteral("accountStatusText")), QStringLiteral("Not connected"));
        QVERIFY(w.ui.click(QStringLiteral("connectAccountButton")));
        QTRY_VERIFY(w.ui.find(QStringLiteral("authEmailField")));
        QTRY_VERIFY(w.ui.find(QStringLiteral("authEmailField"))->isVisible());
        // The address is typed with a space in front, and the sign-in must still connect.
        w.type(QStringLiteral("authEmailField"), u" "_s + kDemoEmail);
        w.type(QStringLiteral("authPasswordInput"), QString::fromLatin1(AccountStandIn::kDemoPassword));
        QVERIFY(!w.ui.screenshot(QStringLiteral("settings_account_sign_in")).isNull());
        QVERIFY(w.ui.click(QStringLiteral("authSubmit")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.ui.find(QStringLiteral("authEmailField")), 8000);
        QTRY_COMPARE(w.text(QStringLiteral("accountStatusText")), QStringLiteral("Connected"));
        // The session must also have reached the storage, not only the card.
        QVERIFY(w.fx.storage().hasBackendSession());
        // Signing in from the settings leaves the viewer where they were.
        QCOMPARE(w.router->path(), routes::settings);
    }

    void changePasswordDialogShowsTheRefusal()
    {
        AccountWindow w;
        QVERIFY2(w.open(true), qPrintable(w.ui.error));
        QTRY_VERIFY(w.ui.click(QStringLiteral("settingsCategory_account")));
        QTRY_VERIFY(w.ui.find(QStringLiteral("changePasswordButton")));
        QTRY_VERIFY(w.ui.click(QStringLiteral("changePasswordButton")));
        QTRY_VERIFY(w.ui.find(QStringLiteral("currentPasswordInput")));
        // Only the current password is wrong. The new one and its confirmation match, so the
        // dialog cannot stop at a mismatch between them and the refusal has to come from the
        // account.
        w.type(QStringLiteral("currentPasswordInput"), u"not-my-password"_s);
        w.type(QStringLiteral("newPasswordInput"), u"a new password"_s);
        w.type(QStringLiteral("confirmPasswordInput"), u"a new password"_s);
        QTRY_VERIFY(w.ui.click(QStringLiteral("changePasswordSave")));
        QTRY_COMPARE_WITH_TIMEOUT(
            w.text(QStringLiteral("accountDialogError")), QStringLiteral("The current password is wrong."), 8000);
        QVERIFY(!w.ui.screenshot(QStringLiteral("settings_account_change_password")).isNull());
        QVERIFY(w.ui.click(QStringLiteral("changePasswordCancel")));
        QTRY_VERIFY(!w.ui.find(QStringLiteral("currentPasswordInput")));
        QVERIFY(w.fx.account->checkPassword(kDemoEmail, QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QCOMPARE(w.text(QStringLiteral("accountStatusText")), QStringLiteral("Connected"));
    }
};

QTEST_MAIN(TestGuiSettingsAccount)
#include "tst_gui_settings_account.moc"
