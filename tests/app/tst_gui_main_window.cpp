#include "account_stand_in.h"

#include "core/backend/backend_client.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/values/backend_models.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Starts the real application under the test display against the account stand-in.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    AccountStandIn m_account;
    std::unique_ptr<QTemporaryDir> m_home;

    QString dataDir() const { return m_home->filePath(QStringLiteral("data")); }
    // Where the application keeps its boxes under XDG_DATA_HOME.
    QString appSupportDir() const { return QDir(dataDir()).filePath(QStringLiteral("Orvanel/OrvanelTV")); }

    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ORVANEL_ENV_FILE"), m_home->filePath(QStringLiteral(".env")));
        // No secret service: the storage key lives in an owner-only file beside the boxes.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("no-session-bus")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvanel.router.debug=true"));
        env.remove(QStringLiteral("ORVANEL_CRASH_DSN"));
        return env;
    }

    // Runs the application until `marker` appears in its output; answers the output.
    QString runUntil(const QString &marker)
    {
        QProcess app;
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(ORVANEL_BINARY_DIR "/bin/orvaneltv"), {});
        if (!app.waitForStarted())
            return QStringLiteral("<not started>");
        QString output;
        // The stand-in answers from this event loop, so wait by spinning it.
        for (int i = 0; i < 200 && !output.contains(marker) && app.state() == QProcess::Running; ++i) {
            QTest::qWait(50);
            output += QString::fromUtf8(app.readAll());
        }
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
        output += QString::fromUtf8(app.readAll());
        return output;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_account.listen()); }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QFile env(m_home->filePath(QStringLiteral(".env")));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\n");
    }

    void cleanup() { LocalStorage::closeSharedStore(); }

    void windowOpensWithTitle()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QProcess app;
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(ORVANEL_BINARY_DIR "/bin/orvaneltv"), {});
        QVERIFY(app.waitForStarted());

        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^OrvanelTV$")});
            search.waitForFinished();
            found = search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
            if (!found)
                QTest::qWait(100);
            QVERIFY2(app.state() == QProcess::Running, "the application exited early");
        }
        QVERIFY(found);
        app.terminate();
        QVERIFY(app.waitForFinished(5000));
    }

    void withoutStoredSessionShowsTheAccountScreen()
    {
        const QString output = runUntil(QStringLiteral("[Router] shown: OrvanelAccountScreen /orvanel-connect"));
        QVERIFY2(output.contains(QStringLiteral("[Router] shown: OrvanelAccountScreen /orvanel-connect")),
            qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("[OrvanelAuth] boot: session=absent token=none")), qPrintable(output));
    }

    void withStoredSessionShowsTheProfilePicker()
    {
        // Seed the session as a previous run would have stored it.
        LocalStorageInitOptions options;
        options.appSupportDir = appSupportDir();
        options.secrets = std::make_shared<InMemorySecretService>(/*available=*/false);
        QVERIFY(runTask(LocalStorage::init(options)).ok());
        const auto [access, refresh] = m_account.issueTokens(QString::fromLatin1(AccountStandIn::kDemoEmail));
        {
            LocalStorage storage;
            QVERIFY(runTask(storage.saveBackendSession(BackendSession::fromTokens(
                                access, refresh, QString::fromLatin1(AccountStandIn::kDemoEmail))))
                        .ok());
        }
        LocalStorage::closeSharedStore();

        const QString output = runUntil(QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile"));
        QVERIFY2(
            output.contains(QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile")), qPrintable(output));
        QVERIFY2(output.contains(
                     QStringLiteral("[OrvanelAuth] boot: session=present token=") + authTokenFingerprint(refresh)),
            qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("OrvanelAccountScreen")));
        QVERIFY(!output.contains(refresh));
        QVERIFY(!output.contains(access));
    }
};

QTEST_GUILESS_MAIN(MainWindowTest)
#include "tst_gui_main_window.moc"
