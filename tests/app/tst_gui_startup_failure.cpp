// The real application with a storage folder that cannot be made: it shows the message
// window, sends its report, and exits with code 1 once the viewer closes the window.

#include "app_slowdown.h"
#include "crash_collector.h"
#include "test_paths.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel::testing;

namespace {
QString xdotool(const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    run.waitForFinished(5000);
    return run.exitCode() == 0 ? QString::fromUtf8(run.readAllStandardOutput()).trimmed() : QString();
}
} // namespace

class StartupFailureAppTest : public QObject {
    Q_OBJECT

private:
    CrashCollector m_collector;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_collector.listen()); }

    void unusableStorageIsShownThenTheProcessExitsWithOne()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QTemporaryDir home;
        // A plain file where the data folder should be: the storage folder cannot be made.
        QFile blocker(home.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), blocker.fileName());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ORVANEL_ENV_FILE"), home.filePath(QStringLiteral(".env")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-session-bus")));
        env.insert(QStringLiteral("ORVANEL_CRASH_DSN"), m_collector.dsn());

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(orvanel::testing::binaryPath(u"/bin/orvaneltv"), {});
        QVERIFY(app.waitForStarted());

        QString window;
        for (int i = 0; i < kWindowPolls && window.isEmpty(); ++i) {
            // The collector answers from this event loop: wait by spinning it.
            QTest::qWait(100);
            window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^OrvanelTV could not start$")})
                         .section(u'\n', 0, 0);
            QVERIFY2(app.state() == QProcess::Running, "the application exited without showing the message");
        }
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_collector.reports().size(), 1, 5000);
        QCOMPARE(m_collector.reports().first().tags().value(QStringLiteral("report_context")),
            QStringLiteral("bootstrap.storage"));

        // Still open: the viewer closes it with the keyboard (the folder field, then Close).
        QTest::qWait(300);
        QCOMPARE(app.state(), QProcess::Running);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Tab"),
            QStringLiteral("Tab"), QStringLiteral("space")});
        QTRY_VERIFY_WITH_TIMEOUT(app.state() == QProcess::NotRunning, 10000);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
    }
};

QTEST_MAIN(StartupFailureAppTest)
#include "tst_gui_startup_failure.moc"
