// The player notifier on the libmpv engine (null video and audio) against the Xtream stand-in
// and the account stand-in: a movie at a resume position, a live channel, an episode of an M3U
// playlist and a downloaded file each play with a growing position; leaving leaves no engine
// and pushes the history to the account.

#include "account_stand_in.h"
#include "player_media.h"
#include "player_test_fixture.h"

#include "core/backend/backend_client.h"
#include "core/backend/local_storage_account_store.h"
#include "core/backend/remote_sync_service.h"
#include "core/offline/offline_paths.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "features/player/engine/mpv_playback_engine.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Real engines with null outputs, each kept track of.
struct MpvEngines {
    QList<QPointer<PlaybackEngine>> made;

    PlaybackEngineFactory factory()
    {
        return [this](const PlaybackEngineOptions &options) {
            MpvPlaybackEngineConfig config;
            config.bufferBytes = options.live ? std::nullopt : options.bufferBytes;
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
        const QString shard
            = store->categoryShardPath(kPlayerProfile, QStringLiteral("series_info"), QStringLiteral("301"));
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

QTEST_GUILESS_MAIN(TestPlayerNotifierMedia)
#include "tst_player_notifier_media.moc"
