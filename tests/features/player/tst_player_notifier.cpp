// The player notifier over scripted engines and a fake clock: the one-engine rule under
// overlapping opens and disposals, what each kind of playlist and stream opens, local files
// and their folders, progress saving, the remembered volume and seek bursts.

#include "player_test_fixture.h"

#include "catalog_fixture_files.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/playlist_identity.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_paths.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "features/player/seek_feedback.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// The list comes in by value, so the coroutine frame holds its own copy. The lambdas that call
// this pass their captured list and return the task at once, so the task does not depend on the
// capture staying alive.
QCoro::Task<QList<StreamItem>> giveChannels(QList<StreamItem> channels)
{
    co_return channels;
}

QCoro::Task<QList<Movie>> giveMovies(QList<Movie> movies)
{
    co_return movies;
}

// Replaces the raw live catalog in the scope with one that delivers exactly these channels. An
// empty list still counts as a loaded catalog, which liveOptionsFromTheCatalog relies on to tell
// "loaded" from "still loading".
void installRawLive(Scope &scope, const QList<StreamItem> &channels)
{
    scope.override(catalog_view_keys::liveStreamsCatalogRaw,
        new LiveListProvider([channels](ViewRun) { return giveChannels(channels); }, &scope));
}

// The movie counterpart of installRawLive. M3U movies take their address from this catalog, so a
// test must install it before it opens one by id.
void installRawMovies(Scope &scope, const QList<Movie> &movies)
{
    scope.override(catalog_view_keys::vodMoviesCatalogRaw,
        new MovieListProvider([movies](ViewRun) { return giveMovies(movies); }, &scope));
}

// Builds a channel whose only address is directUrl. An empty url is a valid input here: it makes
// an entry the catalog lists but which has nothing to play.
StreamItem channel(qint64 id, const QString &url)
{
    StreamItem item;
    item.streamId = id;
    item.name = QStringLiteral("Channel ") + QString::number(id);
    item.directUrl = url;
    return item;
}

Movie movie(qint64 id, const QString &url)
{
    Movie item;
    item.streamId = id;
    item.name = QStringLiteral("Movie ") + QString::number(id);
    item.directUrl = url;
    return item;
}

// The series_info shard of series 301 in the open profile's catalog folder.
bool writeSeriesShard(const QByteArray &lines)
{
    // Without an open catalog store there is no folder to write to, so the helper answers false
    // and the caller's QVERIFY stops the test there instead of at a puzzling empty address later.
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    if (!store)
        return false;
    const QString path = CatalogFixtureFiles::of(*store, kPlayerProfile)
                             .shardPath(QStringLiteral("series_info"), QStringLiteral("301"));
    // QFile does not create parent folders, so the shard's folder has to exist before the open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Comparing the byte count catches a short write as well as a failed one. The local QFile
    // flushes and closes when it goes out of scope, so the shard is on disk by the time the caller
    // opens an episode.
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size();
}

// Ranked options handed out by the source-option seam.
class FixedSourceOptions final : public PlayerSourceOptionsSource {
public:
    // Returned unchanged for whatever channel is asked about, best first. The order matters: the
    // player is expected to take index 0 unless the source is pinned.
    QList<PlaybackSourceOption> ranked;
    // Counts the fills asked for after an open. The test uses it to tell the two routes apart: 0
    // when the options were there at the open, 1 when the catalog was still loading.
    int liveFills = 0;
    QList<PlaybackSourceOption> liveSourceOptions(qint64, const QString &, const QString &) override { return ranked; }
    // Only counts the call and leaves the player's options as they are, so the option list checked
    // after the open is the one the open itself produced.
    QCoro::Task<> populateLiveSourceOptions(PlayerNotifier &, qint64) override
    {
        ++liveFills;
        co_return;
    }
    QCoro::Task<> populateMovieSourceOptions(PlayerNotifier &, QString, qint64) override { co_return; }
    QCoro::Task<> populateSeriesSourceOptions(PlayerNotifier &, qint64) override { co_return; }
};

// Builds a source option with a fixed "ts" extension. Tests that switch to such an option are
// steered by its url, which is what the engine is expected to open.
PlaybackSourceOption option(qint64 id, const QString &url)
{
    PlaybackSourceOption o;
    o.streamId = id;
    o.name = QStringLiteral("Option ") + QString::number(id);
    o.ext = QStringLiteral("ts");
    o.url = url;
    return o;
}

// Stores a completed download of movie 201, its file at `path`, made under `playlist`.
bool storeDownload(PlayerFixture &f, const QString &path, const QString &title, const QString &playlist)
{
    // The record ties three things together: the title's id, the file on disk and the playlist it
    // came from. The player can only learn the playlist of a local file from such a record, since
    // openLocalFile is given a path and an id but no playlist.
    OfflineDownloadRecord record;
    record.streamId = 201;
    record.title = title;
    record.ext = QStringLiteral("mkv");
    record.localPath = path;
    record.status = QStringLiteral("completed");
    record.playlistIdentity = playlist;
    // Runs the write to its end before returning, so a caller can open the file right afterwards
    // and find the record. Any failure is folded into false.
    return runTask(OfflineDownloadRepository(f.storage()).put(kPlayerProfile, record.innerKey(), record)).ok();
}

// Cuts to whole milliseconds, towards zero. The expected values in the tables are whole
// milliseconds, so a boundary such as 569999 comes through exactly and is not blurred into 570000.
qint64 ms(PlaybackMicros value)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot once
// for each row of that table. The class keeps no fields: a test that needs a player builds its own
// PlayerFixture on the stack, so no engine, history or clock time carries over from one row to the
// next.
class TestPlayerNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneEngineSurvivesOverlaps_data();
    void oneEngineSurvivesOverlaps();
    void disposingTwiceIsHarmless();
    void leavingRefreshesAndPushesHistory_data();
    void leavingRefreshesAndPushesHistory();

    void opensEachPlaylistAndKind_data();
    void opensEachPlaylistAndKind();
    void openFailures_data();
    void openFailures();
    void liveOptionsFromTheCatalog_data();
    void liveOptionsFromTheCatalog();
    void movieOpenWritesHistoryUnlessIncognito_data();
    void movieOpenWritesHistoryUnlessIncognito();
    void historyEntryCarriesTheCatalogsName_data();
    void historyEntryCarriesTheCatalogsName();
    void switchesMovieSource();
    void resyncLive_data();
    void resyncLive();
    void togglePlayPause_data();
    void togglePlayPause();

    void localFiles_data();
    void localFiles();
    void localFileResumesAtFirstDuration_data();
    void localFileResumesAtFirstDuration();
    void titleWatchedToItsEndStartsOver_data();
    void titleWatchedToItsEndStartsOver();
    void endIsWrittenWhenItComes_data();
    void endIsWrittenWhenItComes();
    void aDownloadsPlayWritesItsPlaylistsEntry();
    void finishedPositionWithExtremeValues_data();
    void finishedPositionWithExtremeValues();

    void progressSaving_data();
    void progressSaving();
    void saveProgressNowWritesOnce();

    void volume_data();
    void volume();
    void volumeFlushedBeforeDisposal();

    void seekBurstTargetRule_data();
    void seekBurstTargetRule();
    void seekBursts_data();
    void seekBursts();
    void burstEndsWhereItsTargetNoLongerHolds_data();
    void burstEndsWhereItsTargetNoLongerHolds();
    void skipsDoNothingOnLive();
    void feedbackHidesAfterTheLastSkip();
    void seekToDuringInterruptionOnlyMovesTheResume();
};

// ---- one engine ------------------------------------------------------------------------

void TestPlayerNotifier::oneEngineSurvivesOverlaps_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<qint64>("expectedStream"); // -1: nothing open

    QTest::addRow("two quick opens, the first released last") << "two opens, first late" << qint64(202);
    QTest::addRow("two quick opens, the first released first") << "two opens, first early" << qint64(202);
    QTest::addRow("dispose while an open waits for its engine") << "dispose during open" << qint64(-1);
    QTest::addRow("dispose not awaited, then an open at once") << "unawaited dispose then open" << qint64(202);
    QTest::addRow("open while a source switch disposes the previous engine") << "open during disposal" << qint64(203);
}

// Starts two operations so that they overlap in a chosen order, lets both finish, and then checks
// one rule for all scenarios: the last request decides what is open, and no engine of an earlier
// request is left alive. The tasks are kept in variables rather than run at once, because the
// overlap is the thing under test.
void TestPlayerNotifier::oneEngineSurvivesOverlaps()
{
    QFETCH(QString, scenario);
    QFETCH(qint64, expectedStream);

    PlayerFixture f;
    QVERIFY(f.open());
    PlayerNotifier &player = *f.player;
    // Returns the task without waiting for it. A QCoro task starts running when it is called and
    // goes on to its first suspension, so the open is already under way when this returns. Inside
    // this test the name hides the free function movie().
    const auto movie = [&](qint64 id) {
        return player.openStream(QStringLiteral("movie"), QString::number(id), QStringLiteral("mkv"),
            QStringLiteral("Movie"), std::nullopt, 0);
    };

    if (scenario.startsWith(QLatin1String("two opens"))) {
        // Set before the first open and left on, so both engines wait in their open until the test
        // releases them. That is what makes the order of completion a choice of the scenario.
        f.engines.holdOpens = true;
        auto firstTask = movie(201); // runs until the first engine's open waits
        spinEventLoop();
        // A QPointer, since the second open may dispose of this engine while the test still refers
        // to it. It then turns null instead of dangling, hence the null checks before each
        // releaseOpen on it.
        QPointer<FakePlaybackEngine> a = f.engines.last();
        QVERIFY(a && a->isHolding());
        auto secondTask = movie(202);
        spinEventLoop();
        QPointer<FakePlaybackEngine> b = f.engines.last();
        // The second open must have made its own engine without waiting for the first one's open
        // to end. If both pointers were equal, the later request would be stuck behind the earlier
        // one.
        QVERIFY(b && b != a);
        // In the early order the first open is let go while the second still waits, so the stale
        // open resumes at a moment when no newer engine has finished opening. It must still not
        // claim the player.
        if (scenario.endsWith(QLatin1String("early")) && a) {
            a->releaseOpen();
            spinEventLoop();
        }
        b->releaseOpen();
        auto second = runTask(std::move(secondTask));
        QVERIFY2(second.ok(), qPrintable(second.errorText()));
        if (a)
            a->releaseOpen();
        // The stale open ends quietly: its engine went, and nobody is told of an error.
        const auto first = runTask(std::move(firstTask));
        QVERIFY2(first.ok(), qPrintable(first.errorText()));
        spinEventLoop();
    } else if (scenario == QLatin1String("dispose during open")) {
        // Nothing in this branch calls releaseOpen. The held open can only end because the
        // disposal ends it, so a disposal that left it waiting would show up as an open task that
        // does not finish.
        f.engines.holdOpens = true;
        auto openTask = movie(201);
        spinEventLoop();
        QPointer<FakePlaybackEngine> a = f.engines.last();
        QVERIFY(a && a->isHolding());
        QVERIFY(runTask(player.disposePlayer()).ok());
        auto opened = runTask(std::move(openTask));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText())); // the stale open ends quietly
        spinEventLoop();
    } else if (scenario == QLatin1String("unawaited dispose then open")) {
        QVERIFY(runTask(movie(201)).ok());
        // Leaving a movie refreshes the history, and holding that refresh parks the disposal
        // halfway. This gives a point at which the old session is closing but its task is not
        // over.
        f.refresh->hold = true;
        auto disposeTask = player.disposePlayer(); // waits in the history refresh
        // Cleared before the next open, because opening a movie refreshes the history too and
        // would otherwise wait as well. The disposal already parked stays so until release()
        // below.
        f.refresh->hold = false;
        auto opened = runTask(movie(202));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        // The old disposal now resumes with movie 202 already open. It must finish its own work
        // only and leave the new engine and state alone, which the checks at the end confirm.
        f.refresh->release();
        QVERIFY(runTask(std::move(disposeTask)).ok());
        spinEventLoop();
    } else if (scenario == QLatin1String("open during disposal")) {
        QVERIFY(runTask(movie(201)).ok());
        // switchMovieSource only acts on an id among the current options, so 202 has to be listed
        // first. Otherwise the switch would do nothing and there would be no overlap.
        player.replaceSourceOptions(201,
            {option(201, QStringLiteral("http://cdn.test/201.mkv")),
                option(202, QStringLiteral("http://cdn.test/202.mkv"))},
            0);
        // The switch disposes engine 201 and yields while it goes; an open starts meanwhile.
        auto switching = player.switchMovieSource(202);
        // Started before the switch is awaited, so it is the newest request. The expected stream
        // is therefore 203 and not 202, and the overtaken switch must still end without an error.
        auto opening = movie(203);
        auto switched = runTask(std::move(switching));
        QVERIFY2(switched.ok(), qPrintable(switched.errorText()));
        auto opened = runTask(std::move(opening));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        spinEventLoop();
    }

    // Counts the engines still alive across the whole factory, not just the one the player points
    // to, so an engine that was replaced but left running is caught too.
    QCOMPARE(f.engines.alive(), expectedStream < 0 ? 0 : 1);
    if (expectedStream < 0) {
        QVERIFY(!player.state());
        QVERIFY(!player.engine());
    } else {
        QVERIFY(player.state());
        QCOMPARE(player.state()->streamId(), expectedStream);
        // The state and the notifier each hold the engine. A stale open that wrote to just one of
        // them would leave the two pointing at different engines.
        QCOMPARE(player.state()->engine(), player.engine());
        QVERIFY(player.engine() && !player.engine()->isDisposed());
    }
}

// The second disposal finds neither state nor engine. It must succeed as an ordinary no-op,
// because closing a screen and closing the app may both ask for it.
void TestPlayerNotifier::disposingTwiceIsHarmless()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    spinEventLoop();
    QCOMPARE(f.engines.alive(), 0);
    QVERIFY(!f.player->state());
}

void TestPlayerNotifier::leavingRefreshesAndPushesHistory_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("incognito");
    QTest::addColumn<bool>("expectPush");

    QTest::addRow("movie") << "movie" << false << true;
    QTest::addRow("episode") << "series" << false << true;
    QTest::addRow("live channel") << "live" << false << false;
    QTest::addRow("movie in incognito") << "movie" << true << false;
}

// Opens one title, leaves it, and measures only what leaving does. Films and episodes cause one
// refresh and one "history" push; live channels and incognito cause neither.
void TestPlayerNotifier::leavingRefreshesAndPushesHistory()
{
    QFETCH(QString, type);
    QFETCH(bool, incognito);
    QFETCH(bool, expectPush);

    PlayerFixture f;
    QVERIFY(f.open());
    // Set before the open, so the whole session runs under it, the entry written at the open
    // included.
    incognitoModeProvider(f.scope())->set(incognito);
    PlayerOpenOptions options;
    if (type == QLatin1String("series"))
        options.seriesId = 301;
    QVERIFY(runTask(f.player->openStream(type, QStringLiteral("3011"), QStringLiteral("mkv"), QStringLiteral("T"),
                        std::nullopt, 0, options))
                .ok());
    // Taken after the open, as opening a title refreshes the history by itself. The push list is
    // cleared for the same reason, so both checks below see the disposal alone.
    const int refreshesBefore = f.refresh->calls;
    f.scoped.push->pushes.clear();
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    QCOMPARE(f.refresh->calls - refreshesBefore, expectPush ? 1 : 0);
    QCOMPARE(f.pushes(), expectPush ? QStringList {QStringLiteral("history")} : QStringList {});
}

// ---- opening ---------------------------------------------------------------------------

void TestPlayerNotifier::opensEachPlaylistAndKind_data()
{
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("extFromHistory");
    QTest::addColumn<QString>("expectedUrl"); // "@xtream" prefix: the stand-in's stream URL path
    QTest::addColumn<qint64>("expectedStartMs"); // -1: from the start

    QTest::addRow("xtream live") << "xtream"
                                 << "live"
                                 << "101"
                                 << "ts" << false << "@live/101.ts" << qint64(-1);
    QTest::addRow("xtream movie at its resume position") << "xtream"
                                                         << "movie"
                                                         << "201"
                                                         << "mkv" << false << "@movie/201.mkv" << qint64(90000);
    QTest::addRow("xtream episode") << "xtream"
                                    << "series"
                                    << "3011"
                                    << "mp4" << false << "@series/3011.mp4" << qint64(90000);
    // The caller asks for mp4 but marks the extension as coming from the history, so the
    // provider's own listing is asked and its mkv replaces it in the address.
    QTest::addRow("xtream episode, extension from the provider")
        << "xtream"
        << "series"
        << "3011"
        << "mp4" << true << "@series/3011.mkv" << qint64(90000);
    // Same flag, but the provider has no episode 9999 to correct it with. The caller's avi is then
    // used as it came rather than the open failing.
    QTest::addRow("xtream episode the provider does not list keeps its extension")
        << "xtream"
        << "series"
        << "9999"
        << "avi" << true << "@series/9999.avi" << qint64(90000);
    // The surrounding spaces must be gone both from the address and from the id in the state,
    // which the test compares with the trimmed number.
    QTest::addRow("id with spaces") << "xtream"
                                    << "movie"
                                    << " 201 "
                                    << "mkv" << false << "@movie/201.mkv" << qint64(90000);
    QTest::addRow("m3u live from the raw catalog") << "m3u"
                                                   << "live"
                                                   << "11"
                                                   << "ts" << false << "http://cdn.test/live/11.ts" << qint64(-1);
    QTest::addRow("m3u movie from the raw catalog")
        << "m3u"
        << "movie"
        << "21"
        << "mp4" << false << "http://cdn.test/movie/21.mp4" << qint64(90000);
    QTest::addRow("m3u episode from the series shard")
        << "m3u"
        << "series"
        << "3012"
        << "mp4" << false << "http://cdn.test/ep/3012.mp4" << qint64(90000);
    // The shard below writes this episode's id as "1201.0". It is found because the ids are
    // compared by number; a comparison of the texts "1201" and "1201.0" would miss it.
    QTest::addRow("m3u episode matched as a whole number")
        << "m3u"
        << "series"
        << "1201"
        << "mkv" << false << "http://cdn.test/ep/1201.mkv" << qint64(90000);
    // This row and the next differ in cause, an entry without an address against no entry at all,
    // but both reach the engine as an empty address and end in an error for the caller.
    QTest::addRow("m3u channel without a direct URL") << "m3u"
                                                      << "live"
                                                      << "12"
                                                      << "ts" << false << "" << qint64(-1);
    QTest::addRow("m3u channel not in the catalog") << "m3u"
                                                    << "live"
                                                    << "99"
                                                    << "ts" << false << "" << qint64(-1);
    // A playlist entry that names a local file is not played: its address is dropped and the
    // engine gets an empty one, as for a title that has none.
    QTest::addRow("m3u movie whose address is a local file") << "m3u"
                                                             << "movie"
                                                             << "22"
                                                             << "mp4" << false << "" << qint64(90000);
    QTest::addRow("m3u episode missing from the shard") << "m3u"
                                                        << "series"
                                                        << "4444"
                                                        << "mp4" << false << "" << qint64(90000);
}

// Opens a title by type and id and compares what reached the engine: address, kind of source,
// start position and the live flag. For the rows with an address it also checks what the player's
// state says about it.
void TestPlayerNotifier::opensEachPlaylistAndKind()
{
    QFETCH(QString, playlist);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, ext);
    QFETCH(bool, extFromHistory);
    QFETCH(QString, expectedUrl);
    QFETCH(qint64, expectedStartMs);

    PlayerFixture f;
    QVERIFY(f.open(playlist));
    if (playlist == QLatin1String("m3u")) {
        // Id 11 is listed twice with different addresses. The table expects live/11.ts, so the
        // first entry of an id wins and the later duplicate is ignored.
        installRawLive(f.scope(),
            {channel(11, QStringLiteral("http://cdn.test/live/11.ts")), channel(12, QString()),
                channel(11, QStringLiteral("http://cdn.test/live/duplicate.ts"))});
        installRawMovies(f.scope(),
            {movie(21, QStringLiteral("http://cdn.test/movie/21.mp4")),
                movie(22, QStringLiteral("file:///etc/passwd"))});
        // Two seasons in one line of JSON: season 1 holds the id written as "1201.0", season 2 the
        // plain "3012". Between them they cover both spellings and show that seasons after the
        // first are searched too. Episode 4444 is left out on purpose of its row.
        QVERIFY(writeSeriesShard(
            R"({"info":{"series_id":301},"episodes":{"1":[{"id":"1201.0","direct_url":"http://cdn.test/ep/1201.mkv"}],)"
            R"("2":[{"id":"3012","direct_url":"http://cdn.test/ep/3012.mp4"}]}})"
            "\n"));
    }
    // Turns the short form into a full address. For "@movie/201.mkv" the kind is "movie" and the
    // file "201.mkv", giving streamUrl("movie", 201, "mkv"). It has to happen here and not in the
    // table, as the address depends on the fixture of this run.
    if (expectedUrl.startsWith(u'@')) {
        const QString rest = expectedUrl.mid(1);
        const QString kind = rest.section(u'/', 0, 0);
        const QString file = rest.section(u'/', 1);
        expectedUrl = f.xtream->streamUrl(kind, file.section(u'.', 0, 0).toLongLong(), file.section(u'.', 1));
    }

    // The series id is filled in for episodes only. For M3U it is what leads to the shard of
    // series 301, and the state must carry it for episodes and leave it unset for the rest.
    PlayerOpenOptions options;
    options.extFromHistory = extFromHistory;
    if (type == QLatin1String("series"))
        options.seriesId = 301;
    // Each row passes a resume position of 90000 ms, live rows too. Live rows expect -1, so the
    // player must ignore the position for a channel and not hand it to the engine.
    const auto opened = runTask(f.player->openStream(
        type, id, ext, QStringLiteral("Title"), QStringLiteral("http://img.test/p.jpg"), 90000, options));

    // Read from the factory's record rather than from the player, so the rows whose open fails can
    // still be checked for the address the engine was given.
    FakePlaybackEngine *engine = f.engines.last();
    QVERIFY(engine);
    QCOMPARE(engine->openedUrl.toString(), expectedUrl);
    QCOMPARE(engine->openedKind, std::optional(PlaybackSourceKind::Network));
    QCOMPARE(engine->openedStart ? ms(*engine->openedStart) : qint64(-1), expectedStartMs);
    QCOMPARE(engine->options().live, type == QLatin1String("live"));
    if (expectedUrl.isEmpty()) {
        // The engine refuses an empty address; recovery does not take it, so the caller hears of it.
        QVERIFY(opened.finished && opened.error);
    } else {
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        QVERIFY(f.player->state());
        QCOMPARE(f.player->state()->url(), expectedUrl);
        QCOMPARE(f.player->state()->type(), type);
        QCOMPARE(f.player->state()->streamId(), id.trimmed().toLongLong());
        QCOMPARE(
            f.player->state()->seriesId(), type == QLatin1String("series") ? std::optional<qint64>(301) : std::nullopt);
    }
}

void TestPlayerNotifier::openFailures_data()
{
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");

    QTest::addRow("no playlist") << "none"
                                 << "movie"
                                 << "201"
                                 << "Not connected";
    QTest::addRow("xtream, unknown type") << "xtream"
                                          << "radio"
                                          << "201"
                                          << "Unknown stream type: radio";
    QTest::addRow("m3u, unknown type") << "m3u"
                                       << "radio"
                                       << "201"
                                       << "Unknown stream type: radio";
    // The text is the number parser's own error and is passed on to the caller unchanged. "20x" is
    // refused as a whole; its leading 20 is not taken as an id.
    QTest::addRow("id that is not a number") << "xtream"
                                             << "movie"
                                             << "20x"
                                             << "Invalid radix-10 number";
}

// Covers the requests that are refused before anything is built. Unlike an empty address, which an
// engine gets to see and reject, these must leave the engine factory untouched and the player
// without state.
void TestPlayerNotifier::openFailures()
{
    QFETCH(QString, playlist);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, message);

    PlayerFixture f;
    QVERIFY(f.open(playlist));
    const auto opened = runTask(f.player->openStream(type, id, QStringLiteral("mkv"), QString(), std::nullopt, 0));
    QVERIFY(opened.finished);
    QCOMPARE(opened.errorText(), message);
    QCOMPARE(f.engines.made.size(), 0);
    QVERIFY(!f.player->state());
}

void TestPlayerNotifier::liveOptionsFromTheCatalog_data()
{
    QTest::addColumn<bool>("catalogLoaded");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<QList<qint64>>("ranked");
    QTest::addColumn<qint64>("expectedStream");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<int>("expectedOptions");

    // With 102, 101, 103 ranked and nothing pinned, the requested 101 gives way to 102 at index 0,
    // and all three remain as options.
    QTest::addRow("best ranked variant") << true << false << QList<qint64> {102, 101, 103} << qint64(102) << 0 << 3;
    // Pinning keeps the requested channel although it is ranked second: 101 plays at index 1, and
    // the other two stay available to switch to.
    QTest::addRow("pinned id among the variants")
        << true << true << QList<qint64> {102, 101, 103} << qint64(101) << 1 << 3;
    // The pinned 101 does not occur in the ranking, so the ranking is dropped altogether: one
    // option, index 0. Mixing them would offer sources that the caller's channel does not belong
    // to.
    QTest::addRow("pinned id not among the variants plays alone")
        << true << true << QList<qint64> {102, 103} << qint64(101) << 0 << 1;
    QTest::addRow("no variants") << true << false << QList<qint64> {} << qint64(101) << 0 << 1;
    // A ranking exists here but must not be used, since it would rest on a catalog that has not
    // arrived. The channel opens by its own id and the options are asked for afterwards.
    QTest::addRow("catalog not loaded: the requested id at once")
        << false << false << QList<qint64> {102, 101} << qint64(101) << 0 << 1;
}

// Checks which variant of a channel plays. The ranking comes from a fixed source, so the outcome
// depends only on whether the catalog is loaded, whether the source is pinned, and the order of
// the ranked ids.
void TestPlayerNotifier::liveOptionsFromTheCatalog()
{
    QFETCH(bool, catalogLoaded);
    QFETCH(bool, pin);
    QFETCH(QList<qint64>, ranked);
    QFETCH(qint64, expectedStream);
    QFETCH(int, expectedIndex);
    QFETCH(int, expectedOptions);

    PlayerFixture f;
    QVERIFY(f.open());
    auto *sources = new FixedSourceOptions;
    for (qint64 id : ranked)
        sources->ranked.append(option(id, f.xtream->streamUrl(QStringLiteral("live"), id, QStringLiteral("ts"))));
    installPlayerSourceOptionsSource(f.scope(), sources);
    if (catalogLoaded) {
        // An empty list is enough. The variants come from the fixed source, so the catalog matters
        // here only by having loaded.
        installRawLive(f.scope(), {});
        // The provider delivers through a coroutine. Without this turn of the event loop the open
        // below could still find the catalog loading and take the other route.
        spinEventLoop();
    } else
        f.scope().override(catalog_view_keys::liveStreamsCatalogRaw,
            new LiveListProvider([](ViewRun) -> QCoro::Task<QList<StreamItem>> { throw StayLoading {}; }, &f.scope()));

    PlayerOpenOptions options;
    // Has to travel with the open request, as the choice between the ranked variant and the
    // requested id is made while opening.
    options.pinLiveSource = pin;
    const auto opened = runTask(f.player->openStream(QStringLiteral("live"), QStringLiteral("101"),
        QStringLiteral("ts"), QStringLiteral("Canal"), std::nullopt, 0, options));
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    spinEventLoop();
    QVERIFY(f.player->state());
    QCOMPARE(f.player->state()->streamId(), expectedStream);
    QCOMPARE(f.player->state()->selectedSourceIndex(), expectedIndex);
    QCOMPARE(f.player->state()->sourceOptions().size(), expectedOptions);
    // The two routes exclude each other: options known at the open need no later fill, and an open
    // without them must ask for one exactly once.
    QCOMPARE(sources->liveFills, catalogLoaded ? 0 : 1);
    QCOMPARE(f.recovery->liveWatchdogs, 1);
}

void TestPlayerNotifier::movieOpenWritesHistoryUnlessIncognito_data()
{
    QTest::addColumn<bool>("incognito");
    QTest::addRow("history entry") << false;
    QTest::addRow("incognito: no entry") << true;
}

// Shows that incognito stops the history entry and its refresh but not playback itself: the
// watchdog for films is started once in both rows.
void TestPlayerNotifier::movieOpenWritesHistoryUnlessIncognito()
{
    QFETCH(bool, incognito);
    PlayerFixture f;
    QVERIFY(f.open());
    incognitoModeProvider(f.scope())->set(incognito);
    QVERIFY(f.openMovie(201, 5000).ok());
    const auto entry = f.historyEntry(QStringLiteral("movie"), 201);
    QCOMPARE(entry.has_value(), !incognito);
    // One refresh belongs to the open itself. Other tests take their baseline after opening
    // because of it.
    QCOMPARE(f.refresh->calls, incognito ? 0 : 1);
    QCOMPARE(f.recovery->vodWatchdogs, 1);
    if (entry) {
        QCOMPARE(entry->value(QStringLiteral("name")).toString(), QStringLiteral("Movie 201"));
        QCOMPARE(entry->value(QStringLiteral("ext")).toString(), QStringLiteral("mkv"));
    }
}

// A title opened from a card of a trending title (or sent to this device from one) comes with
// TMDB's name; its entry is written under the open catalog's name for it, and with the playlist
// it plays from, so the account's history names it as every device's catalog does.
void TestPlayerNotifier::historyEntryCarriesTheCatalogsName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("written");
    QTest::addRow("film held by the catalog") << "movie"
                                              << "The Dark Knight"
                                              << "FR| Le Chevalier noir (2008)";
    // The catalog name replaces only the show's part of the title. "Money Heist" becomes "ES| La
    // casa de papel", and " - Episode 3" is kept behind it.
    QTest::addRow("episode named by its show's TMDB name") << "series"
                                                           << "Money Heist - Episode 3"
                                                           << "ES| La casa de papel - Episode 3";
    QTest::addRow("film the catalog does not hold") << "movie"
                                                    << "Heat"
                                                    << "Heat";
}

void TestPlayerNotifier::historyEntryCarriesTheCatalogsName()
{
    QFETCH(QString, type);
    QFETCH(QString, opened);
    QFETCH(QString, written);
    PlayerFixture f;
    QVERIFY(f.open());
    // The names are keyed by type and id, and an episode is looked up by its series, "series_9",
    // not by its own id 201. For "Heat" nothing is inserted, so the entry has to fall back on the
    // name it was opened with.
    if (opened != u"Heat") {
        f.refresh->catalogNames.insert(QStringLiteral("movie_201"), QStringLiteral("FR| Le Chevalier noir (2008)"));
        f.refresh->catalogNames.insert(QStringLiteral("series_9"), QStringLiteral("ES| La casa de papel"));
    }
    // The playlist written into the entry comes from the refresh seam. A value unlike anything
    // else in the test shows that it was taken from there.
    f.refresh->playlist = QStringLiteral("playlist-b");
    PlayerOpenOptions options;
    if (type == u"series")
        options.seriesId = 9;
    QVERIFY(runTask(
        f.player->openStream(type, QStringLiteral("201"), QStringLiteral("mkv"), opened, std::nullopt, 0, options))
                .ok());
    const auto entry = f.historyEntry(type, 201);
    QVERIFY(entry);
    QCOMPARE(entry->value(QStringLiteral("name")).toString(), written);
    QCOMPARE(entry->value(QStringLiteral("playlist")).toString(), QStringLiteral("playlist-b"));
    // The screen still shows the title as it was opened.
    QCOMPARE(f.player->state()->title(), opened);
}

// Follows a change of source within one film. The position must move to the new source, the old
// source's entry must be saved, and the old engine must be gone.
void TestPlayerNotifier::switchesMovieSource()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    const QList<PlaybackSourceOption> options {
        option(201, f.xtream->streamUrl(QStringLiteral("movie"), 201, QStringLiteral("mkv"))),
        option(202, f.xtream->streamUrl(QStringLiteral("movie"), 202, QStringLiteral("mp4")))};
    // The last argument names the option now playing. Index 0 is 201, so the switch below can tell
    // that asking for 201 again needs no reopen.
    f.player->replaceSourceOptions(201, options, 0);
    // Both values are needed. The saved progress is a share of the duration, and 40 s of 100 s
    // lies well before the last twentieth, so the new engine starts at 40 s and not from the
    // beginning.
    f.engine()->setDuration(100s);
    f.engine()->setPosition(40s);

    // Unknown id and the id already open change nothing.
    QVERIFY(runTask(f.player->switchMovieSource(999)).ok());
    QVERIFY(runTask(f.player->switchMovieSource(201)).ok());
    // Still the single engine of the first open: neither the unknown id nor the current one may
    // interrupt playback with a needless reopen.
    QCOMPARE(f.engines.made.size(), 1);

    QVERIFY(runTask(f.player->switchMovieSource(202)).ok());
    QCOMPARE(f.engines.made.size(), 2);
    QCOMPARE(f.engines.alive(), 1);
    QCOMPARE(f.player->state()->streamId(), qint64(202));
    QCOMPARE(f.player->state()->selectedSourceIndex(), 1);
    QCOMPARE(f.engine()->openedStart, std::optional<PlaybackMicros>(40s));
    // The old variant got its position once before the new one opened.
    QCOMPARE(f.historyEntry(QStringLiteral("movie"), 201)->value(QStringLiteral("lastPositionMs")).toLongLong(),
        qint64(40000));
}

void TestPlayerNotifier::resyncLive_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<qint64>>("failing"); // stream ids whose opens fail
    QTest::addColumn<bool>("expected");
    QTest::addColumn<qint64>("expectedStream"); // -1: nothing plays
    QTest::addColumn<int>("expectedEngines"); // made in all

    // The engine counts include the first open. A plain resync makes one more, so 2; if that one
    // fails, the next option brings the total to 3. A film is left alone and stays at 1.
    QTest::addRow("reopens the channel shown") << "live" << QList<qint64> {} << true << qint64(101) << 2;
    QTest::addRow("the channel fails, the next option plays")
        << "live" << QList<qint64> {101} << true << qint64(102) << 3;
    QTest::addRow("every option fails") << "live" << QList<qint64> {101, 102} << false << qint64(-1) << 3;
    QTest::addRow("not live") << "movie" << QList<qint64> {} << false << qint64(101) << 1;
}

// Resyncing reopens the channel being shown and, if that fails, walks on through the other
// options. The answer says whether something plays in the end; a failure of every option is
// reported as false and not as an error.
void TestPlayerNotifier::resyncLive()
{
    QFETCH(QString, type);
    QFETCH(QList<qint64>, failing);
    QFETCH(bool, expected);
    QFETCH(qint64, expectedStream);
    QFETCH(int, expectedEngines);

    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(runTask(f.player->openStream(
                        type, QStringLiteral("101"), QStringLiteral("ts"), QStringLiteral("Canal"), std::nullopt, 0))
                .ok());
    // Kept from the state so that the failing row can refuse exactly this address. The same text
    // goes into option 101, so the resync asks for it again.
    const QString url101 = f.player->state()->url();
    f.player->replaceSourceOptions(
        101, {option(101, url101), option(102, QStringLiteral("http://cdn.test/live/102.ts"))}, 0);
    QStringList failingUrls;
    for (qint64 id : failing)
        failingUrls.append(id == 101 ? url101 : QStringLiteral("http://cdn.test/live/102.ts"));
    // Set only now, after the first open went through. Setting it earlier would make the channel
    // fail before there was anything to resync.
    f.engines.failUrls = failingUrls;

    const auto resynced = runTask(f.player->resyncLive());
    QVERIFY2(resynced.ok(), qPrintable(resynced.errorText()));
    QCOMPARE(*resynced.value, expected);
    spinEventLoop();
    QCOMPARE(f.engines.made.size(), expectedEngines);
    if (expectedStream >= 0) {
        QCOMPARE(f.player->state()->streamId(), expectedStream);
        QCOMPARE(f.engines.alive(), 1);
    }
    // A second resync may start once the first is over.
    if (type == QLatin1String("live"))
        QVERIFY(runTask(f.player->resyncLive()).finished);
}

void TestPlayerNotifier::togglePlayPause_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("recoveryTakesOver");
    QTest::addColumn<int>("expectedToggles");
    QTest::addColumn<bool>("expectedPausedByUser");
    QTest::addColumn<int>("expectedLivePauses");

    QTest::addRow("live: the viewer pauses") << "live" << false << 1 << true << 1;
    QTest::addRow("movie: the viewer pauses") << "movie" << false << 1 << true << 0;
    // When recovery answers the play request itself by reopening, the engine must not be toggled
    // as well, and the pause must not be put down to the viewer.
    QTest::addRow("movie: recovery reopens instead") << "movie" << true << 0 << false << 0;
    // A downloaded file has no stream to reopen: the viewer's toggle always reaches it.
    QTest::addRow("downloaded file: recovery left out") << "file" << true << 1 << true << 0;
}

// Checks who handles the toggle and what is remembered about it. Recovery is asked first for
// streams and may take over; otherwise the engine toggles once and the player notes that the
// viewer paused.
void TestPlayerNotifier::togglePlayPause()
{
    QFETCH(QString, type);
    QFETCH(bool, recoveryTakesOver);
    QFETCH(int, expectedToggles);
    QFETCH(bool, expectedPausedByUser);
    QFETCH(int, expectedLivePauses);

    PlayerFixture f;
    QVERIFY(f.open());
    f.player->togglePlayPause(); // nothing open: nothing happens
    if (type == QLatin1String("file")) {
        const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_101.mkv");
        QFile file(path);
        // An empty file will do, as the scripted engine does not decode anything. It only has to
        // exist, since a file that is not there would lead to the online stream.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(runTask(f.player->openLocalFile(path, QStringLiteral("mkv"), std::nullopt, 0, 101, QStringLiteral("T"),
                            QStringLiteral("movie")))
                    .ok());
    } else {
        QVERIFY(runTask(f.player->openStream(
                            type, QStringLiteral("101"), QStringLiteral("ts"), QStringLiteral("T"), std::nullopt, 0))
                    .ok());
    }
    // Switched on after the open, so it affects the toggle alone.
    f.recovery->takesOverPlay = recoveryTakesOver;
    QVERIFY(f.engine()->playing());
    f.player->togglePlayPause();
    QCOMPARE(f.engine()->toggles, expectedToggles);
    // Live and on-demand playback keep separate flags for a pause by the viewer, so the flag to
    // read depends on the type. A downloaded file uses the on-demand one.
    QCOMPARE(type == QLatin1String("live") ? f.player->livePausedByUser() : f.player->vodPausedByUser(),
        expectedPausedByUser);
    // Pausing a live channel is reported to recovery, pausing a film or a file is not.
    QCOMPARE(f.recovery->livePauses, expectedLivePauses);
}

// ---- local files -----------------------------------------------------------------------

void TestPlayerNotifier::localFiles_data()
{
    QTest::addColumn<QString>("where"); // how the path is made, see below
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<QString>("error"); // empty: no failure
    QTest::addColumn<bool>("answer");

    // The answer column is the value of openLocalFile: true when the file itself plays, false when
    // the online stream was opened in its place.
    QTest::addRow("file in the offline folder") << "inside"
                                                << "movie"
                                                << "xtream"
                                                << "" << true;
    // No playlist is connected here. A download in the folder chosen by the user must play all the
    // same, since nothing about it needs the provider.
    QTest::addRow("file in the custom folder") << "custom"
                                               << "series"
                                               << "none"
                                               << "" << true;
    // The path is a good one, so the refusal comes from the type alone: a live channel is not
    // accepted as a download.
    QTest::addRow("live download") << "inside"
                                   << "live"
                                   << "xtream"
                                   << "Invalid stream type: live" << false;
    QTest::addRow("file outside the folders") << "outside"
                                              << "movie"
                                              << "xtream"
                                              << "Invalid offline path" << false;
    QTest::addRow("symlink out of the folder") << "symlink"
                                               << "movie"
                                               << "xtream"
                                               << "Invalid offline path" << false;
    QTest::addRow("dot-dot out of the folder") << "dotdot"
                                               << "movie"
                                               << "xtream"
                                               << "Invalid offline path" << false;
    QTest::addRow("look-alike folder name") << "lookalike"
                                            << "movie"
                                            << "xtream"
                                            << "Invalid offline path" << false;
    // Not an error for the caller: the open succeeds, but with the stream, so the answer is false.
    // It needs a connected playlist, as the next row shows.
    QTest::addRow("missing file, online stream instead") << "missing"
                                                         << "movie"
                                                         << "xtream"
                                                         << "" << false;
    QTest::addRow("missing file, no playlist")
        << "missing"
        << "movie"
        << "none"
        << "Offline file missing and no playlist is connected for streaming." << false;
}

// Makes the path for each case, opens it, and checks which of three things happened: the file
// plays, the stream of the same title plays, or the request is refused before an engine is made.
void TestPlayerNotifier::localFiles()
{
    QFETCH(QString, where);
    QFETCH(QString, type);
    QFETCH(QString, playlist);
    QFETCH(QString, error);
    QFETCH(bool, answer);

    PlayerFixture f;
    QVERIFY(f.open(playlist));
    const QString root = defaultOfflineMediaRootPath();
    QVERIFY(!root.isEmpty());
    QTemporaryDir elsewhere;
    // Creates the file with its folders. The refused cases use it as well, so that their files
    // really exist and the refusal can only come from where they are.
    const auto touch = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("media") == 5;
    };
    QVERIFY(touch(elsewhere.filePath(QStringLiteral("outside.mkv"))));

    QString path;
    if (where == QLatin1String("inside")) {
        path = root + QStringLiteral("/vod_201.mkv");
        QVERIFY(touch(path));
    } else if (where == QLatin1String("custom")) {
        const QString custom = elsewhere.filePath(QStringLiteral("downloads"));
        // The custom folder must be stored before the open, because the path is checked against
        // the folders known at that time.
        QVERIFY(runTask(f.storage().setOfflineDownloadDirectory(custom)).ok());
        path = custom + QStringLiteral("/ep_3011.mkv");
        QVERIFY(touch(path));
    } else if (where == QLatin1String("outside")) {
        path = elsewhere.filePath(QStringLiteral("outside.mkv"));
    } else if (where == QLatin1String("symlink")) {
        path = root + QStringLiteral("/link.mkv");
        // The link's own path lies inside the folder, its target outside. The case is only refused
        // if the path is resolved before it is compared.
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("outside.mkv")), path));
    } else if (where == QLatin1String("dotdot")) {
        // The text starts with the root folder, but ".." leads back out to its parent. The file is
        // created under that resolved place, so the row does not pass merely because nothing is
        // there.
        path = root + QStringLiteral("/../outside.mkv");
        QVERIFY(touch(QFileInfo(root).absolutePath() + QStringLiteral("/outside.mkv")));
    } else if (where == QLatin1String("lookalike")) {
        // Appending "2" gives a sibling folder whose name begins with the whole root path. A bare
        // comparison of prefixes would accept it; the match has to end at a folder boundary.
        path = root + QStringLiteral("2/vod_201.mkv");
        QVERIFY(touch(path));
    } else if (where == QLatin1String("missing")) {
        // The file is deliberately not created. A download record is stored only if a playlist is
        // connected, because its identity is needed to show that the stream belongs to the same
        // playlist.
        path = root + QStringLiteral("/vod_201.mkv");
        // The download of the open playlist's title, whose stream may stand in for it.
        if (const std::optional<Credential> &credential = credentialProvider(f.scope())->state())
            QVERIFY(storeDownload(f, path, QStringLiteral("Title"), playlistIdentity(*credential)));
    }

    const auto opened = runTask(f.player->openLocalFile(path, QStringLiteral("mkv"), std::nullopt, 30000,
        type == QLatin1String("series") ? 3011 : 201, QStringLiteral("Title"), type));
    QVERIFY(opened.finished);
    QCOMPARE(opened.errorText(), error);
    // A refusal must come before any playback work: no state and no engine made, not even one that
    // was disposed again.
    if (!error.isEmpty()) {
        QVERIFY(!f.player->state());
        QCOMPARE(f.engines.made.size(), 0);
        return;
    }
    QCOMPARE(*opened.value, answer);
    FakePlaybackEngine *engine = f.engine();
    QVERIFY(engine);
    if (answer) {
        QCOMPARE(engine->openedKind, std::optional(PlaybackSourceKind::DownloadedFile));
        // The engine gets the canonical path, with links and dots resolved. Comparing with the raw
        // path would fail on systems where the temporary folder itself sits behind a link.
        QCOMPARE(engine->openedUrl, QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
        QVERIFY(!engine->openedStart); // a downloaded file resumes by seeking once its duration is known
        QCOMPARE(f.player->state()->type(), type);
        QCOMPARE(f.recovery->vodWatchdogs, 0);
        QVERIFY(f.historyEntry(type, f.player->state()->streamId()));
        QCOMPARE(f.downloads->calls, 0);
    } else {
        // The downloads seam is called once when the file has gone and not at all when it plays,
        // so a play that works leaves the stored downloads alone.
        QCOMPARE(f.downloads->calls, 1);
        QCOMPARE(engine->openedKind, std::optional(PlaybackSourceKind::Network));
        QCOMPARE(
            engine->openedUrl.toString(), f.xtream->streamUrl(QStringLiteral("movie"), 201, QStringLiteral("mkv")));
        // The stream takes the 30000 ms as its start position in the open itself, unlike a file,
        // which opens at 0 and seeks later.
        QCOMPARE(engine->openedStart, std::optional<PlaybackMicros>(30s));
    }
}

void TestPlayerNotifier::localFileResumesAtFirstDuration_data()
{
    QTest::addColumn<qint64>("resumeMs");
    QTest::addColumn<QList<qint64>>("seeksMs");
    QTest::addRow("at 90 s") << qint64(90000) << QList<qint64> {90000};
    // For 600 s the limit is 95 %, which is 570000 ms. One millisecond less still resumes, and the
    // limit itself, in the next row, no longer does.
    QTest::addRow("just before the last twentieth") << qint64(569999) << QList<qint64> {569999};
    // Watched to the end: it starts again instead of showing its last seconds.
    QTest::addRow("in the last twentieth") << qint64(570000) << QList<qint64> {};
    QTest::addRow("at the last second") << qint64(599000) << QList<qint64> {};
    QTest::addRow("from the start") << qint64(0) << QList<qint64> {};
}

// A file opens without a start position, since whether to resume depends on a duration the engine
// reports only later. The test feeds durations one by one and records which of them sets off the
// seek.
void TestPlayerNotifier::localFileResumesAtFirstDuration()
{
    QFETCH(qint64, resumeMs);
    PlayerFixture f;
    QVERIFY(f.open());
    const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_201.mkv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto opened = runTask(f.player->openLocalFile(
        path, QStringLiteral("mkv"), std::nullopt, resumeMs, 201, QStringLiteral("T"), QStringLiteral("movie")));
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    FakePlaybackEngine *engine = f.engine();
    QVERIFY(engine->seeks.isEmpty());
    // A zero duration means it is not known yet. Acting on it would use up the single resume
    // before the last-twentieth rule can be applied.
    engine->setDuration(0s);
    QVERIFY(engine->seeks.isEmpty());
    engine->setDuration(600s);
    // The length is often corrected during playback. Only the first known duration may seek; a
    // second seek here would throw the viewer back to the old position.
    engine->setDuration(601s);
    QList<qint64> seeksMs;
    for (const PlaybackMicros seek : std::as_const(engine->seeks))
        seeksMs.append(std::chrono::duration_cast<std::chrono::milliseconds>(seek).count());
    // Compares with the "seeksMs" column of the current row directly, which is why that column has
    // no QFETCH above.
    QTEST(seeksMs, "seeksMs");
}

// The same rule on both roads: a resume point the history puts in the title's last twentieth
// starts the title over; anything earlier resumes.
void TestPlayerNotifier::titleWatchedToItsEndStartsOver_data()
{
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<qint64>("storedPositionMs"); // -1: no history entry
    QTest::addColumn<qint64>("storedDurationMs");
    QTest::addColumn<double>("storedProgress");
    QTest::addColumn<qint64>("startMs"); // 0: from the start

    // Both roads get the same rows with the same expected starts, so a rule changed for streams
    // alone or for files alone fails here.
    for (const bool downloaded : {false, true}) {
        const char *road = downloaded ? "downloaded" : "streamed";
        QTest::addRow("%s, half watched", road)
            << downloaded << qint64(300000) << qint64(600000) << 0.5 << qint64(300000);
        // The stored share is 0.95 both here and in the next row, while the outcomes differ. With
        // a duration at hand the exact position decides, not the rounded share.
        QTest::addRow("%s, just before the last twentieth", road)
            << downloaded << qint64(569999) << qint64(600000) << 0.95 << qint64(569999);
        QTest::addRow("%s, in the last twentieth", road)
            << downloaded << qint64(570000) << qint64(600000) << 0.95 << qint64(0);
        QTest::addRow("%s, at its last second", road)
            << downloaded << qint64(599000) << qint64(600000) << 0.998 << qint64(0);
        // With no duration stored, it is worked out from the share: 582000 / 0.97 is 600000 ms,
        // whose limit is 570000, so the title counts as finished. In the half-watched row, 300000
        // / 0.5 gives the same length and the title resumes.
        QTest::addRow("%s, account entry without a duration, finished", road)
            << downloaded << qint64(582000) << qint64(0) << 0.97 << qint64(0);
        QTest::addRow("%s, account entry without a duration, half watched", road)
            << downloaded << qint64(300000) << qint64(0) << 0.5 << qint64(300000);
        // No whole number holds the duration this share implies: the duration stays unknown.
        QTest::addRow("%s, account entry without a duration, the least share", road)
            << downloaded << qint64(300000) << qint64(0) << 5e-324 << qint64(300000);
        // Without an entry there is nothing to judge the title by, so the position handed to the
        // open is used as it is.
        QTest::addRow("%s, not in the history", road) << downloaded << qint64(-1) << qint64(0) << 0.0 << qint64(300000);
    }
}

void TestPlayerNotifier::titleWatchedToItsEndStartsOver()
{
    QFETCH(bool, downloaded);
    QFETCH(qint64, storedPositionMs);
    QFETCH(qint64, storedDurationMs);
    QFETCH(double, storedProgress);
    QFETCH(qint64, startMs);

    PlayerFixture f;
    QVERIFY(f.open());
    // The caller passes the stored position back, as a history card would. The open must therefore
    // recognise by itself that this position means finished.
    const qint64 resumeMs = storedPositionMs >= 0 ? storedPositionMs : 300000;
    // The entry of the title both roads open (f.openMovie names it so).
    const QString name = QStringLiteral("Movie 201");
    if (storedPositionMs >= 0) {
        const WatchHistoryStore store(f.storage(), f.clock);
        // The entry is created first and then given its progress, the order in which the player
        // writes it too.
        QVERIFY(
            runTask(store.addToHistory(QStringLiteral("movie"), 201, name, std::nullopt, QStringLiteral("mkv"))).ok());
        QVERIFY(runTask(
            store.updateProgress(QStringLiteral("movie"), 201, storedProgress, storedPositionMs, storedDurationMs))
                    .ok());
    }

    if (downloaded) {
        const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_201.mkv");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("media") == 5);
        file.close();
        const auto opened = runTask(f.player->openLocalFile(
            path, QStringLiteral("mkv"), std::nullopt, resumeMs, 201, name, QStringLiteral("movie")));
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        // A file shows its start only through the seek made at the first known duration. No seek
        // is read as 0, the same meaning as an absent start position on the streamed road.
        f.engine()->setDuration(600s);
        QCOMPARE(f.engine()->seeks.isEmpty() ? qint64(0) : ms(f.engine()->seeks.constFirst()), startMs);
    } else {
        const auto opened = f.openMovie(201, resumeMs);
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        QCOMPARE(f.engine()->openedStart ? ms(*f.engine()->openedStart) : qint64(0), startMs);
    }
}

// The last tick wrote 90 %; the film then plays to its end and the player closes before the next
// tick. Opened again from what was stored, it starts over instead of showing its last seconds.
void TestPlayerNotifier::endIsWrittenWhenItComes_data()
{
    QTest::addColumn<bool>("downloaded");
    QTest::addRow("streamed") << false;
    QTest::addRow("downloaded") << true;
}

void TestPlayerNotifier::endIsWrittenWhenItComes()
{
    QFETCH(bool, downloaded);
    PlayerFixture f;
    QVERIFY(f.open());
    const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_201.mkv");
    // Opens the film on either road so that the rest of the test can be written once. It is called
    // twice, and the second call finds the file of the first already there and keeps it.
    const auto play = [&](qint64 resumeMs) {
        if (!downloaded)
            return f.openMovie(201, resumeMs);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.exists() && !(file.open(QIODevice::WriteOnly) && file.write("media") == 5))
            return TaskResult<void> {};
        file.close();
        // openLocalFile answers with a bool and openMovie with nothing. Copying only the outcome
        // gives both roads the same result type, which the lambda needs for its single return
        // type.
        TaskResult<void> done;
        const auto opened = runTask(f.player->openLocalFile(
            path, QStringLiteral("mkv"), std::nullopt, resumeMs, 201, QStringLiteral("T"), QStringLiteral("movie")));
        done.finished = opened.finished;
        done.error = opened.error;
        return done;
    };
    QVERIFY(play(0).ok());
    f.engine()->setDuration(100s);
    f.engine()->reportPosition(90s);
    // Moves the fake clock by one save interval, so exactly one tick is due and writes the 90 s.
    // The turns of the event loop after it let that write reach storage.
    f.clock.advance(kProgressSaveInterval);
    spinEventLoop(30);
    QCOMPARE(f.historyEntry(QStringLiteral("movie"), 201)->value(QStringLiteral("lastPositionMs")).toLongLong(),
        qint64(90000));

    // The clock is not advanced after this, so no tick can write the end. The progress of 1.0 and
    // the position of 100000 ms must come from reaching the end itself.
    f.engine()->reachEnd();
    spinEventLoop(30);
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    const auto entry = f.historyEntry(QStringLiteral("movie"), 201);
    QCOMPARE(entry->value(QStringLiteral("progress")).toDouble(), 1.0);
    const qint64 storedMs = entry->value(QStringLiteral("lastPositionMs")).toLongLong();
    QCOMPARE(storedMs, qint64(100000));

    // Closes the circle: the stored 100000 ms of a 100 s film lies in its last twentieth, so the
    // second play must begin at the start.
    QVERIFY(play(storedMs).ok());
    f.engine()->setDuration(100s);
    if (downloaded)
        QVERIFY(f.engine()->seeks.isEmpty());
    else
        QVERIFY(!f.engine()->openedStart || *f.engine()->openedStart == 0us);
}

// One id may hold an entry of each playlist: the file of another playlist's download writes the
// entry of the playlist it was downloaded from, and the open playlist's entry of the id stays.
void TestPlayerNotifier::aDownloadsPlayWritesItsPlaylistsEntry()
{
    PlayerFixture f;
    QVERIFY(f.open());
    const QString movie = QStringLiteral("movie");
    const QString other = QStringLiteral("another playlist");
    const WatchHistoryStore store(f.storage(), f.clock);
    // The entry of the open playlist comes first, with the same type and id as the download but
    // another title and playlist. It is there to prove that the file's progress is not written
    // over it.
    QVERIFY(runTask(store.addToHistory(movie, 201, QStringLiteral("Harbour Lights"), std::nullopt,
                        QStringLiteral("mkv"), std::nullopt, QStringLiteral("the open playlist")))
                .ok());
    QVERIFY(runTask(store.updateProgress(movie, 201, 0.3, 30000, 100000, QStringLiteral("the open playlist"))).ok());

    const QString path = defaultOfflineMediaRootPath() + QStringLiteral("/vod_201.mkv");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("media") == 5);
    file.close();
    // Links the file to the other playlist. Nothing passed to openLocalFile below names a
    // playlist, so the player has to find it through this record.
    QVERIFY(storeDownload(f, path, QStringLiteral("Nine"), other));

    const auto opened = runTask(f.player->openLocalFile(
        path, QStringLiteral("mkv"), std::nullopt, 0, 201, QStringLiteral("Nine"), QStringLiteral("movie")));
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    f.engine()->setDuration(100s);
    f.engine()->reportPosition(60s);
    // One due tick saves the 60 s, and the disposal then closes the session. Both kinds of write
    // have to go to the other playlist's entry.
    f.clock.advance(kProgressSaveInterval);
    spinEventLoop(30);
    QVERIFY(runTask(f.player->disposePlayer()).ok());

    // Keyed by playlist, so the result shows two entries side by side. If the play had written to
    // the wrong one, the 30000 would have changed or the second key would not be there.
    QMap<QString, qint64> positions;
    for (const QVariantMap &entry : f.history())
        positions.insert(entry.value(QStringLiteral("playlist")).toString(),
            entry.value(QStringLiteral("lastPositionMs")).toLongLong());
    // The inner parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the template brackets.
    QCOMPARE(positions, (QMap<QString, qint64> {{QStringLiteral("the open playlist"), 30000}, {other, 60000}}));
}

// The rule must hold at the ends of the 64-bit range, where multiplying a duration by 95 or 100
// would overflow. The remaining rows pin down the rounding and the durations that carry no
// information.
void TestPlayerNotifier::finishedPositionWithExtremeValues_data()
{
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<bool>("finished");
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    QTest::addRow("at the largest duration") << top << top << true;
    QTest::addRow("half of the largest duration") << top / 2 << top << false;
    // The first position in its last twentieth: 95 % of it, rounded up.
    QTest::addRow("first finished of the largest") << top / 100 * 95 + 7 << top << true;
    // The largest value is 100 times its hundredth plus 7. The hundredth times 95 is exact, and 95
    // % of the 7 left over is 6.65, rounded up to 7. So adding 7 gives the first finished position
    // and adding 6 the last one before it.
    QTest::addRow("last unfinished of the largest") << top / 100 * 95 + 6 << top << false;
    QTest::addRow("largest position, small duration") << top << qint64(1000) << true;
    QTest::addRow("smallest position, largest duration") << bottom << top << false;
    // The duration itself is an ordinary value of the type, but a hundred times it is about twice
    // the largest one. The position lies one millisecond before the end and must still count as
    // finished.
    QTest::addRow("a duration whose hundredfold overflows") << top / 50 << top / 50 + 1 << true;
    // Without a positive duration no position is finished, however large it is. The negative row
    // needs the same check, as 0 would otherwise lie past a limit below zero.
    QTest::addRow("no duration") << top << qint64(0) << false;
    QTest::addRow("negative duration") << qint64(0) << bottom << false;
    // newRow and not addRow, because addRow takes a printf-style format and would read the "%" in
    // this name as a conversion.
    QTest::newRow("exactly 95 % of 100 s") << qint64(95000) << qint64(100000) << true;
    QTest::addRow("a millisecond before") << qint64(94999) << qint64(100000) << false;
    // 95 % of 1 ms is 0.95, rounded up to 1, so position 0 is not finished. Rounding down would
    // give a limit of 0 and call a title finished before it began.
    QTest::newRow("95 % of 1 ms rounds up") << qint64(0) << qint64(1) << false;
}

void TestPlayerNotifier::finishedPositionWithExtremeValues()
{
    QFETCH(qint64, positionMs);
    QFETCH(qint64, durationMs);
    QFETCH(bool, finished);
    QCOMPARE(isFinishedPosition(positionMs, durationMs), finished);
}

// ---- progress --------------------------------------------------------------------------

void TestPlayerNotifier::progressSaving_data()
{
    // The durations of the phases count from the start of playback, not from each other: an
    // interruption to 30000 with 61000 played leaves 31 s of plain playback.
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("unknownMs"); // the first ms of playback without a known duration
    QTest::addColumn<qint64>("interruptedMs"); // the first ms of playback under an interruption
    QTest::addColumn<qint64>("playedMs");
    QTest::addColumn<bool>("incognito");
    QTest::addColumn<int>("expectedPushes");
    QTest::addColumn<double>("expectedProgress"); // -1: no entry
    QTest::addColumn<qint64>("expectedPositionMs");
    QTest::addColumn<bool>("cutLength"); // the engine's length is only as far as a cut copy went

    const qint64 none = 0;
    QTest::addRow("61 s: twelve writes, one push") << qint64(100000) << qint64(50000) << none << none << qint64(61000)
                                                   << false << 1 << 0.5 << qint64(50000) << false;
    // Together with the row above this fixes when the push comes: the twelfth tick falls between
    // 59 s and 61 s, and with only eleven ticks the entry is written but not pushed.
    QTest::addRow("59 s: no push yet") << qint64(100000) << qint64(50000) << none << none << qint64(59000) << false << 0
                                       << 0.5 << qint64(50000) << false;
    // Ticks in the first 30 s have no duration and write nothing, yet they count towards the push,
    // so it still comes within 61 s.
    QTest::addRow("ticks without a duration still count")
        << qint64(100000) << qint64(50000) << qint64(30000) << none << qint64(61000) << false << 1 << 0.5
        << qint64(50000) << false;
    // The duration only becomes known when the playback is over. The entry made by the open
    // remains, with progress 0, and there is nothing to push.
    QTest::addRow("duration never known: nothing written") << qint64(100000) << qint64(50000) << qint64(61000) << none
                                                           << qint64(61000) << false << 0 << 0.0 << none << false;
    // Here 61 s less the 30 s interrupted leave 31 s that count, too few for a push. The next row
    // plays to 91 s, which leaves 61 s again and so brings one.
    QTest::addRow("an interruption does not count") << qint64(100000) << qint64(50000) << none << qint64(30000)
                                                    << qint64(61000) << false << 0 << 0.5 << qint64(50000) << false;
    QTest::addRow("the interruption's ticks are made up later")
        << qint64(100000) << qint64(50000) << none << qint64(30000) << qint64(91000) << false << 1 << 0.5
        << qint64(50000) << false;
    QTest::addRow("incognito writes nothing")
        << qint64(100000) << qint64(50000) << none << none << qint64(61000) << true << 0 << -1.0 << none << false;
    // Only the share is capped: 120 s of 100 s gives 1.0, while the position is stored as
    // reported, 120000 ms. Six seconds are enough for one write.
    QTest::addRow("position past the end is capped at 1")
        << qint64(100000) << qint64(120000) << none << none << qint64(6000) << false << 0 << 1.0 << qint64(120000)
        << false;
    QTest::addRow("two minutes: two pushes") << qint64(100000) << qint64(50000) << none << none << qint64(121000)
                                             << false << 2 << 0.5 << qint64(50000) << false;
    // Position and duration look usable, but a share worked out from a length that is too short
    // would be too high. The entry keeps the 0 it got at the open.
    QTest::addRow("a length learnt from a cut copy: nothing written")
        << qint64(100000) << qint64(50000) << none << none << qint64(61000) << false << 0 << 0.0 << none << true;
}

// Plays a film on the fake clock through up to three phases and then reads what was stored, pushed
// and refreshed. The settings change only between phases, so each tick falls under one known
// condition.
void TestPlayerNotifier::progressSaving()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, positionMs);
    QFETCH(qint64, unknownMs);
    QFETCH(qint64, interruptedMs);
    QFETCH(qint64, playedMs);
    QFETCH(bool, incognito);
    QFETCH(int, expectedPushes);
    QFETCH(double, expectedProgress);
    QFETCH(qint64, expectedPositionMs);
    QFETCH(bool, cutLength);

    PlayerFixture f;
    QVERIFY(f.open());
    incognitoModeProvider(f.scope())->set(incognito);
    QVERIFY(f.openMovie(201).ok());
    f.engine()->setPosition(std::chrono::milliseconds(positionMs));
    f.engine()->setLengthFromCutData(cutLength);
    // Opening the film has already refreshed the history and may have pushed, so both are set
    // aside here and only the effects of the ticks are counted.
    const int refreshesAfterOpen = f.refresh->calls;
    f.scoped.push->pushes.clear();

    // One phase per change: unknown duration, interruption, then plain playback.
    qint64 played = 0;
    // Takes a point in time and not a length, and does nothing if that point has passed. With
    // 30000 unknown and no interruption the calls advance 30000, then 0, then 31000, which adds up
    // to the 61000 played.
    const auto playUntil = [&](qint64 until) {
        if (until > played) {
            f.clock.advance(Millis(until - played));
            played = until;
        }
    };
    playUntil(unknownMs);
    // Reported only after the unknown phase, so the ticks before it meet an engine that does not
    // know its length.
    f.engine()->setDuration(std::chrono::milliseconds(durationMs));
    f.recovery->interrupted = interruptedMs > 0;
    playUntil(std::max(unknownMs, interruptedMs));
    f.recovery->interrupted = false;
    if (unknownMs < playedMs)
        playUntil(playedMs);
    spinEventLoop(60); // each write takes its turn of the history lock

    QCOMPARE(f.pushes().size(), expectedPushes);
    // A refresh comes with each push and not with each write; otherwise the lists on screen would
    // reload at every tick.
    QCOMPARE(f.refresh->calls - refreshesAfterOpen, expectedPushes);
    const auto entry = f.historyEntry(QStringLiteral("movie"), 201);
    // The -1 of the incognito row stands for no entry at all, whereas 0 means the entry of the
    // open that got no progress.
    QCOMPARE(entry.has_value(), expectedProgress >= 0);
    if (entry) {
        QCOMPARE(entry->value(QStringLiteral("progress")).toDouble(), expectedProgress);
        QCOMPARE(entry->value(QStringLiteral("lastPositionMs")).toLongLong(), expectedPositionMs);
    }
}

// Saving at once stores 50 s of 200 s as 0.25 without any clock time passing. It does not push,
// and neither does the open before it, as the push list was not cleared in between.
void TestPlayerNotifier::saveProgressNowWritesOnce()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    f.engine()->setDuration(200s);
    f.engine()->setPosition(50s);
    QVERIFY(runTask(f.player->_saveProgressNow(QStringLiteral("movie"), 201)).ok());
    const auto entry = f.historyEntry(QStringLiteral("movie"), 201);
    QCOMPARE(entry->value(QStringLiteral("progress")).toDouble(), 0.25);
    QCOMPARE(f.pushes(), QStringList {});
}

// ---- volume ----------------------------------------------------------------------------

void TestPlayerNotifier::volume_data()
{
    QTest::addColumn<QList<double>>("changes"); // 100 ms apart
    QTest::addColumn<double>("expected");

    QTest::addRow("drag from 40 to 80 stores 80") << QList<double> {40, 60, 80} << 80.0;
    QTest::addRow("150 becomes 100") << QList<double> {40, 150} << 100.0;
    QTest::addRow("negative becomes 0") << QList<double> {-5} << 0.0;
    QTest::addRow("not a number becomes 100") << QList<double> {40, std::numeric_limits<double>::quiet_NaN()} << 100.0;
    // Negative infinity goes to 100 and not to 0. Values that are not finite are replaced before
    // the range is applied, so the sign does not matter, unlike for the -5 above.
    QTest::addRow("infinity becomes 100") << QList<double> {40, -std::numeric_limits<double>::infinity()} << 100.0;
}

// Checks that a volume change reaches the engine at once but storage only after 300 ms of rest, so
// that a drag of the slider does not write at each step.
void TestPlayerNotifier::volume()
{
    QFETCH(QList<double>, changes);
    QFETCH(double, expected);

    PlayerFixture f;
    QVERIFY(f.open());
    // Stored before the open so that the engine's 30 proves the remembered volume was applied. The
    // value also differs from each expected one, so an early write cannot go unnoticed.
    QVERIFY(runTask(f.storage().setPlaybackVolume(30)).ok());
    QVERIFY(f.openMovie(201).ok());
    QCOMPARE(f.engine()->volume(), 30.0);
    // The changes come 100 ms apart, less than the waiting time. After three of them the first is
    // 499 ms old at the check below and still nothing is stored, so each change starts the wait
    // anew.
    for (int i = 0; i < changes.size(); ++i) {
        if (i > 0)
            f.clock.advance(100ms);
        QVERIFY(runTask(f.player->setVolume(changes[i])).ok());
    }
    QCOMPARE(f.engine()->volume(), expected);
    f.clock.advance(299ms);
    spinEventLoop();
    QCOMPARE(f.storage().getPlaybackVolume(), 30.0); // nothing stored during the drag
    f.clock.advance(1ms);
    spinEventLoop();
    QCOMPARE(f.storage().getPlaybackVolume(), expected);

    // A second film gets a new engine, which has to take over the volume just stored and not the
    // 30 from before.
    QVERIFY(f.openMovie(202).ok());
    QCOMPARE(f.engine()->volume(), expected);
}

// The player closes without the clock moving, so the delayed write has no chance to run. The
// disposal must read the engine's volume and store it while the engine still exists.
void TestPlayerNotifier::volumeFlushedBeforeDisposal()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    // A change made on the engine itself (not through setVolume) is caught as well.
    f.engine()->setVolume(55);
    QVERIFY(runTask(f.player->disposePlayer()).ok());
    QCOMPARE(f.storage().getPlaybackVolume(), 55.0);
}

// ---- seeking ---------------------------------------------------------------------------

void TestPlayerNotifier::seekBurstTargetRule_data()
{
    QTest::addColumn<qint64>("base");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("expected");

    QTest::addRow("forward") << qint64(60) << qint64(600) << qint64(10) << qint64(70);
    QTest::addRow("below zero") << qint64(20) << qint64(600) << qint64(-30) << qint64(0);
    QTest::addRow("past the end") << qint64(595) << qint64(600) << qint64(10) << qint64(600);
    // A duration of 0 means unknown, so there is no end to clamp to and 595 + 10 stays 605.
    // Clamping to it would send each skip back to 0.
    QTest::addRow("unknown duration is not clamped") << qint64(595) << qint64(0) << qint64(10) << qint64(605);
    QTest::addRow("exactly at the end") << qint64(590) << qint64(600) << qint64(10) << qint64(600);
}

// Tests the arithmetic alone, without a player or a clock: base plus delta, kept between 0 and the
// duration when that is known. The table is in seconds, and the lambda turns them into the
// player's microseconds.
void TestPlayerNotifier::seekBurstTargetRule()
{
    QFETCH(qint64, base);
    QFETCH(qint64, duration);
    QFETCH(qint64, delta);
    QFETCH(qint64, expected);
    const auto s = [](qint64 v) { return PlaybackMicros(std::chrono::seconds(v)); };
    QCOMPARE(seekBurstTarget(s(base), s(duration), s(delta)), s(expected));
}

void TestPlayerNotifier::seekBursts_data()
{
    QTest::addColumn<qint64>("positionS");
    QTest::addColumn<qint64>("durationS");
    QTest::addColumn<QList<int>>("deltasS");
    QTest::addColumn<QList<int>>("gapsMs"); // before each skip
    QTest::addColumn<QList<int>>("expectedSeeksS");
    QTest::addColumn<int>("feedbackS");
    QTest::addColumn<bool>("feedbackForward");
    QTest::addColumn<int>("feedbackCount");

    // The engine stays at 60 throughout, so skips starting from it would give 70 three times. The
    // targets 70, 80, 90 show that each skip builds on the target before it, and the display adds
    // up to 30 s.
    QTest::addRow("three quick skips accumulate")
        << qint64(60) << qint64(600) << QList<int> {10, 10, 10} << QList<int> {0, 300, 300} << QList<int> {70, 80, 90}
        << 30 << true << 3;
    // The seek returns to 60, but the display shows 10 s backward and not the net 0: changing
    // direction starts the seconds anew, while the count of skips goes on to 2.
    QTest::addRow("forward then back") << qint64(60) << qint64(600) << QList<int> {10, -10} << QList<int> {0, 300}
                                       << QList<int> {70, 60} << 10 << false << 2;
    // After 2 s the burst is over, so the second skip starts from the engine's 60 again and the
    // display starts again at one skip.
    QTest::addRow("skip 2 s later starts from the engine")
        << qint64(60) << qint64(600) << QList<int> {10, 10} << QList<int> {0, 2000} << QList<int> {70, 70} << 10 << true
        << 1;
    // The display and the burst end at different times. After 1.2 s the display has gone and
    // counts from 1, but the second skip still builds on 70 and seeks to 80.
    QTest::addRow("feedback gone, burst still on") << qint64(60) << qint64(600) << QList<int> {10, 10}
                                                   << QList<int> {0, 1200} << QList<int> {70, 80} << 10 << true << 1;
    // The seek stops at 0 while the display still says 30: it shows what was asked for, not how
    // far the film moved.
    QTest::addRow("back past the start") << qint64(20) << qint64(600) << QList<int> {-30} << QList<int> {0}
                                         << QList<int> {0} << 30 << false << 1;
    QTest::addRow("forward past the end")
        << qint64(595) << qint64(600) << QList<int> {10} << QList<int> {0} << QList<int> {600} << 10 << true << 1;
    QTest::addRow("unknown duration") << qint64(60) << qint64(0) << QList<int> {10} << QList<int> {0} << QList<int> {70}
                                      << 10 << true << 1;
}

// Sends the skips with the given gaps and checks two results separately: the targets that reached
// the engine, and what the display says after the last skip.
void TestPlayerNotifier::seekBursts()
{
    QFETCH(qint64, positionS);
    QFETCH(qint64, durationS);
    QFETCH(QList<int>, deltasS);
    QFETCH(QList<int>, gapsMs);
    QFETCH(QList<int>, expectedSeeksS);
    QFETCH(int, feedbackS);
    QFETCH(bool, feedbackForward);
    QFETCH(int, feedbackCount);

    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    FakePlaybackEngine *engine = f.engine();
    engine->setDuration(std::chrono::seconds(durationS));
    engine->setPosition(std::chrono::seconds(positionS)); // the engine lags: it never moves here
    for (int i = 0; i < deltasS.size(); ++i) {
        f.clock.advance(Millis(gapsMs[i]));
        f.player->seekRelative(std::chrono::seconds(deltasS[i]));
    }
    QList<int> seeks;
    for (PlaybackMicros seek : engine->seeks)
        seeks.append(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(seek).count()));
    QCOMPARE(seeks, expectedSeeksS);
    const SeekFeedbackNotifier &feedback = f.player->seekFeedback();
    // The clock has not moved since the last skip, so the display must still be up, whatever gaps
    // came before.
    QVERIFY(feedback.visible());
    QCOMPARE(feedback.seconds(), feedbackS);
    QCOMPARE(feedback.forward(), feedbackForward);
    QCOMPARE(feedback.count(), feedbackCount);
    QVERIFY(f.player->lastUserSeekAtMs());
}

// Left, then something moves the film elsewhere, then Right at once: the Right starts from
// where the film now is, never from the Left's target (which was on another timeline or engine).
void TestPlayerNotifier::burstEndsWhereItsTargetNoLongerHolds_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<qint64>("expectedRightS");
    // Left goes from 590 to 580, and the engine stays at 590. Right then gives 590 if it builds on
    // the target and 600 if it starts from the engine. In the other two rows a fresh start from
    // 300 gives 310.
    QTest::addRow("nothing: the burst goes on") << QString() << qint64(590);
    QTest::addRow("a timeline seek") << QStringLiteral("seekTo") << qint64(310);
    QTest::addRow("a reopen on another engine") << QStringLiteral("reopen") << qint64(310);
}

void TestPlayerNotifier::burstEndsWhereItsTargetNoLongerHolds()
{
    QFETCH(QString, between);
    QFETCH(qint64, expectedRightS);
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    f.engine()->setDuration(600s);
    f.engine()->setPosition(590s);
    f.player->skipBackward();
    QCOMPARE(f.engine()->seeks, QList<PlaybackMicros> {580s});
    if (between == QLatin1String("seekTo")) {
        f.player->seekTo(300s);
        // The fake engine does not follow seeks, so its position is moved by hand to where the
        // timeline seek would have brought it.
        f.engine()->setPosition(300s);
    } else if (between == QLatin1String("reopen")) {
        PlaybackSourceOption option;
        option.streamId = 201;
        option.name = QStringLiteral("Movie 201");
        option.ext = QStringLiteral("mkv");
        option.url = QStringLiteral("http://127.0.0.1:9/movie/u/p/201.mkv");
        // Reopens the same film at 300 s through the path used for a source, which brings a second
        // engine with a seek list of its own. The old target of 580 belonged to the first one.
        QVERIFY(runTask(
            f.player->_openVodSourceOption(option, std::nullopt, 300000, 0, {}, option.name, QStringLiteral("movie")))
                    .ok());
        QCOMPARE(f.engines.made.size(), 2);
        f.engine()->setDuration(600s);
        f.engine()->setPosition(300s);
    }
    // Short enough for the burst to be still running, as the first row shows. So in the other rows
    // it is the seek or the reopen that ends it and not the passing of time.
    f.clock.advance(300ms);
    f.player->skipForward();
    QVERIFY(!f.engine()->seeks.isEmpty());
    QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(f.engine()->seeks.last()).count(), expectedRightS);
}

// A channel has no timeline to move on, so skips and timeline seeks are dropped without reaching
// the engine, and no skip display appears either.
void TestPlayerNotifier::skipsDoNothingOnLive()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(runTask(f.player->openStream(QStringLiteral("live"), QStringLiteral("101"), QStringLiteral("ts"),
                        QStringLiteral("Canal"), std::nullopt, 0))
                .ok());
    f.player->skipForward();
    f.player->skipBackward();
    f.player->seekTo(30s);
    QVERIFY(f.engine()->seeks.isEmpty());
    QVERIFY(!f.player->seekFeedback().visible());

    // The same skip on a movie moves by the stored skip duration.
    QVERIFY(runTask(f.storage().setSkipDurationSeconds(30)).ok());
    // The scope keeps the skip duration it has read. Without this the provider could go on with
    // the old value and the 30 stored above would not show.
    skipDurationSecondsProvider(f.scope())->invalidate();
    QVERIFY(f.openMovie(201).ok());
    f.engine()->setDuration(600s);
    f.engine()->setPosition(100s);
    f.player->skipForward();
    f.player->skipBackward();
    // The engine stays at 100. Forward gives 130, and back builds on that target to return to 100;
    // starting from the engine it would have been 70.
    QCOMPARE(f.engine()->seeks, (QList<PlaybackMicros> {130s, 100s}));
}

// The display stays for 900 ms after the latest skip. At 1399 ms after the first skip it is still
// visible, which shows that the second one restarted the wait; one millisecond more and it is
// gone.
void TestPlayerNotifier::feedbackHidesAfterTheLastSkip()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201).ok());
    f.engine()->setDuration(600s);
    f.player->skipForward();
    f.clock.advance(500ms);
    f.player->skipForward();
    f.clock.advance(899ms);
    // The screen reads the scope's feedback: the player reports to that one.
    QVERIFY(seekFeedbackProvider(f.scope())->visible());
    QCOMPARE(seekFeedbackProvider(f.scope())->count(), 2);
    f.clock.advance(1ms);
    QVERIFY(!f.player->seekFeedback().visible());
    // A zero skip is ignored.
    f.player->seekFeedback().report(PlaybackMicros::zero());
    QVERIFY(!f.player->seekFeedback().visible());
}

// While recovery is bringing the stream back, the engine cannot take a seek. The wish is kept as
// the position to resume at, and once the interruption is over, seeks go to the engine again.
void TestPlayerNotifier::seekToDuringInterruptionOnlyMovesTheResume()
{
    PlayerFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openMovie(201, 1000).ok());
    f.recovery->interrupted = true;
    // 42500900 microseconds are 42500.9 ms. The resume position is kept in whole milliseconds and
    // the rest is cut off, so 42500 is expected and not 42501.
    f.player->seekTo(std::chrono::microseconds(42'500'900));
    QVERIFY(f.engine()->seeks.isEmpty());
    QCOMPARE(f.player->vodResumeMs(), qint64(42500));
    // The position used for a reopen must be the new one as well; the 1000 ms given at the open is
    // no longer valid after the viewer's seek.
    QCOMPARE(f.player->_effectiveVodResumeMs(), qint64(42500));
    f.recovery->interrupted = false;
    f.player->seekTo(10s);
    QCOMPARE(f.engine()->seeks, QList<PlaybackMicros> {10s});
}

// Runs the tests under a QCoreApplication, which gives the coroutines an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestPlayerNotifier)
#include "tst_player_notifier.moc"
