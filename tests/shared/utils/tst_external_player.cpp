// Handing streams to outside players: one redirect resolved against the Xtream stand-in (a
// relative 302, a live stream whose body is never read, a stall, a redirect to a file), the
// private temporary playlist, the open-with flow and the copy action with fakes.

#include "shared/utils/external_player.h"
#include "shared/utils/stream_redirects.h"
#include "shared/widgets/app_snack_host.h"
#include "standin_faults.h"
#include "test_paths.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Plays the desktop's opener: it records each address and returns `answer`. True means the file
// was opened, and the flow then has no need of the fallback command.
class FakeLauncher final : public UrlLauncher {
public:
    bool answer = true;
    QList<QUrl> asked;
    bool openUrl(const QUrl &url) override
    {
        asked << url;
        return answer;
    }
};

// Plays the fallback command. `starts` is false by default, so a test in which nothing can open
// the stream needs no extra setup.
class FakeRunner final : public ProcessRunner {
public:
    bool starts = false;
    QList<QStringList> detached;
    QCoro::Task<std::optional<int>> run(QString, QStringList) override { co_return std::nullopt; }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // The program goes in front of its arguments, so a whole command line can be compared as
        // one list.
        detached << (QStringList {program} + arguments);
        return starts;
    }
};

class FakeClipboard final : public ClipboardWriter {
public:
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// A file that cannot be opened reads as empty, which then fails the caller's comparison of
// contents.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExternalPlayerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<XtreamStandIn> provider;
    QString liveUrl;

private Q_SLOTS:
    void init()
    {
        provider = std::make_unique<XtreamStandIn>();
        provider->setMediaDir(orvanel::testing::binaryPath(u"/media"));
        QVERIFY(provider->listen());
        liveUrl
            = provider->streamUrl(QStringLiteral("live"), provider->catalog().live.first().id, QStringLiteral("ts"));
    }
    void cleanup() { provider.reset(); }

    void redirects_data()
    {
        QTest::addColumn<QByteArray>("location"); // empty: the stand-in's relative one
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<QString>("expected"); // "same": unchanged; "redirected": the relative target
        QTest::addRow("relative 302") << QByteArray() << true << QStringLiteral("redirected");
        // The query holds an escaped slash, %2F, which must come back still escaped: decoding and
        // re-encoding the address could change what the other host receives.
        QTest::addRow("absolute 302 to another host")
            << QByteArray("http://cdn.invalid:8080/live/s.ts?token=a%2Fb") << true
            << QStringLiteral("http://cdn.invalid:8080/live/s.ts?token=a%2Fb");
        // Only a redirect to a web address replaces the original. For file: here and rtmp: below
        // the resolver gives back the URL it was asked about.
        QTest::addRow("file location not followed")
            << QByteArray("file:///etc/passwd") << true << QStringLiteral("same");
        QTest::addRow("rtmp location not followed")
            << QByteArray("rtmp://cdn.invalid/live") << true << QStringLiteral("same");
        QTest::addRow("200 live stream") << QByteArray() << false << QStringLiteral("same");
    }
    void redirects()
    {
        QFETCH(QByteArray, location);
        QFETCH(bool, redirect);
        QFETCH(QString, expected);
        if (!provider->media().isComplete())
            QSKIP("test media missing (scripts/make-media.sh)");
        if (redirect)
            provider->setFault(QStringLiteral("/live/"), FaultSwitch::redirect(location));
        QElapsedTimer elapsed;
        elapsed.start();
        // The limit of 10 s is longer than the 3.5 s allowed below, so a resolver that reads the
        // body for a few seconds fails on the elapsed check with its clear message.
        const auto result = runTask(resolveStreamRedirects(liveUrl), 10000);
        QVERIFY(result.ok());
        // A live body never ends: returning at all means it was not read.
        QVERIFY2(elapsed.elapsed() < 3500, "the stream's body is not downloaded");
        if (expected == u"same")
            QCOMPARE(*result.value, liveUrl);
        else if (expected == u"redirected")
            QCOMPARE(*result.value, provider->serverUrl() + QStringLiteral("/redirected") + QUrl(liveUrl).path());
        else
            QCOMPARE(*result.value, expected);
        QCOMPARE(provider->requests().size(), 1); // one hop only
    }

    // Uses a fake clock to reach the resolver's 4 s limit without waiting for it. The server holds
    // its answer for 60 s of real time, so only the clock can end the wait.
    void stallPastTheHeadTimeKeepsTheUrl()
    {
        provider->setFault(QStringLiteral("/live/"), FaultSwitch::delayed(60000));
        FakeClock clock;
        TaskResult<QString> result;
        QEventLoop loop;
        // Written out by hand because the test has to move the clock while the resolver is
        // suspended. The coroutine works on this function's locals by reference, and an exception
        // is stored so that it can be checked afterwards.
        auto drive = [&]() -> QCoro::Task<> {
            try {
                auto resolving = resolveStreamRedirects(liveUrl, clock);
                result.value = co_await std::move(resolving);
            } catch (...) {
                result.error = std::current_exception();
            }
            result.finished = true;
            loop.quit();
        };
        auto task = drive();
        // The clock may move only after the request has gone out; otherwise the time would pass
        // before the resolver is waiting for the answer.
        QTRY_COMPARE(provider->requests().size(), 1); // sent; the answer is held back
        QTest::qWait(50);
        clock.advance(Millis(3900));
        // Gives a timeout that fired too early the chance to finish the task, without which the
        // check below would pass for the wrong reason.
        QCoreApplication::processEvents();
        QVERIFY2(!result.finished, "still within the 4 s");
        // 3900 + 200 = 4100 ms, just past the limit. The outcome must be the original URL and not
        // an error.
        clock.advance(Millis(200));
        QTRY_VERIFY(result.finished);
        QVERIFY(!result.error);
        QCOMPARE(*result.value, liveUrl);
    }

    void unreachableOrEmpty_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("empty") << QString();
        QTest::addRow("refused port") << QStringLiteral("http://127.0.0.1:1/live/a/b/1.ts");
        QTest::addRow("not a web address") << QStringLiteral("udp://239.0.0.1:1234");
    }
    // Failure to resolve is never reported as an error: the caller gets its own URL back, even an
    // empty one, and can go on with it.
    void unreachableOrEmpty()
    {
        QFETCH(QString, url);
        const auto result = runTask(resolveStreamRedirects(url), 10000);
        QVERIFY(result.ok());
        QCOMPARE(*result.value, url);
    }

    void playlistFileIsPrivateWithCrLfLines()
    {
        QTemporaryDir dir;
        const QString url = QStringLiteral("http://p.test:8080/live/user/p%40ss/77.ts");
        // The time in milliseconds is passed in, so the file name can be predicted; it ends up
        // just before the .m3u suffix.
        const QString path = writeStreamPlaylistM3u(url, dir.path(), 1765700000123);
        QCOMPARE(QFileInfo(path).fileName(), streamPlaylistFileName(url, 1765700000123));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("vardeno_stream_")));
        QVERIFY(QFileInfo(path).fileName().endsWith(QStringLiteral("_1765700000123.m3u")));
        QCOMPARE(readAll(path), QByteArray("#EXTM3U\r\n#EXTINF:-1,OrvanelTV\r\n") + url.toUtf8() + "\r\n");
        // The keyword struct is needed because stat is also the name of the function called below.
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask removes the file type bits and leaves the permissions. Only the owner may read
        // the file, since a stream URL can carry the user name and password in its path.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // Same URL, same millisecond: the same file, rewritten and still private.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        // The mode was just widened to 0604. Writing again must bring back 0600, which merely
        // truncating the existing file would not do.
        QCOMPARE(writeStreamPlaylistM3u(url, dir.path(), 1765700000123), path);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QVERIFY(writeStreamPlaylistM3u(url, dir.path(), 1765700000124) != path);
        // Two streams opened in the same millisecond still get different files, because the name
        // depends on the URL as well as on the time.
        QVERIFY(streamPlaylistFileName(QStringLiteral("http://other.test/1.ts"), 1) != streamPlaylistFileName(url, 1));
    }

    // The name can be worked out in advance, so a link may already sit in its place. Writing must
    // then fail with an AppException, and the link's target must not be created.
    void playlistNeverFollowsALink()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString url = QStringLiteral("http://p.test/1.ts");
        const QString target = elsewhere.filePath(QStringLiteral("victim"));
        // The target does not exist at this point, so its absence at the end shows that nothing
        // was written through the link.
        QVERIFY(QFile::link(target, dir.filePath(streamPlaylistFileName(url, 5))));
        QVERIFY_THROWS_EXCEPTION(AppException, writeStreamPlaylistM3u(url, dir.path(), 5));
        QVERIFY(!QFile::exists(target));
    }

    void staleRemoval()
    {
        QTemporaryDir dir;
        // The cut-off for removal: a playlist last modified before this moment counts as left
        // over, a later one as still in use.
        const QDateTime start = QDateTime::currentDateTime();
        const QString old = writeStreamPlaylistM3u(QStringLiteral("http://a.test/1.ts"), dir.path(), 1);
        const QString fresh = writeStreamPlaylistM3u(QStringLiteral("http://a.test/2.ts"), dir.path(), 2);
        QFile other(dir.filePath(QStringLiteral("keep.m3u")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QFile oldFile(old);
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        // setFileTime works only on an open file, which is why both playlists are reopened before
        // their times are changed.
        QVERIFY(oldFile.setFileTime(start.addSecs(-3600), QFileDevice::FileModificationTime));
        oldFile.close();
        // File times can be coarser than the clock: the fresh one is set explicitly.
        QFile freshFile(fresh);
        QVERIFY(freshFile.open(QIODevice::ReadWrite));
        QVERIFY(freshFile.setFileTime(start.addSecs(1), QFileDevice::FileModificationTime));
        freshFile.close();
        // The result is the number of files removed: the one dated an hour back. The playlist
        // dated a second after the cut-off stays, and so does keep.m3u.
        QCOMPARE(removeStaleStreamPlaylists(dir.path(), start), 1);
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(fresh));
        QVERIFY(QFile::exists(other.fileName()));
    }

    void openWith_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launcherOpens");
        QTest::addColumn<bool>("fallbackStarts");
        QTest::addColumn<QString>("message"); // empty: none shown
        QTest::addColumn<int>("requests");
        QTest::addRow("empty") << QString() << true << false << QStringLiteral("No stream URL") << 0;
        QTest::addRow("rtmp refused without network")
            << QStringLiteral("rtmp://127.0.0.1/live/1") << true << false << QStringLiteral("Invalid URL") << 0;
        QTest::addRow("udp refused") << QStringLiteral("udp://239.1.1.1:5000") << true << false
                                     << QStringLiteral("Invalid URL") << 0;
        QTest::addRow("not parsable") << QStringLiteral("http://[::1") << true << false << QStringLiteral("Invalid URL")
                                      << 0;
        QTest::addRow("opened by the desktop") << QStringLiteral("live") << true << false << QString() << 1;
        QTest::addRow("opened by the fallback") << QStringLiteral("live") << false << true << QString() << 1;
        QTest::addRow("nothing opens it")
            << QStringLiteral("live") << false << false << QStringLiteral("Error while opening") << 1;
    }
    // Runs the whole flow with fakes: resolve the redirect, write the playlist, ask the launcher
    // and, if it declines, start the fallback command.
    void openWith()
    {
        QFETCH(QString, url);
        QFETCH(bool, launcherOpens);
        QFETCH(bool, fallbackStarts);
        QFETCH(QString, message);
        QFETCH(int, requests);
        if (url == u"live") {
            // The redirect to the stand-in's own target keeps the stream's body out of the test.
            provider->setFault(QStringLiteral("/live/"), FaultSwitch::redirect({}).times(1));
            url = liveUrl;
        }
        QTemporaryDir dir;
        FakeLauncher launcher;
        launcher.answer = launcherOpens;
        FakeRunner runner;
        runner.starts = fallbackStarts;
        // The environment holds plain pointers to the fakes, so they have to live until runTask
        // has returned.
        ExternalPlayerEnvironment env;
        env.launcher = &launcher;
        env.runner = &runner;
        env.tempDir = dir.path();
        // The snack host is shared by the whole process, so the spy is made right before the call
        // and counts only this row's messages.
        QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        QObject context;
        const auto result = runTask(openStreamInExternalPlayer(&context, url, env), 10000);
        QVERIFY(result.ok());
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(shown.first().first().toString(), message);
        QCOMPARE(provider->requests().size(), requests);
        // For a refused URL the launcher was never asked, so there is no recorded address for the
        // checks below to read.
        if (requests == 0)
            return;
        QCOMPARE(launcher.asked.size(), 1);
        // The player is handed the playlist file and not the stream's address; toLocalFile() turns
        // the recorded file: URL back into a path.
        const QString path = launcher.asked.first().toLocalFile();
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        const QByteArray expectedUrl = provider->serverUrl().toUtf8() + "/redirected" + QUrl(liveUrl).path().toUtf8();
        // The line breaks on both sides make sure the resolved URL stands on a line of its own and
        // is not just part of a longer one.
        QVERIFY2(readAll(path).contains("\r\n" + expectedUrl + "\r\n"), readAll(path).constData());
        // The fallback runs only after the launcher has declined, and it gets the very same
        // playlist path.
        QCOMPARE(runner.detached.size(), launcherOpens ? 0 : 1);
        if (!launcherOpens)
            QCOMPARE(runner.detached.first(), (QStringList {QStringLiteral("xdg-open"), path}));
    }

    void openWithReportsAWriteFailure()
    {
        provider->setFault(QStringLiteral("/live/"), FaultSwitch::redirect({}).times(1));
        FakeLauncher launcher;
        FakeRunner runner;
        ExternalPlayerEnvironment env;
        env.launcher = &launcher;
        env.runner = &runner;
        // The directory does not exist, so writing the playlist fails after the redirect has been
        // resolved.
        env.tempDir = QStringLiteral("/nonexistent/orvanel-test-dir");
        QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        QObject context;
        // The task itself must still end normally: the failure reaches the user as a message, and
        // the text between the brackets is left open here.
        QVERIFY(runTask(openStreamInExternalPlayer(&context, liveUrl, env), 10000).ok());
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().first().toString().startsWith(QStringLiteral("Could not open with another app (")));
        QVERIFY(shown.first().first().toString().endsWith(u')'));
        QVERIFY(launcher.asked.isEmpty());
    }

    void nothingIsShownOnceTheContextIsGone()
    {
        QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        // The context is destroyed at the end of the inner scope, and the QPointer becomes null by
        // itself. The flow must notice this before it shows anything.
        QPointer<QObject> gone;
        {
            QObject context;
            gone = &context;
        }
        QVERIFY(runTask(openStreamWithNativeAppPicker(gone, QString())).ok());
        QCOMPARE(shown.size(), 0);
    }

    void copyLink()
    {
        FakeClipboard clipboard;
        ExternalPlayerEnvironment env;
        env.clipboard = &clipboard;
        QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        QObject context;
        // With an empty link nothing may happen at all: the clipboard keeps what it had and no
        // message claims that something was copied.
        copyStreamUrlToClipboard(&context, QString(), env);
        QVERIFY(clipboard.texts.isEmpty());
        QCOMPARE(shown.size(), 0);
        copyStreamUrlToClipboard(&context, liveUrl, env);
        QCOMPARE(clipboard.texts, QStringList {liveUrl});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Link copied"));
    }
};

QTEST_MAIN(ExternalPlayerTest)
#include "tst_external_player.moc"
