// Google sign-in for the desktop against the Google OAuth stand-in: the PKCE values, the
// authorisation address and exchange body, and the loopback flow with a fake browser that
// plays each way a redirect can come back (or not).

#include "google_oauth_stand_in.h"

#include "core/backend/google_oauth_desktop.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"
#include "started_task.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The 66 characters a verifier may use: 26 + 26 letters, 10 digits and 4 signs. verifierShape
// checks against it in both directions, that no other character turns up and that each of these
// does.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

// What the fake browser does with the authorisation address.
enum class Browser {
    FollowRedirect, // open Google's page, which redirects back to the listener
    CodeAndError, // come back with a code and an error
    NoQueryThenFollow, // hit the listener without a query first
    WrongStateThenFollow, // a forged redirect with another state first
    PostThenFollow, // the right query by POST first
    FollowOverIpv6, // reach the listener at [::1] instead of localhost
    Nothing, // no browser opens
};

// One answer as the fake browser got it, refusals included; loopbackFlow compares the status with
// the row's statuses and the last body with the expected page.
struct PageSeen {
    int status = 0;
    QByteArray body;
};

QUrl redirectTarget(const QUrl &authUrl, const QString &query)
{
    const QUrlQuery q(authUrl);
    QUrl target(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    target.setQuery(query);
    return target;
}

// Returns the state decoded, so a caller that puts it into another query has to encode it again.
QString stateOf(const QUrl &authUrl)
{
    return QUrlQuery(authUrl).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
}

// The address and method are taken by value because a coroutine keeps its by-value parameters in
// its own frame across co_await. The client is only referenced, so it must outlive the task;
// playBrowser awaits each fetch before its own client goes away.
QCoro::Task<PageSeen> fetch(HttpClient &client, QUrl url, QByteArray method = "GET")
{
    HttpRequestOptions options;
    options.method = method;
    options.url = std::move(url);
    // A 400 from the listener is an expected answer in several rows, so it has to come back as a
    // page to record and not as an exception.
    options.throwOnErrorStatus = false;
    options.connectTimeout = Millis(5000);
    auto sending = client.send(std::move(options));
    const HttpResponse response = co_await std::move(sending);
    co_return PageSeen {response.status, response.body};
}

// Plays the browser; records every page the listener answered.
QCoro::Task<> playBrowser(Browser mode, QUrl authUrl, QList<PageSeen> *pages)
{
    HttpClient client;
    // stateOf decoded the value, and here it goes back into a hand-built query. A state of "st/+"
    // becomes "st%2F%2B", so no character in it can split the query or change its meaning.
    const QString state = QString::fromLatin1(QUrl::toPercentEncoding(stateOf(authUrl)));
    switch (mode) {
    case Browser::Nothing:
        co_return;
    // Ends after this one request: it already carries the right state, so it settles the sign-in
    // and there is no redirect left to follow.
    case Browser::CodeAndError: {
        auto page
            = fetch(client, redirectTarget(authUrl, QStringLiteral("code=abc&error=access_denied&state=") + state));
        pages->append(co_await std::move(page));
        co_return;
    }
    // This case and the next two send a request the listener must refuse, then break out to the
    // real redirect below. Each therefore records two pages, 400 and then 200.
    case Browser::NoQueryThenFollow: {
        auto page = fetch(client, redirectTarget(authUrl, QString()));
        pages->append(co_await std::move(page));
        break;
    }
    case Browser::WrongStateThenFollow: {
        auto page = fetch(client, redirectTarget(authUrl, QStringLiteral("code=forged&state=other")));
        pages->append(co_await std::move(page));
        break;
    }
    // The state is the right one here, so only the method can be the reason for the refusal. Were
    // the POST accepted, its forged code would be taken and the first status would not be 400.
    case Browser::PostThenFollow: {
        auto page = fetch(client, redirectTarget(authUrl, QStringLiteral("code=forged&state=") + state), "POST");
        pages->append(co_await std::move(page));
        break;
    }
    case Browser::FollowOverIpv6: {
        HttpRequestOptions options;
        options.url = authUrl;
        options.redirects = RedirectPolicy::None;
        options.throwOnErrorStatus = false;
        auto head = client.send(std::move(options));
        const HttpResponse google = co_await std::move(head);
        QUrl back = QUrl::fromEncoded(google.header("location"));
        back.setHost(QStringLiteral("::1"));
        auto page = fetch(client, back);
        pages->append(co_await std::move(page));
        co_return;
    }
    case Browser::FollowRedirect:
        break;
    }
    auto page = fetch(client, authUrl);
    pages->append(co_await std::move(page));
}

// Port 0 lets the system pick a free one, so the result depends only on whether ::1 can be bound.
// The probe closes when it goes out of scope.
bool hasIpv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

} // namespace

class GoogleOAuthDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GoogleOAuthStandIn> m_google;

    GoogleOAuthConfig config() const
    {
        GoogleOAuthConfig c;
        c.clientId = QString::fromLatin1(GoogleOAuthStandIn::kDemoClientId);
        c.authHost = m_google->baseUrl().toString();
        c.tokenHost = m_google->baseUrl().toString();
        return c;
    }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<GoogleOAuthStandIn>();
        QVERIFY(m_google->listen());
    }

    void cleanup() { m_google.reset(); }

    void challengeVectors_data()
    {
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("challenge");
        QTest::addRow("RFC 7636 appendix B") << QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")
                                             << QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
        // This row and the next use the longest and shortest verifier that PKCE allows, 128 and 43
        // characters.
        QTest::addRow("128 letters") << QString(128, QLatin1Char('a'))
                                     << QStringLiteral("aDbPE7rEAOkQUHHNavRwhN-srU5eMCyUv-0k4BOvtz4");
        QTest::addRow("43 tildes") << QString(43, QLatin1Char('~'))
                                   << QStringLiteral("dOHT1ivLVSPsewADt8TAZF2T2lLYTZ4BymCwTRKpihg");
    }

    void challengeVectors()
    {
        QFETCH(QString, verifier);
        QFETCH(QString, challenge);
        QCOMPARE(_sha256Challenge(verifier), challenge);
    }

    void verifierShape()
    {
        QSet<QString> seen;
        // Collects the characters over all rounds, while seen collects whole verifiers; a repeated
        // verifier would leave seen with fewer than 200 entries.
        QSet<QChar> used;
        for (int i = 0; i < 200; ++i) {
            const QString verifier = _generateCodeVerifier();
            QCOMPARE(verifier.size(), 128);
            for (const QChar c : verifier) {
                QVERIFY2(kAlphabet.contains(c), qPrintable(verifier));
                used.insert(c);
            }
            const QString challenge = _sha256Challenge(verifier);
            // SHA-256 gives 32 bytes, which Base64 writes as 44 characters with one '=' at the
            // end. Without that padding 43 remain.
            QCOMPARE(challenge.size(), 43);
            QVERIFY(!challenge.contains(QLatin1Char('=')));
            seen.insert(verifier);
        }
        QCOMPARE(seen.size(), 200);
        QCOMPARE(used.size(), kAlphabet.size()); // 25,600 draws reach every character
    }

    void authorizationAddress()
    {
        const QUrl url = GoogleDesktopSignIn::authorizationUrl(
            config(), QStringLiteral("http://localhost:4321"), QStringLiteral("chal"), QStringLiteral("st/+"));
        QCOMPARE(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
        QStringList keys;
        const QUrlQuery query(url);
        for (const auto &item : query.queryItems())
            keys << item.first;
        // Compares the whole list in order, so an added, missing or moved parameter fails the
        // test.
        QCOMPARE(keys,
            QStringList({"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                "code_challenge_method", "access_type", "prompt", "state"}));
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("http://localhost:4321"));
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid email profile"));
        QCOMPARE(query.queryItemValue("state", QUrl::FullyDecoded), QStringLiteral("st/+"));
    }

    void exchangeBody_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("no secret") << QString() << QStringLiteral("4/abc")
                                   << QByteArray("code=4%2Fabc&client_id=cid&redirect_uri=http%3A%2F%2Flocalhost%3A7"
                                                 "&grant_type=authorization_code&code_verifier=v-._~");
        // Each sign here would alter a form body if sent bare: '&' and '=' would split it, and '+'
        // would be read as a space. So "a b+c&d=" must become "a%20b%2Bc%26d%3D". The row above
        // shows that an empty secret leaves client_secret out altogether.
        QTest::addRow("secret, awkward code")
            << QStringLiteral("s&=+") << QStringLiteral("a b+c&d=")
            << QByteArray("code=a%20b%2Bc%26d%3D&client_id=cid&client_secret=s%26%3D%2B"
                          "&redirect_uri=http%3A%2F%2Flocalhost%3A7&grant_type=authorization_code&code_verifier=v-._~");
    }

    void exchangeBody()
    {
        QFETCH(QString, secret);
        QFETCH(QString, code);
        QFETCH(QByteArray, body);
        GoogleOAuthConfig c;
        c.clientId = QStringLiteral("cid");
        c.clientSecret = secret;
        // Compares bytes, so the order of the fields and the form of the escapes count as well as
        // the values. The verifier's "-._~" must stay unescaped.
        QCOMPARE(
            GoogleDesktopSignIn::exchangeBody(c, code, QStringLiteral("http://localhost:7"), QStringLiteral("v-._~")),
            body);
    }

    void loopbackFlow_data()
    {
        QTest::addColumn<int>("browser");
        QTest::addColumn<QString>("standInSwitch");
        QTest::addColumn<QString>("failure"); // empty: an ID token for the stand-in's e-mail
        QTest::addColumn<QList<int>>("statuses"); // what the listener answered, in order
        QTest::addColumn<QString>("lastPage");

        const QString ok = QStringLiteral("Authentification réussie. Vous pouvez fermer cette fenêtre.");
        const QString retry = QStringLiteral("Erreur. Veuillez réessayer.");
        QTest::addRow("code") << int(Browser::FollowRedirect) << QString() << QString() << QList<int> {200} << ok;
        // With both present, the error decides the result while the code decides the page: the
        // sign-in fails as cancelled, yet the browser shows the success text. The next row has the
        // error alone and gets the retry page.
        QTest::addRow("error with code") << int(Browser::CodeAndError) << QString()
                                         << QStringLiteral("Google sign-in cancelled: access_denied")
                                         << QList<int> {200} << ok;
        QTest::addRow("error redirect") << int(Browser::FollowRedirect) << QStringLiteral("error")
                                        << QStringLiteral("Google sign-in cancelled: access_denied") << QList<int> {200}
                                        << retry;
        QTest::addRow("state without code")
            << int(Browser::FollowRedirect) << QStringLiteral("no-code")
            << QStringLiteral("Google sign-in: no auth code received") << QList<int> {200} << retry;
        // In this and the next two rows the sign-in still succeeds, which shows that a refused
        // request does not end the wait for the real redirect.
        QTest::addRow("no query, then the redirect")
            << int(Browser::NoQueryThenFollow) << QString() << QString() << QList<int> {400, 200} << ok;
        QTest::addRow("wrong state, then the redirect")
            << int(Browser::WrongStateThenFollow) << QString() << QString() << QList<int> {400, 200} << ok;
        QTest::addRow("POST, then the redirect")
            << int(Browser::PostThenFollow) << QString() << QString() << QList<int> {400, 200} << ok;
        QTest::addRow("over ::1") << int(Browser::FollowOverIpv6) << QString() << QString() << QList<int> {200} << ok;
        // The browser still gets the success page, since a code did arrive; the failed exchange
        // shows only in the result. The expected text carries the status and the body, down to its
        // line break.
        QTest::addRow("400 exchange") << int(Browser::FollowRedirect) << QStringLiteral("token-400")
                                      << QStringLiteral(
                                             "Google token exchange failed (400): {\"error\": \"invalid_grant\"}\n")
                                      << QList<int> {200} << ok;
        QTest::addRow("no id_token") << int(Browser::FollowRedirect) << QStringLiteral("no-id-token")
                                     << QStringLiteral("Google sign-in: no id_token in token response")
                                     << QList<int> {200} << ok;
        // The sign-in fails before a browser is opened, so the browser mode has no effect and no
        // pages are expected.
        QTest::addRow("empty client id") << int(Browser::FollowRedirect) << QStringLiteral("no-client-id")
                                         << QStringLiteral("Google sign-in: no desktop client id configured")
                                         << QList<int> {} << QString();
    }

    void loopbackFlow()
    {
        QFETCH(int, browser);
        QFETCH(QString, standInSwitch);
        QFETCH(QString, failure);
        QFETCH(QList<int>, statuses);
        QFETCH(QString, lastPage);

        // Skips only this row; the other rows still run on a machine without ::1.
        if (Browser(browser) == Browser::FollowOverIpv6 && !hasIpv6Loopback())
            QSKIP("no IPv6 loopback on this machine");
        // A copy, so that the last switch can clear the client id. The checks below read
        // c.clientId again for the expected token and for the number of browser openings.
        GoogleOAuthConfig c = config();
        if (standInSwitch == QLatin1String("error"))
            m_google->setRedirectError(QStringLiteral("access_denied"));
        else if (standInSwitch == QLatin1String("no-code"))
            m_google->setRedirectWithoutCode(true);
        else if (standInSwitch == QLatin1String("token-400"))
            m_google->setTokenFailure(400, "{\"error\": \"invalid_grant\"}\n");
        else if (standInSwitch == QLatin1String("no-id-token"))
            m_google->setTokenWithoutIdToken(true);
        else if (standInSwitch == QLatin1String("no-client-id"))
            c.clientId.clear();
        m_google->setEmail(QStringLiteral("viewer@example.test"));

        QList<PageSeen> pages;
        int opened = 0;
        GoogleDesktopSignIn signIn(c, [&](const QUrl &url) {
            ++opened;
            // Detached so that the callback returns at once: the browser waits for answers from
            // the listener, which belongs to the very sign-in that is making this call.
            runDetached(playBrowser(Browser(browser), url, &pages), QStringLiteral("test.browser"));
        });
        const auto result = runTask(signIn.googleSignInDesktop(), 10000);
        // Checked before the outcome, so a sign-in that hangs is reported apart from one that
        // fails.
        QVERIFY(result.finished);
        if (failure.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            QCOMPARE(*result.value, GoogleOAuthStandIn::idTokenFor(QStringLiteral("viewer@example.test"), c.clientId));
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.errorText(), failure);
        }
        // The browser runs on its own and may store its last page after the sign-in has finished,
        // so this keeps the event loop going until the count matches. It also makes the indexing
        // below valid, as both lists then have the same length.
        QTRY_COMPARE(pages.size(), statuses.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(pages[i].status, statuses[i]);
        // The row without pages has an empty lastPage, which keeps last() from being called on an
        // empty list.
        if (!lastPage.isEmpty()) {
            QVERIFY2(pages.last().body.contains(lastPage.toUtf8()), pages.last().body.constData());
            QVERIFY(pages.last().body.contains("font-family:sans-serif;text-align:center;margin-top:60px"));
        }
        QCOMPARE(opened, c.clientId.isEmpty() ? 0 : 1);
    }

    // The browser callback only stores the address, so no request reaches the listener and the
    // fake clock alone can end the wait.
    void timeOutReleasesThePort()
    {
        // Declared before the sign-in and the started task, so it is destroyed after both of them.
        FakeClock clock;
        QUrl opened;
        GoogleDesktopSignIn signIn(
            config(), [&](const QUrl &url) { opened = url; }, clock);
        StartedTask<QString> started(signIn.googleSignInDesktop());
        QTRY_VERIFY(opened.isValid());
        const QUrl redirect(QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const quint16 port = quint16(redirect.port());
        QVERIFY(port > 0);
        // Fixes the exact form, with no path or closing slash. It also catches an address without
        // a port: port() would return -1, which the cast turns into 65535, and the two texts would
        // differ.
        QCOMPARE(redirect.toString(), QStringLiteral("http://localhost:%1").arg(port));

        clock.advance(Millis(299'000));
        // Moving the clock does not by itself prove that nothing was due. Running the event loop
        // for a moment gives a task that timed out too early the chance to finish before the
        // check.
        QTest::qWait(20);
        QVERIFY(!started.finished());
        {
            // The inner scope destroys this server before the clock moves on, so it cannot be what
            // holds the port later.
            QTcpServer busy;
            QVERIFY(!busy.listen(QHostAddress::LocalHost, port)); // still held by the listener
        }
        // Brings the total to 299,000 + 1,000 = 300,000 ms, five minutes. With the check above,
        // this places the limit after 299 seconds and no later than 300.
        clock.advance(Millis(1'000));
        QTRY_VERIFY(started.finished());
        QCOMPARE(started.result().errorText(), QStringLiteral("Google sign-in timed out"));
        QTcpServer again;
        QVERIFY2(again.listen(QHostAddress::LocalHost, port), "the port was not released");
    }
};

// Starts a QCoreApplication, whose event loop the sockets and timers need, without requiring a
// display. The .moc include after it is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(GoogleOAuthDesktopTest)
#include "tst_google_oauth_desktop.moc"
