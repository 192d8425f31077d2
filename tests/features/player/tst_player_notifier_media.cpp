// The player notifier on the libmpv engine (null video and audio) against the Xtream stand-in
// and the account stand-in: a movie at a resume position, a live channel, an episode of an M3U
// playlist and a downloaded file each play with a growing position; leaving leaves no engine
// and pushes the history to the account. Recovery on the real engine: a copy whose file is cut
// short mid-film is reopened twice, then the other copy plays; a film whose container states a
// few seconds more than it holds ends at its end; a film whose every copy is cut (MP4 and
// MPEG-TS) walks them all to a clear give-up. An episode whose seek cannot be made still ends,
// and the next one is offered.

#include "account_stand_in.h"
#include "player_media.h"
#include "player_test_fixture.h"

#include "catalog_fixture_files.h"
#include "core/backend/backend_client.h"
#include "core/backend/local_storage_account_store.h"
#include "core/backend/remote_sync_service.h"
#include "core/offline/offline_paths.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_recovery.h"
#include "features/player/state/vod_interruption.h"
#include "shared/player/series_playback_queue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Real engines with null outputs, each kept track of.
struct MpvEngines {
    QList<QPointer<PlaybackEngine>> made;
    std::optional<qint64> bufferBytes; // instead of the stored size, for on-demand engines

    PlaybackEngineFactory factory()
    {
        return [this](const PlaybackEngineOptions &options) {
            MpvPlaybackEngineConfig config;
            config.bufferBytes = options.live ? std::nullopt : bufferBytes ? bufferBytes : options.bufferBytes;
            config.live = options.live;
            config.videoOutput = QStringLiteral("null");
            config.audioOutput = QStringLiteral("null");
            auto engine = std::make_unique<MpvPlaybackEngine>(config);
            made.append(engine.get());
            return std::unique_ptr<PlaybackEngine>(std::move(engine));
        };
    }
    int alive() const { return aliveEngines(made); }
};

} // namespace

class TestPlayerNotifierMedia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void playsAndLeaves_data();
    void playsAndLeaves();
    void copyCutShort_data();
    void copyCutShort();
    void episodeEndsAfterASeekThatCannotBeMade();
    void aDownloadPlayedToItsEndIsWatched_data();
    void aDownloadPlayedToItsEndIsWatched();
};

void TestPlayerNotifierMedia::playsAndLeaves_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("streamId");
    QTest::addColumn<qint64>("resumeMs");
    QTest::addColumn<bool>("historyExpected");

    QTest::addRow("movie at a resume position") << "movie"
                                                << "movie" << qint64(201) << qint64(6000) << true;
    QTest::addRow("live channel") << "live"
                                  << "live" << qint64(101) << qint64(0) << false;
    QTest::addRow("episode of an M3U playlist") << "m3u episode"
                                                << "series" << qint64(3011) << qint64(0) << true;
    QTest::addRow("downloaded file") << "download"
                                     << "movie" << qint64(205) << qint64(4000) << true;
}

void TestPlayerNotifierMedia::playsAndLeaves()
{
    QFETCH(QString, what);
    QFETCH(QString, type);
    QFETCH(qint64, streamId);
    QFETCH(qint64, resumeMs);
    QFETCH(bool, historyExpected);

    // Storage with a profile linked to the stand-in account's demo profile, signed in.
    ScopedLocalStorage scoped;
    QVERIFY(scoped.open(false));
    LocalStorage &storage = *scoped.local;
    Scope &scope = *scoped.scope;
    AccountStandIn account;
    QVERIFY(account.listen());
    ViewerProfile profile;
    profile.id = kPlayerProfile;
    profile.name = QStringLiteral("Viewer");
    profile.remoteId = QString::fromLatin1(AccountStandIn::kDemoProfileId);
    QVERIFY(runTask(storage.upsertViewerProfile(profile)).ok());
    activeProfileIdProvider(scope)->activate(kPlayerProfile, storage);
    const auto [access, refresh] = account.issueTokens(QString::fromLatin1(AccountStandIn::kDemoEmail));
    QVERIFY(runTask(storage.saveBackendSession(
                        BackendSession::fromTokens(access, refresh, QString::fromLatin1(AccountStandIn::kDemoEmail))))
                .ok());
    LocalStorageAccountStore accountStore(storage);
    OrvanelBackendClient client(account.baseUrl().toString(), accountStore);
    auto *sync = new OrvanelRemoteSyncService(storage, client, &scope);
    installRemoteSyncService(scope, sync);

    XtreamStandIn xtream;
    xtream.setMediaDir(playerMediaDir());
    QVERIFY(xtream.listen());
    if (what == QLatin1String("m3u episode")) {
        credentialProvider(scope)->set(Credential::m3uList(xtream.m3uUrl()));
        // The episode as the catalog build stores it for an M3U playlist: its own address.
        const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
        QVERIFY(store);
        const QString shard = CatalogFixtureFiles::of(*store, kPlayerProfile)
                                  .shardPath(QStringLiteral("series_info"), QStringLiteral("301"));
        QVERIFY(QDir().mkpath(QFileInfo(shard).absolutePath()));
        QFile file(shard);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"info":{"series_id":301},"episodes":{"2":[{"id":"3011","direct_url":"%1"}]}})")
                       .arg(xtream.streamUrl(QStringLiteral("series"), 3011, QStringLiteral("ts")))
                       .toUtf8()
            + '\n');
    } else {
        credentialProvider(scope)->set(
            Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
    }

    MpvEngines engines;
    auto *player = new PlayerNotifier(scope, engines.factory());
    scope.override(playerProviderKey, player);

    TaskResult<void> opened;
    if (what == QLatin1String("download")) {
        const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_205.ts");
        QFile::remove(path);
        QVERIFY(QFile::copy(playerMediaDir() + QStringLiteral("/movie.ts"), path));
        auto local = runTask(player->openLocalFile(path, QStringLiteral("ts"), std::nullopt, resumeMs, streamId,
                                 QStringLiteral("Nuit Blanche"), type),
            20000);
        QVERIFY2(local.ok(), qPrintable(local.errorText()));
        QVERIFY(*local.value);
    } else {
        PlayerOpenOptions options;
        if (type == QLatin1String("series"))
            options.seriesId = 301;
        opened = runTask(player->openStream(type, QString::number(streamId), QStringLiteral("ts"),
                             QStringLiteral("Title"), std::nullopt, resumeMs, options),
            20000);
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    }

    PlaybackEngine *engine = player->engine();
    QVERIFY(engine);
    QCOMPARE(engines.alive(), 1);
    // Playing: the position grows past where it started (the resume position for on-demand).
    QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 0us, 15000);
    const PlaybackMicros first = engine->position();
    QTRY_VERIFY_WITH_TIMEOUT(engine->position() >= first + 500ms, 15000);
    if (resumeMs > 0)
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() >= std::chrono::milliseconds(resumeMs), 15000);

    const auto history = WatchHistoryStore(storage).getWatchHistory();
    bool found = false;
    for (const QVariantMap &entry : history)
        found = found
            || (entry.value(QStringLiteral("type")).toString() == type
                && entry.value(QStringLiteral("id")).toLongLong() == streamId);
    QCOMPARE(found, historyExpected);

    account.clearLog();
    QVERIFY(runTask(player->disposePlayer(), 10000).ok());
    QVERIFY(!player->engine());
    QVERIFY(!player->state());
    QTRY_COMPARE_WITH_TIMEOUT(engines.alive(), 0, 5000);
    const QString historyPath = QStringLiteral("/profiles/") + QString::fromLatin1(AccountStandIn::kDemoProfileId)
        + QStringLiteral("/history");
    const auto historyPuts = [&] {
        int n = 0;
        for (const HttpRequest &r : account.requests())
            n += r.path == historyPath ? 1 : 0;
        return n;
    };
    if (historyExpected) {
        QTRY_VERIFY_WITH_TIMEOUT(historyPuts() > 0, 10000);
    } else {
        QTest::qWait(300);
        QCOMPARE(historyPuts(), 0);
    }
}

// Two copies of a movie; the first is broken in one of two ways. "cut": its file (movie.mp4,
// 20 s) ends at a fixed byte while its headers still state the whole file, so that every
// engine runs out there, far from the stated end. "overstated": its container (multitrack.mkv)
// states a length 8 s longer than its film, so that its own end looks cut short.
void TestPlayerNotifierMedia::copyCutShort_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<qint64>("resumeMs");
    // Requests each engine of a copy cut everywhere may make: MPEG-TS is searched backwards
    // from its stated end, once for its length and once for each seek, every read past the
    // cut tried once more; a file that states its length is read forward only.
    QTest::addColumn<int>("requestsPerEngine");
    QTest::addRow("cut 17 s before its stated end: a reopen stops at the cut, then the other copy")
        << "cut" << qint64(0) << 0;
    QTest::addRow("stated 8 s longer than its film: ends at its end") << "overstated" << qint64(6000) << 0;
    // Every copy cut at an eighth: each is reopened once, stops at the same cut, then the next;
    // none is tried again, and the walk ends in a clear "given up" the screen can tell. A reopen
    // at the cut asks for bytes that never come: its stop there is the cut, not the film's end.
    QTest::addRow("every copy cut, length stated by the container") << "all cut mp4" << qint64(0) << 8;
    QTest::addRow("every copy cut, length read from the data") << "all cut ts" << qint64(0) << 44;
}

void TestPlayerNotifierMedia::copyCutShort()
{
    QFETCH(QString, fault);
    QFETCH(qint64, resumeMs);
    QFETCH(int, requestsPerEngine);
    const bool cut = fault == QLatin1String("cut");
    const bool allCut = fault.startsWith(QLatin1String("all cut"));
    const QString allCutExt = fault.section(QLatin1Char(' '), 2);

    FakeClock clock; // outlives the scope: the player's and recovery's timers run on it
    ScopedLocalStorage scoped;
    QVERIFY(scoped.open(true, kPlayerProfile));
    Scope &scope = *scoped.scope;
    XtreamStandIn xtream;
    xtream.setMediaDir(playerMediaDir());
    QVERIFY(xtream.listen());
    credentialProvider(scope)->set(
        Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
    TestHttpServer overstating;

    QList<PlaybackSourceOption> copies;
    const QList<qint64> ids = allCut ? QList<qint64> {201, 202, 203} : QList<qint64> {201, 202};
    const QString ext = allCut ? allCutExt : QStringLiteral("mp4");
    for (const qint64 id : ids) {
        PlaybackSourceOption option;
        option.streamId = id;
        option.name = QStringLiteral("Copy ") + QString::number(id);
        option.ext = ext;
        option.url = xtream.streamUrl(QStringLiteral("movie"), id, ext);
        copies.append(option);
    }
    if (allCut) {
        const qint64 size = QFileInfo(playerMediaDir() + QStringLiteral("/movie.") + ext).size();
        QVERIFY(size > 0);
        xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::cutAt(size / 8));
    } else if (cut) {
        // An eighth of the bytes: about 2.5 s of the 20.
        const qint64 size = QFileInfo(playerMediaDir() + QStringLiteral("/movie.mp4")).size();
        QVERIFY(size > 0);
        xtream.setFault(QStringLiteral("/movie/201"), FaultSwitch::cutAt(size / 8));
    } else {
        QFile file(playerMediaDir() + QStringLiteral("/multitrack.mkv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = withStatedLengthLonger(file.readAll(), 8000);
        QVERIFY(!data.isEmpty());
        overstating.route(QStringLiteral("/long.mkv"),
            [data](const HttpRequest &request) { return HttpReply::ranged(request, data, "video/x-matroska"); });
        QVERIFY(overstating.listen());
        copies[0].ext = QStringLiteral("mkv");
        copies[0].url = overstating.baseUrl().resolved(QUrl(QStringLiteral("/long.mkv"))).toString();
    }

    MpvEngines engines;
    auto *player = new PlayerNotifier(scope, engines.factory(), clock);
    scope.override(playerProviderKey, player);
    auto *recovery = new PlaybackRecovery(scope, clock);
    installPlayerRecovery(scope, recovery);
    const auto opened = runTask(player->_openVodSourceOption(copies.first(), std::nullopt, resumeMs, 0, copies,
                                    QStringLiteral("Title"), QStringLiteral("movie")),
        20000);
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));

    // The clock keeps pace with real time while the picture moves, and runs ahead while
    // playback is stopped or its picture has stood still for a second (libmpv waiting on a
    // server that sends nothing more), so that the watchdog's ticks and the cooldown pass
    // without waiting for them.
    const PlaybackEngine *watched = nullptr;
    PlaybackMicros lastPosition {0};
    QElapsedTimer still;
    still.start();
    const auto driveUntil = [&](const std::function<bool()> &done, int realMs) {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < realMs) {
            QTest::qWait(20);
            const PlaybackEngine *engine = player->engine();
            if (engine != watched || (engine && engine->position() != lastPosition)) {
                watched = engine;
                lastPosition = engine ? engine->position() : PlaybackMicros {0};
                still.restart();
            }
            const bool standing = engine && engine->videoParams().hasVideo() && still.elapsed() >= 1000;
            clock.advance(Millis(engine && engine->playing() && !standing ? 20 : 250));
        }
        return done();
    };
    const auto streamId = [player] { return player->state() ? player->state()->streamId() : -1; };

    if (allCut) {
        QList<qint64> walked;
        connect(player, &PlayerNotifier::stateChanged, player, [&] {
            if (player->state() && (walked.isEmpty() || walked.constLast() != player->state()->streamId()))
                walked.append(player->state()->streamId());
        });
        QSignalSpy gaveUp(player, &PlayerNotifier::vodRecoveryGaveUp);
        QVERIFY2(driveUntil([&] { return !gaveUp.isEmpty(); }, 120000),
            qPrintable(QStringLiteral("engines %1, walked %2").arg(engines.made.size()).arg(walked.size())));
        QCOMPARE(walked, (QList<qint64> {201, 202, 203}));
        QCOMPARE(engines.made.size(), 6); // each copy: its open and one reopen, stopped at the same cut
        QCOMPARE(player->failedMovieSourceIds(), (QSet<qint64> {201, 202, 203}));
        QVERIFY(recovery->vodGivenUp());
        QVERIFY(!vodInterruptionProvider(scope)->state().active);
        // It stays given up: no engine, decision or interruption more while the clock runs on.
        const int requestsAtEnd = xtream.requests().size();
        bool interruptedAgain = false;
        const QMetaObject::Connection watch = connect(vodInterruptionProvider(scope), &VodInterruptionNotifier::changed,
            player, [&] { interruptedAgain = interruptedAgain || vodInterruptionProvider(scope)->state().active; });
        driveUntil([] { return false; }, 2000);
        disconnect(watch);
        QCOMPARE(engines.made.size(), 6);
        QCOMPARE(gaveUp.size(), 1);
        QVERIFY(!interruptedAgain);
        QCOMPARE(xtream.requests().size(), requestsAtEnd);
        // Each engine asks a bounded number of times for what the server never sends.
        int movieRequests = 0;
        for (const HttpRequest &r : xtream.requests())
            movieRequests += r.path.startsWith(QLatin1String("/movie/")) ? 1 : 0;
        QVERIFY2(movieRequests <= 6 * requestsPerEngine, qPrintable(QString::number(movieRequests)));
        // A few seconds of each copy are no share of the film worth keeping.
        for (const QVariantMap &entry : WatchHistoryStore(*scoped.local).getWatchHistory())
            QVERIFY2(entry.value(QStringLiteral("progress")).toDouble() < 0.2,
                qPrintable(entry.value(QStringLiteral("progress")).toString()));
        return;
    }

    if (cut) {
        QVERIFY(driveUntil([&] { return streamId() == 202; }, 30000));
        QCOMPARE(engines.made.size(), 3); // the open, a reopen that stops at the same cut, the other copy
        QCOMPARE(player->failedMovieSourceIds(), (QSet<qint64> {201}));
        // The other copy plays on from the cut.
        PlaybackEngine *engine = player->engine();
        QVERIFY(driveUntil([&] { return engine->position() > 4s; }, 15000));
        QVERIFY(engine->playing());
        return;
    }

    // Its data ends at the film's end, before the stated length: reopened once, that engine
    // stops at the same place, and is left there (no notice, no other copy).
    QVERIFY(driveUntil([&] { return player->engine() && player->engine()->endedShort(); }, 20000));
    const PlaybackMicros endAt = player->engine()->position();
    QVERIFY(driveUntil([&] { return engines.made.size() == 2 && player->engine()->endedShort(); }, 20000));
    const PlaybackMicros difference = player->engine()->position() - endAt;
    QVERIFY2(difference < 2s && difference > -2s, qPrintable(QString::number(difference.count())));
    driveUntil([] { return false; }, 1500); // some 18 s on the clock: three ticks and the cooldown
    QCOMPARE(engines.made.size(), 2);
    QCOMPARE(streamId(), qint64(201));
    QVERIFY(player->failedMovieSourceIds().isEmpty());
    QVERIFY(!vodInterruptionProvider(scope)->state().active);
    QVERIFY(recovery->vodStoppedAtItsEnd(*player));
}

// An episode from a server without range requests, on a cache too small to hold the seek's
// target: the viewer's seek cannot be made, and the episode plays on to its end. That end is
// told: written to the history as watched to the end, and the next episode is offered, whose
// countdown then plays it.
void TestPlayerNotifierMedia::episodeEndsAfterASeekThatCannotBeMade()
{
    constexpr qint64 kSeries = 301;
    FakeClock clock;
    ScopedLocalStorage scoped;
    QVERIFY(scoped.open(true, kPlayerProfile));
    Scope &scope = *scoped.scope;
    XtreamStandIn xtream;
    xtream.setMediaDir(playerMediaDir());
    QVERIFY(xtream.listen());
    xtream.setFault(QStringLiteral("/series/"), FaultSwitch::rangeIgnored());
    credentialProvider(scope)->set(
        Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
    QList<SeriesEpisodeQueueEntry> queue;
    for (const int episode : {1, 2}) {
        SeriesEpisodeQueueEntry entry;
        entry.episodeId = QString::number(3010 + episode);
        entry.containerExtension = QStringLiteral("ts");
        entry.title = QStringLiteral("Episode ") + QString::number(episode);
        entry.seasonNumber = 1;
        entry.displaySeason = 1;
        entry.displayEpisode = episode;
        queue.append(entry);
    }
    seriesPlaybackQueueProvider(scope)->startQueue(queue, std::nullopt, kSeries, QStringLiteral("Coast"), 0);

    MpvEngines engines;
    engines.bufferBytes = 65536;
    auto *player = new PlayerNotifier(scope, engines.factory(), clock);
    scope.override(playerProviderKey, player);
    installPlayerRecovery(scope, new PlaybackRecovery(scope, clock));
    PlayerOpenOptions options;
    options.seriesId = kSeries;
    const auto opened = runTask(player->openStream(QStringLiteral("series"), QStringLiteral("3011"),
                                    QStringLiteral("ts"), QStringLiteral("Coast"), std::nullopt, 0, options),
        20000);
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    PlaybackEngine *engine = player->engine();
    QVERIFY(engine);

    NextUpMonitor nextUp;
    QList<int> played;
    nextUp.setPlayer(player);
    nextUp.setHost(
        NextUpHost {[] { return false; }, [] { return false; }, [] {}, [&](int index) { played.append(index); }});
    nextUp._attachNextUpMonitor(engine, QStringLiteral("series"), kSeries);
    QStringList errors;
    connect(engine, &PlaybackEngine::errorOccurred, player, [&](const QString &e) { errors.append(e); });

    // The player's clock keeps pace with real time.
    const auto runUntil = [&](const std::function<bool()> &done, int realMs) {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < realMs) {
            QTest::qWait(20);
            clock.advance(Millis(20));
        }
        return done();
    };
    QVERIFY(runUntil([&] { return engine->position() > 1500ms; }, 20000));
    player->seekTo(15s);
    QVERIFY2(runUntil([&] { return !engine->playing() && engine->position() > 19s; }, 40000),
        qPrintable(QString::number(engine->position().count())));
    // mpv's refusal of the seek is no error the viewer is told of.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    runUntil([] { return false; }, 500);
    QVERIFY(engine->playedToEnd());
    QCOMPARE(engines.made.size(), 1); // the recovery took the end for none of its own
    QVERIFY(!vodInterruptionProvider(scope)->state().active);
    std::optional<QVariantMap> entry;
    for (const QVariantMap &e : WatchHistoryStore(*scoped.local).getWatchHistory()) {
        if (e.value(QStringLiteral("id")).toLongLong() == 3011)
            entry = e;
    }
    QVERIFY(entry);
    QCOMPARE(entry->value(QStringLiteral("progress")).toDouble(), 1.0);

    QVERIFY(nextUp.prompt());
    QCOMPARE(nextUp.prompt()->kind, NextUpKind::autoNext);
    QCOMPARE(nextUp.prompt()->nextIndex, 1);
    clock.advance(std::chrono::seconds(kNextUpCountdownSeconds));
    QCOMPARE(played, QList<int> {1});
}

// A downloaded file is whole: the demuxer reading it to its end before playback gets there is
// no cut, and a play to its end is written as watched.
void TestPlayerNotifierMedia::aDownloadPlayedToItsEndIsWatched_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addRow("ts") << QStringLiteral("movie.ts") << qint64(20000);
    QTest::addRow("mp4") << QStringLiteral("movie.mp4") << qint64(20000);
    QTest::addRow("mkv") << QStringLiteral("multitrack.mkv") << qint64(10000);
}

void TestPlayerNotifierMedia::aDownloadPlayedToItsEndIsWatched()
{
    QFETCH(QString, media);
    QFETCH(qint64, lengthMs);
    ScopedLocalStorage scoped;
    QVERIFY(scoped.open(true, kPlayerProfile));
    Scope &scope = *scoped.scope;
    MpvEngines engines;
    auto *player = new PlayerNotifier(scope, engines.factory());
    scope.override(playerProviderKey, player);
    installPlayerRecovery(scope, new PlaybackRecovery(scope));
    const QString ext = QFileInfo(media).suffix();
    const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_206.") + ext;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QVERIFY(QFile::copy(playerMediaDir() + u'/' + media, path));
    const auto opened = runTask(player->openLocalFile(path, ext, std::nullopt, lengthMs - 4000, 206,
                                    QStringLiteral("Nuit Blanche"), QStringLiteral("movie")),
        20000);
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    PlaybackEngine *engine = player->engine();
    QVERIFY(engine);
    QTRY_VERIFY_WITH_TIMEOUT(engine->playedToEnd(), 20000);
    QVERIFY(runTask(player->disposePlayer(), 10000).ok());
    std::optional<QVariantMap> entry;
    for (const QVariantMap &e : WatchHistoryStore(*scoped.local).getWatchHistory()) {
        if (e.value(QStringLiteral("id")).toLongLong() == 206)
            entry = e;
    }
    QVERIFY(entry);
    QCOMPARE(entry->value(QStringLiteral("progress")).toDouble(), 1.0);
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(TestPlayerNotifierMedia)
#include "tst_player_notifier_media.moc"
