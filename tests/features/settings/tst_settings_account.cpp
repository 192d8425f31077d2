// The account section's model against the account stand-in: the card's texts by state, the
// resynchronisation (success, a second press while busy, a session the service turned away),
// the sign-out with a failing step, and the deletion (refused, confirmed, confirmed after the
// section closed).

#include "activation_fixture.h"

#include "core/backend/backend_providers.h"
#include "core/models/credential_notifier.h"
#include "features/settings/backend_account_section_model.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_style.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

struct SnackRecorder {
    FakeClock clock;
    QStringList shown;
    SettingsSnackQueue queue {clock, [this](const QString &text) {
                                  shown << text;
                                  clock.advance(SettingsSnackQueue::kDuration);
                              }};
    SnackRecorder() { SettingsSnackQueue::install(&queue); }
    ~SnackRecorder() { SettingsSnackQueue::install(nullptr); }
};

struct Section {
    ActivationFixture fx;
    SnackRecorder snacks;
    std::unique_ptr<SettingsServices> services;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<BackendAccountSectionModel> model;

    bool open(bool signedIn = true)
    {
        if (!fx.open())
            return false;
        if (signedIn && !fx.signIn())
            return false;
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, true);
        if (!runTask(fx.storage().upsertViewerProfile(demo)).ok())
            return false;
        if (!runTask(fx.storage().saveCredential(fx.xtreamCredential(), demo.id)).ok())
            return false;
        activeProfileIdProvider(fx.scope())->activate(demo.id, fx.storage());
        credentialProvider(fx.scope())->set(fx.xtreamCredential());
        fx.gate->confirmSession();
        router.reset(createRouter(fx.storage(), *fx.gate));
        router->go(QStringLiteral("/settings"));
        services = std::make_unique<SettingsServices>(fx.scope());
        model = std::make_unique<BackendAccountSectionModel>();
        model->setServices(services.get());
        model->setRouter(router.get());
        return true;
    }
    bool signedOutLocally()
    {
        return !fx.storage().hasBackendSession() && !fx.storage().getCredential(QStringLiteral("p1"))
            && !backendSessionProvider(fx.scope())->isSignedIn();
    }
    ~Section()
    {
        model.reset();
        router.reset();
        fx.close();
    }
};

} // namespace

class TestSettingsAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("summary");
        QTest::addRow("signed in, en") << "en" << true
                                       << "Sync is active for Demo. Profiles, playlists and history can follow you "
                                          "across devices.";
        QTest::addRow("signed in, fr") << "fr" << true
                                       << "La synchronisation est active pour Demo. Profils, playlists et historique "
                                          "peuvent vous suivre sur vos appareils.";
        QTest::addRow("signed out, es")
            << "es" << false
            << "Inicia sesión para recuperar tus perfiles, listas, favoritos, historial y preferencias en este "
               "dispositivo.";
    }

    void cardTexts()
    {
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        QFETCH(QString, summary);
        AppTranslations::instance().install(AppLocale(language));
        Section section;
        QVERIFY(section.open(signedIn));
        QCOMPARE(section.model->connected(), signedIn);
        QCOMPARE(section.model->summary(), summary);
        QVERIFY(!section.model->baseUrl().isEmpty());
    }

    void resyncAndASecondPressWhileBusy()
    {
        Section section;
        QVERIFY(section.open());
        auto first = section.model->_syncNow();
        QVERIFY(section.model->busy());
        QVERIFY(runTask(section.model->_syncNow()).ok()); // returns at once
        QTRY_VERIFY_WITH_TIMEOUT(!section.model->busy(), 8000);
        QTRY_COMPARE(section.snacks.shown, QStringList {"OrvanelTV account synced"});
        QCOMPARE(section.router->path(), QStringLiteral("/settings"));
    }

    void resyncWithTheSessionTurnedAway()
    {
        Section section;
        QVERIFY(section.open());
        section.fx.account->expireAccessTokens();
        section.fx.account->setRefreshRejected(401);
        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        QCOMPARE(section.snacks.shown, QStringList {});
        QCOMPARE(section.router->path(), routes::account);
        QVERIFY(!backendSessionProvider(section.fx.scope())->isSignedIn());
    }

    void resyncFailureShowsTheMessage()
    {
        Section section;
        QVERIFY(section.open());
        section.fx.account->script(QStringLiteral("GET /profiles"), FaultSwitch::withStatus(500));
        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        QCOMPARE(section.snacks.shown.size(), 1);
        QVERIFY2(section.snacks.shown.first().startsWith(u"OrvanelTV account sync failed: "),
            qPrintable(section.snacks.shown.first()));
        QVERIFY(!section.model->busy());
    }

    void signOutWithAFailingStep_data()
    {
        QTest::addColumn<int>("failingStep"); // 0: none
        QTest::addRow("every step") << 0;
        QTest::addRow("session step fails") << 1;
        QTest::addRow("profile gate step fails") << 2;
    }

    void signOutWithAFailingStep()
    {
        QFETCH(int, failingStep);
        Section section;
        QVERIFY(section.open());
        section.model->signOutStepHook = [failingStep](int step) {
            if (step == failingStep)
                throw AppException(QStringLiteral("step failed"));
        };
        QVERIFY(runTask(section.model->_logout()).ok());
        QVERIFY(section.signedOutLocally());
        QVERIFY(!activeProfileIdProvider(section.fx.scope())->state());
        QVERIFY(!credentialProvider(section.fx.scope())->hasCredential());
        QCOMPARE(section.snacks.shown, QStringList {"Signed out of OrvanelTV account"});
        QCOMPARE(section.router->path(), routes::account);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("answer"); // "cancel", "refused", "confirm", "confirm after leaving"
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<bool>("signedOut");
        QTest::addRow("cancelled") << "cancel" << QStringList {} << false;
        QTest::addRow("refused") << "refused" << QStringList {"Account deletion is unavailable"} << false;
        QTest::addRow("confirmed") << "confirm" << QStringList {"Account deleted"} << true;
        QTest::addRow("confirmed, then the settings closed") << "confirm after leaving" << QStringList {} << true;
    }

    void deletion()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, snacks);
        QFETCH(bool, signedOut);
        Section section;
        QVERIFY(section.open());
        if (answer == u"refused")
            section.fx.account->script(QStringLiteral("DELETE /auth/account"),
                FaultSwitch::withStatus(503, R"({"error":"Account deletion is unavailable"})"));
        if (answer == u"confirm after leaving")
            section.fx.account->script(QStringLiteral("DELETE /auth/account"), FaultSwitch::delayed(300));
        section.model->deleteAccount();
        QVERIFY(section.model->confirmingDeletion());
        section.model->answerDeletion(answer != u"cancel");
        if (answer == u"confirm after leaving")
            section.model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!section.model || !section.model->busy(), 8000);
        if (signedOut)
            QTRY_VERIFY_WITH_TIMEOUT(section.signedOutLocally(), 8000);
        QTest::qWait(50);
        QCOMPARE(section.signedOutLocally(), signedOut);
        QCOMPARE(section.snacks.shown, snacks);
        // After leaving, the section navigates nowhere (the router's own redirect may follow the signed-out state).
        if (answer != u"confirm after leaving")
            QCOMPARE(section.router->path(), answer == u"confirm" ? routes::account : QStringLiteral("/settings"));
        QCOMPARE(section.fx.account->hasAccount(kDemoEmail), !signedOut);
    }
};

QTEST_MAIN(TestSettingsAccount)
#include "tst_settings_account.moc"
