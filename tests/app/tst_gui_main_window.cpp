#include "account_stand_in.h"
#include "test_paths.h"

#include "app_slowdown.h"
#include "core/backend/backend_client.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/values/backend_models.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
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

    // Runs the application until `marker` appears in its output; answers the output. With
    // `clock`, `markerAt` receives the clock's time when the marker was first seen.
    QString runUntil(const QString &marker, const QElapsedTimer *clock = nullptr, qint64 *markerAt = nullptr)
    {
        QProcess app;
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(orvanel::testing::binaryPath(u"/bin/orvaneltv"), {});
        if (!app.waitForStarted())
            return QStringLiteral("<not started>");
        QString output;
        // The stand-in answers from this event loop, so wait by spinning it.
        for (int i = 0; i < 200 * kAppSlowdown && !output.contains(marker) && app.state() == QProcess::Running; ++i) {
            QTest::qWait(50);
            output += QString::fromUtf8(app.readAll());
            if (clock && markerAt && output.contains(marker))
                *markerAt = clock->elapsed();
        }
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
        output += QString::fromUtf8(app.readAll());
        return output;
    }

    LocalStorageInitOptions storageOptions() const
    {
        LocalStorageInitOptions options;
        options.appSupportDir = appSupportDir();
        options.secrets = std::make_shared<InMemorySecretService>(/*available=*/false);
        return options;
    }

    // Stores a session of the demo account as a previous run would have; answers its tokens.
    QPair<QString, QString> seedSession()
    {
        if (!runTask(LocalStorage::init(storageOptions())).ok())
            return {};
        const auto tokens = m_account.issueTokens(QString::fromLatin1(AccountStandIn::kDemoEmail));
        {
            LocalStorage storage;
            if (!runTask(storage.saveBackendSession(BackendSession::fromTokens(
                             tokens.first, tokens.second, QString::fromLatin1(AccountStandIn::kDemoEmail))))
                     .ok())
                return {};
        }
        LocalStorage::closeSharedStore();
        return tokens;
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
        app.start(orvanel::testing::binaryPath(u"/bin/orvaneltv"), {});
        QVERIFY(app.waitForStarted());

        bool found = false;
        for (int i = 0; i < kWindowPolls && !found; ++i) {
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
        const auto [access, refresh] = seedSession();
        QVERIFY(!refresh.isEmpty());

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

    // A stored session and no profile of the account on this device: the splash stays until
    // the account's profiles have arrived, then the picker shows with them stored; the session
    // ping and the keep-alive went out at once, the health request without Authorization.
    void withSessionAndNoAccountProfileWaitsForTheProfiles()
    {
        QVERIFY(!seedSession().second.isEmpty());
        constexpr int kProfilesDelayMs = 1500 * kAppSlowdown;
        m_account.clearLog();
        m_account.script(QStringLiteral("GET /profiles"), FaultSwitch::delayed(kProfilesDelayMs).times(1));
        QElapsedTimer clock;
        QHash<QString, qint64> firstSeen;
        const auto connection = connect(&m_account.server(), &TestHttpServer::requestReceived, this, [&] {
            const HttpRequest &r = m_account.requests().last();
            const QString key = QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
            if (!firstSeen.contains(key))
                firstSeen.insert(key, clock.elapsed());
        });
        clock.start();
        qint64 shownAt = -1;
        const QString marker = QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile");
        const QString output = runUntil(marker, &clock, &shownAt);
        disconnect(connection);
        QVERIFY2(output.contains(marker), qPrintable(output));

        QVERIFY(firstSeen.contains(QStringLiteral("GET /profiles")));
        const qint64 profilesAnswered = firstSeen.value(QStringLiteral("GET /profiles")) + kProfilesDelayMs;
        QVERIFY2(shownAt >= profilesAnswered - 60,
            qPrintable(
                QStringLiteral("picker at %1 ms, profiles answered at %2 ms").arg(shownAt).arg(profilesAnswered)));
        QVERIFY(firstSeen.contains(QStringLiteral("POST /session/ping")));
        QVERIFY2(firstSeen.value(QStringLiteral("POST /session/ping")) < profilesAnswered,
            qPrintable(QStringLiteral("ping at %1 ms, profiles answered at %2 ms")
                           .arg(firstSeen.value(QStringLiteral("POST /session/ping")))
                           .arg(profilesAnswered)));
        QVERIFY(firstSeen.contains(QStringLiteral("GET /health")));
        for (const HttpRequest &r : m_account.requests()) {
            if (r.path == QLatin1String("/health"))
                QVERIFY(!r.headers.contains("authorization"));
        }

        QVERIFY(runTask(LocalStorage::init(storageOptions())).ok());
        LocalStorage storage;
        const QList<ViewerProfile> profiles = storage.getViewerProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles[0].remoteId, std::optional<QString>(QString::fromLatin1(AccountStandIn::kDemoProfileId)));
        QCOMPARE(profiles[0].name, QStringLiteral("Demo"));
    }
};

QTEST_GUILESS_MAIN(MainWindowTest)
#include "tst_gui_main_window.moc"
