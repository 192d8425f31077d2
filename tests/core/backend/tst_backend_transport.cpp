/*
 * Exercises the backend client over real local HTTP exchanges: base address, bearer header, token
 * refresh with replay, error texts and time-outs. A test sets up routes on the server, runs one
 * client call to its end with runTask() and then inspects the result, the server's request log and
 * the fake store. The store is the link between the steps: the client reads its tokens from there,
 * and a refresh writes new ones back. Time-out tests pass in a fake clock that ClockTicker moves
 * on, so long waits pass in a fraction of a second.
 */
#include "core/backend/backend_client.h"
#include "fake_account_store.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The default e-mail lets the refresh tests check that the address survives an answer that carries
// tokens only.
BackendSession sessionOf(
    const QString &access, const QString &refresh, std::optional<QString> email = QStringLiteral("viewer@example.test"))
{
    return BackendSession::fromTokens(access, refresh, email);
}

// Joins the text without JSON escaping, so the tokens passed in must not contain quotes or
// backslashes.
QByteArray tokensJson(const QString &access, const QString &refresh)
{
    return "{\"access_token\":\"" + access.toUtf8() + "\",\"refresh_token\":\"" + refresh.toUtf8() + "\"}";
}

// A refresh endpoint that rotates R<n> into A<n+1>/R<n+1> and refuses anything else.
void routeRotatingRefresh(TestHttpServer &server)
{
    // The number in the token makes each rotation visible: R1 gives A2 and R2, then R2 gives A3
    // and R3. A test can thus tell from the stored tokens how many refreshes took place. A body
    // that does not parse gives an empty token and is refused.
    server.route(QStringLiteral("/auth/refresh"), [](const HttpRequest &request) {
        const auto doc = json::parse(request.body);
        const QString token = doc ? json::string(json::member(*doc, "refresh_token")) : QString();
        if (!token.startsWith(u'R'))
            return HttpReply::json("{\"error\":\"invalid_grant\"}", 401);
        const int n = token.mid(1).toInt();
        return HttpReply::json(tokensJson(QStringLiteral("A%1").arg(n + 1), QStringLiteral("R%1").arg(n + 1)));
    });
}

// /api/me accepts only the given access token.
void routeMeAccepting(TestHttpServer &server, QByteArray accepted, int delayMs = 0)
{
    // The captures are copies because the handler runs long after this function has returned.
    server.route(QStringLiteral("/api/me"), [accepted, delayMs](const HttpRequest &request) {
        HttpReply reply = request.header("authorization") == "Bearer " + accepted
            ? HttpReply::json("{\"email\":\"viewer@example.test\"}")
            : HttpReply::json("{}", 401);
        // Sends the refusal without a body, so the client has no server text and must use its own
        // message for the status.
        if (reply.status == 401)
            reply.body.clear();
        reply.delayMs = delayMs;
        return reply;
    });
}

// Moves a fake clock forward while a real exchange waits, so 15 s and 30 s time-outs fire at once.
struct ClockTicker {
    // Held by reference, so the clock must be declared before the ticker and outlive it.
    FakeClock &clock;
    QTimer timer;
    explicit ClockTicker(FakeClock &c) : clock(c)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { clock.advance(Millis(1000)); });
        // Each 5 ms of real time adds 1 s of fake time: 15 s pass in about 75 ms and 30 s in about
        // 150 ms. The timer needs a running event loop, so the clock moves only while the test
        // waits.
        timer.start(5);
    }
};

} // namespace

// Each test makes its own client, so no refresh in progress carries over. The client is a local
// variable and is gone before cleanup() drops the server.
class BackendTransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from the pair A1 and R1, and an empty step list means that nothing has
    // been wiped yet.
    void init()
    {
        server.reset(new TestHttpServer());
        QVERIFY(server->listen());
        store.session = sessionOf(QStringLiteral("A1"), QStringLiteral("R1"));
        store.steps.clear();
    }
    void cleanup() { server.reset(); }

    void baseUrlIsNormalised_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected");
        QTest::addRow("blanks and slash") << "  https://api.example.test/v1/ \t"
                                          << "https://api.example.test/v1";
        // One slash is removed, not a run of them, so two slashes leave one.
        QTest::addRow("only the last of two slashes") << "https://api.example.test//"
                                                      << "https://api.example.test/";
        QTest::addRow("blank gives the default") << "   " << QString::fromLatin1(kDefaultBackendBaseUrl);
        QTest::addRow("empty gives the default") << "" << QString::fromLatin1(kDefaultBackendBaseUrl);
        // U+FEFF is not a space to QChar, so QString::trimmed() alone would leave it in front of
        // the scheme. It needs handling of its own.
        QTest::addRow("byte-order mark is white space") << QStringLiteral("\uFEFFhttp://h.test") << "http://h.test";
    }
    void baseUrlIsNormalised()
    {
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        QCOMPARE(OrvanelBackendClient::normalizeBaseUrl(configured), expected);
    }

    void baseUrlComesFromTheEnvFile_data()
    {
        QTest::addColumn<QByteArray>("envText");
        QTest::addColumn<QString>("expected");
        // The trailing slash stays: at this stage the value is only trimmed. Removing the slash
        // belongs to normalizeBaseUrl().
        QTest::addRow("trimmed value") << QByteArray("# deployment\nORVANEL_BACKEND_URL=  https://a.test/ \n")
                                       << "https://a.test/";
        QTest::addRow("quoted with export")
            << QByteArray("export ORVANEL_BACKEND_URL=\"http://127.0.0.1:9/\"\r\nGOOGLE_CLIENT_SECRET=s\n")
            << "http://127.0.0.1:9/";
        // A key with only blanks counts as unset, so an unfilled line in the file does not produce
        // an empty address.
        QTest::addRow("blank value") << QByteArray("ORVANEL_BACKEND_URL=   \n")
                                     << QString::fromLatin1(kDefaultBackendBaseUrl);
        QTest::addRow("absent key") << QByteArray("GOOGLE_CLIENT_SECRET=s\n")
                                    << QString::fromLatin1(kDefaultBackendBaseUrl);
    }
    void baseUrlComesFromTheEnvFile()
    {
        QFETCH(QByteArray, envText);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral(".env")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(envText);
        // Closing writes the buffered text to disk; load() opens the file by its name and would
        // otherwise find it empty.
        file.close();
        qputenv("ORVANEL_ENV_FILE", file.fileName().toUtf8());
        const QString url = orvanelBackendBaseUrl(EnvConfig::load());
        // Must come before the comparison: a failing QCOMPARE returns at once and would leave the
        // variable set for the tests that follow.
        qunsetenv("ORVANEL_ENV_FILE");
        QCOMPARE(url, expected);
    }

    void bearerHeaderFollowsTheStoreAndSkipAuth_data()
    {
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<bool>("skipAuth");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("session, bearer request") << true << false << QByteArray("Bearer A1");
        // The store holds a session here, yet no header may be sent. A stored token must not leak
        // into requests marked as needing none.
        QTest::addRow("session, skip-auth request") << true << true << QByteArray();
        QTest::addRow("no session") << false << false << QByteArray();
    }
    void bearerHeaderFollowsTheStoreAndSkipAuth()
    {
        QFETCH(bool, hasSession);
        QFETCH(bool, skipAuth);
        QFETCH(QByteArray, expected);
        if (!hasSession)
            store.session.reset();
        server->setFallback([](const HttpRequest &) { return HttpReply::json("{\"version\":\"1.0\"}"); });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        // The two calls return different types; wrapping both in a task without a value gives the
        // conditional one common type. The lambda is a temporary whose captures the coroutine
        // still uses, so it has to be run within this same expression.
        const auto result = skipAuth ? runTask([&]() -> QCoro::Task<> { co_await client.fetchAppRelease(); }())
                                     : runTask([&]() -> QCoro::Task<> { co_await client.getCurrentAccountInfo(); }());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().first().header("authorization"), expected);
    }

    void sessionIsReadAfreshForEveryRequest()
    {
        server->setFallback([](const HttpRequest &) { return HttpReply::json("{}"); });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        QVERIFY(runTask(client.getCurrentAccountInfo()).ok());
        // Same client, new session in the store: a client that kept a copy of the token would send
        // A1 a second time.
        store.session = sessionOf(QStringLiteral("A9"), QStringLiteral("R9"));
        QVERIFY(runTask(client.getCurrentAccountInfo()).ok());
        QCOMPARE(server->requests().at(0).header("authorization"), QByteArray("Bearer A1"));
        QCOMPARE(server->requests().at(1).header("authorization"), QByteArray("Bearer A9"));
    }

    void unauthorisedAnswerRefreshesOnceAndReplays()
    {
        routeRotatingRefresh(*server);
        // Only the rotated token A2 is accepted, so success is possible only after a refresh and a
        // replay.
        server->route(QStringLiteral("/profiles/p1/favorites"), [](const HttpRequest &request) {
            return request.header("authorization") == "Bearer A2" ? HttpReply::json("{}") : HttpReply::empty(401);
        });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        const auto result = runTask(client.putFavorites(QStringLiteral("p1"), {BackendFavorite {"vod", "7"}}));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));

        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 1);
        const auto &log = server->requests();
        // The log must read: PUT with A1, refresh with R1, PUT with A2. The indexes used below
        // rely on that order.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(1).body, QByteArray("{\"refresh_token\":\"R1\"}"));
        // The replay is the same request with the new token.
        QCOMPARE(log.at(2).method, QByteArray("PUT"));
        QCOMPARE(log.at(2).target, log.at(0).target);
        QCOMPARE(log.at(2).body, log.at(0).body);
        QCOMPARE(log.at(2).header("content-type"), QByteArray("application/json"));
        QCOMPARE(log.at(2).header("authorization"), QByteArray("Bearer A2"));
        // The new session is stored with the old account e-mail.
        QVERIFY(store.session);
        QCOMPARE(store.session->accessToken, QStringLiteral("A2"));
        QCOMPARE(store.session->refreshToken, QStringLiteral("R2"));
        // The refresh answer has no address, so the client must carry the old one over into the
        // new session.
        QCOMPARE(store.session->accountEmail, std::optional<QString>(QStringLiteral("viewer@example.test")));
    }

    void replayIsNeverRefreshedAgain()
    {
        routeRotatingRefresh(*server);
        // No refresh ever hands out this token, so the replay fails like the first try.
        routeMeAccepting(*server, "nothing");
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        const auto result = runTask(client.getCurrentAccountInfo());
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), QStringLiteral("Backend error: 401"));
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 1);
        // The first try and one replay. If the second 401 started another refresh, a backend that
        // keeps refusing would cause an endless loop.
        QCOMPARE(server->requestCount(QStringLiteral("/api/me")), 2);
    }

    void requestsThatMustNotRefresh_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        // A sign-in answered with 401 says nothing about the stored session, so neither a refresh
        // nor a wipe may follow.
        QTest::addRow("skip-auth sign-in") << "login" << 401;
        QTest::addRow("password change") << "changePassword" << 401;
        // Only a 401 starts a refresh; this call is the one that does refresh in the other tests.
        QTest::addRow("403 is not refreshed") << "me" << 403;
    }
    void requestsThatMustNotRefresh()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        // The refresh route would succeed if it were called. A wrong refresh therefore shows up as
        // a count of 1 and a new access token instead of failing unseen.
        routeRotatingRefresh(*server);
        server->setFallback([status](const HttpRequest &) { return HttpReply::empty(status); });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        TaskResult<void> result;
        if (call == QLatin1String("login"))
            result = runTask([&]() -> QCoro::Task<> { co_await client.login("a@b.test", "pw"); }());
        else if (call == QLatin1String("changePassword"))
            result = runTask(client.changePassword("old", "new"));
        else
            result = runTask([&]() -> QCoro::Task<> { co_await client.getCurrentAccountInfo(); }());
        QVERIFY(result.finished && result.error);
        QCOMPARE(failureStatus(result.error), std::optional<int>(status));
        QCOMPARE(result.errorText(), QStringLiteral("Backend error: %1").arg(status));
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 0);
        QCOMPARE(store.session->accessToken, QStringLiteral("A1"));
        QVERIFY(store.steps.isEmpty());
    }

    void twoConcurrentUnauthorisedRequestsAreSettledInTurn()
    {
        routeRotatingRefresh(*server);
        // Both are sent with A1 before either answer arrives.
        server->route(QStringLiteral("/api/me"), [](const HttpRequest &request) {
            HttpReply reply = request.header("authorization") == "Bearer A1" ? HttpReply::empty(401)
                                                                             : HttpReply::json("{\"email\":\"x@y.z\"}");
            // Holds the answers back long enough for the second request to go out with A1 as well.
            // Without the delay the first could be settled before the second is sent.
            reply.delayMs = 60;
            return reply;
        });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        int done = 0;
        auto one = [&]() -> QCoro::Task<> {
            co_await client.getCurrentAccountInfo();
            ++done;
        };
        const auto result = runTask([&]() -> QCoro::Task<> {
            // QCoro tasks start when they are created, so both requests are under way before the
            // first co_await. Awaiting each call directly would run them one after the other and
            // test nothing.
            auto a = one();
            auto b = one();
            co_await a;
            co_await b;
        }());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(done, 2);
        // The second failure is handled after the first one's refresh and replay: it reads the
        // new session and refreshes with the rotated refresh token.
        QList<QByteArray> refreshBodies;
        // Only the refresh bodies are collected, because the order of the other requests between
        // them does not matter here.
        for (const auto &r : server->requests())
            if (r.path == QLatin1String("/auth/refresh"))
                refreshBodies << r.body;
        QCOMPARE(refreshBodies, QList<QByteArray>({"{\"refresh_token\":\"R1\"}", "{\"refresh_token\":\"R2\"}"}));
        // Two rotations in a row: R1 gives R2, and R2 gives R3. A second refresh sent with the old
        // R1 would have been a reuse of a spent token.
        QCOMPARE(store.session->refreshToken, QStringLiteral("R3"));
    }

    void concurrentRefreshesShareOneFlight()
    {
        server->route(QStringLiteral("/auth/refresh"), [](const HttpRequest &) {
            HttpReply reply = HttpReply::json(tokensJson(QStringLiteral("A2"), QStringLiteral("R2")));
            // Keeps the first refresh open while the second call comes in, so that there is a
            // flight to join.
            reply.delayMs = 50;
            return reply;
        });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        std::optional<BackendSession> first;
        std::optional<BackendSession> second;
        const auto result = runTask([&]() -> QCoro::Task<> {
            // Both calls start before either is awaited. They must end with one request and the
            // same new session for both callers.
            auto a = client.refreshSession();
            auto b = client.refreshSession();
            first = co_await a;
            second = co_await b;
        }());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 1);
        QVERIFY(first && second);
        QCOMPARE(first->refreshToken, QStringLiteral("R2"));
        QCOMPARE(second->refreshToken, QStringLiteral("R2"));
        // A later refresh starts a new flight.
        QVERIFY(runTask(client.refreshSession()).ok());
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 2);
    }

    void refreshOutcomes_data()
    {
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<QByteArray>("refreshBody");
        QTest::addColumn<QByteArray>("originalBody");
        QTest::addColumn<bool>("wiped");
        QTest::addColumn<QString>("message");
        // The caller sees the message of its own failed request, not the text "revoked" from the
        // refresh answer.
        QTest::addRow("403 wipes") << 403 << QByteArray("{\"error\":\"revoked\"}") << QByteArray() << true
                                   << "Backend error: 401";
        // The text in the original 401 is kept and shown, although a refresh was tried and refused
        // in between.
        QTest::addRow("401 wipes, body text kept")
            << 401 << QByteArray() << QByteArray("{\"message\":\"expired\"}") << true << "expired";
        // A server error says nothing about the refresh token, so the viewer stays signed in and a
        // later request can try again.
        QTest::addRow("500 keeps the session") << 500 << QByteArray() << QByteArray() << false << "Backend error: 401";
        // A success status is not enough. Storing A2 without a refresh token would leave a session
        // that could not be renewed, so the old pair stays.
        QTest::addRow("reply without both tokens")
            << 200 << QByteArray("{\"access_token\":\"A2\"}") << QByteArray() << false << "Backend error: 401";
        QTest::addRow("empty refresh reply") << 200 << QByteArray() << QByteArray() << false << "Backend error: 401";
    }
    void refreshOutcomes()
    {
        QFETCH(int, refreshStatus);
        QFETCH(QByteArray, refreshBody);
        QFETCH(QByteArray, originalBody);
        QFETCH(bool, wiped);
        QFETCH(QString, message);
        server->route(QStringLiteral("/auth/refresh"),
            [=](const HttpRequest &) { return HttpReply::json(refreshBody, refreshStatus); });
        server->route(
            QStringLiteral("/api/me"), [=](const HttpRequest &) { return HttpReply::json(originalBody, 401); });
        // Listens to the process-wide signal, the one the client uses when it is given no other.
        // It must exist before the request, since a spy records only later signals.
        QSignalSpy revoked(&backendSessionRevoked(), &BackendSessionRevocationNotifier::revoked);
        OrvanelBackendClient client(server->baseUrl().toString(), store);

        const auto result = runTask(client.getCurrentAccountInfo());
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), message);
        QCOMPARE(failureStatus(result.error), std::optional<int>(401));
        // Without a new token there is nothing to replay, so the original request is sent just
        // once.
        QCOMPARE(server->requestCount(QStringLiteral("/api/me")), 1);
        if (wiped) {
            // The fake store records the steps, so this checks their order and not only that the
            // session is gone.
            QCOMPARE(store.steps, FakeAccountStore::wipeSteps());
            QVERIFY(!store.session);
            QCOMPARE(revoked.count(), 1);
        } else {
            QVERIFY(store.steps.isEmpty());
            QCOMPARE(store.session->refreshToken, QStringLiteral("R1"));
            QCOMPARE(revoked.count(), 0);
        }
    }

    void transientRefreshFailureIsTriedOnceMore()
    {
        // The first refresh gets no answer within the connect time-out; the second, 800 ms
        // later, succeeds.
        FakeClock clock;
        int attempts = 0;
        server->route(QStringLiteral("/auth/refresh"), [&](const HttpRequest &) {
            HttpReply reply = HttpReply::json(tokensJson(QStringLiteral("A2"), QStringLiteral("R2")));
            // The delay is far beyond the 15 s limit, so the first try ends by time-out. The
            // second try gets its answer straight away.
            if (++attempts == 1)
                reply.delayMs = 60000;
            return reply;
        });
        // Accepts nothing but A2, so a successful call proves that the tokens from the second try
        // were stored and used.
        routeMeAccepting(*server, "A2");
        OrvanelBackendClient client(server->baseUrl().toString(), store, nullptr, nullptr, clock);
        ClockTicker ticker(clock);
        const auto result = runTask(client.getCurrentAccountInfo(), 10000);
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(attempts, 2);
        // The fake clock must have passed the 15 s time-out and the 800 ms pause, at least 15800
        // ms in all. A retry without the pause could fall short of that.
        QVERIFY(clock.monotonicMs() >= 15000 + 800);
        QCOMPARE(store.session->refreshToken, QStringLiteral("R2"));
    }

    void failedRefreshIsNotRetriedUnlessTransient()
    {
        // A 503 is an answer from the server, not a failed connection, so it gets no second try.
        server->route(QStringLiteral("/auth/refresh"), [](const HttpRequest &) { return HttpReply::empty(503); });
        routeMeAccepting(*server, "A2");
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        QVERIFY(runTask(client.getCurrentAccountInfo()).error);
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 1);
    }

    void friendlyMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The doubled backslash puts a JSON escape into the body, which becomes a line break once
        // parsed. It is trimmed together with the blanks.
        QTest::addRow("error text trimmed") << 500 << QByteArray("{\"error\":\"  Quota full \\n\"}") << "Quota full";
        QTest::addRow("message when error absent") << 400 << QByteArray("{\"message\":\"Bad input\"}") << "Bad input";
        // A null error counts as absent, so message is used. The next two rows differ: any other
        // value under error takes its place and hides message, even when it is no usable text.
        QTest::addRow("message when error null") << 400 << QByteArray("{\"error\":null,\"message\":\"m\"}") << "m";
        QTest::addRow("non-text error hides message")
            << 500 << QByteArray("{\"error\":5,\"message\":\"text\"}") << "Backend error: 500";
        QTest::addRow("blank error hides message")
            << 500 << QByteArray("{\"error\":\"  \",\"message\":\"text\"}") << "Backend error: 500";
        // The page's markup must not reach the viewer; a body that is not a JSON object gives the
        // general text with the status.
        QTest::addRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << "Backend error: 502";
        QTest::addRow("JSON list") << 500 << QByteArray("[\"error\"]") << "Backend error: 500";
        QTest::addRow("empty body") << 404 << QByteArray() << "Backend error: 404";
    }
    void friendlyMessages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // No row uses 401, so no refresh can step in between the answer and the error under test.
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(body, status); });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        const auto result = runTask(client.getCurrentAccountInfo());
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), message);
        QCOMPARE(failureStatus(result.error), std::optional<int>(status));
        try {
            // The stored exception has to be thrown again to look inside it. The error keeps its
            // kind and the untouched body beside the friendly text, so callers can still read what
            // the server sent.
            result.rethrow();
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpErrorKind::BadStatus);
            QCOMPARE(e.response()->body, body);
        } catch (...) {
            QFAIL("not an HttpError");
        }
    }

    void transportFailuresHaveFriendlyMessages_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("transient");
        // The last column decides about a second try: the first three faults may pass by
        // themselves, so they count as transient.
        QTest::addRow("refused") << "refused"
                                 << "Cannot reach OrvanelTV backend" << true;
        QTest::addRow("no head in 15 s") << "silent"
                                         << "Connection timeout" << true;
        QTest::addRow("body stalls 30 s") << "stall"
                                          << "Server response timeout" << true;
        // Their own kinds: neither a retry nor a refresh cures them, and the text is their own.
        QTest::addRow("certificate refused") << "tls"
                                             << "Secure connection failed" << false;
        QTest::addRow("answer breaks the protocol") << "garbage"
                                                    << "Malformed answer" << false;
    }
    void transportFailuresHaveFriendlyMessages()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, transient);
        FakeClock clock;
        QString base = server->baseUrl().toString();
        QTcpServer garbage;
        if (fault == QLatin1String("refused")) {
            // A port on which no listener is expected, so the connection is turned down at once.
            base = QStringLiteral("http://127.0.0.1:1");
        } else if (fault == QLatin1String("tls") || fault == QLatin1String("garbage")) {
            // Where a secure server is expected, a plain one: no secure connection. Where a
            // plain one is expected, an answer whose compressed body does not decode.
            QVERIFY(garbage.listen(QHostAddress::LocalHost));
            connect(&garbage, &QTcpServer::newConnection, &garbage, [&garbage] {
                QTcpSocket *socket = garbage.nextPendingConnection();
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The stated length matches the ten bytes of the body, so the message is
                    // complete and only the gzip decoding can fail. For the https case the same
                    // plain text breaks the handshake instead.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\nnot-gzip!!");
                });
            });
            // Only the scheme differs between the two faults; the same plain server stands behind
            // both.
            base = QStringLiteral("%1://127.0.0.1:%2")
                       .arg(fault == QLatin1String("tls") ? QStringLiteral("https") : QStringLiteral("http"))
                       .arg(garbage.serverPort());
        } else {
            server->setFallback([fault](const HttpRequest &) {
                HttpReply reply = HttpReply::json("{\"email\":\"slow@example.test\"}");
                // Silence before the head runs into the 15 s limit. Stopping after three bytes
                // lets the exchange begin and then stall, which falls under the 30 s limit for the
                // body.
                if (fault == QLatin1String("silent"))
                    reply.delayMs = 60000;
                else
                    reply.stallAfterBytes = 3;
                return reply;
            });
        }
        OrvanelBackendClient client(base, store, nullptr, nullptr, clock);
        ClockTicker ticker(clock);
        const auto result = runTask(client.getCurrentAccountInfo(), 10000);
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), message);
        // No status is given, not even where the server began a 200 answer that could not be read
        // to its end. Callers can thus tell a transport fault from a refusal.
        QVERIFY(!failureStatus(result.error));
        QCOMPARE(isTransientNetworkError(result.error), transient);
        // The text is meant for the viewer, so it must not contain the address that was contacted.
        QVERIFY(!result.errorText().contains(QLatin1String("127.0.0.1")));
    }

    void emptyReplyFailsWithItsStatus()
    {
        server->setFallback([](const HttpRequest &) { return HttpReply::empty(200); });
        OrvanelBackendClient client(server->baseUrl().toString(), store);
        const auto result = runTask(client.getCurrentAccountInfo());
        QVERIFY(result.finished && result.error);
        // A 200 without a body is a failure for a call that expects data. The error carries the
        // status 200, so a success code in an error is possible and callers must not take it for
        // success.
        QCOMPARE(result.errorText(), QStringLiteral("Empty backend response"));
        QCOMPARE(failureStatus(result.error), std::optional<int>(200));
    }

    void transientErrorTest_data()
    {
        // Carried as an int and cast back below, so the enum needs no registration as a meta type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("transient");
        QTest::addRow("connect time-out") << int(HttpErrorKind::ConnectTimeout) << true;
        QTest::addRow("receive time-out") << int(HttpErrorKind::ReceiveTimeout) << true;
        QTest::addRow("connection") << int(HttpErrorKind::Connection) << true;
        // An answer did arrive, so repeating the request is not treated as a cure. Certificate and
        // protocol faults are likewise not transient.
        QTest::addRow("bad status") << int(HttpErrorKind::BadStatus) << false;
        QTest::addRow("redirect") << int(HttpErrorKind::Redirect) << false;
        QTest::addRow("certificate") << int(HttpErrorKind::Certificate) << false;
        QTest::addRow("protocol") << int(HttpErrorKind::Protocol) << false;
    }
    void transientErrorTest()
    {
        QFETCH(int, kind);
        QFETCH(bool, transient);
        const HttpError error(static_cast<HttpErrorKind>(kind), QStringLiteral("x"));
        QCOMPARE(isTransientNetworkError(std::make_exception_ptr(error)), transient);
        // The type of the error decides, not its number: a BackendApiException is not transient
        // even with the status 503.
        QVERIFY(!isTransientNetworkError(std::make_exception_ptr(BackendApiException(QStringLiteral("x"), 503))));
    }

private:
    std::unique_ptr<TestHttpServer> server;
    // Outlives each local client, which reads and writes it by reference; init() sets it back
    // before each test.
    FakeAccountStore store;
};

QTEST_GUILESS_MAIN(BackendTransportTest)
#include "tst_backend_transport.moc"
