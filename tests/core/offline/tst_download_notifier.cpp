// The downloads notifier over a fake transfer on the fake clock: starts, outcomes, the progress
// throttle and box debounce, one transfer per key, an id held by another title's download,
// profile switches, files shared between profiles and the player location.

#include "core/models/credential_notifier.h"
#include "core/models/movie.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

#include <coroutine>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// One call of the fake stream transfer, finished by the test.
struct StreamCall {
    CancelToken token;
    QString path;
    DownloadProgress progress;
    QUrl url;
    StreamDownloadOptions options;
    bool done = false;
    std::int64_t result = 0;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void finish()
    {
        if (done)
            return;
        done = true;
        if (auto h = std::exchange(waiter, nullptr))
            resumeLater(h);
    }
    void write(const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    // Writes `content` to the target and ends with its length.
    void complete(const QByteArray &content)
    {
        write(content);
        result = content.size();
        finish();
    }
    void fail(std::exception_ptr e)
    {
        error = std::move(e);
        finish();
    }
};

// A plain pointer: g++ 12 destroys a co_await temporary twice when it does not suspend (a
// call already cancelled), which a shared_ptr member turns into a double release.
struct CallAwaiter {
    StreamCall *call;
    bool await_ready() const noexcept { return call->done; }
    void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
    void await_resume() const noexcept { }
};

struct FakeTransfers {
    std::vector<std::shared_ptr<StreamCall>> calls;
    bool posterFetched = true;
    int posterRequests = 0;

    // A transfer that never started fails the test instead of reading past the list.
    std::shared_ptr<StreamCall> call(size_t i) const { return calls.at(i); }

    OfflineDownloadsNotifier::Transfers make()
    {
        OfflineDownloadsNotifier::Transfers t;
        t.stream = [this](CancelToken token, QString path, DownloadProgress progress, QUrl url,
                       StreamDownloadOptions options) -> QCoro::Task<std::int64_t> {
            auto call = std::make_shared<StreamCall>();
            call->token = token;
            call->path = path;
            call->progress = std::move(progress);
            call->url = url;
            call->options = std::move(options);
            calls.push_back(call);
            const int id = token.onCancel([call] { call->fail(std::make_exception_ptr(OperationCancelled())); });
            co_await CallAwaiter {call.get()};
            token.disconnect(id);
            if (call->error)
                std::rethrow_exception(call->error);
            co_return call->result;
        };
        t.image = [this](QString path, QUrl) -> QCoro::Task<bool> {
            ++posterRequests;
            if (!posterFetched)
                co_return false;
            QFile file(path);
            co_return file.open(QIODevice::WriteOnly) && file.write("<svg/>") > 0;
        };
        return t;
    }
};

Movie movie(
    std::int64_t id, const QString &name, std::optional<QString> poster = QStringLiteral("http://img.test/p.svg"))
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.streamIcon = std::move(poster);
    return m;
}

void settle()
{
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

const QString kUrl = QStringLiteral("http://127.0.0.1:9/movie/u/p/812.mp4");

} // namespace

class DownloadNotifierTest : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_env;
    FakeClock m_clock;
    FakeTransfers m_fake;
    OfflineDownloadsNotifier *m_notifier = nullptr;

    QString root() const { return offlineMediaRootPath(std::nullopt); }
    OfflineDownloadRepository repo() { return OfflineDownloadRepository(*m_env.local, m_clock); }
    std::optional<OfflineDownloadRecord> stored(const QString &profile, const QString &key)
    {
        return *runTask(repo().get(profile, *OfflineDownloadRepository::titleOfInnerKey(key))).value;
    }
    void make()
    {
        m_notifier = new OfflineDownloadsNotifier(*m_env.scope, m_clock, m_fake.make(), m_env.scope.get());
        settle();
    }
    // Starts without awaiting, as the screens do.
    void startMovie(std::int64_t id = 812, const QString &ext = QStringLiteral("mkv"), QString url = kUrl)
    {
        runDetached(m_notifier->startVodDownload(ext, movie(id, QStringLiteral("Movie %1").arg(id)), url), "test");
        settle();
    }

private Q_SLOTS:
    void init()
    {
        m_fake = FakeTransfers();
        QVERIFY(m_env.open(false, QStringLiteral("p1")));
        make();
    }
    void cleanup()
    {
        m_notifier = nullptr;
        m_env.close();
        settle();
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("ending"); // complete, hls, error, cancel
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("fileKept");
        QTest::addRow("completed") << "complete"
                                   << "completed"
                                   << "" << true;
        QTest::addRow("HLS playlist") << "hls"
                                      << "failed"
                                      << "hls_manifest" << false;
        QTest::addRow("transport error") << "error"
                                         << "failed"
                                         << "HTTP 404" << false;
        QTest::addRow("cancelled") << "cancel"
                                   << "cancelled"
                                   << "" << false;
    }
    void outcomes()
    {
        QFETCH(QString, ending);
        startMovie();
        QCOMPARE(m_fake.calls.size(), size_t(1));
        auto call = m_fake.call(0);
        const QString media = QDir(root()).filePath("vod_812.mkv");
        QCOMPARE(call->path, media);
        QCOMPARE(call->url, QUrl(kUrl));
        QCOMPARE(m_notifier->state().size(), 1);
        QCOMPARE(m_notifier->state()[0].status, QStringLiteral("downloading"));
        QCOMPARE(m_notifier->state()[0].posterLocalPath, std::optional(QDir(root()).filePath("vod_812.poster")));

        if (ending == "complete") {
            call->complete(QByteArray(4000, 'v'));
        } else if (ending == "hls") {
            call->complete("\n#EXTM3U\nsegment.ts\n");
        } else if (ending == "error") {
            call->write("partial");
            call->fail(std::make_exception_ptr(DownloadError(DownloadErrorKind::BadResponse, "HTTP 404")));
        } else {
            call->write("partial");
            QVERIFY(runTask(m_notifier->cancelDownload("vod_812")).ok());
        }
        settle();

        const auto record = stored("p1", "vod_812");
        QVERIFY(record);
        QTEST(record->status, "status");
        QFETCH(QString, error);
        QCOMPARE(record->error.value_or(QString()), error);
        QTEST(QFile::exists(media), "fileKept");
        // Nothing of a download that did not finish stays behind, its poster included.
        QCOMPARE(QFile::exists(QDir(root()).filePath("vod_812.poster")), record->status == "completed");
        if (record->status == "completed") {
            QCOMPARE(record->localPath, std::optional(media));
            QCOMPARE(record->receivedBytes, 4000);
            QCOMPARE(record->totalBytes, std::optional<std::int64_t>(4000));
            QCOMPARE(record->progress, 1.0);
            QVERIFY(record->posterLocalPath);
        } else {
            QVERIFY(!record->localPath && !record->posterLocalPath && !record->totalBytes);
            QCOMPARE(record->progress, 0.0);
            QCOMPARE(record->title, QStringLiteral("Movie 812"));
            QCOMPARE(record->ext, QStringLiteral("mkv"));
        }
        QCOMPARE(m_notifier->state().size(), 1);
        QCOMPARE(m_notifier->state()[0], *record);
        QVERIFY(!m_notifier->isTransferRunning("vod_812"));
    }

    // Progress every 50 ms: the list is patched at most once per 350 ms, the last value
    // reaches it within 350 ms, and the box is written only after 1.5 s of quiet.
    void progressIsThrottledAndFlushedAfterQuiet()
    {
        startMovie();
        auto call = m_fake.call(0);
        QSignalSpy patches(m_notifier, &OfflineDownloadsNotifier::changed);
        std::int64_t received = 0;
        for (int i = 0; i < 20; ++i) { // one second of progress
            received += 100;
            call->progress(received, 10000);
            m_clock.advance(Millis(50));
        }
        QVERIFY2(patches.size() <= 4, qPrintable(QString::number(patches.size())));
        QVERIFY(patches.size() >= 3);
        m_clock.advance(Millis(300));
        QCOMPARE(m_notifier->state()[0].receivedBytes, received);
        QCOMPARE(m_notifier->state()[0].progress, 0.2);
        QCOMPARE(m_notifier->state()[0].totalBytes, std::optional<std::int64_t>(10000));

        settle();
        QCOMPARE(stored("p1", "vod_812")->receivedBytes, 0); // not yet: 1.5 s after the last event
        m_clock.advance(Millis(1200));
        settle();
        QCOMPARE(stored("p1", "vod_812")->receivedBytes, received);
        call->complete(QByteArray(10000, 'v'));
        settle();
        QCOMPARE(stored("p1", "vod_812")->status, QStringLiteral("completed"));
    }

    void secondStartWaitsThenDecides_data()
    {
        QTest::addColumn<bool>("firstCompletes");
        QTest::addColumn<int>("transfers");
        QTest::addRow("first completed: nothing more") << true << 1;
        QTest::addRow("first failed: downloads again") << false << 2;
    }
    void secondStartWaitsThenDecides()
    {
        QFETCH(bool, firstCompletes);
        startMovie();
        startMovie();
        QCOMPARE(m_fake.calls.size(), size_t(1));
        if (firstCompletes)
            m_fake.call(0)->complete("media");
        else
            m_fake.call(0)->fail(std::make_exception_ptr(DownloadError(DownloadErrorKind::Connection, "x")));
        settle();
        QFETCH(int, transfers);
        // The waiting start decides after the first one's record is written, which a loaded
        // machine may take more turns of the loop for.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_fake.calls.size()), transfers, 10000);
        if (transfers == 2) {
            m_fake.call(1)->complete("media");
            settle();
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            stored("p1", "vod_812").value_or(OfflineDownloadRecord {}).status, QStringLiteral("completed"), 10000);
    }

    // A new profile or a new download folder stops the transfer: its record, in its own
    // profile, is cancelled and the partial file deleted, also when it lies in a custom folder
    // that is no longer the download folder; the list follows the open profile.
    void changeStopsTransfers_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("customFirst");
        QTest::addRow("another profile") << "profile" << false;
        QTest::addRow("default folder to a custom one") << "folder" << false;
        QTest::addRow("one custom folder to another") << "folder" << true;
    }
    void changeStopsTransfers()
    {
        QFETCH(QString, change);
        QFETCH(bool, customFirst);
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        if (customFirst)
            QVERIFY(runTask(m_env.local->setOfflineDownloadDirectory(folders.filePath(QStringLiteral("first")))).ok());
        startMovie();
        auto call = m_fake.call(0);
        QVERIFY(call->path.startsWith(customFirst ? folders.filePath(QStringLiteral("first")) : root()));
        call->write("part");
        QString profile = QStringLiteral("p1");
        if (change == QLatin1String("profile")) {
            activeProfileIdProvider(*m_env.scope)->activate("p2", *m_env.local);
            profile = QStringLiteral("p2");
        } else {
            QVERIFY(runTask(m_env.local->setOfflineDownloadDirectory(folders.filePath(QStringLiteral("second")))).ok());
            m_notifier->invalidate();
        }
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(call->done, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            stored("p1", "vod_812").value_or(OfflineDownloadRecord {}).status, QStringLiteral("cancelled"), 10000);
        QVERIFY2(!QFile::exists(call->path), qPrintable(call->path));
        QCOMPARE(m_notifier->state().isEmpty(), profile != QLatin1String("p1"));
        QVERIFY(!stored("p2", "vod_812"));
        QVERIFY(runTask(m_env.local->setOfflineDownloadDirectory(std::nullopt)).ok());
    }

    void interruptedRecordsFailAtStartUp()
    {
        OfflineDownloadRecord left;
        left.streamId = 5;
        left.status = "downloading";
        left.localPath = QDir(root()).filePath("vod_5.mp4");
        left.receivedBytes = 300;
        QVERIFY(runTask(repo().put("p1", "vod_5", left)).ok());
        OfflineDownloadRecord queued = left;
        queued.streamId = 6;
        queued.status = "queued";
        QVERIFY(runTask(repo().put("p1", "vod_6", queued)).ok());
        make();
        for (const char *key : {"vod_5", "vod_6"}) {
            const auto record = stored("p1", key);
            QCOMPARE(record->status, QStringLiteral("failed"));
            QCOMPARE(record->error, std::optional<QString>("interrupted"));
            QVERIFY(record->localPath); // kept, so a new start resumes from the partial file
        }
        QCOMPARE(m_notifier->state().size(), 2);
    }

    // The window closed during a transfer: the application goes without finishing the flow.
    // At the next start the record reads as interrupted, its partial file kept for a resume,
    // and its poster is gone.
    void closingDuringATransferLeavesNoPoster()
    {
        startMovie();
        auto call = m_fake.call(0);
        call->write("part");
        const QString poster = QDir(root()).filePath("vod_812.poster");
        QVERIFY(QFile::exists(poster));
        delete m_notifier;
        settle();
        make();
        const auto record = stored("p1", "vod_812");
        QCOMPARE(record->status, QStringLiteral("failed"));
        QCOMPARE(record->error, std::optional<QString>("interrupted"));
        QVERIFY(!record->posterLocalPath);
        QVERIFY(!QFile::exists(poster));
        QCOMPARE(record->localPath, std::optional(call->path));
        QFile::remove(call->path);
    }

    // Two playlists reuse id 812: "Harbour Lights" was downloaded under another playlist. The
    // open playlist's own film under that id downloads beside it, to a file of its own; the
    // other download keeps its record, its key and its file, also when it was stored under the
    // key of the id alone. A record without a playlist keeps its place and is still removed.
    void aFilmDownloadsBesideAnotherPlaylistsFilmOfItsId_data()
    {
        QTest::addColumn<QString>("heldKey"); // "own" or "id alone"
        QTest::addRow("held under its own key") << "own";
        QTest::addRow("held under the key of the id alone") << "id alone";
    }
    void aFilmDownloadsBesideAnotherPlaylistsFilmOfItsId()
    {
        QFETCH(QString, heldKey);
        const Credential credential = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        credentialProvider(*m_env.scope)->set(credential);
        const QString open = offlinePlaylistIdentity(credential);
        QVERIFY(QDir().mkpath(root()));
        const QString heldMedia = QDir(root()).filePath("vod_812.mkv");
        QFile file(heldMedia);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'm'));
        file.close();
        OfflineDownloadRecord held;
        held.streamId = 812;
        held.title = QStringLiteral("Harbour Lights");
        held.status = QStringLiteral("completed");
        held.progress = 1.0;
        held.localPath = heldMedia;
        held.playlistIdentity = QStringLiteral("another playlist");
        held.updatedAtMs = 5;
        QVERIFY(runTask(repo().put("p1", heldKey == u"own" ? held.innerKey() : QStringLiteral("vod_812"), held)).ok());
        const QString legacyMedia = QDir(root()).filePath("vod_5.mp4");
        QFile legacyFile(legacyMedia);
        QVERIFY(legacyFile.open(QIODevice::WriteOnly));
        legacyFile.write("old");
        legacyFile.close();
        OfflineDownloadRecord legacy;
        legacy.streamId = 5;
        legacy.title = QStringLiteral("Old Film");
        legacy.status = QStringLiteral("completed");
        legacy.localPath = legacyMedia;
        QVERIFY(runTask(repo().put("p1", "vod_5", legacy)).ok());
        make();

        QSignalSpy said(m_notifier, &OfflineDownloadsNotifier::startRefused);
        startMovie();
        QCOMPARE(said.size(), 0);
        QCOMPARE(m_fake.calls.size(), size_t(1));
        const QString media = m_fake.call(0)->path;
        QVERIFY2(media != heldMedia && QFileInfo(media).fileName().startsWith("vod_812-"), qPrintable(media));
        m_fake.call(0)->complete(QByteArray(4000, 'v'));
        settle();

        const QString ownKey = OfflineDownloadRecord::innerKeyVod(812, open);
        QCOMPARE(stored("p1", ownKey)->status, QStringLiteral("completed"));
        QCOMPARE(stored("p1", ownKey)->title, QStringLiteral("Movie 812"));
        QCOMPARE(stored("p1", held.innerKey()), std::optional(held));
        QVERIFY(!stored("p1", "vod_812"));
        QVERIFY(QFile::exists(heldMedia));
        QCOMPARE(m_notifier->state().size(), 3);

        QVERIFY(runTask(m_notifier->removeDownload("vod_5")).ok());
        QVERIFY(!stored("p1", "vod_5"));
        QVERIFY(!QFile::exists(legacyMedia));
        QVERIFY(runTask(m_notifier->removeDownload(held.innerKey())).ok());
        QVERIFY(!QFile::exists(heldMedia));
        QVERIFY(QFile::exists(media));
        QFile::remove(media);
        credentialProvider(*m_env.scope)->set(std::nullopt);
    }

    void reloadDropsCompletedRecordsWithoutFiles()
    {
        OfflineDownloadRecord gone;
        gone.streamId = 9;
        gone.status = "completed";
        gone.localPath = QDir(root()).filePath("vod_9.mp4");
        QVERIFY(runTask(repo().put("p1", "vod_9", gone)).ok());
        QVERIFY(runTask(m_notifier->reloadNow()).ok());
        QVERIFY(!stored("p1", "vod_9"));
        QVERIFY(m_notifier->state().isEmpty());

        activeProfileIdProvider(*m_env.scope)->deactivate(*m_env.local);
        settle();
        QVERIFY(runTask(m_notifier->reloadNow()).ok());
        QVERIFY(m_notifier->state().isEmpty());
        startMovie();
        QVERIFY(m_fake.calls.empty());
    }

    // A record that a failed move left at the key of its id alone (its key names its playlist):
    // the viewer's removal and the purge of a completed download whose file is gone still reach
    // it through its title.
    void aRecordLeftAtItsIdsKeyIsRemovedAndPurged_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addRow("removed by the viewer") << true;
        QTest::addRow("purged, its file gone") << false;
    }
    void aRecordLeftAtItsIdsKeyIsRemovedAndPurged()
    {
        QFETCH(bool, fileThere);
        OfflineDownloadRecord left;
        left.streamId = 9;
        left.status = "completed";
        left.playlistIdentity = QStringLiteral("a1");
        left.localPath = QDir(root()).filePath(left.fileStem() + QStringLiteral(".mp4"));
        if (fileThere) {
            QFile file(*left.localPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("media");
        }
        QVERIFY(runTask(repo().put("p1", "vod_9", left)).ok());
        if (fileThere)
            QVERIFY(runTask(m_notifier->removeDownload(left.identity())).ok());
        else
            QVERIFY(runTask(m_notifier->reloadNow()).ok());
        QVERIFY(runTask(repo().listForProfile("p1")).value->isEmpty());
        QVERIFY(m_notifier->state().isEmpty());
        QVERIFY(!QFile::exists(*left.localPath));
    }

    void unsafeInputsAreRefused()
    {
        startMovie(1, "../../x", kUrl);
        QCOMPARE(m_fake.calls.size(), size_t(1));
        QCOMPARE(QFileInfo(m_fake.call(0)->path).fileName(), QStringLiteral("vod_1.mp4"));
        for (const char *url : {"file:///etc/passwd", "", "rtmp://host/x"})
            startMovie(2, "mp4", url);
        QCOMPARE(m_fake.calls.size(), size_t(1));

        // A record naming a file outside the download folders never has it deleted.
        QTemporaryDir outside;
        const QString victim = outside.filePath("keep.txt");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        OfflineDownloadRecord bad;
        bad.streamId = 3;
        bad.status = "completed";
        bad.localPath = victim;
        bad.posterLocalPath = victim;
        QVERIFY(runTask(repo().put("p1", "vod_3", bad)).ok());
        QVERIFY(runTask(m_notifier->removeDownload("vod_3")).ok());
        QVERIFY(QFile::exists(victim));
        QVERIFY(!stored("p1", "vod_3"));
    }

    // Another profile's complete file is reused, and no flow of this profile deletes it.
    void filesSharedWithAnotherProfileSurvive()
    {
        const QString media = QDir(root()).filePath("vod_812.mkv");
        QFile file(media);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'm'));
        file.close();
        OfflineDownloadRecord theirs;
        theirs.streamId = 812;
        theirs.status = "completed";
        theirs.localPath = media;
        QVERIFY(runTask(repo().put("p2", "vod_812", theirs)).ok());

        startMovie(); // fails
        QCOMPARE(*runTask(m_fake.call(0)->options.mayDiscardFile(media)).value, false);
        m_fake.call(0)->fail(std::make_exception_ptr(DownloadError(DownloadErrorKind::Connection, "x")));
        settle();
        QCOMPARE(stored("p1", "vod_812")->status, QStringLiteral("failed"));
        QVERIFY(QFile::exists(media));

        startMovie(); // the server says 416: complete at once, naming the same file
        m_fake.call(1)->result = 5000;
        m_fake.call(1)->finish();
        settle();
        QCOMPARE(stored("p1", "vod_812")->localPath, std::optional(media));
        QVERIFY(runTask(m_notifier->removeDownload("vod_812")).ok());
        QVERIFY(QFile::exists(media));
        QVERIFY(!stored("p1", "vod_812"));
        QVERIFY(stored("p2", "vod_812"));
    }

    // Keys name ids, and another playlist may reuse an id for another title: a start whose key
    // holds another title's live download starts nothing, keeps that record and its file, and
    // says why; the same title saved from another playlist is simply there already.
    void anIdHeldByAnotherTitleIsKeptAndSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("heldTitle");
        QTest::addColumn<QString>("heldStatus");
        QTest::addColumn<bool>("refused");
        QTest::addRow("another film, saved") << "vod"
                                             << "Harbour Lights"
                                             << "completed" << true;
        QTest::addRow("another film, downloading") << "vod"
                                                   << "Harbour Lights"
                                                   << "downloading" << true;
        QTest::addRow("another show's episode, saved") << "series_episode"
                                                       << "Glass Valley - Pilot"
                                                       << "completed" << true;
        QTest::addRow("the same film from another playlist") << "vod"
                                                             << "Movie 812"
                                                             << "completed" << false;
        QTest::addRow("the same episode from another playlist") << "series_episode"
                                                                << "Dark Harbour - Pilot"
                                                                << "completed" << false;
    }
    void anIdHeldByAnotherTitleIsKeptAndSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, heldTitle);
        QFETCH(QString, heldStatus);
        QFETCH(bool, refused);
        const bool movieKind = kind == u"vod";
        const QString key = movieKind ? QStringLiteral("vod_812") : QStringLiteral("ep_812");
        QVERIFY(QDir().mkpath(root()));
        const QString media = QDir(root()).filePath(key + QStringLiteral(".mkv"));
        QFile file(media);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'm'));
        file.close();
        OfflineDownloadRecord held;
        held.contentKind = kind;
        held.streamId = 812;
        if (!movieKind)
            held.seriesId = 30;
        held.title = heldTitle;
        held.status = heldStatus;
        held.progress = heldStatus == u"completed" ? 1.0 : 0.4;
        held.localPath = media;
        held.playlistIdentity = QStringLiteral("another playlist");
        held.updatedAtMs = 5;
        QVERIFY(runTask(repo().put("p1", key, held)).ok());

        QSignalSpy said(m_notifier, &OfflineDownloadsNotifier::startRefused);
        if (movieKind) {
            startMovie();
        } else {
            runDetached(m_notifier->startSeriesEpisodeDownload(
                            812, "Pilot", "mkv", std::nullopt, 77, "Dark Harbour", "https://h.test/series/u/p/812.mkv"),
                "test");
            settle();
        }
        QCOMPARE(m_fake.calls.size(), size_t(0));
        QCOMPARE(stored("p1", key), std::optional(held));
        QVERIFY(QFile::exists(media));
        QCOMPARE(said.size(), refused ? 1 : 0);
        if (refused) {
            QVERIFY(said.first().first().toString().contains(heldTitle));
            QCOMPARE(said.first().at(1).toString(), key);
        }
        QFile::remove(media);
    }

    // The catalog's values handed with the movie stay in its record and in the movie the
    // Downloads pill makes of it, which is that download's own title.
    void aMovieRecordKeepsTheCatalogsValues()
    {
        Movie film = movie(812, QStringLiteral("Le Voyage Sauvage 2026 SD"));
        film.genre = QStringLiteral("Aventure");
        film.duration = QStringLiteral("01:41:00");
        film.year = QStringLiteral("2026");
        film.plot = QStringLiteral("A crossing.");
        runDetached(m_notifier->startVodDownload(QStringLiteral("mkv"), film, kUrl), "test");
        settle();
        m_fake.call(0)->complete("media");
        settle();
        const auto record = stored("p1", "vod_812");
        QCOMPARE(record->genre, film.genre);
        QCOMPARE(record->duration, film.duration);
        QCOMPARE(record->year, film.year);
        QCOMPARE(record->plot, film.plot);
        const Movie listed = offlineDownloadMovie(*record);
        QCOMPARE(listed.genre, film.genre);
        QCOMPARE(listed.duration, film.duration);
        const TitleIdentity shown = offlineShownMovieIdentity(listed, {*record}, QStringLiteral("open"));
        QCOMPARE(shown, record->identity());
        QCOMPARE(offlineShownMovieIdentity(film, {*record}, QStringLiteral("open")).playlist,
            std::optional<QString>(QStringLiteral("open")));
    }

    void episodesAndPostersWithoutImage()
    {
        m_fake.posterFetched = false;
        runDetached(m_notifier->startSeriesEpisodeDownload(
                        40512, "Pilot", "mp4", std::nullopt, 77, "Dark Harbour", "https://h.test/series/u/p/40512.mp4"),
            "test");
        settle();
        QCOMPARE(m_fake.posterRequests, 0);
        m_fake.call(0)->complete("ep");
        settle();
        const auto record = stored("p1", "ep_40512");
        QCOMPARE(record->contentKind, QStringLiteral("series_episode"));
        QCOMPARE(record->title, QStringLiteral("Dark Harbour - Pilot"));
        QCOMPARE(record->seriesId, std::optional<std::int64_t>(77));
        QVERIFY(!record->posterLocalPath);
    }

    void playerLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("resume");
        QTest::addColumn<QString>("location");
        QTest::addRow("Amélie & co") << "/m/vod_812.mkv"
                                     << "movie" << QStringLiteral("Amélie & co") << "" << qint64(812) << qint64(0)
                                     << "/player/movie/812?ext=mkv&title=Am%C3%A9lie%20%26%20co&poster=&resume=0";
        QTest::addRow("poster and resume")
            << "/m/ep_812"
            << "series"
            << "A - B (1)!"
            << "http://i/p.png?x=1" << qint64(812) << qint64(65000)
            << "/player/series/812?ext=mp4&title=A%20-%20B%20(1)!&poster=http%3A%2F%2Fi%2Fp.png%3Fx%3D1&resume=65000";
        QTest::addRow("ids above 2^31") << "/m/ep_3000000001.mkv"
                                        << "series"
                                        << "T"
                                        << "" << qint64(3000000001LL) << qint64(2500000000LL)
                                        << "/player/series/3000000001?ext=mkv&title=T&poster=&resume=2500000000";
    }
    void playerLocation()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(qint64, id);
        QFETCH(qint64, resume);
        const OfflinePlaybackArgs args(
            path, type, id, title, poster.isEmpty() ? std::nullopt : std::optional(poster), resume);
        QString location;
        QVariant extra;
        m_notifier->pushOfflinePlayer(args, [&](const QString &l, const QVariant &e) {
            location = l;
            extra = e;
        });
        QTEST(location, "location");
        QCOMPARE(extra.value<OfflinePlaybackArgs>(), args);
    }
};

QTEST_GUILESS_MAIN(DownloadNotifierTest)
#include "tst_download_notifier.moc"
