// The account section's model against the account stand-in: the card's texts by state, the
// resynchronisation (success, a second press while busy, a session the service turned away),
// the sign-out with a failing step, and the deletion (refused, confirmed, confirmed after the
// section closed); the sign-in and change-password dialogs (checks on submit, busy, the
// service's answers) and the connection that follows a sign-in.

#include "activation_fixture.h"

#include "core/backend/backend_providers.h"
#include "core/models/credential_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/profile_data/favorites_store.h"
#include "features/settings/backend_account_dialogs.h"
#include "features/settings/backend_account_section_model.h"
#include "features/settings/settings_services.h"
#include "features/settings/settings_style.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"
#include "test_gate.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace Qt::StringLiterals;

namespace {

struct SnackRecorder {
    FakeClock clock;
    QStringList shown;
    // The queue's callback writes to shown and clock, so both are declared before it and outlive
    // it.
    SettingsSnackQueue queue {clock, [this](const QString &text) {
                                  shown << text;
                                  // Moves the fake clock on by a full display time, so a text
                                  // waiting behind this one, as in the failing row of
                                  // connectAfterSignIn, needs no real time to pass.
                                  clock.advance(SettingsSnackQueue::kDuration);
                              }};
    SnackRecorder() { SettingsSnackQueue::install(&queue); }
    // The installed pointer leads to a member of this object, so it is taken back here, before
    // queue is destroyed.
    ~SnackRecorder() { SettingsSnackQueue::install(nullptr); }
};

// A ready settings session for one test. The model gets raw pointers to services and router, which
// this struct owns, so they have to outlive it. A test must see open() return true before it
// touches services, router or model: the three are null until the last steps of open().
struct Section {
    ActivationFixture fx;
    SnackRecorder snacks;
    std::unique_ptr<SettingsServices> services;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<BackendAccountSectionModel> model;

    // Returns false at the first step that fails and leaves the reporting to the caller's QVERIFY.
    // With signedIn false only the account sign-in is skipped: profile p1 and its playlist
    // credential are stored and put in use all the same.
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
        // The credential is needed in two places: the stored copy belongs to p1, while the
        // provider holds the one in use. Tests check both.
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
    // True only when three local traces are gone: the stored session, p1's credential and the
    // provider's signed-in state. The account service is not asked. Right after open(false) this
    // is still false, because p1's credential has been stored.
    bool signedOutLocally()
    {
        return !fx.storage().hasBackendSession() && !fx.storage().getCredential(QStringLiteral("p1"))
            && !backendSessionProvider(fx.scope())->isSignedIn();
    }
    // The model goes first, as it holds pointers to the router and the services. The router was
    // made from the fixture's storage and gate, so it goes before the fixture is closed. A test
    // may have reset the model already; a second reset does nothing.
    ~Section()
    {
        model.reset();
        router.reset();
        fx.close();
    }
};

// Takes the place of a playlist refresh and stays unfinished until the gate opens, so that a
// refresh can be observed while under way. The pointers are parameters and so are copied into the
// coroutine's frame, where they stay valid after the calling lambda has returned; what they point
// to must outlive the wait.
QCoro::Task<QSet<QString>> heldRefresh(TestGate *gate, int *runs)
{
    // Counted before the wait, so a refresh that is still held is already in the number.
    ++*runs;
    co_await TestGate::wait(gate);
    co_return QSet<QString> {};
}

} // namespace

// A slot with a _data partner runs once for each row, and the row carries the expected values.
// Each run builds its own Section, so accounts, profiles and texts do not pass from one row to the
// next.
class TestSettingsAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each row, also after a failed one. The translations are a singleton
    // for the whole process: without the reset, the Spanish row would leave later tests comparing
    // English texts with Spanish ones.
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
        // Installed before the section opens, so the model is both created and read under the
        // row's language.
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
        // Started without waiting: the coroutine runs to its first suspension and then returns
        // here, and busy is already set by that time.
        auto first = section.model->_syncNow();
        QVERIFY(section.model->busy());
        QVERIFY(runTask(section.model->_syncNow()).ok()); // returns at once
        QTRY_VERIFY_WITH_TIMEOUT(!section.model->busy(), 8000);
        // A single text after two presses shows that the second one did not start a sync of its
        // own.
        QTRY_COMPARE(section.snacks.shown, QStringList {"OrvanelTV account synced"});
        QCOMPARE(section.router->path(), QStringLiteral("/settings"));
    }

    // Which profile state the resync sends and which it takes: a wrong branch would pull over
    // a change not yet sent (and lose it) or send a profile that is not open.
    void resyncExchange_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("sent");
        QTest::addRow("no open profile: the dirty ones are sent") << "none" << false << true;
        QTest::addRow("open and dirty: merged, then sent") << "dirty" << true << true;
        QTest::addRow("open and clean: the account's taken") << "clean" << true << false;
    }

    void resyncExchange()
    {
        QFETCH(QString, open);
        QFETCH(bool, asked);
        QFETCH(bool, sent);
        Section section;
        QVERIFY(section.open());
        LocalStorage &storage = section.fx.storage();
        // The title with id 42 is the mark that is followed through the test, first in the
        // account's list and then in the local one.
        QVERIFY(runTask(FavoritesStore(storage).addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 42})).ok());
        if (open == u"clean")
            QVERIFY(runTask(storage.clearRemoteProfileDirty(QStringLiteral("p1"))).ok());
        else
            QVERIFY(runTask(storage.markRemoteProfileDirty(QStringLiteral("p1"))).ok());
        // The profile is closed only after the favourite and the dirty mark are in place, so this
        // row starts with a change waiting in p1 and no profile open.
        if (open == u"none")
            activeProfileIdProvider(section.fx.scope())->deactivate(storage);
        // Drops what was logged while the section opened, so that only the requests of the resync
        // are counted.
        section.fx.account->clearLog();

        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        QCOMPARE(section.snacks.shown, QStringList {"OrvanelTV account synced"});
        const QString sync = u"/profiles/"_s + kDemoRemoteId + u"/sync"_s;
        // A GET on the profile's sync address means that the account's state was pulled. With no
        // profile open there must be none, although the waiting change is still sent.
        QCOMPARE(section.fx.accountRequests("GET", sync) > 0, asked);
        const QByteArray favorites = section.fx.account->syncList(kDemoEmail, kDemoRemoteId, u"favorites"_s);
        QCOMPARE(favorites.contains("42"), sent);
        // Holds for all three rows: two had their change sent, and in the clean one the mark was
        // removed beforehand and the pull must not set it again.
        QCOMPARE(storage.getDirtyRemoteProfileIds().contains(QStringLiteral("p1")), false);
        if (open == u"clean") // the account's empty list replaced the local one
            QVERIFY(FavoritesStore(storage).allFavorites().isEmpty());
    }

    // What the resync does with the open profile's playlist after the account's answer.
    void resyncCredentialOutcome_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("user"); // of the playlist in use afterwards; empty: none
        QTest::addColumn<int>("refreshes");
        QTest::addRow("the account holds none: cleared") << "none"
                                                         << "" << 0;
        QTest::addRow("the account holds the same: kept") << "same"
                                                          << "standin" << 0;
        QTest::addRow("the account holds another: used and refreshed") << "other"
                                                                       << "other" << 1;
    }

    void resyncCredentialOutcome()
    {
        QFETCH(QString, account);
        QFETCH(QString, user);
        QFETCH(int, refreshes);
        Section section;
        QVERIFY(section.open());
        ActivationFixture &fx = section.fx;
        Scope &scope = fx.scope();
        TestGate gate;
        int runs = 0;
        PlaylistRefreshDependencies deps;
        deps.refreshXtream = [&gate, &runs](XtreamRefreshInputs) { return heldRefresh(&gate, &runs); };
        deps.reportError = [](std::exception_ptr, const QString &) {};
        // Replaces the scope's refresh engine before the sync, so a refresh that the sync asks for
        // ends up in heldRefresh and is counted instead of loading a playlist.
        auto *engine = new PlaylistBackgroundRefreshNotifier(scope, std::move(deps), &scope);
        scope.override(kPlaylistBackgroundRefreshKey, engine);
        // The row "none" sets nothing on the account, so the answer brings no playlist for the
        // profile and the local one has to go.
        if (account == u"same") {
            QVERIFY(fx.account->setProfileCredentialsJson(
                kDemoEmail, kDemoRemoteId, fx.xtreamAccountJson(fx.xtream->serverUrl())));
        } else if (account == u"other") {
            // The server address is the one used in the row "same"; only the login differs, and
            // that must be enough to count as another playlist.
            QVERIFY(fx.account->setProfileCredentialsJson(kDemoEmail, kDemoRemoteId,
                QStringLiteral(
                    R"({"kind":"xtream","xtream_url":"%1","xtream_username":"other","xtream_password":"pw"})")
                    .arg(fx.xtream->serverUrl())
                    .toUtf8()));
        }
        // The table holds the word "standin" because the real user name is known only once the
        // fixture exists.
        const QString expectedUser = user == u"standin" ? fx.xtream->username() : user;

        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        const auto &inUse = credentialProvider(scope)->state();
        QCOMPARE(inUse ? inUse->username : QString(), expectedUser);
        // Storage must agree with the provider: a cleared playlist is missing from both, a kept or
        // replaced one is present in both.
        QCOMPARE(fx.storage().getCredential(QStringLiteral("p1")).has_value(), !expectedUser.isEmpty());
        // Gives a refresh that starts after the sync has returned time to show up, so the rows
        // expecting 0 do not pass merely by looking too early.
        QTest::qWait(50);
        QCOMPARE(runs, refreshes);
        // The gate is still closed, so a refresh that was started is still running and the engine
        // has to say so.
        QCOMPARE(engine->isRefreshing(), refreshes > 0);
        // Lets the held coroutine go on while gate and runs still exist. Both are declared after
        // section, so they are destroyed before it and its scope.
        gate.open();
    }

    void resyncWithTheSessionTurnedAway()
    {
        Section section;
        QVERIFY(section.open());
        // Both settings are needed: expired access tokens alone could be renewed, and it is the
        // refused renewal that ends the session.
        section.fx.account->expireAccessTokens();
        section.fx.account->setRefreshRejected(401);
        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        // A lost session is answered by going to the account page, without the failure text that
        // another error brings.
        QCOMPARE(section.snacks.shown, QStringList {});
        QCOMPARE(section.router->path(), routes::account);
        QVERIFY(!backendSessionProvider(section.fx.scope())->isSignedIn());
    }

    void resyncFailureShowsTheMessage()
    {
        Section section;
        QVERIFY(section.open());
        // Scripted after open(), so that it is the resync and not the preparation that meets the
        // error.
        section.fx.account->script(QStringLiteral("GET /profiles"), FaultSwitch::withStatus(500));
        QVERIFY(runTask(section.model->_syncNow(), 8000).ok());
        QCOMPARE(section.snacks.shown.size(), 1);
        QVERIFY2(section.snacks.shown.first().startsWith(u"OrvanelTV account sync failed: "),
            qPrintable(section.snacks.shown.first()));
        // Busy must fall on the failure path too, or later presses would be ignored like the
        // second press in resyncAndASecondPressWhileBusy.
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
        // The hook receives the number of the step, and throwing from it makes that one step fail.
        // It has to be set before _logout() starts.
        section.model->signOutStepHook = [failingStep](int step) {
            if (step == failingStep)
                throw AppException(QStringLiteral("step failed"));
        };
        QVERIFY(runTask(section.model->_logout()).ok());
        // The expectations are the same for each row: a failed step must not keep the others from
        // clearing the session, the open profile and the credential, nor change the text shown or
        // the page reached.
        QVERIFY(section.signedOutLocally());
        QVERIFY(!activeProfileIdProvider(section.fx.scope())->state());
        QVERIFY(!credentialProvider(section.fx.scope())->hasCredential());
        QCOMPARE(section.snacks.shown, QStringList {"Signed out of OrvanelTV account"});
        QCOMPARE(section.router->path(), routes::account);
    }

    void signInChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailValid");
        QTest::addColumn<bool>("passwordValid");
        QTest::addRow("spaces only") << "   "
                                     << "orvanel-demo" << false << true;
        QTest::addRow("no @") << "demo.example"
                              << "orvanel-demo" << false << true;
        // The check on the address asks for an @ and accepts it with nothing around it; anything
        // further is left to the service.
        QTest::addRow("only @ passes") << "@"
                                       << "orvanel-demo" << true << true;
        // Spaces count towards the length and are not trimmed: a space, "abc", a space and "de"
        // make 7, one short of the minimum of 8. The next row has one more letter and passes.
        QTest::addRow("7 characters with spaces") << "a@b"
                                                  << " abc de" << true << false;
        QTest::addRow("8 characters with spaces") << "a@b"
                                                  << " abc def" << true << true;
        QTest::addRow("both wrong") << ""
                                    << "" << false << false;
    }

    void signInChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailValid);
        QFETCH(bool, passwordValid);
        // Signing in and registering must apply the same checks, so each row runs in both modes,
        // each time with a new section and dialog.
        for (const bool registerMode : {false, true}) {
            Section section;
            QVERIFY(section.open(false));
            BackendAuthDialogModel dialog;
            dialog.setServices(section.services.get());
            // A new dialog starts in sign-in mode, so a single toggle leads to registering.
            if (registerMode)
                dialog.toggleRegisterMode();
            dialog.setEmail(email);
            dialog.setPassword(password);
            QSignalSpy finished(&dialog, &AccountDialogBase::finished);
            QVERIFY(runTask(dialog._submit(), 8000).ok());
            QCOMPARE(dialog.emailError().isEmpty(), emailValid);
            QCOMPARE(dialog.passwordError().isEmpty(), passwordValid);
            // One submit checks both fields, as the row "both wrong" expects two errors. A form
            // that fails is not sent, so there is no busy state, no answer from the service and no
            // finished signal.
            if (!emailValid || !passwordValid) {
                QVERIFY(!dialog.busy());
                QVERIFY(dialog.errorText().isEmpty());
                QCOMPARE(finished.size(), 0);
            } else {
                // Sent: either the service took it (the dialog closed with true) or its answer
                // stays in the open dialog.
                if (finished.isEmpty()) {
                    QVERIFY(!dialog.busy());
                    QVERIFY(!dialog.errorText().isEmpty());
                    // The text is meant for the viewer, so the exception's own prefix must have
                    // been removed.
                    QVERIFY(!dialog.errorText().contains(u"Exception: "));
                    QVERIFY(dialog.isOpen());
                } else {
                    // The addresses in the rows have no account yet, so only registering can
                    // succeed with them.
                    QVERIFY(registerMode);
                    QCOMPARE(finished.first().first().toBool(), true);
                    QVERIFY(section.fx.account->hasAccount(email));
                }
            }
        }
    }

    void signInTrimsTheAddressAndCloses()
    {
        Section section;
        QVERIFY(section.open(false));
        BackendAuthDialogModel dialog;
        dialog.setServices(section.services.get());
        // Two spaces before and one after: the account is known by the bare address, so a
        // successful login shows that they were removed.
        dialog.setEmail(u"  "_s + kDemoEmail + u" "_s);
        dialog.setPassword(QString::fromLatin1(AccountStandIn::kDemoPassword));
        QSignalSpy finished(&dialog, &AccountDialogBase::finished);
        QVERIFY(runTask(dialog._submit(), 8000).ok());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(backendSessionProvider(section.fx.scope())->isSignedIn());
        QVERIFY(section.fx.storage().hasBackendSession());
        // Nobody told the section's model about this dialog; it sees the new session because both
        // work on the same scope.
        QVERIFY(section.model->connected());
    }

    void signInWhileBusy()
    {
        Section section;
        QVERIFY(section.open(false));
        // Holds the answer back for 300 ms, so that the checks after _submit() meet the dialog
        // while it is still busy.
        section.fx.account->script(QStringLiteral("POST /auth/login"), FaultSwitch::delayed(300));
        BackendAuthDialogModel dialog;
        dialog.setServices(section.services.get());
        dialog.setEmail(kDemoEmail);
        dialog.setPassword(u"wrong-password"_s);
        const QString title = dialog.title();
        auto running = dialog._submit();
        QVERIFY(dialog.busy());
        dialog.toggleRegisterMode(); // the link is disabled
        QCOMPARE(dialog.title(), title);
        dialog.togglePasswordShown(); // the eye is not
        QVERIFY(dialog.passwordShown());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 8000);
        QCOMPARE(dialog.errorText(), QStringLiteral("Wrong e-mail or password."));
        // Switching modes keeps the texts and the error; only the labels change.
        dialog.toggleRegisterMode();
        QCOMPARE(dialog.title(), QStringLiteral("Create your OrvanelTV account"));
        QCOMPARE(dialog.submitLabel(), QStringLiteral("Create account"));
        QCOMPARE(dialog.modeLinkText(), QStringLiteral("I already have a OrvanelTV account"));
        QCOMPARE(dialog.email(), kDemoEmail);
        QCOMPARE(dialog.password(), u"wrong-password"_s);
        QCOMPARE(dialog.errorText(), QStringLiteral("Wrong e-mail or password."));
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // current, new, confirmation
        QTest::addRow("empty current") << ""
                                       << "abcdefgh"
                                       << "abcdefgh" << QStringList {"Required", "", ""};
        // Only an empty current password counts as missing. A single space passes the check and is
        // sent to the service.
        QTest::addRow("one-space current") << " "
                                           << "abcdefgh"
                                           << "abcdefgh" << QStringList {"", "", ""};
        QTest::addRow("7 characters") << "x"
                                      << "abc def"
                                      << "abc def" << QStringList {"", "Use at least 8 characters", ""};
        // 1 + 3 + 1 + 2 + 1 makes 8 characters with a space at either end, so the length is taken
        // without trimming.
        QTest::addRow("8 with spaces") << "x"
                                       << " abc de "
                                       << " abc de " << QStringList {"", "", ""};
        // The two entries are compared exactly: 8 characters against the same 8 and a space do not
        // match.
        QTest::addRow("trailing space") << "x"
                                        << "abcdefgh"
                                        << "abcdefgh " << QStringList {"", "", "Passwords do not match"};
    }

    void passwordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        Section section;
        QVERIFY(section.open());
        ChangePasswordDialogModel dialog;
        dialog.setServices(section.services.get());
        dialog.setCurrentPassword(current);
        dialog.setNewPassword(next);
        dialog.setConfirmation(confirmation);
        QVERIFY(runTask(dialog._submit(), 8000).ok());
        QCOMPARE((QStringList {dialog.currentError(), dialog.newError(), dialog.confirmationError()}), errors);
        const bool valid = errors == QStringList {"", "", ""};
        // A valid form reaches the service, which refuses the wrong current password.
        QCOMPARE(dialog.errorText(), valid ? QStringLiteral("The current password is wrong.") : QString());
        // A failed check and a refusal by the service both leave the dialog open and ready for
        // another try.
        QVERIFY(dialog.isOpen());
        QVERIFY(!dialog.busy());
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("how"); // "save", "cancel while busy"
        QTest::addColumn<QStringList>("snacks");
        QTest::addRow("saved") << "save" << QStringList {"Password changed"};
        QTest::addRow("cancelled while busy") << "cancel while busy" << QStringList {};
    }

    void passwordChange()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, snacks);
        Section section;
        QVERIFY(section.open());
        // Stretches the request to 200 ms, so the cancelling row can dismiss the dialog while it
        // is running.
        section.fx.account->script(QStringLiteral("PATCH /auth/password"), FaultSwitch::delayed(200));
        section.model->changePassword();
        QVERIFY(section.model->changingPassword());
        ChangePasswordDialogModel dialog;
        dialog.setServices(section.services.get());
        // Connected by hand, as no window is there to do it. The finished signal is what ends
        // changingPassword() and brings the section to show its text or stay silent.
        connect(&dialog, &AccountDialogBase::finished, section.model.get(),
            &BackendAccountSectionModel::answerChangePassword);
        const QString demo = QString::fromLatin1(AccountStandIn::kDemoPassword);
        dialog.setCurrentPassword(demo);
        dialog.setNewPassword(u"new password"_s);
        dialog.setConfirmation(u"new password"_s);
        auto running = dialog._submit();
        QVERIFY(dialog.busy());
        if (how == u"cancel while busy") {
            // The section gets its answer at this moment, before the service has replied, so no
            // "Password changed" follows later.
            dialog.dismiss();
            QVERIFY(!dialog.isOpen());
        }
        // The task still holds the coroutine after a dismissal. Waiting for its end is what makes
        // the password check on the account below meaningful.
        QVERIFY(runTask(std::move(running), 8000).ok());
        QVERIFY(!section.model->changingPassword());
        QCOMPARE(section.snacks.shown, snacks);
        // The request ran to its end either way; the session stays.
        QVERIFY(section.fx.account->checkPassword(kDemoEmail, u"new password"_s));
        QVERIFY(section.model->connected());
    }

    void connectAfterSignIn_data()
    {
        QTest::addColumn<QString>("how"); // "closed", "synced", "sync fails"
        QTest::addColumn<QStringList>("snacks");
        QTest::addRow("closed without success") << "closed" << QStringList {};
        QTest::addRow("signed in and synced") << "synced" << QStringList {"OrvanelTV account connected"};
        // The sign-in stands even though the sync after it failed, so both texts are expected, the
        // failure first.
        QTest::addRow("signed in, sync fails")
            << "sync fails" << QStringList {"OrvanelTV account sync failed: ", "OrvanelTV account connected"};
    }

    void connectAfterSignIn()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, snacks);
        Section section;
        QVERIFY(section.open(false));
        if (how == u"sync fails")
            section.fx.account->script(QStringLiteral("GET /profiles"), FaultSwitch::withStatus(500));
        section.model->connectAccount();
        QVERIFY(section.model->signingIn());
        if (how == u"closed") {
            section.model->answerSignIn(false);
        } else {
            // The fixture signs in directly, in place of the dialog, so answerSignIn(true) only
            // passes on the outcome and lets the section go on to its sync.
            QVERIFY(section.fx.signIn());
            section.model->answerSignIn(true);
        }
        QVERIFY(!section.model->signingIn());
        // answerSignIn() returns before the sync has ended, so the texts are waited for. The short
        // wait and second count that follow catch a surplus text, also in the row that expects
        // none.
        QTRY_COMPARE_WITH_TIMEOUT(section.snacks.shown.size(), snacks.size(), 8000);
        QTest::qWait(50);
        QCOMPARE(section.snacks.shown.size(), snacks.size());
        // The failure text is given in the table only by its fixed beginning, so the texts are
        // compared as prefixes, in order.
        for (int i = 0; i < snacks.size(); ++i)
            QVERIFY2(section.snacks.shown.at(i).startsWith(snacks.at(i)), qPrintable(section.snacks.shown.at(i)));
        QVERIFY(!section.model->busy());
        QCOMPARE(section.model->connected(), how != u"closed");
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
        // The message in the body of the 503 answer is what the section has to show, word for
        // word.
        if (answer == u"refused")
            section.fx.account->script(QStringLiteral("DELETE /auth/account"),
                FaultSwitch::withStatus(503, R"({"error":"Account deletion is unavailable"})"));
        // Keeps the deletion request open for 300 ms, long enough for the model to be destroyed
        // before the answer comes.
        if (answer == u"confirm after leaving")
            section.fx.account->script(QStringLiteral("DELETE /auth/account"), FaultSwitch::delayed(300));
        section.model->deleteAccount();
        QVERIFY(section.model->confirmingDeletion());
        section.model->answerDeletion(answer != u"cancel");
        // Destroys the model in the middle of its own deletion. The request and the local sign-out
        // must still run to their end without it, but silently: this row expects no text.
        if (answer == u"confirm after leaving")
            section.model.reset();
        // The null test comes first because the model no longer exists in the leaving row; the
        // busy state is read only while there is one.
        QTRY_VERIFY_WITH_TIMEOUT(!section.model || !section.model->busy(), 8000);
        // Without a model there is no busy state to wait for, so the local sign-out itself is
        // polled.
        if (signedOut)
            QTRY_VERIFY_WITH_TIMEOUT(section.signedOutLocally(), 8000);
        // Leaves time for a late text or a late sign-out, which the checks below would then catch.
        QTest::qWait(50);
        QCOMPARE(section.signedOutLocally(), signedOut);
        QCOMPARE(section.snacks.shown, snacks);
        // After leaving, the section navigates nowhere (the router's own redirect may follow the signed-out state).
        if (answer != u"confirm after leaving")
            QCOMPARE(section.router->path(), answer == u"confirm" ? routes::account : QStringLiteral("/settings"));
        // The service and the local state must agree: a cancelled or refused deletion keeps the
        // account and the session, a confirmed one removes both.
        QCOMPARE(section.fx.account->hasAccount(kDemoEmail), !signedOut);
    }
};

QTEST_MAIN(TestSettingsAccount)
#include "tst_settings_account.moc"
