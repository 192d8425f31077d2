// The account screen in a window against the account and Google stand-ins: typing and
// clicking through e-mail sign-in, the forgot-password sheet, and Google sign-in with a
// browser that follows the authorisation page back to the loopback listener.

#include "account_stand_in.h"
#include "core/backend/backend_client.h"
#include "fake_account_store.h"
#include "google_oauth_stand_in.h"
#include "test_paths.h"

#include "core/backend/backend_providers.h"
#include "core/backend/google_oauth_desktop.h"
#include "core/utils/async.h"
#include "core/utils/http_client.h"
#include "features/auth/auth_services.h"
#include "shared/theme/app_theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The browser: opens the authorisation page and follows its redirect to the listener.
QCoro::Task<> followInBrowser(QUrl url)
{
    // The client lives in the coroutine's frame, so it stays alive until the awaited fetch has
    // ended.
    HttpClient client;
    HttpRequestOptions options;
    options.url = std::move(url);
    // The reply is thrown away and an error status does not throw: what counts is that the
    // redirect was requested, which hands the listener its answer.
    options.throwOnErrorStatus = false;
    auto fetching = client.send(std::move(options));
    co_await std::move(fetching);
}

QCoro::Task<QString> googleToken(GoogleOAuthConfig config)
{
    // The sign-in object and the config moved into it stay in this frame while the token is
    // awaited. The opener starts the browser as a detached task and returns at once, so the
    // sign-in can go on to wait for the redirect that this same browser will bring.
    GoogleDesktopSignIn signIn(
        std::move(config), [](const QUrl &url) { runDetached(followInBrowser(url), QStringLiteral("test.browser")); });
    auto running = signIn.googleSignInDesktop();
    co_return co_await std::move(running);
}

// Both pointers are used after the coroutine has been suspended, so the client and the list must
// outlive the task. The names are added only once the whole listing has arrived.
QCoro::Task<> listProfiles(OrvanelBackendClient *client, QStringList *names)
{
    auto listing = client->listProfiles();
    const QList<BackendProfile> profiles = co_await std::move(listing);
    for (const BackendProfile &profile : profiles)
        names->append(profile.name);
}

} // namespace

class AccountScreenGuiTest : public QObject {
    Q_OBJECT

private:
    AccountStandIn m_account;
    GoogleOAuthStandIn m_google;
    std::unique_ptr<FakeAccountStore> m_store;
    std::unique_ptr<OrvanelBackendClient> m_client;
    std::unique_ptr<BackendSessionNotifier> m_session;
    std::unique_ptr<AuthServices> m_services;
    // Owned by this object as its QObject parent, not by a smart pointer.
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    // The same object as m_root, seen as a window; it owns nothing and is valid only while m_root
    // is.
    QQuickWindow *m_window = nullptr;
    QStringList m_locations;
    QStringList m_profiles;

    // Searches the whole object tree and returns hidden items too, so tests check visibility
    // themselves. The result is null when no item has the name.
    QQuickItem *find(const char *name) const { return m_root->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    QPoint centre(QQuickItem *item) const
    {
        // Mouse events need window coordinates: an unscaled 100 x 40 item at (20, 10) in the scene
        // gives (70, 30).
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item) { QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(item)); }
    // A failed check in here returns from this helper only; the calling test runs on with the
    // failure recorded. The text is added to what the field already holds, as nothing clears it
    // first.
    void typeInto(QQuickItem *formField, const QString &text)
    {
        auto *input = formField->property("field").value<QQuickItem *>();
        QVERIFY(input);
        click(input);
        // Key events go to the item with active focus, so typing before the focus arrives would
        // lose characters.
        QTRY_VERIFY(input->hasActiveFocus());
        // Characters are sent one by one as Latin-1, so the text must not hold any others.
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    QStringList accountPaths() const
    {
        QStringList paths;
        for (const HttpRequest &request : m_account.requests())
            paths << request.path;
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_account.listen());
        QVERIFY(m_google.listen());
        AppTheme::setLight(false);
        m_engine = new QQmlEngine(this);
        // Lets the engine find QML modules that are built into the program as resources.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void init()
    {
        m_account.clearLog();
        m_locations.clear();
        m_profiles.clear();
        m_store = std::make_unique<FakeAccountStore>();
        m_client = std::make_unique<OrvanelBackendClient>(m_account.baseUrl().toString(), *m_store);
        FakeAccountStore *store = m_store.get();
        OrvanelBackendClient *client = m_client.get();
        // The return types are spelled out because a lambda would otherwise return the store or
        // the client by value, not by reference. The third function drops whatever error it is
        // handed.
        m_session = std::make_unique<BackendSessionNotifier>([store]() -> BackendAccountStore & { return *store; },
            [client]() -> OrvanelBackendClient & { return *client; }, [](std::exception_ptr, const QString &) {});

        m_services = std::make_unique<AuthServices>();
        BackendSessionNotifier *session = m_session.get();
        m_services->login = [session](QString e, QString p) { return session->login(std::move(e), std::move(p)); };
        m_services->registerAccount
            = [session](QString e, QString p) { return session->registerAccount(std::move(e), std::move(p)); };
        m_services->loginWithGoogle = [session](QString t) { return session->loginWithGoogle(std::move(t)); };
        GoogleOAuthConfig google;
        google.clientId = QString::fromLatin1(GoogleOAuthStandIn::kDemoClientId);
        google.authHost = m_google.baseUrl().toString();
        google.tokenHost = m_google.baseUrl().toString();
        m_services->googleAvailable = true;
        // The config is captured by value because it is a local of init(). googleToken() takes it
        // by value again, so the running coroutine has its own copy.
        m_services->googleIdToken = [google] { return googleToken(google); };
        QStringList *profiles = &m_profiles;
        m_services->hydrateRemoteProfiles = [client, profiles] { return listProfiles(client, profiles); };
        m_services->invalidateViewerProfiles = [] {};
        QStringList *locations = &m_locations;
        m_services->navigate = [locations](QString location) { locations->append(location); };
        m_services->forgotPassword = [client](QString email) { return client->forgotPassword(std::move(email)); };
        // Reports a successful launch without opening anything. The return type must be written
        // out, since a lambda coroutine cannot deduce it.
        m_services->launchUrl = [](QString) -> QCoro::Task<bool> { co_return true; };
        m_services->backendBaseUrl = m_account.baseUrl().toString();

        QQmlComponent component(m_engine,
            QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/features/auth/qml/AccountScreenHost.qml")));
        // Passed as an initial property so that the bindings already see the services when they
        // are first evaluated.
        m_root.reset(component.createWithInitialProperties({{"services", QVariant::fromValue(m_services.get())}}));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // The order matters: the window uses the services, their functions point at the session
        // and the client, the session reaches the client and the store, and the client was built
        // on the store.
        m_root.reset();
        m_services.reset();
        m_session.reset();
        m_client.reset();
        m_store.reset();
    }

    void drawsTheCard()
    {
        QVERIFY(find("accountCard"));
        QCOMPARE(find("screen")->property("compact").toBool(), false);
        // Samples every fifth pixel both ways; a 1000 x 560 image would give 200 x 112 samples. An
        // empty window has a single colour, so more than ten means that something was painted.
        const QImage image = m_window->grabWindow();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 10, "the card is drawn");
        QVERIFY(!find("termsRow")->isVisible());

        // The link switches from signing in to registering: the terms row appears and the
        // forgot-password link must go.
        click(find("modeLink"));
        QTRY_VERIFY(find("termsRow")->isVisible());
        QVERIFY(!find("forgotLink")->isVisible());

        m_window->resize(1000, 560);
        // The resize reaches the QML bindings through the event loop, so the new value has to be
        // waited for.
        QTRY_COMPARE(find("screen")->property("compact").toBool(), true);
    }

    void signsInWithTheKeyboardAndTheMouse()
    {
        typeInto(find("emailField"), QStringLiteral("  demo@orvanel.test"));
        typeInto(find("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword));
        QTest::keyClick(m_window, Qt::Key_Return); // Enter never sends the form
        // A request that is not sent gives no signal, so a wrong one gets 100 ms to show up.
        QTest::qWait(100);
        QCOMPARE(m_account.requestCount(QStringLiteral("/auth/login")), 0);

        click(find("primaryButton"));
        // Navigation has to be the last step, so the profile names and request paths below are
        // read without another wait.
        QTRY_COMPARE(m_locations, QStringList {"/select-profile"});
        QCOMPARE(accountPaths(), (QStringList {"/auth/login", "/profiles"}));
        QCOMPARE(m_profiles, QStringList {"Demo"});
        QVERIFY(m_session->isSignedIn());
        QCOMPARE(find("primaryButton")->isEnabled(), false); // busy until the screen goes
    }

    void showsTheChecksAndTheServiceError()
    {
        typeInto(find("emailField"), QStringLiteral("demo@orvanel.test"));
        // Five characters, under the minimum of eight, so the form must stop before any request.
        typeInto(find("passwordField"), QStringLiteral("short"));
        click(find("primaryButton"));
        auto *password = find("passwordField");
        QTRY_COMPARE(password->property("errorText").toString(), QStringLiteral("Use at least 8 characters"));
        QCOMPARE(m_account.requestCount(QStringLiteral("/auth/login")), 0);

        // Added to "short", this makes 11 characters wherever the click puts the cursor. The
        // password now passes the length check and is refused by the service instead.
        typeInto(password, QStringLiteral("-wrong"));
        click(find("primaryButton"));
        QTRY_VERIFY(find("errorBox")->isVisible());
        QVERIFY(!find("errorText")->property("text").toString().isEmpty());
        QVERIFY(!find("errorText")->property("text").toString().contains(QStringLiteral("Exception: ")));
        // A failed sign-in must release the button for another try, unlike a successful one, which
        // keeps it disabled.
        QVERIFY(find("primaryButton")->isEnabled());
        QVERIFY(m_locations.isEmpty());
    }

    void forgotPasswordSheet()
    {
        click(find("forgotLink"));
        QQuickItem *field = nullptr;
        // The lookup is repeated on each try because the field may not exist yet right after the
        // click; field ends up holding the item that was found visible.
        QTRY_VERIFY((field = find("forgotEmailField")) && field->isVisible());
        typeInto(field, QStringLiteral(" demo@orvanel.test "));
        click(find("sendButton"));
        QTRY_VERIFY(find("forgotSuccessText")->isVisible());
        QCOMPARE(find("forgotSuccessText")->property("text").toString(),
            QStringLiteral("If an account exists with this email, a link has been sent."));
        // value(0) gives an empty string when nothing was logged, so the comparison fails cleanly
        // instead of reading past the list's end.
        QCOMPARE(m_account.passwordResetRequests().value(0), QStringLiteral("demo@orvanel.test"));
        click(find("closeButton"));
        // find() also returns hidden items, so this passes only once the sheet's content has been
        // destroyed, not merely hidden.
        QTRY_VERIFY(!find("forgotSuccessText"));
    }

    void continuesWithGoogle()
    {
        // Google must vouch for the same address as the demo account, which the session reports at
        // the end.
        m_google.setEmail(QString::fromLatin1(AccountStandIn::kDemoEmail));
        click(find("googleButton"));
        // Given longer than the default wait because the page, the redirect, the token exchange,
        // the account login and the profile listing follow one another.
        QTRY_COMPARE_WITH_TIMEOUT(m_locations, QStringList {"/select-profile"}, 10000);
        QCOMPARE(accountPaths(), (QStringList {"/auth/google", "/profiles"}));
        QCOMPARE(m_profiles, QStringList {"Demo"});
        QCOMPARE(m_session->accountEmail(), QString::fromLatin1(AccountStandIn::kDemoEmail));
    }
};

QTEST_MAIN(AccountScreenGuiTest)
#include "tst_gui_account_screen.moc"
