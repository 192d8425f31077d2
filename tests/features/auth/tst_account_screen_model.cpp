// The account screen's model without a window: the field checks and the terms rule, the
// e-mail and Google sign-in sequences with their failures, the busy flags, the mode switch
// and the legal links.

#include "features/auth/account_screen_model.h"
#include "features/auth/auth_services.h"

#include "core/utils/errors.h"
#include "log_capture.h"
#include "shared/widgets/app_snack_host.h"

#include <QSignalSpy>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace orvanel;
using namespace orvanel::testing;

// Holds a fake call until the test releases it.
class Gate : public QObject {
    Q_OBJECT

public:
    // Looked at when a fake call arrives, so closing the gate does not hold a call that has
    // already passed.
    bool closed = false;
    // Opens the gate before emitting, so that follow-up calls made by the resumed coroutines pass
    // straight through. In the other order the profile rebuild after a held login could wait for a
    // second release.
    void release()
    {
        closed = false;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();
};

namespace {

// The outside world of the screen, recorded.
struct FakeWorld {
    // One entry per call in the order made, with the arguments joined by "|", as in
    // "login|a@b|12345678". Tests compare the whole list, so an extra, missing or misplaced call
    // fails them.
    QStringList calls;
    QString signInFailure; // thrown by login / register / loginWithGoogle
    // Thrown by the profile rebuild; as with the other failure texts, empty means the call
    // succeeds.
    QString hydrateFailure;
    QString googleFailure; // thrown by googleIdToken
    bool launchAnswer = true;
    // Shared by the sign-in, Google and rebuild fakes. Opening links does not wait on it.
    Gate gate;
};

// With the gate open this finishes without suspending, so a fake call then runs through without
// needing the event loop.
QCoro::Task<> waitIfClosed(Gate *gate)
{
    if (gate->closed)
        co_await qCoro(gate, &Gate::released);
}

// The texts are taken by value because they must outlive the caller's temporaries while the
// coroutine is suspended. The world is only pointed to and has to outlive the call.
QCoro::Task<> fakeCall(FakeWorld *world, QString entry, QString failure)
{
    // Recorded before the wait, so a test can see that the call was made while the gate still
    // holds it.
    world->calls << entry;
    auto waiting = waitIfClosed(&world->gate);
    co_await std::move(waiting);
    // Thrown after the wait, so a held call can also fail late, as screenGoneBeforeTheAnswer sets
    // up.
    if (!failure.isEmpty())
        throw AppException(failure);
}

QCoro::Task<QString> fakeGoogleToken(FakeWorld *world)
{
    world->calls << QStringLiteral("google");
    auto waiting = waitIfClosed(&world->gate);
    co_await std::move(waiting);
    // Read after the wait, unlike in fakeCall, whose failure text is copied when the call is made.
    if (!world->googleFailure.isEmpty())
        throw AppException(world->googleFailure);
    // This text is looked for again later: it must reach loginWithGoogle and must not show up in
    // the log.
    co_return QStringLiteral("id-token");
}

// A launch that does not work is reported by answering false, not by an exception, so the model
// has to look at the result.
QCoro::Task<bool> fakeLaunch(FakeWorld *world, QString url)
{
    world->calls << QStringLiteral("open|") + url;
    co_return world->launchAnswer;
}

// Each function keeps a pointer to the world, so the world must stay in place as long as the
// services can be called. The failure texts are read at call time, which lets a test set them
// after the wiring.
void wire(AuthServices &services, FakeWorld &world, bool googleAvailable = true)
{
    FakeWorld *w = &world;
    services.login = [w](QString e, QString p) { return fakeCall(w, "login|" + e + "|" + p, w->signInFailure); };
    services.registerAccount
        = [w](QString e, QString p) { return fakeCall(w, "register|" + e + "|" + p, w->signInFailure); };
    services.googleIdToken = [w] { return fakeGoogleToken(w); };
    services.loginWithGoogle = [w](QString t) { return fakeCall(w, "loginWithGoogle|" + t, w->signInFailure); };
    services.hydrateRemoteProfiles = [w] { return fakeCall(w, QStringLiteral("hydrate"), w->hydrateFailure); };
    services.invalidateViewerProfiles = [w] { w->calls << QStringLiteral("invalidate"); };
    services.navigate = [w](QString location) { w->calls << "go|" + location; };
    services.launchUrl = [w](QString url) { return fakeLaunch(w, url); };
    // Ends in a slash, and the expected links continue directly with "terms" or "privacy". The
    // launcher is a fake that only records, so no test opens this address.
    services.backendBaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
    services.googleAvailable = googleAvailable;
}

// One screen model on recorded services.
struct ScreenHarness {
    // The order of these members matters. They are destroyed from last to first, so the model goes
    // before the services it was given, and those go before the world their functions point to.
    FakeWorld world;
    AuthServices services;
    AccountScreenModel model;

    explicit ScreenHarness(bool googleAvailable = true)
    {
        wire(services, world, googleAvailable);
        model.setServices(&services);
    }
};

// The calls that follow a successful sign-in, in this order: rebuild the profiles, drop the cached
// viewer profiles, then go to the profile choice. Navigating earlier would let the next screen
// start on old profiles.
const QStringList kAfterSignIn {"hydrate", "invalidate", "go|/select-profile"};

} // namespace

class AccountScreenModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty call list means the input was turned down before any service was reached. busyAfter
    // is true just in the rows whose calls end with kAfterSignIn, where the screen is left.
    void submit_data()
    {
        QTest::addColumn<bool>("registerMode");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("signInFailure");
        QTest::addColumn<QString>("hydrateFailure");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("busyAfter");

        const QString email = QStringLiteral("viewer@example.test");
        const QString badEmail = QStringLiteral("Enter a valid email");
        const QString shortPassword = QStringLiteral("Use at least 8 characters");
        // One character short of the minimum; together with the next row it pins the limit at
        // exactly 8.
        QTest::addRow("7 characters") << false << false << email << "1234567" << QString() << QString() << QStringList()
                                      << QString() << shortPassword << QString() << false;
        QTest::addRow("8 characters") << false << false << email << "12345678" << QString() << QString()
                                      << (QStringList {"login|" + email + "|12345678"} + kAfterSignIn) << QString()
                                      << QString() << QString() << true;
        // Each emoji takes two UTF-16 units, so four of them count as 8 and pass, though a user
        // sees four characters.
        QTest::addRow("8 UTF-16 units in 4 emoji")
            << false << false << email << QString::fromUtf8("😀😀😀😀") << QString() << QString()
            << (QStringList {"login|" + email + "|" + QString::fromUtf8("😀😀😀😀")} + kAfterSignIn) << QString()
            << QString() << QString() << true;
        // Trimming the password would leave 0 characters and the length error; it has to go to the
        // service as typed.
        QTest::addRow("eight blanks, not trimmed") << false << false << email << "        " << QString() << QString()
                                                   << (QStringList {"login|" + email + "|        "} + kAfterSignIn)
                                                   << QString() << QString() << QString() << true;
        // Both errors are expected at once, so a bad e-mail must not end the checks before the
        // password is looked at.
        QTest::addRow("blank e-mail and short password")
            << false << false << "   "
            << "short" << QString() << QString() << QStringList() << badEmail << shortPassword << QString() << false;
        QTest::addRow("no @") << false << false << "viewer.example.test"
                              << "12345678" << QString() << QString() << QStringList() << badEmail << QString()
                              << QString() << false;
        // The e-mail check is loose: nothing is required after the @, and the final word is left
        // to the service.
        QTest::addRow("a@ passes") << false << false << "a@"
                                   << "12345678" << QString() << QString()
                                   << (QStringList {"login|a@|12345678"} + kAfterSignIn) << QString() << QString()
                                   << QString() << true;
        // "  a b@c d  " is sent as "a b@c d": only the outer blanks go.
        QTest::addRow("inner blanks kept, outer trimmed")
            << false << false << "  a b@c d  "
            << "12345678" << QString() << QString() << (QStringList {"login|a b@c d|12345678"} + kAfterSignIn)
            << QString() << QString() << QString() << true;
        // The fields are valid here, so both field errors stay empty and the message goes to the
        // general error text.
        QTest::addRow("register without terms")
            << true << false << email << "12345678" << QString() << QString() << QStringList() << QString() << QString()
            << "Accept the terms of use to create an account." << false;
        QTest::addRow("register with terms") << true << true << email << "12345678" << QString() << QString()
                                             << (QStringList {"register|" + email + "|12345678"} + kAfterSignIn)
                                             << QString() << QString() << QString() << true;
        // The 7-character password and the missing acceptance are both wrong, but only the
        // password error shows, because the terms rule is reached only with valid fields.
        QTest::addRow("field checks before the terms rule")
            << true << false << email << "1234567" << QString() << QString() << QStringList() << QString()
            << shortPassword << QString() << false;
        // Both occurrences of "Exception: " are removed, not just the leading one: "(Exception:
        // 401)" becomes "(401)".
        QTest::addRow("failure text without Exception: ")
            << false << false << email << "12345678"
            << "Exception: Invalid credentials (Exception: 401)" << QString()
            << QStringList {"login|" + email + "|12345678"} << QString() << QString() << "Invalid credentials (401)"
            << false;
        // The bracketed prefix is dropped before the code is looked up, so "[badResponse]
        // invalid_credentials" finds the sentence for invalid_credentials.
        QTest::addRow("the service's code as a sentence")
            << false << false << email << "12345678"
            << "[badResponse] invalid_credentials" << QString() << QStringList {"login|" + email + "|12345678"}
            << QString() << QString() << "Wrong e-mail or password." << false;
        QTest::addRow("an unknown code unchanged")
            << false << false << email << "12345678"
            << "account_frozen" << QString() << QStringList {"login|" + email + "|12345678"} << QString() << QString()
            << "account_frozen" << false;
        // The login went through but the rebuild failed: the sequence ends there, with no
        // invalidate and no navigation, and busy is cleared so the user can try again.
        QTest::addRow("profile rebuild fails")
            << false << false << email << "12345678" << QString() << "Cannot reach OrvanelTV backend"
            << QStringList {"login|" + email + "|12345678", "hydrate"} << QString() << QString()
            << "Cannot reach OrvanelTV backend" << false;
    }

    void submit()
    {
        QFETCH(bool, registerMode);
        QFETCH(bool, terms);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, signInFailure);
        QFETCH(QString, hydrateFailure);
        QFETCH(QStringList, calls);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, errorText);
        QFETCH(bool, busyAfter);

        ScreenHarness screen;
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        world.signInFailure = signInFailure;
        world.hydrateFailure = hydrateFailure;
        // A fresh model starts in sign-in mode with the terms not accepted, so one toggle is
        // enough to switch either of them on.
        if (registerMode)
            model.toggleRegisterMode();
        if (terms)
            model.toggleTermsAccepted();
        model.setEmail(email);
        model.setPassword(password);

        model.submit();
        // Lets the event loop run, so that steps the model may have queued are done before the
        // recorded calls are compared.
        QTest::qWait(10);
        QCOMPARE(world.calls, calls);
        QCOMPARE(model.emailError(), emailError);
        QCOMPARE(model.passwordError(), passwordError);
        QCOMPARE(model.errorText(), errorText);
        QCOMPARE(model.isBusy(), busyAfter); // busy stays set once the screen is left
    }

    void termsRuleKeepsItsTextUntilTheNextSubmit()
    {
        ScreenHarness screen;
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        model.setEmail(QStringLiteral("a@b"));
        model.setPassword(QStringLiteral("12345678"));
        model.toggleRegisterMode();
        model.submit();
        // Compared right after submit without waiting, so the rule has to be applied before submit
        // returns.
        QCOMPARE(model.errorText(), QStringLiteral("Accept the terms of use to create an account."));
        model.toggleTermsAccepted();
        QCOMPARE(model.errorText(), QStringLiteral("Accept the terms of use to create an account."));
        model.submit();
        // The second submit clears the old text as it starts, before the outcome of the sign-in is
        // known.
        QCOMPARE(model.errorText(), QString());
        // value(0) gives an empty string while the list is empty, so polling works before the
        // first call is recorded.
        QTRY_COMPARE(world.calls.value(0), QStringLiteral("register|a@b|12345678"));
    }

    void modeSwitchKeepsEverything()
    {
        ScreenHarness screen;
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        model.setEmail(QStringLiteral("x@y"));
        model.setPassword(QStringLiteral("secret-pass"));
        model.toggleRegisterMode();
        model.submit(); // terms rule: sets the error text
        // Ticking the terms leaves the error text in place, which gives this test both an accepted
        // state and an error to carry through the switch.
        model.toggleTermsAccepted();
        world.calls.clear();
        const QString error = model.errorText();
        QVERIFY(!error.isEmpty());

        // Back to sign-in mode: the acceptance, the error text and both fields must survive
        // although the mode has changed.
        model.toggleRegisterMode();
        QVERIFY(!model.registerMode());
        QCOMPARE(model.termsAccepted(), true);
        QCOMPARE(model.errorText(), error);
        QCOMPARE(model.email(), QStringLiteral("x@y"));
        QCOMPARE(model.password(), QStringLiteral("secret-pass"));
        model.toggleRegisterMode();
        QVERIFY(model.registerMode());
        QCOMPARE(model.termsAccepted(), true); // the row shows ticked again
        // Switching modes is purely local and must not reach any service.
        QVERIFY(world.calls.isEmpty());
    }

    void busyFlags_data()
    {
        QTest::addColumn<bool>("google");
        QTest::addRow("e-mail sign-in") << false;
        QTest::addRow("Google sign-in") << true;
    }

    void busyFlags()
    {
        QFETCH(bool, google);
        ScreenHarness screen;
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        // Holds the first service call open, so that the busy state can be looked at for as long
        // as the test needs.
        world.gate.closed = true;
        model.setEmail(QStringLiteral("a@b"));
        model.setPassword(QStringLiteral("12345678"));
        if (google)
            model.signInWithGoogle();
        else
            model.submit();
        // Busy must be set before submit or signInWithGoogle returns; otherwise a quick second
        // click could start another attempt.
        QVERIFY(model.isBusy());
        QCOMPARE(world.calls.size(), 1);

        // While busy: no second attempt, no mode or terms change; the eye still works.
        model.submit();
        model.signInWithGoogle();
        model.toggleRegisterMode();
        model.toggleTermsAccepted();
        model.togglePasswordShown();
        QCOMPARE(world.calls.size(), 1);
        QVERIFY(!model.registerMode());
        QVERIFY(!model.termsAccepted());
        QVERIFY(model.passwordShown());

        // One release is enough for the whole sequence, since the gate stays open for the calls
        // that follow.
        world.gate.release();
        QTRY_VERIFY(world.calls.contains(QStringLiteral("go|/select-profile")));
        // Reaching the navigation does not clear busy, so the screen being left takes no further
        // sign-in.
        QVERIFY(model.isBusy());
    }

    void google_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("googleFailure");
        QTest::addColumn<QString>("signInFailure");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("logLine");

        // Google failures show this one text whatever the cause; the cause itself goes to the log
        // line.
        const QString fixed = QStringLiteral("Sign-in failed. Check your connection and try again.");
        QTest::addRow("success") << true << QString() << QString()
                                 << (QStringList {"google", "loginWithGoogle|id-token"} + kAfterSignIn) << QString()
                                 << QString();
        QTest::addRow("browser times out") << true << "Google sign-in timed out" << QString() << QStringList {"google"}
                                           << fixed << "[GoogleSignIn] error: Google sign-in timed out";
        // The token was obtained, so two calls are recorded before the failure. The log line
        // carries the error without its "Exception: " prefix.
        QTest::addRow("account service refuses the token")
            << true << QString() << "Exception: invalid_id_token" << QStringList {"google", "loginWithGoogle|id-token"}
            << fixed << "[GoogleSignIn] error: invalid_id_token";
        // Without a client id the attempt ends before the token is asked for: no call, no log line
        // expected, and a message of its own.
        QTest::addRow("no client id") << false << QString() << QString() << QStringList()
                                      << "Google sign-in is not available." << QString();
    }

    void google()
    {
        QFETCH(bool, available);
        QFETCH(QString, googleFailure);
        QFETCH(QString, signInFailure);
        QFETCH(QStringList, calls);
        QFETCH(QString, errorText);
        QFETCH(QString, logLine);

        // Created before the sign-in starts, so that the lines it writes are captured.
        LogCapture log({"default"});
        ScreenHarness screen(available);
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        world.googleFailure = googleFailure;
        world.signInFailure = signInFailure;
        model.signInWithGoogle();
        QTest::qWait(10);
        QCOMPARE(world.calls, calls);
        QCOMPARE(model.errorText(), errorText);
        // An empty error text stands for success here, the one case in which busy stays set.
        QCOMPARE(model.isBusy(), errorText.isEmpty());
        if (!logLine.isEmpty())
            QVERIFY2(log.lines().contains(logLine), qPrintable(log.lines().join('\n')));
        // Checked in every row, including those that fail after the token was handed out. The
        // expected line with "invalid_id_token" does not trip it, since that is spelled with
        // underscores.
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(QStringLiteral("id-token")));
    }

    void screenGoneBeforeTheAnswer()
    {
        // Set up by hand instead of with ScreenHarness, because the model has to be destroyed
        // while the world and the services live on.
        FakeWorld world;
        world.gate.closed = true;
        world.signInFailure = QStringLiteral("late failure");
        AuthServices services;
        wire(services, world);
        auto *model = new AccountScreenModel;
        model->setServices(&services);
        model->setEmail(QStringLiteral("a@b"));
        model->setPassword(QStringLiteral("12345678"));
        model->submit();
        // The login is still held by the gate at this point, so its answer can only come after the
        // model is gone.
        delete model;
        world.gate.release();
        QTest::qWait(10);
        // The login stays the only entry: the late failure must not touch the deleted model, and
        // no rebuild or navigation may follow.
        QCOMPARE(world.calls, QStringList {"login|a@b|12345678"});
    }

    void legalLinks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("snack");

        // Only the part before the underscore is used, so "fr_FR" becomes lang=fr.
        QTest::addRow("terms in French") << "fr_FR" << true << true << "http://127.0.0.1:9/api/terms?lang=fr"
                                         << QString();
        QTest::addRow("privacy in Spanish")
            << "es" << false << true << "http://127.0.0.1:9/api/privacy?lang=es" << QString();
        // For "de_DE" the whole lang parameter is left out, rather than a language being sent that
        // has no document.
        QTest::addRow("other language, no lang")
            << "de_DE" << true << true << "http://127.0.0.1:9/api/terms" << QString();
        // The message repeats the full link, so the user can still open the document by hand.
        QTest::addRow("launcher answers false")
            << "en_GB" << false << false << "http://127.0.0.1:9/api/privacy?lang=en"
            << "This document could not be opened. http://127.0.0.1:9/api/privacy?lang=en";
    }

    void legalLinks()
    {
        QFETCH(QString, language);
        QFETCH(bool, terms);
        QFETCH(bool, opens);
        QFETCH(QString, url);
        QFETCH(QString, snack);

        ScreenHarness screen;
        FakeWorld &world = screen.world;
        AccountScreenModel &model = screen.model;
        world.launchAnswer = opens;
        model.setLanguageCode(language);
        // The snack host is one shared instance. A spy created here counts only the messages of
        // this row.
        QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        if (terms)
            model.openTerms();
        else
            model.openPrivacy();
        QTest::qWait(10);
        QCOMPARE(world.calls, QStringList {"open|" + url});
        if (snack.isEmpty()) {
            QCOMPARE(snacks.size(), 0);
        } else {
            QCOMPARE(snacks.size(), 1);
            // The outer first() picks the emitted signal, the inner one its first argument, the
            // message text.
            QCOMPARE(snacks.first().first().toString(), snack);
        }
    }
};

QTEST_GUILESS_MAIN(AccountScreenModelTest)
#include "tst_account_screen_model.moc"
