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

#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>

using namespace orvanel;
using namespace orvanel::testing;

// Starts the real application under the test display against the account stand-in.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Listens once for the whole run, so its request log and scripted faults outlive a single
    // test; a test that reads the log clears it first.
    AccountStandIn m_account;
    // Replaced before each test; dropping the old object also deletes its directory, so no boxes
    // or settings carry over.
    std::unique_ptr<QTemporaryDir> m_home;
    // What went wrong when the test's application was closed; checked after each test.
    QStringList m_exitProblems;

    QString dataDir() const { return m_home->filePath(QStringLiteral("data")); }
    // Where the application keeps its boxes under XDG_DATA_HOME.
    QString appSupportDir() const { return QDir(dataDir()).filePath(QStringLiteral("Orvanel/OrvanelTV")); }

    // Starts from the test's own environment because the child needs inherited values such as
    // DISPLAY, then overrides whatever would let it reach the user's real data.
    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral("cache")));
        // Forced, since the window is found with xdotool and closed over xcb; another platform
        // inherited from the shell would give no X window to find.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ORVANEL_ENV_FILE"), m_home->filePath(QStringLiteral(".env")));
        // No secret service: the storage key lives in an owner-only file beside the boxes.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("no-session-bus")));
        // The tests wait for the router's "[Router] shown:" lines, so its debug output has to be
        // on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvanel.router.debug=true"));
        // Dropped in case the calling shell sets it, so the child does not inherit it.
        env.remove(QStringLiteral("ORVANEL_CRASH_DSN"));
        return env;
    }

    // Runs the application until `marker` appears in its output; answers the output. With
    // `clock`, `markerAt` receives the clock's time when the marker was first seen.
    QString runUntil(const QString &marker, const QElapsedTimer *clock = nullptr, qint64 *markerAt = nullptr)
    {
        QProcess app;
        app.setProcessEnvironment(appEnvironment());
        // Qt logs to stderr by default; merging puts those lines where readAll() finds them.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(orvanel::testing::binaryPath(u"/bin/orvaneltv"), {});
        if (!app.waitForStarted())
            return QStringLiteral("<not started>");
        QString output;
        // The stand-in answers from this event loop, so wait by spinning it.
        for (int i = 0; i < 200 * kAppSlowdown && !output.contains(marker) && app.state() == QProcess::Running; ++i) {
            // 200 polls of 50 ms give the marker about 10 s, multiplied by kAppSlowdown.
            QTest::qWait(50);
            output += QString::fromUtf8(app.readAll());
            // The loop ends on the first sighting, so this is written at most once, and up to one
            // poll (50 ms) after the line was printed. Without a sighting the caller's initial
            // value stays.
            if (clock && markerAt && output.contains(marker))
                *markerAt = clock->elapsed();
        }
        // Also appends what the application prints while closing, so checks that a text is absent
        // cover the shutdown too.
        closeLikeAViewer(app, &output);
        return output;
    }

    // The shown X windows named "OrvanelTV" that belong to process `pid` (a close request that
    // reaches a window before it is mapped is lost, as no viewer could have sent it).
    static QList<xcb_window_t> appWindows(qint64 pid)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                QStringLiteral("--name"), QStringLiteral("^OrvanelTV$")});
        // Blocks the event loop, but only for one short search. If xdotool cannot start, the
        // output is empty and so is the list.
        search.waitForFinished();
        QList<xcb_window_t> windows;
        for (const QByteArray &line : search.readAllStandardOutput().split('\n')) {
            bool ok = false;
            // The output ends in a newline, so "62914563\n" splits into the id and an empty piece;
            // the failed conversion drops the latter.
            const uint id = line.trimmed().toUInt(&ok);
            if (ok)
                windows.append(id);
        }
        return windows;
    }

    // Sends the window manager's close request (WM_DELETE_WINDOW), as when the viewer clicks the
    // window's close button.
    static bool requestClose(const QList<xcb_window_t> &windows)
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        // xcb_connect() reports failure through the connection's error state, not through null,
        // and even a failed connection has to be released.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const auto atom = [connection](const char *name) {
            // The 0 asks the server to create the atom if it does not exist yet. The reply is
            // allocated for the caller, hence the free(), which accepts null.
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return value;
        };
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
        for (const xcb_window_t window : windows) {
            xcb_client_message_event_t event = {};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events that client selected.
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        }
        // A round trip: the server has handled the requests before the connection goes.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
        // True means only that both atoms were known and the requests went out; whether the
        // application obeys is seen by the caller waiting for its exit.
        return protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE;
    }

    // Ends the application by closing its window, and records in m_exitProblems an exit that was
    // not clean: no window to close, a crash, a non-zero status or a sanitizer's report.
    void closeLikeAViewer(QProcess &app, QString *output)
    {
        // Holds the first problem found; the later checks run only while it is empty, so a
        // follow-up effect does not hide the cause.
        QString problem;
        if (app.state() == QProcess::Running) {
            // The stand-ins answer from this event loop, so every wait spins it.
            QList<xcb_window_t> windows = appWindows(app.processId());
            // The window may not be mapped yet when the marker has been logged, so the search
            // repeats for 100 pauses of 100 ms, multiplied by kAppSlowdown.
            for (int i = 0; i < 100 * kAppSlowdown && windows.isEmpty() && app.state() == QProcess::Running; ++i) {
                QTest::qWait(100);
                windows = appWindows(app.processId());
            }
            if (windows.isEmpty())
                problem = QStringLiteral("no window to close");
            else if (!requestClose(windows))
                problem = QStringLiteral("the close request could not be sent");
            else if (!QTest::qWaitFor([&app] { return app.state() == QProcess::NotRunning; }, 20000 * kAppSlowdown))
                problem = QStringLiteral("still running after its window was closed");
            if (app.state() != QProcess::NotRunning) {
                // A killed process counts as a crash exit, but `problem` is already set on this
                // path and keeps the real reason.
                app.kill();
                app.waitForFinished(5000);
            }
        }
        const QString rest = QString::fromUtf8(app.readAll());
        if (output)
            *output += rest;
        const QString all = output ? *output : rest;
        if (problem.isEmpty() && app.exitStatus() != QProcess::NormalExit)
            problem = QStringLiteral("crashed");
        else if (problem.isEmpty() && app.exitCode() != 0)
            problem = QStringLiteral("exit status %1").arg(app.exitCode());
        // The output is searched as well as the status, because the undefined-behaviour sanitizer
        // by default prints "runtime error:" and lets the program go on to exit with 0.
        for (const QString &report : {QStringLiteral("Sanitizer"), QStringLiteral("runtime error:")}) {
            if (problem.isEmpty() && all.contains(report))
                problem = QStringLiteral("a sanitizer report");
        }
        if (!problem.isEmpty())
            m_exitProblems.append(problem + QStringLiteral(":\n") + all.right(6000));
    }

    LocalStorageInitOptions storageOptions() const
    {
        LocalStorageInitOptions options;
        options.appSupportDir = appSupportDir();
        // An unavailable secret service puts the storage key in the file beside the boxes,
        // matching the child, which has no session bus; both processes can then open the same
        // data.
        options.secrets = std::make_shared<InMemorySecretService>(/*available=*/false);
        return options;
    }

    // Stores a session of the demo account as a previous run would have; answers its tokens.
    QPair<QString, QString> seedSession()
    {
        // Each failure answers an empty pair, so callers check that the refresh token is not empty
        // before going on.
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
        // Closed before the child starts on the same files; the inner scope has already destroyed
        // the LocalStorage object that used the store.
        LocalStorage::closeSharedStore();
        return tokens;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_account.listen()); }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The file is flushed and closed when this local goes out of scope, before the test body
        // starts the application.
        QFile env(m_home->filePath(QStringLiteral(".env")));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write("ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\n");
    }

    void cleanup()
    {
        // A failed check returns from a test early, so the store is closed here too; otherwise the
        // next test could find it open on the old directory.
        LocalStorage::closeSharedStore();
        // Emptied before the check below can return, so one test's problem is not reported again
        // for the next.
        const QStringList problems = std::exchange(m_exitProblems, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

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
            // Needs both a zero status and some output, so a failed search does not count as a
            // window.
            found = search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
            if (!found)
                QTest::qWait(100);
            // Fails at once when the child dies, instead of polling to the end and reporting only
            // a missing window.
            QVERIFY2(app.state() == QProcess::Running, "the application exited early");
        }
        QVERIFY(found);
        closeLikeAViewer(app, nullptr);
    }

    void withoutStoredSessionShowsTheAccountScreen()
    {
        const QString output = runUntil(QStringLiteral("[Router] shown: OrvanelAccountScreen /orvanel-connect"));
        // runUntil() also returns on a timeout or an early exit, so the marker is checked again
        // and the whole output shown on failure.
        QVERIFY2(output.contains(QStringLiteral("[Router] shown: OrvanelAccountScreen /orvanel-connect")),
            qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("[OrvanelAuth] boot: session=absent token=none")), qPrintable(output));
    }

    void withStoredSessionShowsTheProfilePicker()
    {
        const auto [access, refresh] = seedSession();
        // Seeding must have worked: an empty token would make the output checks below meaningless,
        // as every string contains the empty one.
        QVERIFY(!refresh.isEmpty());

        const QString output = runUntil(QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile"));
        QVERIFY2(
            output.contains(QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile")), qPrintable(output));
        // The log may identify the token by its fingerprint only; the checks below require that
        // neither token itself appears.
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
        // Only the first profiles request is held back; later ones are answered without this
        // delay.
        m_account.script(QStringLiteral("GET /profiles"), FaultSwitch::delayed(kProfilesDelayMs).times(1));
        QElapsedTimer clock;
        QHash<QString, qint64> firstSeen;
        const auto connection = connect(&m_account.server(), &TestHttpServer::requestReceived, this, [&] {
            const HttpRequest &r = m_account.requests().last();
            const QString key = QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
            // Keeps the first arrival per method and path, so a repeated ping or health request
            // cannot move the time compared below.
            if (!firstSeen.contains(key))
                firstSeen.insert(key, clock.elapsed());
        });
        // Started before the child exists, so every recorded time and the marker's time share one
        // zero point.
        clock.start();
        qint64 shownAt = -1;
        const QString marker = QStringLiteral("[Router] shown: ProfileSelectScreen /select-profile");
        const QString output = runUntil(marker, &clock, &shownAt);
        // The handler refers to locals of this test, so it is cut off before the first check that
        // could return and leave it dangling.
        disconnect(connection);
        QVERIFY2(output.contains(marker), qPrintable(output));

        QVERIFY(firstSeen.contains(QStringLiteral("GET /profiles")));
        // Arrival plus delay is the earliest time of the answer: a request seen at 400 ms with
        // kAppSlowdown 1 gives 1900, and the picker passes from 1840 ms on, the 60 ms being
        // tolerance for timing.
        const qint64 profilesAnswered = firstSeen.value(QStringLiteral("GET /profiles")) + kProfilesDelayMs;
        QVERIFY2(shownAt >= profilesAnswered - 60,
            qPrintable(
                QStringLiteral("picker at %1 ms, profiles answered at %2 ms").arg(shownAt).arg(profilesAnswered)));
        QVERIFY(firstSeen.contains(QStringLiteral("POST /session/ping")));
        // A ping that waited for the profiles would arrive after their answer, so an earlier
        // arrival shows that it does not depend on them.
        QVERIFY2(firstSeen.value(QStringLiteral("POST /session/ping")) < profilesAnswered,
            qPrintable(QStringLiteral("ping at %1 ms, profiles answered at %2 ms")
                           .arg(firstSeen.value(QStringLiteral("POST /session/ping")))
                           .arg(profilesAnswered)));
        QVERIFY(firstSeen.contains(QStringLiteral("GET /health")));
        for (const HttpRequest &r : m_account.requests()) {
            if (r.path == QLatin1String("/health"))
                QVERIFY(!r.headers.contains("authorization"));
        }

        // runUntil() has already ended the child, so the store is opened here to read what it left
        // on disk.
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
