#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real application under the test display and waits for its window.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowOpensWithTitle()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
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
};

QTEST_GUILESS_MAIN(MainWindowTest)
#include "tst_gui_main_window.moc"
