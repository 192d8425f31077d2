// The account client, its store and the session notifier wired as the application wires them
// (providers over a real LocalStorage), against the account service stand-in.

#include "account_stand_in.h"
#include "core/backend/backend_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"
#include "test_support.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class BackendAccountFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // This also removes the previous test's directory, whose store cleanup() has closed by
        // then.
        dir.reset(new QTemporaryDir());
        // The shared store outlives a scope; closing it first makes the init below open the new
        // directory instead of one still in use.
        LocalStorage::closeSharedStore();
        LocalStorageInitOptions options;
        options.appSupportDir = dir->path();
        options.secrets = std::make_shared<InMemorySecretService>();
        const auto opened = runTask(LocalStorage::init(options));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));

        service.reset(new AccountStandIn());
        QVERIFY(service->listen());
        QFile env(dir->filePath(QStringLiteral("test.env")));
        QVERIFY(env.open(QIODevice::WriteOnly));
        // The spaces and the closing slash are there on purpose: the base URL provider is expected
        // to drop the spaces and keep the slash, the client to drop the slash too.
        env.write("ORVANEL_BACKEND_URL= " + service->baseUrl().toString().toUtf8() + "/ \n");
        env.close();
        qputenv("ORVANEL_ENV_FILE", env.fileName().toUtf8());

        scope.reset(new Scope());
        storage = localStorageProvider(*scope);
    }
    void cleanup()
    {
        qunsetenv("ORVANEL_ENV_FILE");
        scope.reset();
        service.reset();
        LocalStorage::closeSharedStore();
    }

    void providersReadTheConfigurationAndTheStore()
    {
        QCOMPARE(orvanelBackendBaseUrlProvider(*scope), service->baseUrl().toString() + QStringLiteral("/"));
        QCOMPARE(orvanelBackendClientProvider(*scope)->baseUrl(), service->baseUrl().toString());
        // Repeated reads in one scope must give the same client object.
        QCOMPARE(orvanelBackendClientProvider(*scope), orvanelBackendClientProvider(*scope));
        QVERIFY(!backendSessionProvider(*scope)->isSignedIn());
    }

    // A new base URL gives a new client; the old one is left to finish what runs on it.
    void clientFollowsTheBaseUrl()
    {
        // A QPointer turns null when its object is deleted, which is how the check at the end of
        // this step can tell that the replaced client is still alive.
        QPointer<OrvanelBackendClient> first = orvanelBackendClientProvider(*scope);
        setOrvanelBackendBaseUrl(*scope, QStringLiteral(" http://127.0.0.1:9/api/ "));
        QCOMPARE(orvanelBackendBaseUrlProvider(*scope), QStringLiteral(" http://127.0.0.1:9/api/ "));
        OrvanelBackendClient *second = orvanelBackendClientProvider(*scope);
        QVERIFY(second != first.data());
        QCOMPARE(second->baseUrl(), QStringLiteral("http://127.0.0.1:9/api"));
        QCOMPARE(orvanelBackendClientProvider(*scope), second);
        QCoreApplication::processEvents();
        QVERIFY(first);

        // The session notifier reaches the account through the new client.
        setOrvanelBackendBaseUrl(*scope, service->baseUrl().toString());
        const auto login = runTask(backendSessionProvider(*scope)->login(
            QString::fromLatin1(AccountStandIn::kDemoEmail), QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QVERIFY2(login.ok(), qPrintable(login.errorText()));
        QCOMPARE(orvanelBackendClientProvider(*scope)->baseUrl(), service->baseUrl().toString());
    }

    void signInRefreshAndRevocation()
    {
        BackendSessionNotifier *session = backendSessionProvider(*scope);
        OrvanelBackendClient *client = orvanelBackendClientProvider(*scope);
        const auto login = runTask(session->login(
            QString::fromLatin1(AccountStandIn::kDemoEmail), QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QVERIFY2(login.ok(), qPrintable(login.errorText()));
        QVERIFY(session->isSignedIn());
        // The sign-in has to reach both the stored session and the notifier's state, with the same
        // access token.
        QCOMPARE(storage->getBackendSession()->accessToken, session->state()->accessToken);

        // An expired access token is refreshed once and the request replayed.
        const QString firstRefresh = storage->getBackendSession()->refreshToken;
        service->expireAccessTokens();
        const auto profiles = runTask(client->listProfiles());
        QVERIFY2(profiles.ok(), qPrintable(profiles.errorText()));
        QCOMPARE(profiles.value->first().id, QString::fromLatin1(AccountStandIn::kDemoProfileId));
        // Exactly one refresh: the replayed request must not start another.
        QCOMPARE(service->requestCount(QStringLiteral("/auth/refresh")), 1);
        // The refresh token is replaced along with the access token, so code that needs the
        // current pair must take it from the store or currentSession(), not from state().
        QVERIFY(storage->getBackendSession()->refreshToken != firstRefresh);
        QVERIFY(session->isSignedIn()); // the state keeps the old tokens; the store has the new ones
        QCOMPARE(session->currentSession()->refreshToken, storage->getBackendSession()->refreshToken);

        // A refresh token rejected for good wipes the local account state.
        Credential playlist = Credential::m3uList(QStringLiteral("http://m.test/list.m3u"));
        // The playlist credential and the last profile are stored only so that the wipe has
        // something to remove.
        QVERIFY(runTask(storage->saveCredential(playlist)).ok());
        QVERIFY(runTask(storage->setLastActiveProfileId(QStringLiteral("p1"))).ok());
        // The revocation signal comes from one object outside the scope, and the spy must be
        // attached before the request that triggers it.
        QSignalSpy revoked(&backendSessionRevoked(), &BackendSessionRevocationNotifier::revoked);
        service->setRefreshRejected(403);
        service->expireAccessTokens();
        const auto denied = runTask(client->getCurrentAccountInfo());
        // The task has to come to an end and carry an error; a call that never finished would not
        // count as a refusal.
        QVERIFY(denied.finished && denied.error);
        // The refresh was refused with 403, but the caller gets a 401, as for any request without
        // a valid session.
        QCOMPARE(failureStatus(denied.error), std::optional<int>(401));
        QCOMPARE(revoked.count(), 1);
        QVERIFY(!session->isSignedIn());
        QVERIFY(!storage->getBackendSession());
        QVERIFY(!storage->getCredential());
        QVERIFY(!storage->getLastActiveProfileId());
        QVERIFY(storage->getViewerProfiles().isEmpty());
    }

    void emailHydrationAndPairing()
    {
        const auto tokens = service->issueTokens(QString::fromLatin1(AccountStandIn::kDemoEmail));
        // The session is saved without an email, and before the notifier is first read, so the
        // address can only come from the account service.
        QVERIFY(runTask(storage->saveBackendSession(BackendSession::fromTokens(tokens.first, tokens.second))).ok());
        BackendSessionNotifier *session = backendSessionProvider(*scope);
        QVERIFY(runTask(session->hydrateAccountEmailFromBackend()).ok());
        QCOMPARE(session->accountEmail(), QString::fromLatin1(AccountStandIn::kDemoEmail));
        // The address must be written to the store as well as shown by the notifier, or it would
        // have to be fetched again after a restart.
        QCOMPARE(storage->getBackendSession()->accountEmail,
            std::optional<QString>(QString::fromLatin1(AccountStandIn::kDemoEmail)));

        OrvanelBackendClient *client = orvanelBackendClientProvider(*scope);
        service->setPairingTimes(300, 1);
        const auto start = runTask(client->startPlaylistPairing(QString::fromLatin1(AccountStandIn::kDemoProfileId)));
        QVERIFY2(start.ok(), qPrintable(start.errorText()));
        QVERIFY(start.value->isValid());
        // Polling before the approval is a successful call with the answer pending, not an error.
        const auto pending = runTask(client->pollPlaylistPairing(start.value->deviceCode));
        QVERIFY2(pending.ok(), qPrintable(pending.errorText()));
        QCOMPARE(*pending.value, PlaylistPairingStatus::pending);
        // The approval names the pairing by its user code, while the client polls with the device
        // code; both come from the same start answer.
        QVERIFY(
            service->approvePairing(start.value->userCode, "{\"kind\":\"m3u\",\"m3u_url\":\"http://m.test/a.m3u\"}"));
        // The interval was set to 1 second above, so half of it is 500 ms and 600 ms leaves a
        // margin of 100 ms.
        QTest::qWait(600); // the stand-in asks for half an interval between polls
        const auto approved = runTask(client->pollPlaylistPairing(start.value->deviceCode));
        QVERIFY2(approved.ok(), qPrintable(approved.errorText()));
        QCOMPARE(*approved.value, PlaylistPairingStatus::approved);
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AccountStandIn> service;
    std::unique_ptr<Scope> scope;
    // Not owned: init() takes it anew from the scope, and it must not be used after cleanup() has
    // closed the store.
    LocalStorage *storage = nullptr;
};

// No window is needed: a core application gives the event loop that the network calls and tasks
// run on.
QTEST_GUILESS_MAIN(BackendAccountFlowTest)
#include "tst_backend_account_flow.moc"
