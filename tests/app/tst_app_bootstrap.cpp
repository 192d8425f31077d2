#include "app_bootstrap.h"

#include "core/backend/backend_client.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"
#include "l10n/app_translations.h"
#include "qml_test_support.h"
#include "shared/l10n/app_l10n.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"
#include "test_support.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace orvanel;
using namespace orvanel::testing;

// Lets the lifecycle table store the enum in a column and QFETCH read it back.
Q_DECLARE_METATYPE(orvanel::AppLifecycleState)

namespace {

// Counts calls instead of keeping a running flag, so a repeated start or stop shows up as a second
// call.
struct RecordingPing final : StartupSessionPing {
    int starts = 0;
    int stops = 0;
    void start() override { ++starts; }
    void stop() override { ++stops; }
};

struct RecordingKeepAlive final : StartupKeepAlive {
    int starts = 0;
    void start() override { ++starts; }
};

struct RecordingTmdb final : StartupTmdbKey {
    int refreshes = 0;
    QCoro::Task<> refreshFromBackend() override
    {
        ++refreshes;
        co_return;
    }
};

// Pulls the account's profiles after `delayMs`, then fails with `failure` when one is set.
struct ScriptedProfileSync final : StartupProfileSync {
    // At 0 the pull ends without suspending; a positive delay keeps it pending, so a test can look
    // at the state in between.
    int delayMs = 0;
    std::function<void()> failure;
    int pulls = 0;
    // Means that the pull ended, not that it succeeded: it is set before a scripted failure is
    // thrown.
    bool finished = false;
    QCoro::Task<> hydrateRemoteProfiles() override
    {
        ++pulls;
        if (delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            // The timer lives in the coroutine frame, so it survives the suspension.
            co_await timer;
        }
        finished = true;
        // An exception thrown here is kept by the task and reaches whoever awaits it.
        if (failure)
            failure();
    }
};

// Another device asks this one to play the given locations.
struct ScriptedPresence final : StartupRemotePresence {
    int starts = 0;
    // Filled before makeBootstrap, so the list is complete whenever start-up asks for it.
    QList<QString> requests;
    void start() override { ++starts; }
    QCoro::Task<QList<QString>> incomingPlay() override { co_return requests; }
};

struct RecordingHealth final : StartupHealthMonitor {
    int resumes = 0;
    void onAppResumed() override { ++resumes; }
};

struct RecordingPruner final : StartupCachePruner {
    int prunes = 0;
    QCoro::Task<> pruneStartupCaches() override
    {
        ++prunes;
        co_return;
    }
};

} // namespace

class AppBootstrapTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Scope> m_scope;
    LocalStorage *m_storage = nullptr;
    ProfileSessionNotifier *m_gate = nullptr;
    std::shared_ptr<RecordingPing> m_ping;
    std::shared_ptr<RecordingKeepAlive> m_keepAlive;
    std::shared_ptr<RecordingTmdb> m_tmdb;
    std::shared_ptr<ScriptedProfileSync> m_sync;
    std::shared_ptr<RecordingHealth> m_health;
    std::shared_ptr<ScriptedPresence> m_presence;
    std::shared_ptr<RecordingPruner> m_pruner;
    std::unique_ptr<AppForegroundGate> m_foreground;
    QStringList m_reports;
    // The same source serves all tests, as init does not replace it; the bootstraps listening to
    // it are local to their tests.
    AppLifecycleSource m_lifecycle;

    // Writes the starting state, so it must run before makeBootstrap. Passing false for profiles
    // saves an empty list, because a new store already has profiles of its own.
    void seed(bool session, bool profiles)
    {
        if (session) {
            QVERIFY(runTask(m_storage->saveBackendSession(BackendSession::fromTokens(QStringLiteral("access-secret-1"),
                                QStringLiteral("refresh-secret-1"), QStringLiteral("viewer@example.test"))))
                        .ok());
        }
        // Profiles the picker shows: with a session, those linked to the account.
        QList<ViewerProfile> list;
        if (profiles) {
            // The store's own profiles are reused and given a remote id made from their id: p1
            // would become account-p1.
            list = m_storage->getViewerProfiles();
            for (ViewerProfile &p : list)
                p.remoteId = QStringLiteral("account-") + p.id;
        }
        QVERIFY(runTask(m_storage->saveViewerProfiles(list)).ok());
        QCOMPARE(m_storage->getViewerProfiles().isEmpty(), !profiles);
    }

    // Start-up has begun when this returns, so seeding and scripting come first. Tests must not
    // call initState again, as a second call throws.
    std::unique_ptr<AppBootstrap> makeBootstrap()
    {
        AppBootstrapServices services;
        services.sessionPing = m_ping;
        services.keepAlive = m_keepAlive;
        services.tmdbKey = m_tmdb;
        services.profileSync = m_sync;
        services.healthMonitor = m_health;
        services.remotePresence = m_presence;
        services.cachePruner = m_pruner;
        // A plain pointer: the test object keeps ownership, and the gate outlives the bootstrap
        // made by the test.
        services.foregroundGate = m_foreground.get();
        // Each report becomes one line of context and message, so tests can check both the number
        // of reports and where they came from.
        services.reportError = [this](std::exception_ptr error, const QString &context) {
            m_reports << context + QStringLiteral(": ") + exceptionText(error);
        };
        auto bootstrap = std::make_unique<AppBootstrap>(*m_storage, *m_gate, *m_scope, services, m_lifecycle);
        bootstrap->initState();
        return bootstrap;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Closed before the new initialisation, so that the store is opened for this test's
        // folder.
        LocalStorage::closeSharedStore();
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir->path();
        // A new secret store for each test keeps saved secrets from carrying over to the next.
        options.secrets = std::make_shared<InMemorySecretService>();
        QVERIFY(runTask(LocalStorage::init(options)).ok());
        m_scope = std::make_unique<Scope>();
        m_storage = new LocalStorage();
        // The store and the gate are put into the scope before a bootstrap is made with that same
        // scope.
        installLocalStorage(*m_scope, m_storage);
        m_gate = new ProfileSessionNotifier();
        installProfileSessionGate(*m_scope, m_gate);
        m_ping = std::make_shared<RecordingPing>();
        m_keepAlive = std::make_shared<RecordingKeepAlive>();
        m_tmdb = std::make_shared<RecordingTmdb>();
        m_sync = std::make_shared<ScriptedProfileSync>();
        m_health = std::make_shared<RecordingHealth>();
        m_presence = std::make_shared<ScriptedPresence>();
        m_pruner = std::make_shared<RecordingPruner>();
        m_foreground = std::make_unique<AppForegroundGate>(/*enabled=*/true);
        m_reports.clear();
    }

    void cleanup()
    {
        // The scope goes first, while the store its objects work with is still open.
        m_scope.reset();
        LocalStorage::closeSharedStore();
        // Theme and translations belong to the whole process. Some tests leave light mode or
        // another language behind, so dark and English are put back here.
        AppTheme::setLight(false);
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
    }

    void withoutSessionReadyAtOnceOnTheAccountScreen()
    {
        seed(false, true);
        auto bootstrap = makeBootstrap();
        QCOMPARE(bootstrap->router()->path(), QStringLiteral("/orvanel-connect"));
        // Checked before the event loop turns: even with nothing to pull, readiness does not come
        // inside initState.
        QVERIFY(!bootstrap->isReady());
        // The keep-alive and the restore run from the next turn of the event loop.
        QCOMPARE(m_keepAlive->starts, 0);
        // Registered before the loop turns, because the message is logged during the restore. The
        // test also fails if the message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "[OrvanelAuth] boot: session=absent token=none");
        QTRY_VERIFY(bootstrap->isReady());
        QCOMPARE(m_keepAlive->starts, 1);
        // Without a session there is no ping, no profile pull and no key refresh.
        QCOMPARE(m_ping->starts, 0);
        QCOMPARE(m_sync->pulls, 0);
        QCOMPARE(m_tmdb->refreshes, 0);
    }

    void sessionAndLocalProfilesReadyAtOncePullInBackground()
    {
        seed(true, true);
        // Long enough for start-up to become ready while the pull is still pending, which the
        // check on finished below relies on.
        m_sync->delayMs = 200;
        auto bootstrap = makeBootstrap();
        QCOMPARE(bootstrap->router()->path(), QStringLiteral("/select-profile"));
        ViewerProfilesProvider *profiles = viewerProfilesProvider(*m_scope);
        // Read before the pull ends, so a higher number later shows that the list was announced
        // again.
        const int generation = profiles->generation();
        // The expected fingerprint is that of the refresh token seeded above, not of the access
        // token.
        QTest::ignoreMessage(QtInfoMsg,
            qPrintable(QStringLiteral("[OrvanelAuth] boot: session=present token=")
                + authTokenFingerprint(QStringLiteral("refresh-secret-1"))));
        QTRY_VERIFY(bootstrap->isReady());
        QVERIFY(!m_sync->finished);
        QCOMPARE(m_ping->starts, 1);
        QTRY_VERIFY(m_sync->finished);
        // The arrived list is read again by every screen.
        QTRY_VERIFY(profiles->generation() > generation);
        QTRY_COMPARE(m_tmdb->refreshes, 1);
        QVERIFY(m_reports.isEmpty());
    }

    void sessionWithoutProfilesWaitsForThePull_data()
    {
        // Positive values are HTTP statuses thrown as a backend exception; -2 is a certificate
        // failure and -3 a protocol failure.
        QTest::addColumn<int>("failureStatus"); // 0: the pull succeeds; -1: a connection failure
        QTest::addColumn<bool>("reported");
        // A profile not linked to the account is not one the picker shows with a session.
        QTest::addColumn<bool>("unlinkedProfile");
        QTest::newRow("pulled") << 0 << false << false;
        QTest::newRow("only an unlinked profile") << 0 << false << true;
        // Refused access and a lost connection stay quiet, while the server, certificate and
        // protocol failures below are each reported once.
        QTest::newRow("401 not reported") << 401 << false << false;
        QTest::newRow("403 not reported") << 403 << false << false;
        QTest::newRow("connection failure not reported") << -1 << false << false;
        QTest::newRow("500 reported") << 500 << true << false;
        QTest::newRow("certificate failure reported") << -2 << true << false;
        QTest::newRow("protocol failure reported") << -3 << true << false;
    }

    // With a session but no linked profile, start-up has to wait for the pull. It becomes ready
    // when the pull ends, whether that succeeds or fails.
    void sessionWithoutProfilesWaitsForThePull()
    {
        QFETCH(int, failureStatus);
        QFETCH(bool, reported);
        QFETCH(bool, unlinkedProfile);
        seed(true, false);
        // This profile has no remote id, so the store is not empty and start-up must still wait.
        if (unlinkedProfile) {
            ViewerProfile me;
            me.id = ViewerProfile::newId();
            QVERIFY(runTask(m_storage->saveViewerProfiles({me})).ok());
        }
        // The pull takes 150 ms and the check comes about 50 ms after it begins, which leaves
        // roughly 100 ms before readiness is allowed.
        m_sync->delayMs = 150;
        if (failureStatus > 0) {
            m_sync->failure = [failureStatus] { throw BackendApiException(QStringLiteral("refused"), failureStatus); };
        } else if (failureStatus == -1) {
            m_sync->failure = [] { throw HttpError(HttpErrorKind::Connection, QStringLiteral("offline")); };
        } else if (failureStatus == -2) {
            m_sync->failure
                = [] { throw HttpError(HttpErrorKind::Certificate, QStringLiteral("Secure connection failed")); };
        } else if (failureStatus == -3) {
            m_sync->failure = [] { throw HttpError(HttpErrorKind::Protocol, QStringLiteral("Malformed answer")); };
        }
        // The token's fingerprint varies in this pattern, but it must be six lowercase hexadecimal
        // digits at the end of the line.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("boot: session=present token=[0-9a-f]{6}$")));
        auto bootstrap = makeBootstrap();
        QTRY_COMPARE(m_sync->pulls, 1);
        QCOMPARE(m_ping->starts, 1);
        QTest::qWait(50);
        QVERIFY2(!bootstrap->isReady(), "the splash stays until the pull ends");
        QTRY_VERIFY(bootstrap->isReady());
        QVERIFY(m_sync->finished);
        // The key refresh follows in every row, so a failed pull does not stop the rest of the
        // restore.
        QTRY_COMPARE(m_tmdb->refreshes, 1);
        // For status 500 this expects one report, starting with the hydrate context; for 401 it
        // expects an empty list.
        QCOMPARE(m_reports.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY(m_reports.first().startsWith(QStringLiteral("restoreCredentials.hydrate: ")));
    }

    void lifecycle_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<AppLifecycleState>("state");
        // Counts the starts caused by the state change alone, leaving out the one made during
        // start-up.
        QTest::addColumn<int>("pingStarts");
        QTest::addColumn<int>("pingStops");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<int>("healthResumes");
        // Starting from the background, after start-up.
        QTest::newRow("resumed with session") << true << AppLifecycleState::resumed << 1 << 0 << true << 1;
        QTest::newRow("resumed without session") << false << AppLifecycleState::resumed << 0 << 0 << true << 1;
        // Inactive changes nothing: the ping is neither started nor stopped, and the gate stays in
        // the background.
        QTest::newRow("inactive") << true << AppLifecycleState::inactive << 0 << 0 << false << 0;
        QTest::newRow("hidden") << true << AppLifecycleState::hidden << 0 << 1 << false << 0;
        QTest::newRow("paused") << true << AppLifecycleState::paused << 0 << 1 << false << 0;
        // The stop is expected here even without a session, so it does not depend on one.
        QTest::newRow("detached") << false << AppLifecycleState::detached << 0 << 1 << false << 0;
    }

    void lifecycle()
    {
        QFETCH(bool, session);
        QFETCH(AppLifecycleState, state);
        seed(session, true);
        auto bootstrap = makeBootstrap();
        // State changes are ignored until start-up is ready, so notifying earlier would test
        // nothing.
        QTRY_VERIFY(bootstrap->isReady());
        // Puts the gate in the background first; otherwise a resume could not be told from no
        // change.
        m_foreground->onBackground();
        QVERIFY(!m_foreground->isForeground());
        // With a session the restore has already started the ping once, so a resume moves the
        // count from 1 to 2 and the difference is 1.
        const int startsBefore = m_ping->starts;
        m_lifecycle.notify(state);
        QTEST(m_ping->starts - startsBefore, "pingStarts");
        QTEST(m_ping->stops, "pingStops");
        QTEST(m_foreground->isForeground(), "foreground");
        QTEST(m_health->resumes, "healthResumes");
    }

    void lifecycleIgnoredBeforeReady()
    {
        seed(true, false);
        // Keeps start-up waiting while both state changes arrive.
        m_sync->delayMs = 300;
        auto bootstrap = makeBootstrap();
        QTRY_COMPARE(m_sync->pulls, 1);
        m_lifecycle.notify(AppLifecycleState::paused);
        m_lifecycle.notify(AppLifecycleState::resumed);
        QCOMPARE(m_ping->stops, 0);
        QCOMPARE(m_health->resumes, 0);
        // Waits for the pull to end before the bootstrap is destroyed.
        QTRY_VERIFY(bootstrap->isReady());
    }

    void sessionGainedAndLost()
    {
        seed(false, true);
        auto bootstrap = makeBootstrap();
        QTRY_VERIFY(bootstrap->isReady());
        // The first change to true starts the ping and refreshes the key. Repeating a value does
        // nothing, so true, true, false, false gives one start and one stop.
        bootstrap->onBackendSessionChanged(true);
        QCOMPARE(m_ping->starts, 1);
        QTRY_COMPARE(m_tmdb->refreshes, 1);
        bootstrap->onBackendSessionChanged(true);
        QCOMPARE(m_ping->starts, 1);
        bootstrap->onBackendSessionChanged(false);
        QCOMPARE(m_ping->stops, 1);
        bootstrap->onBackendSessionChanged(false);
        QCOMPARE(m_ping->stops, 1);
    }

    void firstFramePrunesCaches()
    {
        seed(false, true);
        auto bootstrap = makeBootstrap();
        // Called without waiting for readiness; the pruning may finish later, hence the waiting
        // check.
        bootstrap->onFirstFrame();
        QTRY_COMPARE(m_pruner->prunes, 1);
    }

    void appearanceAndLanguageFollowThePreferences()
    {
        seed(false, true);
        // Saved before the bootstrap exists, so Spanish must already be in use when initState
        // returns.
        QVERIFY(runTask(m_storage->setAppLanguageMode(AppLanguageMode::spanish)).ok());
        auto bootstrap = makeBootstrap();
        QVERIFY(!AppTheme::isLight());
        QCOMPARE(bootstrap->appearanceKey(), QStringLiteral("dark"));
        QCOMPARE(bootstrap->localeName(), QStringLiteral("es"));

        // Created after initState, so signals sent during start-up are not counted and the single
        // change gives exactly 1.
        QSignalSpy appearance(bootstrap.get(), &AppBootstrap::appearanceChanged);
        QVERIFY(runTask(appAppearanceModeProvider(*m_scope)->setMode(AppAppearanceMode::light)).ok());
        QCOMPARE(appearance.count(), 1);
        QVERIFY(AppTheme::isLight());
        QCOMPARE(bootstrap->appearanceKey(), QStringLiteral("light"));
        // The colour shows that the palette itself changed, not just the mode flag.
        QCOMPARE(AppTheme::background().name(), QStringLiteral("#f5f6f8"));

        QVERIFY(runTask(appLanguageModeProvider(*m_scope)->setMode(AppLanguageMode::french)).ok());
        QCOMPARE(bootstrap->localeName(), QStringLiteral("fr"));
    }

    // A change of the language setting reaches a page that is already on screen, both ways,
    // for texts marked in QML and texts made in C++.
    void languageSettingSwitchesTheShownTexts()
    {
        seed(false, true);
        // English is set explicitly, so the first texts do not depend on the language of the
        // machine.
        QVERIFY(runTask(m_storage->setAppLanguageMode(AppLanguageMode::english)).ok());
        auto bootstrap = makeBootstrap();
        QQmlEngine qml;
        // The engine is connected before the page is made, and the same page stays up through all
        // the steps.
        AppL10n::followAppLanguage(qml);
        QString error;
        std::unique_ptr<QObject> page = createQml(qml,
            "import QtQuick\nimport Orvanel.Shared\nRoutePlaceholder { width: 400; height: 300 }", &error,
            {
                {QStringLiteral("router"), QVariant::fromValue<QObject *>(bootstrap->router())},
                {QStringLiteral("screen"), QStringLiteral("HomeScreen")},
                {QStringLiteral("path"), QStringLiteral("/")},
            });
        QVERIFY2(page, qPrintable(error));
        auto *title = page->findChild<QObject *>(QStringLiteral("routePlaceholderTitle"));
        auto *note = page->findChild<QObject *>(QStringLiteral("routePlaceholderNote"));
        QVERIFY(title && note);
        // Reads both properties again at each call, so the comparison sees what the page shows at
        // that moment.
        const auto shown = [&] {
            return title->property("text").toString() + QStringLiteral(" | ") + note->property("text").toString();
        };
        QCOMPARE(shown(), QStringLiteral("Home | This screen is on its way."));

        // French comes twice with other languages in between, so returning to a language used
        // before is covered as well.
        const struct {
            AppLanguageMode mode;
            const char *texts;
        } steps[] = {
            {AppLanguageMode::french, "Accueil | Cet écran arrive bientôt."},
            {AppLanguageMode::english, "Home | This screen is on its way."},
            {AppLanguageMode::spanish, "Inicio | Esta pantalla llegará pronto."},
            {AppLanguageMode::french, "Accueil | Cet écran arrive bientôt."},
        };
        for (const auto &step : steps) {
            QVERIFY(runTask(appLanguageModeProvider(*m_scope)->setMode(step.mode)).ok());
            QCOMPARE(shown(), QString::fromUtf8(step.texts));
            // The engine and the bootstrap must agree on the language after each step.
            QCOMPARE(qml.uiLanguage(), bootstrap->localeName());
        }
    }

    // The requests of other devices reach the router; an empty one is skipped.
    void remotePlayRequestsAreFollowed()
    {
        seed(true, true);
        // The empty request comes first, so reaching the settings also shows that it did not end
        // the handling of the list.
        m_presence->requests = {QString(), QStringLiteral("/settings")};
        auto bootstrap = makeBootstrap();
        QCOMPARE(m_presence->starts, 1);
        QTRY_COMPARE(bootstrap->router()->path(), QStringLiteral("/settings"));
    }

    void remotePlayRequestReplacesTheLocation()
    {
        seed(false, true);
        auto bootstrap = makeBootstrap();
        // An empty location leaves the router on the account screen.
        bootstrap->onRemoteIncomingPlay(QString());
        QCOMPARE(bootstrap->router()->path(), QStringLiteral("/orvanel-connect"));
        // makeBootstrap has already called initState, so this second call must throw.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, bootstrap->initState());
    }
};

// The test class is declared in this source file, so its moc output has to be included below for
// its meta-object code to be built.
QTEST_MAIN(AppBootstrapTest)
#include "tst_app_bootstrap.moc"
