/*
 * Checks how the signed-in state held in memory follows the account store, the backend's answers
 * and the revocation signal. Each test drives a real client and notifier against a local HTTP
 * server, with a fake store in place of the persistent one. The notifier takes its first state
 * from the store when it is built, so a test that changes the store beforehand calls
 * makeNotifier() again. The tests then compare three things: the notifier's state, the store's
 * content and the requests the server saw.
 */
#include "core/backend/backend_providers.h"
#include "fake_account_store.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class BackendSessionNotifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Qt Test uses one object for all of them, so the
    // store and the reports must be set back by hand. The session has to be in the store before
    // makeNotifier(), and the server must listen before the client asks for its address.
    void init()
    {
        server.reset(new TestHttpServer());
        QVERIFY(server->listen());
        store.session
            = BackendSession::fromTokens(QStringLiteral("A1"), QStringLiteral("R1"), QStringLiteral("v@x.test"));
        store.steps.clear();
        reports.clear();
        client.reset(new OrvanelBackendClient(server->baseUrl().toString(), store));
        // A private signal source, so a revocation in one test does not travel through the
        // process-wide one.
        revoked.reset(new BackendSessionRevocationNotifier());
        makeNotifier();
    }
    // Taken down in reverse order of use: the notifier reaches the client by reference, and the
    // client talks to the server.
    void cleanup()
    {
        notifier.reset();
        client.reset();
        server.reset();
    }

    void startsFromTheStore()
    {
        QVERIFY(notifier->isSignedIn());
        QCOMPARE(notifier->accountEmail(), QStringLiteral("v@x.test"));
        // Emptying the store does not touch the existing notifier; only a new one shows what is
        // read at start.
        store.session.reset();
        makeNotifier();
        QVERIFY(!notifier->isSignedIn());
    }

    void signInPublishesTheStoredSession()
    {
        store.session.reset();
        makeNotifier();
        // The reply holds tokens but no address, so the e-mail checked below can only come from
        // the login argument, trimmed.
        server->route(QStringLiteral("/auth/login"),
            [](const HttpRequest &) { return HttpReply::json("{\"access_token\":\"A\",\"refresh_token\":\"R\"}"); });
        QSignalSpy changed(notifier.get(), &BackendSessionNotifier::changed);
        QVERIFY(runTask(notifier->login(QStringLiteral(" v@x.test "), QStringLiteral("pw"))).ok());
        // State and e-mail are published together in one signal, not in two steps that a listener
        // could see half done.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier->state()->accessToken, QStringLiteral("A"));
        QCOMPARE(notifier->accountEmail(), QStringLiteral("v@x.test"));
        QCOMPARE(store.session->accessToken, QStringLiteral("A"));
    }

    void failedSignInChangesNothing()
    {
        server->route(QStringLiteral("/auth/register"),
            [](const HttpRequest &) { return HttpReply::json("{\"error\":\"Email already used\"}", 409); });
        QSignalSpy changed(notifier.get(), &BackendSessionNotifier::changed);
        const auto result = runTask(notifier->registerAccount(QStringLiteral("v@x.test"), QStringLiteral("pw")));
        QCOMPARE(result.errorText(), QStringLiteral("Email already used"));
        // No signal, and the old tokens stay in both memory and store: a refused registration must
        // not sign the current viewer out.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(notifier->state()->accessToken, QStringLiteral("A1"));
        QCOMPARE(store.session->accessToken, QStringLiteral("A1"));
    }

    void revocationDropsTheSession()
    {
        QSignalSpy changed(notifier.get(), &BackendSessionNotifier::changed);
        // Only the state in memory is checked here; the next test also looks at the wiping of the
        // store.
        revoked->notifyRevoked();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!notifier->isSignedIn());
    }

    void rejectedRefreshSignsTheViewerOut()
    {
        // Through the process-wide signal, as the real transport fires it.
        notifier.reset(new BackendSessionNotifier([this]() -> BackendAccountStore & { return store; },
            [this]() -> OrvanelBackendClient & { return *client; }, {}));
        // The 401 from /profiles starts a refresh, and the 403 ends it for good. The client then
        // wipes the store and fires the signal, while the caller still gets an error.
        server->route(QStringLiteral("/auth/refresh"), [](const HttpRequest &) { return HttpReply::empty(403); });
        server->route(QStringLiteral("/profiles"), [](const HttpRequest &) { return HttpReply::empty(401); });
        QVERIFY(runTask(client->listProfiles()).error);
        QVERIFY(!notifier->isSignedIn());
        QCOMPARE(store.steps, FakeAccountStore::wipeSteps());
    }

    void currentSessionReadsTheStoreFirst()
    {
        // Changes the store behind the notifier's back, as a token refresh in the client would.
        store.session = BackendSession::fromTokens(QStringLiteral("A2"), QStringLiteral("R2"));
        QCOMPARE(notifier->state()->accessToken, QStringLiteral("A1"));
        QCOMPARE(notifier->currentSession()->accessToken, QStringLiteral("A2"));
        store.session.reset();
        // With an empty store the state in memory is the fallback. It is still A1, so reading A2
        // above did not overwrite it. After reloadFromStorage() the fallback is gone too.
        QCOMPARE(notifier->currentSession()->accessToken, QStringLiteral("A1"));
        notifier->reloadFromStorage();
        QVERIFY(!notifier->currentSession());
    }

    // Signing out is purely local, so it also works when the backend cannot be reached.
    void logoutWipesInOrderWithoutARequest()
    {
        QVERIFY(runTask(notifier->logout()).ok());
        QCOMPARE(store.steps, FakeAccountStore::wipeSteps());
        QVERIFY(!notifier->isSignedIn());
        QVERIFY(server->requests().isEmpty());
    }

    void hydrateEmail_data()
    {
        QTest::addColumn<QString>("storedEmail"); // "-" for none
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("reports");
        QTest::addRow("blank e-mail is filled")
            << " " << 200 << QByteArray("{\"accountEmail\":\" n@x.test \"}") << 1 << "n@x.test" << QStringList();
        QTest::addRow("missing e-mail is filled")
            << "-" << 200 << QByteArray("{\"email\":\"n@x.test\"}") << 1 << "n@x.test" << QStringList();
        QTest::addRow("known e-mail sends nothing")
            << "v@x.test" << 200 << QByteArray("{\"email\":\"n@x.test\"}") << 0 << "v@x.test" << QStringList();
        QTest::addRow("no e-mail in the reply")
            << "-" << 200 << QByteArray("{\"email\":\"  \"}") << 1 << "" << QStringList();
        QTest::addRow("403 is not reported") << "-" << 403 << QByteArray() << 1 << "" << QStringList();
        // The task itself still succeeds; the failure shows up only in the report callback, under
        // this context name. A 403 is left out of the reports.
        QTest::addRow("500 is reported") << "-" << 500 << QByteArray() << 1 << ""
                                         << QStringList({"hydrateAccountEmail"});
    }
    void hydrateEmail()
    {
        QFETCH(QString, storedEmail);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        QFETCH(QString, email);
        QFETCH(QStringList, reports);
        store.session->accountEmail
            = storedEmail == QLatin1String("-") ? std::nullopt : std::optional<QString>(storedEmail);
        // The notifier built in init() still holds the old address, so it must be built again to
        // see the row's one.
        makeNotifier();
        server->route(QStringLiteral("/api/me"), [=](const HttpRequest &) { return HttpReply::json(reply, status); });
        QVERIFY(runTask(notifier->hydrateAccountEmailFromBackend()).ok());
        QCOMPARE(server->requestCount(QStringLiteral("/api/me")), requests);
        // The fetched column hides the member of the same name, hence this-> for the contexts
        // actually recorded.
        QCOMPARE(this->reports, reports);
        // Rows with an empty cell expect no address and skip this check; they are judged by the
        // request count and the reports.
        if (!email.isEmpty()) {
            QCOMPARE(store.session->accountEmail, std::optional<QString>(email));
            QCOMPARE(notifier->accountEmail(), email);
        }
        QCOMPARE(store.session->accessToken, QStringLiteral("A1"));
    }

    void hydrateKeepsAStoreRefreshedMeanwhile()
    {
        store.session->accountEmail.reset();
        makeNotifier();
        server->route(QStringLiteral("/api/me"), [this](const HttpRequest &) {
            // A refresh stores new tokens while the request runs.
            store.session = BackendSession::fromTokens(QStringLiteral("A2"), QStringLiteral("R2"));
            return HttpReply::json("{\"email\":\"n@x.test\"}");
        });
        QVERIFY(runTask(notifier->hydrateAccountEmailFromBackend()).ok());
        // The address must be merged into the session as it is now. Writing back the copy read
        // before the request would restore A1 and lose the new tokens.
        QCOMPARE(store.session->accessToken, QStringLiteral("A2"));
        QCOMPARE(store.session->accountEmail, std::optional<QString>(QStringLiteral("n@x.test")));
    }

private:
    // Store and client are handed over as functions that return references, so they are looked up
    // when called. The report callback drops the exception and records only its context.
    void makeNotifier()
    {
        notifier.reset(new BackendSessionNotifier([this]() -> BackendAccountStore & { return store; },
            [this]() -> OrvanelBackendClient & { return *client; },
            [this](std::exception_ptr, const QString &context) { reports << context; }, nullptr, *revoked));
    }

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<OrvanelBackendClient> client;
    std::unique_ptr<BackendSessionRevocationNotifier> revoked;
    std::unique_ptr<BackendSessionNotifier> notifier;
    // Declared after the notifier and so destroyed before it; cleanup() has by then released the
    // notifier and the client that refer to it.
    FakeAccountStore store;
    QStringList reports;
};

QTEST_GUILESS_MAIN(BackendSessionNotifierTest)
#include "tst_backend_session_notifier.moc"
