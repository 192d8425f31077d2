// The forgot-password sheet's model against the account stand-in: the field check, the
// trimmed address, the neutral success, the rate-limit and network texts, and a closed
// sheet that a late answer leaves alone.

#include "account_stand_in.h"
#include "core/backend/backend_client.h"
#include "fake_account_store.h"
#include "features/auth/auth_services.h"
#include "features/auth/forgot_password_model.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

using Phase = ForgotPasswordModel::Phase;

// Runs ForgotPasswordModel against a local account service through the real backend client, so a
// test can choose what the service answers and then compare the model's phase and texts with the
// requests the service logged. init() builds the service, store, client and AuthServices afresh
// for each test and data row, and cleanup() takes them down in reverse. The model reaches the
// client through the forgotPassword function in AuthServices. Each test keeps its model as a
// local, so the model is gone before cleanup() drops the services it points to.
class ForgotPasswordModelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AccountStandIn> m_service;
    std::unique_ptr<FakeAccountStore> m_store;
    std::unique_ptr<OrvanelBackendClient> m_client;
    std::unique_ptr<AuthServices> m_services;

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<AccountStandIn>();
        // Listening comes first because the client takes the address as a plain string and would
        // not follow a later change. A failed check here makes Qt Test skip the test body.
        QVERIFY(m_service->listen());
        m_store = std::make_unique<FakeAccountStore>();
        m_client = std::make_unique<OrvanelBackendClient>(m_service->baseUrl().toString(), *m_store);
        m_services = std::make_unique<AuthServices>();
        OrvanelBackendClient *client = m_client.get();
        // The lambda holds a bare pointer to the client, so m_services must not be called once
        // m_client is reset.
        m_services->forgotPassword = [client](QString email) { return client->forgotPassword(std::move(email)); };
    }

    void cleanup()
    {
        // The services go first because their lambda points at the client, and the client goes
        // before the store it was built on.
        m_services.reset();
        m_client.reset();
        m_store.reset();
        m_service.reset();
    }

    void send_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("answer"); // "", "429" or "500"
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QStringList>("sent");

        const QStringList none;
        // Two blanks in front, a blank and a tab behind: the service must log the bare address,
        // while the model's email keeps the typed text.
        QTest::addRow("trimmed address") << "  demo@orvanel.test \t" << QString() << int(Phase::Success) << QString()
                                         << QString() << QStringList {"demo@orvanel.test"};
        QTest::addRow("unknown address, same success") << "nobody@nowhere.test" << QString() << int(Phase::Success)
                                                       << QString() << QString() << QStringList {"nobody@nowhere.test"};
        // A refused request reaches the service but is not logged as a password reset, hence the
        // empty list in the last column.
        QTest::addRow("rate limited") << "demo@orvanel.test"
                                      << "429" << int(Phase::Idle) << "Too many attempts, please try again in a minute."
                                      << QString() << none;
        QTest::addRow("server error") << "demo@orvanel.test"
                                      << "500" << int(Phase::Idle) << "Network error, please try again." << QString()
                                      << none;
        QTest::addRow("service unreachable")
            << "demo@orvanel.test"
            << "down" << int(Phase::Idle) << "Network error, please try again." << QString() << none;
        // The text is not empty as typed, only after trimming, so a plain emptiness test on the
        // raw text would let it through.
        QTest::addRow("blanks only") << "   " << QString() << int(Phase::Idle) << QString() << "Enter a valid email"
                                     << none;
        QTest::addRow("no @") << "demo.orvanel.test" << QString() << int(Phase::Idle) << QString()
                              << "Enter a valid email" << none;
    }

    void send()
    {
        QFETCH(QString, email);
        QFETCH(QString, answer);
        QFETCH(int, phase);
        QFETCH(QString, errorText);
        QFETCH(QString, emailError);
        QFETCH(QStringList, sent);

        // An empty answer matches no branch and leaves the service to reply normally. "down" is
        // not a status: it scripts a dropped connection, which must give the same text as a 500.
        if (answer == QLatin1String("429"))
            m_service->setForgotPasswordRateLimited(true);
        else if (answer == QLatin1String("500"))
            m_service->script(QStringLiteral("/auth/forgot-password"), FaultSwitch::withStatus(500));
        else if (answer == QLatin1String("down"))
            m_service->script(QStringLiteral("/auth/forgot-password"), FaultSwitch::dropped());

        ForgotPasswordModel model;
        model.setServices(m_services.get());
        model.setEmail(email);
        model.send();
        // Read before the event loop runs again, so send() itself must have set Loading. Rows with
        // an email error never load, and the wait below passes at once for them.
        if (emailError.isEmpty())
            QCOMPARE(model.phase(), Phase::Loading);
        // Waiting for any phase but Loading lets a wrong end phase fail in the comparison below,
        // which prints both values, instead of in a timeout.
        QTRY_VERIFY(model.phase() != Phase::Loading);
        QCOMPARE(int(model.phase()), phase);
        QCOMPARE(model.errorText(), errorText);
        QCOMPARE(model.emailError(), emailError);
        QCOMPARE(m_service->passwordResetRequests(), sent);
        QCOMPARE(model.email(), email); // the address stays in the field
        // An empty reset list does not prove that nothing was sent, since the 429 and 500 rows
        // leave it empty too. The request count does.
        if (emailError.isEmpty() == false)
            QCOMPARE(m_service->requestCount(QStringLiteral("/auth/forgot-password")), 0);
    }

    void retryAfterAFailureClearsTheText()
    {
        m_service->setForgotPasswordRateLimited(true);
        ForgotPasswordModel model;
        model.setServices(m_services.get());
        model.setEmail(QStringLiteral("demo@orvanel.test"));
        model.send();
        QTRY_COMPARE(model.phase(), Phase::Idle);
        // The wait for Idle would also pass if send() had done nothing; the error text shows that
        // an answer really came back.
        QVERIFY(!model.errorText().isEmpty());

        m_service->setForgotPasswordRateLimited(false);
        model.send();
        // Checked without waiting: the old text must go when the retry starts, not when its answer
        // arrives.
        QCOMPARE(model.errorText(), QString());
        QTRY_COMPARE(model.phase(), Phase::Success);
        QCOMPARE(model.errorText(), QString());
    }

    void closedSheetIgnoresTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addRow("success") << QString();
        QTest::addRow("failure") << "500";
    }

    void closedSheetIgnoresTheAnswer()
    {
        QFETCH(QString, answer);
        // The delay of 150 ms keeps the answer pending while close() runs. The success row leaves
        // the status as delayed() set it.
        FaultSwitch slow = FaultSwitch::delayed(150);
        if (!answer.isEmpty())
            slow.status = 500;
        m_service->script(QStringLiteral("/auth/forgot-password"), slow);
        ForgotPasswordModel model;
        model.setServices(m_services.get());
        model.setEmail(QStringLiteral("demo@orvanel.test"));
        model.send();
        QCOMPARE(model.phase(), Phase::Loading);
        model.close();
        QTRY_COMPARE(m_service->requestCount(QStringLiteral("/auth/forgot-password")), 1);
        // Nothing signals that an answer was ignored, so the test waits well past the 150 ms
        // delay. A phase still at Loading then shows that neither the success nor the failure path
        // touched the model.
        QTest::qWait(400);
        QCOMPARE(model.phase(), Phase::Loading);
        QCOMPARE(model.errorText(), QString());
        model.send(); // a closed sheet sends nothing more
        // Gives a wrongly sent second request time to reach the service before the count is read.
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(QStringLiteral("/auth/forgot-password")), 1);
    }
};

// The network calls need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(ForgotPasswordModelTest)
#include "tst_forgot_password_model.moc"
