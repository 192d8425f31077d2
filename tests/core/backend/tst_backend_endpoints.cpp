/*
 * Runs the backend client against an in-process HTTP server and checks both directions: the bytes
 * a call sends, and the values, exceptions and stored session it makes of a reply. Before a test
 * row runs, init builds a new server and client and puts a signed-in session in the shared account
 * store. A test then scripts the server's replies, drives a client coroutine to its end with
 * runTask, and inspects the result, the recorded requests and the store. Replies must be scripted
 * before runTask, because the request is sent and answered inside it. Table-driven tests that
 * cover many calls name the call as text, and run() turns that name into a real one.
 */
#include "core/backend/backend_client.h"
#include "fake_account_store.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

struct Exchange {
    QByteArray method;
    QByteArray target;
    QByteArray body;
};

// Built outside the coroutines: g++ 12 rejects aggregates of string literals in a coroutine frame.
Credential sampleCredential()
{
    Credential xtream;
    xtream.serverUrl = QStringLiteral("http://h.test");
    xtream.port = 8080;
    xtream.username = QStringLiteral("u");
    xtream.password = QStringLiteral("p");
    return xtream;
}

// Two entries chosen to differ in their optional fields: the series has a series id and a watch
// time, the film has neither. The expected body in the history row depends on these exact numbers,
// so change both together.
QList<BackendHistoryEntry> sampleHistory()
{
    // Reads as position 12, duration 60 and series id 9. The time is given in UTC so that the
    // expected text 2026-01-15T11:00:00.000Z does not depend on the time zone of the machine
    // running the test.
    BackendHistoryEntry series {"series", "5", 12, 60, 9, QDateTime(QDate(2026, 1, 15), QTime(11, 0), Qt::UTC), {}};
    // Zero means different things by field: position and duration are still sent as 0, while a
    // series id of 0 and a null date leave their keys out of the JSON.
    BackendHistoryEntry movie {"vod", "6", 0, 0, 0, {}, {}};
    return {series, movie};
}

// Numeric-looking ids stay text on the wire: the expected body has "item_id":"12" in quotes, not a
// bare number.
QList<BackendFavorite> sampleFavorites()
{
    return {BackendFavorite {"vod", "12"}};
}

// The third field is left empty, and the expected body accordingly holds just key and value for
// this entry.
QList<BackendPreference> samplePreferences()
{
    return {BackendPreference {"tmdb_lang", "fr-FR", {}}};
}

} // namespace

// Test fixture in the Qt Test style: the private slots are the tests, and a slot ending in _data
// fills the table for the slot of the same name. Qt Test calls init and cleanup around every table
// row, not once per function, so rows do not see each other's requests or session.
class BackendEndpointsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets everything a test may have changed. The tokens A1 and R1 matter: the request test
    // expects the header "Bearer A1", and the sign-in failure test checks that the stored access
    // token is unchanged afterwards.
    void init()
    {
        server.reset(new TestHttpServer());
        // Listening has to come before the client is built, since the client is given the server's
        // base URL. A failure here makes Qt Test skip the test body for this row.
        QVERIFY(server->listen());
        store.session = BackendSession::fromTokens(QStringLiteral("A1"), QStringLiteral("R1"));
        // The store outlives the single test, so its recorded steps are cleared as well. Tests
        // that assert an empty list would otherwise see entries from an earlier row.
        store.steps.clear();
        client.reset(new OrvanelBackendClient(server->baseUrl().toString(), store));
    }
    // Destroys the client before the server it talks to, the reverse of the order in init.
    void cleanup()
    {
        client.reset();
        server.reset();
    }

    // Each call's method, path (encoded as sent), body and authorisation.
    void requestShapes_data()
    {
        // The name in this column is looked up by run(), so a new row needs a matching branch
        // there, or the row fails with "unknown call".
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("bearer");
        // The blank in front of the address is part of the expectation: the client sends the
        // e-mail as given. No bearer token is expected, although init has stored a session.
        QTest::addRow("forgot password") << "forgotPassword" << QByteArray("POST")
                                         << QByteArray("/auth/forgot-password")
                                         << QByteArray("{\"email\":\" a@b.test\"}") << false;
        QTest::addRow("change password") << "changePassword" << QByteArray("PATCH") << QByteArray("/auth/password")
                                         << QByteArray("{\"current_password\":\"old\",\"new_password\":\"new\"}")
                                         << true;
        QTest::addRow("delete account") << "deleteAccount" << QByteArray("DELETE") << QByteArray("/auth/account")
                                        << QByteArray() << true;
        // The call takes no arguments, so the platform value in this body is supplied by the
        // client itself.
        QTest::addRow("session ping") << "postSessionPing" << QByteArray("POST") << QByteArray("/session/ping")
                                      << QByteArray("{\"platform\":\"windows\"}") << true;
        QTest::addRow("app version without auth")
            << "fetchAppRelease" << QByteArray("GET") << QByteArray("/app-version") << QByteArray() << false;
        // The colour is passed as 0xFFFF0000 and must appear as the positive number 4294901760.
        // That is above the largest signed 32-bit value, 2147483647, so narrowing it to an int on
        // the way would change the text.
        QTest::addRow("create profile") << "createProfile" << QByteArray("POST") << QByteArray("/profiles")
                                        << QByteArray(
                                               "{\"name\":\"Kids\",\"avatar\":\"a02\",\"accent_color\":4294901760}")
                                        << true;
        // The same field with a negative value: -16777216 goes out with its sign and is not
        // converted to an unsigned number. The empty avatar passed by run() drops the avatar key
        // altogether.
        QTest::addRow("create profile without avatar")
            << "createProfileNoAvatar" << QByteArray("POST") << QByteArray("/profiles")
            << QByteArray("{\"name\":\"Kids\",\"accent_color\":-16777216}") << true;
        // The id "a/b c?" must become one path segment, with slash, blank and question mark
        // percent-encoded. Unlike on creation, an empty avatar is sent as "" here; it is the
        // missing optional, as with the accent colour in this call, that leaves a key out.
        QTest::addRow("update profile, id encoded")
            << "updateProfile" << QByteArray("PATCH") << QByteArray("/profiles/a%2Fb%20c%3F")
            << QByteArray("{\"name\":\"N\",\"avatar\":\"\",\"kind\":\"xtream\",\"xtream_url\":\"http://h.test:8080\","
                          "\"xtream_username\":\"u\",\"xtream_password\":\"p\"}")
            << true;
        // Name and avatar are passed as nullopt and no credentials are given, so the patch holds
        // the one changed field and leaves the others unmentioned.
        QTest::addRow("update profile, accent only")
            << "updateProfileAccent" << QByteArray("PATCH") << QByteArray("/profiles/p1")
            << QByteArray("{\"accent_color\":7}") << true;
        // The id is "../auth". With its slash encoded as %2F it stays a single segment below
        // /profiles; unencoded, the path could resolve to /auth.
        QTest::addRow("delete profile, traversal encoded")
            << "deleteProfile" << QByteArray("DELETE") << QByteArray("/profiles/..%2Fauth") << QByteArray() << true;
        QTest::addRow("credentials") << "getProfileCredentials" << QByteArray("GET")
                                     << QByteArray("/profiles/p1/credentials") << QByteArray() << true;
        // Clearing is a PATCH on the profile itself, not a DELETE on its credentials path. The
        // body names the kind and carries no address, user name or password.
        QTest::addRow("clear credentials") << "clearProfileCredentials" << QByteArray("PATCH")
                                           << QByteArray("/profiles/p1") << QByteArray("{\"kind\":\"xtream\"}") << true;
        QTest::addRow("sync") << "getSync" << QByteArray("GET") << QByteArray("/profiles/p1/sync") << QByteArray()
                              << true;
        QTest::addRow("favourites") << "putFavorites" << QByteArray("PUT") << QByteArray("/profiles/p1/favorites")
                                    << QByteArray("{\"favorites\":[{\"type\":\"vod\",\"item_id\":\"12\"}]}") << true;
        QTest::addRow("history")
            << "putHistory" << QByteArray("PUT") << QByteArray("/profiles/p1/history")
            << QByteArray("{\"history\":[{\"type\":\"series\",\"item_id\":\"5\",\"position_seconds\":12,"
                          "\"duration_seconds\":60,\"series_id\":\"9\",\"watched_at\":\"2026-01-15T11:00:00.000Z\"},"
                          "{\"type\":\"vod\",\"item_id\":\"6\",\"position_seconds\":0,\"duration_seconds\":0}]}")
            << true;
        QTest::addRow("preferences") << "putPreferences" << QByteArray("PUT") << QByteArray("/profiles/p1/preferences")
                                     << QByteArray("{\"preferences\":[{\"key\":\"tmdb_lang\",\"value\":\"fr-FR\"}]}")
                                     << true;
        QTest::addRow("remote play") << "sendRemotePlay" << QByteArray("POST") << QByteArray("/remote/play")
                                     << QByteArray("{\"target_device_id\":\"tv-1\",\"profile_id\":\"p1\","
                                                   "\"content\":{\"type\":\"vod\",\"id\":3}}")
                                     << true;
        // Checks encoding in the query: "p 1" becomes p%201 and "d+1" becomes d%2B1. The plus sign
        // matters because many servers read a bare + in a query as a blank.
        QTest::addRow("remote targets") << "getRemoteTargets" << QByteArray("GET")
                                        << QByteArray("/remote/targets?profile_id=p%201&device_id=d%2B1")
                                        << QByteArray() << true;
        // An empty device id removes the whole device_id parameter instead of sending it with no
        // value.
        QTest::addRow("remote targets without device")
            << "getRemoteTargetsNoDevice" << QByteArray("GET") << QByteArray("/remote/targets?profile_id=p1")
            << QByteArray() << true;
        QTest::addRow("presence") << "postRemotePresence" << QByteArray("POST") << QByteArray("/remote/presence")
                                  << QByteArray("{\"device_id\":\"d1\",\"profile_id\":\"p1\",\"kind\":\"phone\","
                                                "\"name\":\"T\xc3\xa9l\xc3\xa9phone\"}")
                                  << true;
        // Bodies are compared as bytes, so the order of the keys is part of this expectation.
        // Scope and limit are not arguments of the call in run(); the client adds them.
        QTest::addRow("suggestions, key order")
            << "fetchAiSuggestions" << QByteArray("POST") << QByteArray("/ai/suggestions")
            << QByteArray("{\"prompt\":\"heist\",\"scope\":\"all\",\"locale\":\"fr\",\"limit\":50,\"previous_kept\":2,"
                          "\"previous_returned\":9}")
            << true;
        // Counts passed as nullopt leave their keys out, rather than being sent as 0 or null.
        QTest::addRow("suggestions without counts")
            << "fetchAiSuggestionsBare" << QByteArray("POST") << QByteArray("/ai/suggestions")
            << QByteArray("{\"prompt\":\"heist\",\"scope\":\"all\",\"locale\":\"en\",\"limit\":50}") << true;
        QTest::addRow("pairing start") << "startPlaylistPairing" << QByteArray("POST")
                                       << QByteArray("/pairing/playlist") << QByteArray("{\"profile_id\":\"p1\"}")
                                       << true;
        QTest::addRow("pairing poll") << "pollPlaylistPairing" << QByteArray("POST")
                                      << QByteArray("/pairing/playlist/token") << QByteArray("{\"device_code\":\"dc\"}")
                                      << false;
    }
    // Checks the outgoing request only. The reply just has to be acceptable enough for the call to
    // finish without an error, and what the call returns is dropped inside run().
    void requestShapes()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(bool, bearer);
        // Answers any path, so a wrongly built target shows up in the comparison below rather than
        // as an unrouted request.
        server->setFallback([](const HttpRequest &request) {
            // Both listing calls insist on a JSON array, while creating a profile with POST on the
            // same path needs an object with an id. The path is compared without its query, so the
            // two remote-targets rows match as well.
            if (request.path == QLatin1String("/remote/targets") || request.path == QLatin1String("/profiles"))
                return request.method == "GET" ? HttpReply::json("[]") : HttpReply::json("{\"id\":\"p\"}");
            // Serves both pairing rows. Starting needs the device code and an address; polling
            // ignores the body, because a 200 already counts as approved.
            if (request.path.startsWith(QLatin1String("/pairing/playlist")))
                return HttpReply::json("{\"device_code\":\"dc\",\"verification_uri\":\"https://x.test/p\"}");
            return HttpReply::json("{\"ok\":true}");
        });
        const auto result = runTask(run(call));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // Exactly one request: an additional refresh, retry or follow-up call would fail here
        // before the first request is examined.
        QCOMPARE(server->requests().size(), 1);
        const HttpRequest &sent = server->requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.body, body);
        // For calls without a bearer token the header must be absent or empty. The store does hold
        // a session, so this catches a token sent where it should not be.
        QCOMPARE(sent.header("authorization"), bearer ? QByteArray("Bearer A1") : QByteArray());
        // The content type is checked just for calls that send a body; GET and the bodiless DELETE
        // rows place no demand on it.
        if (!body.isEmpty())
            QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("email");
        const QString googleToken = fakeJwt("{\"email\":\" g@example.test \"}");
        QTest::addRow("login keeps the body, trims the stored e-mail")
            << "login"
            << "/auth/login" << QByteArray("{\"email\":\"  v@example.test \",\"password\":\"pw\"}") << "AT"
            << "v@example.test";
        QTest::addRow("register") << "register"
                                  << "/auth/register"
                                  << QByteArray("{\"email\":\"  v@example.test \",\"password\":\"pw\"}") << "AT"
                                  << "v@example.test";
        // An e-mail of blanks only counts as missing for the stored session, yet is still sent
        // unchanged. The address is then read from the access token in the reply.
        QTest::addRow("blank e-mail falls back to the claims")
            << "loginBlank"
            << "/auth/login" << QByteArray("{\"email\":\"  \",\"password\":\"pw\"}") << googleToken << "g@example.test";
        QTest::addRow("google takes the claims")
            << "google"
            << "/auth/google" << QByteArray("{\"id_token\":\"google-id\"}") << googleToken << "g@example.test";
    }
    void signIn()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, accessToken);
        QFETCH(QString, email);
        // The access token in the reply comes from the row, because two rows need a real token
        // with claims and the others the plain text "AT". The lambda refers to a local of this
        // function, so the call has to finish before the function returns.
        server->route(path, [&](const HttpRequest &) {
            return HttpReply::json("{\"access_token\":\"" + accessToken.toUtf8() + "\",\"refresh_token\":\"RT\"}");
        });
        // Starts signed out. Without this, the session set by init could satisfy the check that a
        // session exists after signing in.
        store.session.reset();
        TaskResult<BackendSession> result;
        if (call == QLatin1String("login"))
            result = runTask(client->login(QStringLiteral("  v@example.test "), QStringLiteral("pw")));
        else if (call == QLatin1String("register"))
            result = runTask(client->registerAccount(QStringLiteral("  v@example.test "), QStringLiteral("pw")));
        else if (call == QLatin1String("loginBlank"))
            result = runTask(client->login(QStringLiteral("  "), QStringLiteral("pw")));
        else
            result = runTask(client->loginWithGoogle(QStringLiteral("google-id")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(server->requests().first().body, body);
        QCOMPARE(result.value->accessToken, accessToken);
        QCOMPARE(result.value->accountEmail, std::optional<QString>(email));
        // The same address must appear in the returned session and in the stored one, so a
        // mismatch between what is handed back and what is saved is noticed.
        QVERIFY(store.session);
        QCOMPARE(store.session->refreshToken, QStringLiteral("RT"));
        QCOMPARE(store.session->accountEmail, std::optional<QString>(email));
    }

    void signInFailuresStoreNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode"); // -1: none
        QTest::addRow("no refresh token")
            << 200 << QByteArray("{\"access_token\":\"A\"}") << "Backend returned invalid tokens" << -1;
        // A null refresh token must be refused like a missing one, not stored as some text. As in
        // the row above, the failure carries no status although the reply was 200.
        QTest::addRow("tokens of other types are text")
            << 200 << QByteArray("{\"access_token\":1,\"refresh_token\":null}") << "Backend returned invalid tokens"
            << -1;
        QTest::addRow("wrong password") << 401 << QByteArray("{\"error\":\"Invalid credentials\"}")
                                        << "Invalid credentials" << 401;
        // An empty body is a different failure from unusable tokens: it has its own message and
        // does carry the status 200.
        QTest::addRow("empty reply") << 200 << QByteArray() << "Empty backend response" << 200;
    }
    void signInFailuresStoreNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        server->route(
            QStringLiteral("/auth/login"), [=](const HttpRequest &) { return HttpReply::json(reply, status); });
        // The session from init is remembered so that the test can show a failed sign-in leaves
        // the existing one in place, instead of clearing it.
        const auto before = store.session;
        const auto result = runTask(client->login(QStringLiteral("v@example.test"), QStringLiteral("pw")));
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), message);
        // The table column is a plain int, so -1 stands in for "no status" and is turned into
        // nullopt for the comparison.
        QCOMPARE(failureStatus(result.error), statusCode < 0 ? std::nullopt : std::optional<int>(statusCode));
        QCOMPARE(store.session->accessToken, before->accessToken);
        QVERIFY(store.steps.isEmpty());
        // A 401 from the login path means a wrong password, not an expired token, so the client
        // must not try to refresh the stored session.
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 0);
    }

    void forgotPasswordFailureMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusCode");
        // The service's own text is ignored for this status: the reply says "Too many", but the
        // message must be the fixed "rate_limited".
        QTest::addRow("429 whatever the body says")
            << 429 << QByteArray("{\"error\":\"Too many\"}") << "rate_limited" << 429;
        QTest::addRow("service text") << 400 << QByteArray("{\"error\":\"Unknown e-mail\"}") << "Unknown e-mail" << 400;
        QTest::addRow("status only") << 500 << QByteArray() << "Backend error: 500" << 500;
        // Status 0 is a marker for this test, not something the server sends; the test body
        // replaces the client when it sees it.
        QTest::addRow("unreachable") << 0 << QByteArray() << "Cannot reach OrvanelTV backend" << -1;
    }
    void forgotPasswordFailureMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(int, statusCode);
        // Points a new client at a loopback port where no listener is expected, so the connection
        // itself fails. The failure then has a fixed message and no status, as no reply ever
        // arrived.
        if (status == 0)
            client.reset(new OrvanelBackendClient(QStringLiteral("http://127.0.0.1:1"), store));
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply, status); });
        const auto result = runTask(client->forgotPassword(QStringLiteral("v@example.test")));
        // Must come before the rethrow: a try block that throws nothing would reach the end
        // without comparing anything and pass.
        QVERIFY(result.finished && result.error);
        try {
            result.rethrow();
        } catch (const BackendApiException &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.statusCode(), statusCode < 0 ? std::nullopt : std::optional<int>(statusCode));
        } catch (...) {
            QFAIL(qPrintable(QStringLiteral("not a BackendApiException: ") + result.errorText()));
        }
    }

    // An empty 401 here must come out as an API exception with the generic text built from the
    // status. Elsewhere a 401 could mean a stale token, but on this path it means the current
    // password was wrong.
    void changePasswordFailureMapping()
    {
        server->route(QStringLiteral("/auth/password"), [](const HttpRequest &) { return HttpReply::empty(401); });
        const auto result = runTask(client->changePassword(QStringLiteral("wrong"), QStringLiteral("new")));
        QVERIFY(result.finished && result.error);
        try {
            result.rethrow();
        } catch (const BackendApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Backend error: 401"));
            QCOMPARE(e.statusCode(), std::optional<int>(401));
        } catch (...) {
            QFAIL("not a BackendApiException");
        }
        // A wrong current password neither refreshes nor signs out.
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 0);
        QVERIFY(store.steps.isEmpty());
    }

    // Feeds lists with entries that are partly wrong. Entries without a usable id are dropped, odd
    // fields fall back to a default, and one bad entry does not fail the whole list.
    void listsAreReadTolerantly()
    {
        server->route(QStringLiteral("/profiles"), [](const HttpRequest &) {
            // Of five entries two survive. The number 7 is accepted as an id and becomes "7",
            // while an empty id, a missing id and a bare 3 are dropped. The survivors keep their
            // order.
            return HttpReply::json(
                "[{\"id\":7,\"name\":null,\"avatar\":\" a03 \",\"has_credentials\":\"true\","
                "\"accent_color\":4278190335.9},{\"id\":\"\"},{\"name\":\"no id\"},3,"
                "{\"id\":\"p2\",\"name\":\" Kids \",\"has_credentials\":true,\"accent_color\":\"1\"}]");
        });
        server->route(QStringLiteral("/remote/targets"), [](const HttpRequest &) {
            // The same rule for devices: 42 becomes "42", the null id and the bare string are
            // dropped, and tv-2 is kept with an empty name.
            return HttpReply::json("[{\"device_id\":42,\"name\":\"TV\"},{\"device_id\":null},\"x\",{\"device_id\":"
                                   "\"tv-2\"}]");
        });
        const auto profiles = runTask(client->listProfiles());
        QVERIFY2(profiles.ok(), qPrintable(profiles.errorText()));
        QCOMPARE(profiles.value->size(), 2);
        const BackendProfile &first = profiles.value->at(0);
        QCOMPARE(first.id, QStringLiteral("7"));
        // A null name becomes the default "Profile". A name that is present is left as it is, as
        // the untrimmed " Kids " below shows, whereas the avatar is trimmed.
        QCOMPARE(first.name, QStringLiteral("Profile"));
        QCOMPARE(first.avatar, std::optional<QString>(QStringLiteral("a03")));
        // Only a JSON true counts. The text "true" is read as false.
        QCOMPARE(first.hasCredentials, false);
        // The fraction is cut off, not rounded: 4278190335.9 gives 4278190335, where rounding
        // would give 4278190336. The value needs a 64-bit type.
        QCOMPARE(first.accentColor, std::optional<std::int64_t>(4278190335LL));
        const BackendProfile &second = profiles.value->at(1);
        QCOMPARE(second.name, QStringLiteral(" Kids "));
        QCOMPARE(second.hasCredentials, true);
        // A colour sent as text is ignored, even when the text is a number, here "1".
        QCOMPARE(second.accentColor, std::nullopt);

        const auto targets = runTask(client->getRemoteTargets(QStringLiteral("p1"), QString()));
        QVERIFY2(targets.ok(), qPrintable(targets.errorText()));
        QCOMPARE(*targets.value, QList<RemoteTarget>({{"42", "TV"}, {"tv-2", ""}}));
    }

    // The counterpart to the tolerant reading of entries: when the outermost JSON value has the
    // wrong type, or the reply is not JSON, the call must fail.
    void wrongReplyShapes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("profiles as an object") << "listProfiles" << QByteArray("{\"profiles\":[]}");
        QTest::addRow("targets as an object") << "getRemoteTargets" << QByteArray("{}");
        QTest::addRow("account info as a list") << "me" << QByteArray("[]");
        QTest::addRow("not JSON") << "me" << QByteArray("<html/>");
    }
    void wrongReplyShapes()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, reply);
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply); });
        const auto result = runTask(run(call));
        QVERIFY(result.finished && result.error);
        try {
            result.rethrow();
        } catch (const BackendResponseTypeError &) {
        } catch (...) {
            QFAIL(qPrintable(result.errorText()));
        }
    }

    // Covers small objects whose fields need tidying: blanks are trimmed from the key and the
    // version, and an empty minimum version becomes no value at all.
    void smallReplies()
    {
        server->route(QStringLiteral("/config/tmdb-key"),
            [](const HttpRequest &) { return HttpReply::json("{\"tmdbApiKey\":\"  k-123 \"}"); });
        server->route(QStringLiteral("/app-version"), [](const HttpRequest &) {
            return HttpReply::json("{\"version\":\" 1.4.2 \",\"minimum_supported\":\"\"}");
        });
        server->route(QStringLiteral("/profiles/p1/credentials"), [](const HttpRequest &) {
            return HttpReply::json("{\"kind\":null,\"xtream_url\":\"host.test\",\"xtream_username\":\"u\"}");
        });
        QCOMPARE(*runTask(client->getTmdbApiKey()).value, QStringLiteral("k-123"));
        const auto release = runTask(client->fetchAppRelease());
        QCOMPARE(release.value->version, QStringLiteral("1.4.2"));
        QCOMPARE(release.value->minimumSupported, std::nullopt);
        const auto creds = runTask(client->getProfileCredentials(QStringLiteral("p1")));
        // A null kind reads as "xtream", the address is handed on without a scheme being added,
        // and the missing password becomes an empty string rather than an error.
        QCOMPARE(creds.value->kind, QStringLiteral("xtream"));
        QCOMPARE(creds.value->xtreamUrl, QStringLiteral("host.test"));
        QCOMPARE(creds.value->xtreamPassword, QString());
    }

    // The change counts as done once the request succeeds, so a reply without a usable profile is
    // still a success, just one with nothing to return.
    void clearCredentialsReadsOnlyAnObject_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hasProfile");
        QTest::addRow("object") << QByteArray("{\"id\":\"p1\",\"has_credentials\":false}") << true;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("list") << QByteArray("[]") << false;
    }
    void clearCredentialsReadsOnlyAnObject()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hasProfile);
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply); });
        const auto result = runTask(client->clearProfileCredentials(QStringLiteral("p1")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // There are two levels here: result.value says the call finished with a result, and
        // has_value on what it holds says whether that result contains a profile.
        QCOMPARE(result.value->has_value(), hasProfile);
    }

    void suggestionFailureMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("retryAfterHeader");
        QTest::addColumn<QString>("expected"); // unavailable | quota:<scope>:<seconds or null> | http:<message>
        QTest::addRow("404") << 404 << QByteArray() << QByteArray() << "unavailable";
        QTest::addRow("503") << 503 << QByteArray("{\"error\":\"down\"}") << QByteArray() << "unavailable";
        // The body wins over the header: 12 is used although Retry-After says 99. The seconds may
        // be text, and the scope is trimmed before it is compared.
        QTest::addRow("429 body seconds as text")
            << 429 << QByteArray("{\"scope\":\" day \",\"retry_after_seconds\":\"12\"}") << QByteArray("99")
            << "quota:day:12";
        // With no seconds in the body, the header supplies them. The unknown scope "hour" is
        // treated as the minute quota.
        QTest::addRow("429 header seconds")
            << 429 << QByteArray("{\"scope\":\"hour\"}") << QByteArray("30") << "quota:minute:30";
        // The date form of Retry-After is not converted to seconds, so the quota error is raised
        // with no waiting time. The empty body also gives the minute scope.
        QTest::addRow("429 header date") << 429 << QByteArray() << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT")
                                         << "quota:minute:null";
        // The value 1.5 is not rounded to a whole second; it counts as no value.
        QTest::addRow("429 real seconds do not parse")
            << 429 << QByteArray("{\"retry_after_seconds\":1.5}") << QByteArray() << "quota:minute:null";
        QTest::addRow("other status passes")
            << 500 << QByteArray("{\"message\":\"boom\"}") << QByteArray() << "http:boom";
    }
    // Flattens the three exception types into one text, so a single column can hold the expected
    // type together with its details.
    void suggestionFailureMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, retryAfterHeader);
        QFETCH(QString, expected);
        server->setFallback([=](const HttpRequest &) {
            HttpReply r = HttpReply::json(reply, status);
            // The header is added only when the row has one, so rows without it test a reply that
            // really lacks Retry-After.
            if (!retryAfterHeader.isEmpty())
                r.header("Retry-After", retryAfterHeader);
            return r;
        });
        // The two empty arguments are the optional counts from the previous round; they play no
        // part in how failures are mapped.
        const auto result = runTask(client->fetchAiSuggestions(QStringLiteral("en"), {}, {}, QStringLiteral("x")));
        QVERIFY(result.finished && result.error);
        QString got;
        try {
            result.rethrow();
        } catch (const AiUnavailableException &) {
            got = QStringLiteral("unavailable");
        } catch (const AiQuotaExceededException &e) {
            got = QStringLiteral("quota:%1:%2")
                      .arg(e.scope() == AiQuotaScope::day ? "day" : "minute",
                          e.retryAfterSeconds() ? QString::number(*e.retryAfterSeconds()) : QStringLiteral("null"));
        } catch (const HttpError &e) {
            got = QStringLiteral("http:") + e.message();
        } catch (...) {
            got = result.errorText();
        }
        QCOMPARE(got, expected);
    }

    void suggestionsAreRead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("titles");
        // A suggestions field of the wrong type yields an empty list and no error, unlike a wrong
        // outermost type in the profile and target lists.
        QTest::addRow("object instead of list")
            << QByteArray("{\"suggestions\":{\"kind\":\"movie\"}}") << QStringList();
        // "Movie" with a capital and the bare 7 are dropped. Dark stays although it has just an
        // original title and its year is text, so the title falls back and a text year does not
        // rule an entry out.
        QTest::addRow("rejected items dropped")
            << QByteArray("{\"suggestions\":[{\"kind\":\"movie\",\"title_local\":\"Heat\",\"year\":1995},"
                          "{\"kind\":\"Movie\",\"title_local\":\"X\",\"year\":2000},7,"
                          "{\"kind\":\"series\",\"title_original\":\"Dark\",\"year\":\"2017\"}]}")
            << QStringList({"Heat", "Dark"});
    }
    void suggestionsAreRead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, titles);
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply); });
        const auto result = runTask(client->fetchAiSuggestions(QStringLiteral("en"), {}, {}, QStringLiteral("x")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QStringList got;
        for (const auto &s : *result.value)
            got << s.title;
        QCOMPARE(got, titles);
    }

    void pairingStart_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // The smallest reply that is accepted: a numeric device code, read as "12345", and the
        // plain verification address without the complete one.
        QTest::addRow("minimal valid") << QByteArray("{\"device_code\":12345,\"verification_uri\":\"https://p.test\"}")
                                       << QString();
        // Empty addresses count as missing. Without one there would be nothing to put in the QR
        // code, so the session is refused even though the device code is present.
        QTest::addRow("no verification address")
            << QByteArray("{\"device_code\":\"d\",\"verification_uri\":\"\",\"verification_uri_complete\":\"\"}")
            << "Backend returned an invalid pairing session";
        QTest::addRow("no device code") << QByteArray("{\"verification_uri\":\"https://p.test\"}")
                                        << "Backend returned an invalid pairing session";
    }
    void pairingStart()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply); });
        const auto result = runTask(client->startPlaylistPairing(QStringLiteral("p1")));
        // An empty error column marks the success row, which returns early so that the failure
        // checks below are not applied to it.
        if (error.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            QCOMPARE(result.value->deviceCode, QStringLiteral("12345"));
            // With no complete address in the reply, the QR data falls back to the plain
            // verification address.
            QCOMPARE(result.value->qrData(), QStringLiteral("https://p.test"));
            return;
        }
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), error);
        // The reply itself was a 200, so the failure is about its content and must not report a
        // status.
        QCOMPARE(failureStatus(result.error), std::nullopt);
    }

    void pairingPoll_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected"); // pending | approved | expired | error:<message>:<status>
        // The status decides before the body is looked at: even a 200 that says
        // authorization_pending is approved.
        QTest::addRow("200 is approved whatever the body")
            << 200 << QByteArray("{\"error\":\"authorization_pending\"}") << "approved";
        QTest::addRow("204 is approved") << 204 << QByteArray() << "approved";
        QTest::addRow("pending, trimmed") << 400 << QByteArray("{\"error\":\"  authorization_pending \"}") << "pending";
        QTest::addRow("expired through message") << 400 << QByteArray("{\"message\":\"expired_token\"}") << "expired";
        // The message field is used only when error is absent. Here error is present but empty, so
        // expired_token is not seen and the generic text for status 400 results.
        QTest::addRow("empty error hides message")
            << 400 << QByteArray("{\"error\":\"\",\"message\":\"expired_token\"}") << "error:Backend error: 400:400";
        QTest::addRow("case matters") << 400 << QByteArray("{\"error\":\"Expired_Token\"}")
                                      << "error:Expired_Token:400";
        // Only authorization_pending and expired_token are turned into states in this table;
        // slow_down arrives as an exception and the caller has to deal with it.
        QTest::addRow("slow down is a failure")
            << 400 << QByteArray("{\"error\":\"slow_down\"}") << "error:slow_down:400";
        QTest::addRow("401 is not refreshed") << 401 << QByteArray() << "error:Backend error: 401:401";
    }
    void pairingPoll()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        server->setFallback([=](const HttpRequest &) { return HttpReply::json(reply, status); });
        const auto result = runTask(client->pollPlaylistPairing(QStringLiteral("dc")));
        QString got;
        if (result.ok()) {
            const PlaylistPairingStatus s = *result.value;
            // Turns the enum into the text used in the table. Whatever is neither pending nor
            // approved is written as expired.
            got = s == PlaylistPairingStatus::pending  ? "pending"
                : s == PlaylistPairingStatus::approved ? "approved"
                                                       : "expired";
        } else {
            try {
                result.rethrow();
            } catch (const BackendApiException &e) {
                // Both values go into one arg call, which fills the places in a single pass.
                // Chained calls could replace a %2 that happened to be part of the service's
                // message.
                got = QStringLiteral("error:%1:%2")
                          .arg(e.message(), e.statusCode() ? QString::number(*e.statusCode()) : "none");
            } catch (...) {
                got = result.errorText();
            }
        }
        QCOMPARE(got, expected);
        // Polling is sent without a bearer token, so a 401 says nothing about the stored session
        // and must not set off a refresh.
        QCOMPARE(server->requestCount(QStringLiteral("/auth/refresh")), 0);
    }

    // Lets a poll run into its time limit without a real wait, by giving the client a clock that
    // the test moves forward itself.
    void pairingPollTimeOutHasNoStatus()
    {
        FakeClock clock;
        client.reset(new OrvanelBackendClient(server->baseUrl().toString(), store, nullptr, nullptr, clock));
        server->setFallback([](const HttpRequest &) {
            HttpReply r = HttpReply::json("{}");
            // Holds the reply back for a minute, so the client's time limit is reached before the
            // server answers.
            r.delayMs = 60000;
            return r;
        });
        QTimer ticker;
        // Every 5 ms tick moves the client's clock by one second, so a minute of its time passes
        // in roughly 300 ms. The timer fires only while an event loop runs, which happens here
        // during runTask.
        connect(&ticker, &QTimer::timeout, this, [&] { clock.advance(Millis(1000)); });
        ticker.start(5);
        const auto result = runTask(client->pollPlaylistPairing(QStringLiteral("dc")), 10000);
        QVERIFY(result.finished && result.error);
        try {
            result.rethrow();
        } catch (const BackendApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Connection timeout"));
            QCOMPARE(e.statusCode(), std::nullopt);
        } catch (...) {
            QFAIL(qPrintable(result.errorText()));
        }
    }

private:
    // Maps a name from the tables to a client call with fixed arguments, and the rows' expected
    // bodies are written to match them. Results are discarded; a failure leaves the coroutine as
    // an exception, which the tests read from the runTask result. The name is taken by value so
    // that it stays alive in the coroutine while the call is suspended.
    QCoro::Task<> run(QString call)
    {
        OrvanelBackendClient &c = *client;
        // The samples are made up front for every call, even those that do not use them. Being
        // locals of the coroutine, they live until the awaited call is done.
        const Credential xtream = sampleCredential();
        const QList<BackendHistoryEntry> history = sampleHistory();
        const QList<BackendFavorite> favorites = sampleFavorites();
        const QList<BackendPreference> preferences = samplePreferences();
        // Passed on as ready-made JSON. The expected body contains it as a nested object, not as a
        // quoted string.
        const QByteArray content = QByteArrayLiteral("{\"type\":\"vod\",\"id\":3}");
        if (call == QLatin1String("forgotPassword"))
            co_await c.forgotPassword(QStringLiteral(" a@b.test"));
        else if (call == QLatin1String("changePassword"))
            co_await c.changePassword(QStringLiteral("old"), QStringLiteral("new"));
        else if (call == QLatin1String("deleteAccount"))
            co_await c.deleteAccount();
        else if (call == QLatin1String("postSessionPing"))
            co_await c.postSessionPing();
        else if (call == QLatin1String("fetchAppRelease"))
            co_await c.fetchAppRelease();
        else if (call == QLatin1String("createProfile"))
            co_await c.createProfile(0xFFFF0000LL, QStringLiteral("a02"), QStringLiteral("Kids"));
        else if (call == QLatin1String("createProfileNoAvatar"))
            co_await c.createProfile(-16777216LL, QString(), QStringLiteral("Kids"));
        else if (call == QLatin1String("updateProfile"))
            co_await c.updateProfile(QStringLiteral("a/b c?"), QStringLiteral("N"), QString(), std::nullopt, xtream);
        else if (call == QLatin1String("updateProfileAccent"))
            co_await c.updateProfile(QStringLiteral("p1"), std::nullopt, std::nullopt, 7);
        else if (call == QLatin1String("deleteProfile"))
            co_await c.deleteProfile(QStringLiteral("../auth"));
        else if (call == QLatin1String("getProfileCredentials"))
            co_await c.getProfileCredentials(QStringLiteral("p1"));
        else if (call == QLatin1String("clearProfileCredentials"))
            co_await c.clearProfileCredentials(QStringLiteral("p1"));
        else if (call == QLatin1String("getSync"))
            co_await c.getSync(QStringLiteral("p1"));
        else if (call == QLatin1String("putFavorites"))
            co_await c.putFavorites(QStringLiteral("p1"), favorites);
        else if (call == QLatin1String("putHistory"))
            co_await c.putHistory(QStringLiteral("p1"), history);
        else if (call == QLatin1String("putPreferences"))
            co_await c.putPreferences(QStringLiteral("p1"), preferences);
        else if (call == QLatin1String("sendRemotePlay"))
            co_await c.sendRemotePlay(content, QStringLiteral("p1"), QStringLiteral("tv-1"));
        else if (call == QLatin1String("getRemoteTargets"))
            co_await c.getRemoteTargets(QStringLiteral("p 1"), QStringLiteral("d+1"));
        else if (call == QLatin1String("getRemoteTargetsNoDevice"))
            co_await c.getRemoteTargets(QStringLiteral("p1"), QString());
        else if (call == QLatin1String("postRemotePresence"))
            co_await c.postRemotePresence(QStringLiteral("d1"), QStringLiteral("phone"),
                QString::fromUtf8("T\xc3\xa9l\xc3\xa9phone"), QStringLiteral("p1"));
        else if (call == QLatin1String("fetchAiSuggestions"))
            co_await c.fetchAiSuggestions(QStringLiteral("fr"), 2, 9, QStringLiteral("heist"));
        else if (call == QLatin1String("fetchAiSuggestionsBare"))
            co_await c.fetchAiSuggestions(QStringLiteral("en"), std::nullopt, std::nullopt, QStringLiteral("heist"));
        else if (call == QLatin1String("startPlaylistPairing"))
            co_await c.startPlaylistPairing(QStringLiteral("p1"));
        else if (call == QLatin1String("pollPlaylistPairing"))
            co_await c.pollPlaylistPairing(QStringLiteral("dc"));
        else if (call == QLatin1String("listProfiles"))
            co_await c.listProfiles();
        else if (call == QLatin1String("me"))
            co_await c.getCurrentAccountInfo();
        else
            throw ProgrammingError(QStringLiteral("unknown call ") + call);
    }

    // Rebuilt for every row; two tests also replace the client halfway, one for an unreachable
    // address and one for a fake clock.
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<OrvanelBackendClient> client;
    // Handed to each client that is built, and the changes a client makes to the session are
    // visible here. That is how the sign-in tests see what was stored.
    FakeAccountStore store;
};

// Starts a program with an event loop but no graphical parts, so the tests run without a display.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(BackendEndpointsTest)
#include "tst_backend_endpoints.moc"
