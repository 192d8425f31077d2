// The player's bottom bars without a window: the time text, what the timeline draws and
// reports, the drag that seeks only at its end, the previous and next episodes, the LIVE
// pill's moves on the fake clock, and the cast group's cast button and Send to TV.

#include "player_flow_fixture.h"

#include "catalog_fixture_files.h"
#include "core/api/xtream_service.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/offline/offline_playback_args.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "features/player/player_seams.h"
#include "features/player/widgets/live_sync_state.h"
#include "features/player/widgets/player_cast_bar.h"
#include "features/player/widgets/vod_bottom_bar_state.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/route_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

#include <coroutine>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Drives the bars' state objects directly against a player screen from FlowFixture, whose engine,
// cast, clock and router record what the bars cause. A test opens the fixture, puts its overrides
// in place, opens a screen at a route, waits for the player state and only then passes the screen
// to the bar with setModel(). Coroutine actions run from small lambdas that set a done flag, which
// settle() waits for. Timeouts are reached by advancing the fixture's clock, so they cost no real
// time. The time text and the drawn fraction are plain functions, tested without a fixture.
const QString kMovie = QStringLiteral("/player/movie/10?ext=mp4&title=Harbour");

// The open catalog's names of the history's entries, as the application's seam reads them.
class CatalogNames final : public PlayerWatchHistoryRefresh {
public:
    // Keyed by type, underscore and id, such as movie_10 for movie 10. A missing key stands for a
    // title the catalog does not hold.
    QHash<QString, QString> names;
    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id) override
    {
        const auto it = names.constFind(type + u'_' + QString::number(id));
        // The explicit optional is needed for the conditional to compile: std::nullopt and a bare
        // QString have no common type.
        co_return it == names.cend() ? std::nullopt : std::optional<QString>(*it);
    }
};

// Builds a queue entry in which only the id varies: 1201 gives the title "Episode 1201". The mkv
// extension matches the ext=mkv of the routes that play these entries.
SeriesEpisodeQueueEntry entry(const QString &id)
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.containerExtension = QStringLiteral("mkv");
    e.title = QStringLiteral("Episode ") + id;
    return e;
}

// A return to the live edge that the test answers.
struct HeldResync {
    // The suspended run, or null when none waits. There is room for one handle, so a second run()
    // must not start before finish() has ended the first; the pill keeps to this by ignoring taps
    // while a return is under way.
    std::coroutine_handle<> waiting;
    bool answer = false;
    // Counts started runs, including one still waiting, because run() raises it before it
    // suspends.
    int calls = 0;
    struct Wait {
        // Points back at the owner, which therefore has to outlive the suspended run.
        HeldResync *held;
        // Suspends unconditionally, so a run cannot end before the test calls finish().
        bool await_ready() const noexcept { return false; }
        // Parks the handle and hands control back to whoever started the run. From here on only
        // finish() resumes it.
        void await_suspend(std::coroutine_handle<> h) noexcept { held->waiting = h; }
        void await_resume() const noexcept { }
    };
    QCoro::Task<bool> run()
    {
        ++calls;
        co_await Wait {this};
        co_return answer;
    }
    void finish(bool result)
    {
        // Stored before the resume, because run() reads the answer as soon as it wakes.
        answer = result;
        // Clears the handle before resuming, so code that runs during the resume may start a new
        // run and its handle is not wiped afterwards. With nothing waiting, only the answer is
        // stored.
        if (auto h = std::exchange(waiting, {}))
            h.resume();
    }
};

} // namespace

class PlayerBarsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Send to TV: the other device starts 5 s earlier (from 0 at or below 5 s), a live channel
    // goes with its source pinned, and local playback pauses only after an accepted send.
    void sendToTv_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("playingAfter");
        QTest::addRow("movie at 4 s") << kMovie << qint64(4000) << true << true
                                      << QStringLiteral("/player/movie/10?ext=mp4&title=Harbour&poster=&resume=0")
                                      << false;
        // The boundary case: 5000 ms less 5000 leaves exactly 0, the same resume value as the row
        // at 4000 ms, where the difference would be negative.
        QTest::addRow("movie at 5 s") << kMovie << qint64(5000) << true << true
                                      << QStringLiteral("/player/movie/10?ext=mp4&title=Harbour&poster=&resume=0")
                                      << false;
        // Above the boundary the subtraction shows: 65000 - 5000 = 60000.
        QTest::addRow("movie at 65 s") << kMovie << qint64(65000) << true << true
                                       << QStringLiteral("/player/movie/10?ext=mp4&title=Harbour&poster=&resume=60000")
                                       << false;
        // The position of 90000 ms leaves no trace in a live route: there is no resume value, only
        // the extension and the pinned source.
        QTest::addRow("live pinned") << QStringLiteral("/player/live/7?title=News") << qint64(90000) << true << true
                                     << QStringLiteral("/player/live/7?title=News&ext=ts&pinSource=1") << false;
        // The same location is sent as in the accepted case; only the effect on local playback
        // differs.
        QTest::addRow("refused send keeps playing")
            << kMovie << qint64(65000) << true << false
            << QStringLiteral("/player/movie/10?ext=mp4&title=Harbour&poster=&resume=60000") << true;
        // Here playingAfter is false because the engine was paused beforehand, which shows that a
        // send does not start it again.
        QTest::addRow("paused stays paused")
            << kMovie << qint64(65000) << false << true
            << QStringLiteral("/player/movie/10?ext=mp4&title=Harbour&poster=&resume=60000") << false;
    }
    void sendToTv()
    {
        QFETCH(QString, location);
        QFETCH(qint64, positionMs);
        QFETCH(bool, playing);
        QFETCH(bool, accepted);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(location);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // Set only after the player state exists, since the engine belongs to the opened player.
        // The factor 1000 turns milliseconds into microseconds.
        f.engine()->setPosition(PlaybackMicros(positionMs * 1000));
        if (!playing)
            f.engine()->pause();
        f.cast.sendAccepted = accepted;
        PlayerCastBar bar;
        bar.setModel(screen.get());
        bool done = false;
        bool result = false;
        // The lambda captures nothing and takes references as parameters on purpose. The closure
        // is a temporary that dies at the end of this statement, while the coroutine may still be
        // suspended; captures would dangle then, but the parameters live in the coroutine frame.
        // The locals they refer to must last until done is set, which the settle() below waits
        // for.
        [](PlayerCastBar &bar, bool &done, bool &result) -> QCoro::Task<> {
            result = co_await bar._sendToTv(nullptr);
            done = true;
        }(bar, done, result);
        QVERIFY(FlowFixture::settle([&] { return done; }));
        QCOMPARE(result, accepted);
        // One send is recorded even when it is refused, so a refusal must not lead to a second
        // attempt.
        QCOMPARE(f.cast.sends.size(), 1);
        QTEST(f.cast.sends.first().location, "sent");
        QTEST(f.engine()->playing(), "playingAfter");
    }

    // A title opened by a card's TMDB name is handed to a TV or a receiver as the open catalog
    // names it: the other device writes its history entry under that name.
    void sendAndCastHandOnTheCatalogsName_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("handedOn");
        QTest::addRow("held by the catalog") << true << "FR| Harbour Lights (2019)";
        QTest::addRow("not held: the title shown") << false << "Harbour";
    }
    void sendAndCastHandOnTheCatalogsName()
    {
        QFETCH(bool, held);
        QFETCH(QString, handedOn);
        FlowFixture f;
        QVERIFY(f.open());
        auto *names = new CatalogNames;
        // The key is the type and id of kMovie. Without this entry the lookup answers nullopt and
        // the title shown by the player, Harbour, is handed on instead.
        if (held)
            names->names.insert(QStringLiteral("movie_10"), QStringLiteral("FR| Harbour Lights (2019)"));
        // Installed before the screen opens, so the player has this source of names from its
        // start.
        installPlayerWatchHistoryRefresh(*f.scoped.scope, names);
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // The local player keeps the title from the route; the catalog's name goes only to the
        // other device.
        QCOMPARE(f.player->state()->title(), QStringLiteral("Harbour"));
        PlayerCastBar bar;
        bar.setModel(screen.get());
        bool done = false;
        [](PlayerCastBar &bar, bool &done) -> QCoro::Task<> {
            // The send finishes before the cast tap begins, so a single done flag covers both.
            co_await bar._sendToTv(nullptr);
            co_await bar._tapCast(nullptr);
            done = true;
        }(bar, done);
        QVERIFY(FlowFixture::settle([&] { return done; }));
        QCOMPARE(f.cast.sends.size(), 1);
        QCOMPARE(f.cast.sends.first().title, handedOn);
        // The name travels twice, as the send's own title and inside the route. The route is
        // parsed rather than compared as text, so the escaping of the bar, spaces and brackets in
        // the name plays no part.
        QCOMPARE(RouteLocation::parse(f.cast.sends.first().location).query.value(QStringLiteral("title")), handedOn);
        QCOMPARE(f.cast.pickerTitles, QStringList {handedOn});
    }

    // The cast button: nothing while connecting, a stop while casting, else the picker with
    // the playing stream.
    void castButton()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        PlayerCastBar bar;
        bar.setModel(screen.get());
        // Returns whether the tap's coroutine ended, not whether it had an effect; a tap that does
        // nothing also gives true. What it did is read from the fixture's cast records.
        const auto tap = [&bar] {
            bool done = false;
            [](PlayerCastBar &bar, bool &done) -> QCoro::Task<> {
                co_await bar._tapCast(nullptr);
                done = true;
            }(bar, done);
            return FlowFixture::settle([&] { return done; });
        };

        PlayerCastState connecting;
        connecting.connecting = true;
        f.cast.set(connecting);
        QVERIFY(bar.connecting());
        QVERIFY(tap());
        QVERIFY(f.cast.pickerUrls.isEmpty());
        QCOMPARE(f.cast.stops, 0);

        // A default state is neither connecting nor casting, which leaves the picker as the
        // remaining choice.
        f.cast.set({});
        QVERIFY(tap());
        QCOMPARE(f.cast.pickerUrls, QStringList {f.player->state()->url()});

        PlayerCastState casting;
        casting.casting = true;
        casting.deviceName = QStringLiteral("Salon");
        f.cast.set(casting);
        QVERIFY(bar.casting());
        QVERIFY(tap());
        QCOMPARE(f.cast.stops, 1);
        // Still the one entry from the tap before: stopping a cast does not open the picker again.
        QCOMPARE(f.cast.pickerUrls.size(), 1);
    }

    // A downloaded movie or episode is cast from the playlist it was downloaded from while its
    // catalog still lists the movie (the episode's series); an M3U title from its own address,
    // an M3U episode's from its series' stored details. Otherwise the picker gets the file,
    // which it tells cannot be cast: the catalog no longer lists the title, another playlist that
    // reuses its id replaced the one it came from, or the catalog still loads a few seconds
    // later. Either way the local film stays where it was.
    void castButtonForADownload_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("playlist"); // "xtream" or "m3u"
        QTest::addColumn<QString>("catalog"); // "listed", "unlisted" or "loading"
        // Since the download: "" nothing, "replaced" another playlist took the profile's place,
        // "password" the same account got a new password, "older" its record is one written
        // before downloads kept their playlist.
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("cast"); // "stream", "direct" (the title's own address) or "file"
        QTest::addRow("the playlist offers the movie") << "movie"
                                                       << "xtream"
                                                       << "listed"
                                                       << ""
                                                       << "stream";
        // The catalog does load here, but with id 202 in place of the downloaded 201, so the file
        // is offered because the title is missing and not because the list is empty.
        QTest::addRow("the playlist no longer offers the movie") << "movie"
                                                                 << "xtream"
                                                                 << "unlisted"
                                                                 << ""
                                                                 << "file";
        QTest::addRow("the playlist offers the episode's series") << "series"
                                                                  << "xtream"
                                                                  << "listed"
                                                                  << ""
                                                                  << "stream";
        QTest::addRow("the playlist no longer offers the series") << "series"
                                                                  << "xtream"
                                                                  << "unlisted"
                                                                  << ""
                                                                  << "file";
        // The catalog still lists id 201, so a match by id alone would pick the stream. Only the
        // credential has changed, and that must be enough to fall back to the file.
        QTest::addRow("another playlist reusing the movie's id") << "movie"
                                                                 << "xtream"
                                                                 << "listed"
                                                                 << "replaced"
                                                                 << "file";
        QTest::addRow("another playlist reusing the series' id") << "series"
                                                                 << "xtream"
                                                                 << "listed"
                                                                 << "replaced"
                                                                 << "file";
        // Address and user name stay the same, so the account counts as the same playlist. The
        // expected stream address is built with the new password.
        QTest::addRow("a new password for the same account") << "movie"
                                                             << "xtream"
                                                             << "listed"
                                                             << "password"
                                                             << "stream";
        // With no stored playlist to compare, the listing in the catalog decides, and it holds the
        // movie.
        QTest::addRow("a download kept before playlists were named") << "movie"
                                                                     << "xtream"
                                                                     << "listed"
                                                                     << "older"
                                                                     << "stream";
        QTest::addRow("the movie catalog stays loading") << "movie"
                                                         << "xtream"
                                                         << "loading"
                                                         << ""
                                                         << "file";
        QTest::addRow("the series catalog stays loading") << "series"
                                                          << "xtream"
                                                          << "loading"
                                                          << ""
                                                          << "file";
        // The expected address is the item's own directUrl, not one built from the service.
        QTest::addRow("an M3U movie") << "movie"
                                      << "m3u"
                                      << "listed"
                                      << ""
                                      << "direct";
        QTest::addRow("an M3U episode") << "series"
                                        << "m3u"
                                        << "listed"
                                        << ""
                                        << "direct";
        QTest::addRow("another M3U playlist reusing the episode's id") << "series"
                                                                       << "m3u"
                                                                       << "listed"
                                                                       << "replaced"
                                                                       << "file";
    }

    // Sets up the catalog, downloads title 201, applies what changed since, then plays the file
    // and taps cast. The order matters: the download records the playlist it came from, so a
    // replaced credential must come after it, and the changed record must be in place before the
    // screen opens. The expected address is worked out last, from the credential then in force.
    void castButtonForADownload()
    {
        QFETCH(QString, type);
        QFETCH(QString, playlist);
        QFETCH(QString, catalog);
        QFETCH(QString, since);
        QFETCH(QString, cast);
        FlowFixture f;
        QVERIFY(f.open());
        // A refresh that never ends, for the catalog that stays loading.
        FakeClock stalled;
        const bool movie = type == u"movie";
        const bool m3u = playlist == u"m3u";
        Scope &scope = f.scope();
        // The same address appears in the M3U movie, in the stored series details and in the
        // download, so all three name one source.
        const QString direct = QStringLiteral("http://127.0.0.1:9/media/201.mkv");
        // Set before the download, so that the record is made under the M3U playlist.
        if (m3u)
            credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://127.0.0.1:9/list.m3u")));
        if (movie) {
            Movie item;
            item.streamId = catalog == u"unlisted" ? 202 : 201;
            item.name = QStringLiteral("Le Grand Voyage");
            if (m3u)
                item.directUrl = direct;
            const QList<Movie> movies {item};
            const bool loads = catalog == u"loading";
            scope.override(catalog_view_keys::vodMoviesCatalogRaw,
                new MovieListProvider(
                    [movies, loads, &stalled](ViewRun) -> QCoro::Task<QList<Movie>> {
                        // This sleep needs a clock of its own. The test later advances f.clock by
                        // 5 s, which would end it; nothing advances stalled, so even 1 ms never
                        // passes there.
                        if (loads)
                            co_await sleepFor(stalled, Millis(1));
                        co_return movies;
                    },
                    &scope));
        } else {
            Series item;
            // The catalog lists series, not episodes: what counts is series 301, while the
            // downloaded episode has id 201.
            item.seriesId = catalog == u"unlisted" ? 302 : 301;
            item.name = QStringLiteral("Les Collines");
            const QList<Series> series {item};
            const bool loads = catalog == u"loading";
            scope.override(catalog_view_keys::vodSeriesCatalogRaw,
                new SeriesListProvider(
                    [series, loads, &stalled](ViewRun) -> QCoro::Task<QList<Series>> {
                        if (loads)
                            co_await sleepFor(stalled, Millis(1));
                        co_return series;
                    },
                    &scope));
            // The details an M3U refresh stores for the series.
            const QString shard = CatalogFixtureFiles::of(*catalogDiskStoreProvider(), QStringLiteral("p1"))
                                      .shardPath(QStringLiteral("series_info"), QStringLiteral("301"));
            // QFile does not create missing directories, so the path has to exist before the file
            // is opened.
            QVERIFY(QDir().mkpath(QFileInfo(shard).absolutePath()));
            QFile details(shard);
            QVERIFY(details.open(QIODevice::WriteOnly));
            // Series 301, episode 201 and direct_url have to agree with the download below, as an
            // M3U episode's address is taken from here. The file is closed and flushed when
            // details leaves this block, before anything reads it.
            details.write(R"({"info":{"series_id":301,"name":"Les Collines"},"episodes":{"1":[{"id":"201",)"
                          R"("episode_num":1,"title":"Pilot","container_extension":"mkv","season":1,)"
                          R"("direct_url":"http://127.0.0.1:9/media/201.mkv"}]}})"
                          "\n");
        }

        // The title is downloaded from the profile's playlist, as the detail dialogs start it.
        OfflineDownloadsNotifier::Transfers transfers;
        // Stands in for the network: writes the five bytes of "media" to the target path and
        // returns 5 as the number written, or 0 if the file cannot be opened.
        transfers.stream = [](CancelToken, QString path, DownloadProgress, QUrl,
                               StreamDownloadOptions) -> QCoro::Task<std::int64_t> {
            QFile file(path);
            co_return file.open(QIODevice::WriteOnly) ? file.write("media") : 0;
        };
        transfers.image = [](QString, QUrl) -> QCoro::Task<bool> { co_return false; };
        auto *downloads = new OfflineDownloadsNotifier(scope, f.clock, transfers);
        // The notifier that takes the download is the one the scope hands out, so the player
        // screen opened later sees the same record.
        scope.override(QStringLiteral("offlineDownloadsProvider"), downloads);
        const auto service = xtreamServiceProvider(scope)->service();
        QVERIFY(service);
        if (movie) {
            Movie item;
            // Always 201, even in the rows whose catalog lists 202: the download comes from a time
            // when the title was still offered.
            item.streamId = 201;
            item.name = QStringLiteral("Le Grand Voyage");
            QVERIFY(runTask(downloads->startVodDownload(
                                QStringLiteral("mkv"), item, m3u ? direct : service->movieStreamUrl(201, u"mkv")))
                        .ok());
        } else {
            QVERIFY(runTask(
                downloads->startSeriesEpisodeDownload(201, QStringLiteral("Pilot"), QStringLiteral("mkv"), std::nullopt,
                    301, QStringLiteral("Les Collines"), m3u ? direct : service->seriesStreamUrl(201, u"mkv")))
                        .ok());
        }
        QCOMPARE(downloads->state().size(), 1);
        // A copy, taken before the record or the credential is changed. The path and the rewritten
        // record below both derive from it.
        const OfflineDownloadRecord downloaded = downloads->state().first();
        QVERIFY(downloaded.isCompleted());
        const QString path = *downloaded.localPath;

        if (since == u"replaced") {
            // Only the port, 10 instead of 9, and the login details differ, while the catalog
            // override goes on listing the same ids.
            credentialProvider(scope)->set(m3u ? Credential::m3uList(QStringLiteral("http://127.0.0.1:10/other.m3u"))
                                               : Credential::fromXtreamInput(QStringLiteral("http://127.0.0.1:10"),
                                                   QStringLiteral("viewer"), QStringLiteral("s3cret")));
        } else if (since == u"password") {
            credentialProvider(scope)->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("n3w")));
        } else if (since == u"older") {
            // Takes the record's stored form, drops the one field and writes it back under the
            // same key and time, so it differs from the real record in nothing else.
            QVariantMap older = downloaded.toJson();
            older.remove(QStringLiteral("playlistIdentity"));
            QVERIFY(runTask(OfflineDownloadRepository(*f.scoped.local, f.clock)
                                .put(QStringLiteral("p1"), downloaded.innerKey(),
                                    OfflineDownloadRecord::fromJson(older, downloaded.updatedAtMs)))
                        .ok());
            // The notifier still holds the full record in memory; the reload makes it take up the
            // stored one.
            QVERIFY(runTask(downloads->reloadNow()).ok());
        }

        // The offline arguments make the player open the downloaded file instead of the stream.
        // The check on the played address below makes sure of that, since otherwise the "stream"
        // rows would prove nothing.
        auto screen = f.screen(QStringLiteral("/player/%1/201?ext=mkv&title=Voyage").arg(type), true,
            QVariant::fromValue(OfflinePlaybackArgs(path, type, 201, QStringLiteral("Voyage"), std::nullopt, 0)));
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        const QString played = f.player->state()->url();
        QVERIFY2(QUrl(played).isLocalFile(), qPrintable(played));
        // A position away from the start, so that a restart or a reload of the local film would
        // show in the comparison at the end.
        f.engine()->setPosition(PlaybackMicros(40'000'000));

        PlayerCastBar bar;
        bar.setModel(screen.get());
        bool done = false;
        [](PlayerCastBar &bar, bool &done) -> QCoro::Task<> {
            co_await bar._tapCast(nullptr);
            done = true;
        }(bar, done);
        if (catalog == u"loading") {
            // No answer while the catalog may still come, the file's answer a few seconds on.
            QTest::qWait(50);
            QVERIFY(!done);
            // Still no answer after 4 s of fake time, but one after 5 s: the limit lies above 4000
            // ms and at or below 5000 ms.
            f.clock.advance(Millis(4000));
            QTest::qWait(50);
            QVERIFY(!done);
            f.clock.advance(Millis(1000));
        }
        QVERIFY(FlowFixture::settle([&] { return done; }));
        // Asked for again because the credential may have changed since the download. In the
        // password row the service from before would give an address with the old password.
        const auto now = xtreamServiceProvider(scope)->service();
        const QString stream = movie ? now->movieStreamUrl(201, u"mkv") : now->seriesStreamUrl(201, u"mkv");
        const QString expected = cast == u"stream" ? stream : cast == u"direct" ? direct : played;
        QCOMPARE(f.cast.pickerUrls, QStringList {expected});
        // Position, playing state and address together show that opening the picker leaves local
        // playback alone.
        QCOMPARE(f.engine()->position(), PlaybackMicros(40'000'000));
        QVERIFY(f.engine()->playing());
        QCOMPARE(f.player->state()->url(), played);
    }

    void formatVodTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::addRow("5:07") << qint64(307000) << QStringLiteral("05:07");
        // One millisecond short of an hour. The rest of 999 ms is dropped; rounding would give
        // 1:00:00.
        QTest::addRow("59:59") << qint64(3599999) << QStringLiteral("59:59");
        // From here the hours appear, without a leading zero, while minutes and seconds keep two
        // digits. Below an hour the minutes are padded too, as in 05:07.
        QTest::addRow("one hour") << qint64(3600000) << QStringLiteral("1:00:00");
        QTest::addRow("1:02:03") << qint64(3723000) << QStringLiteral("1:02:03");
        QTest::addRow("ten hours") << qint64(36000000) << QStringLiteral("10:00:00");
        // Negative input has its own text with a single minute digit, unlike the 00:00 of zero.
        QTest::addRow("negative") << qint64(-1) << QStringLiteral("0:00");
    }
    void formatVodTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // The qualifier is needed: inside this class the plain name finds the test method and
        // hides the function.
        QCOMPARE(orvanel::formatVodTime(ms), text);
    }

    void visualFraction_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("drawn");
        // A missing duration wins over the fraction, so not even the stub is drawn.
        QTest::addRow("no duration") << 0.5 << qint64(0) << 0.0;
        QTest::addRow("start shows a stub") << 0.0 << qint64(60000) << 0.018;
        // addRow() takes a printf format, so the doubled sign prints one per cent sign. 0.0119
        // lies just under the limit and is raised to 0.018.
        QTest::addRow("below 1.2 %%") << 0.0119 << qint64(60000) << 0.018;
        // At the limit the fraction is drawn as it is, so the bar goes from 0.018 back to 0.012
        // here: 0.018 replaces small values and is not a lower bound for the rest.
        QTest::addRow("at 1.2 %%") << 0.012 << qint64(60000) << 0.012;
        QTest::addRow("past the end") << 1.4 << qint64(60000) << 1.0;
    }
    void visualFraction()
    {
        QFETCH(double, fraction);
        QFETCH(qint64, durationMs);
        QFETCH(double, drawn);
        QCOMPARE(vodTimelineVisualFraction(fraction, durationMs), drawn);
    }

    // A drag moves what the bar shows and keeps the controls, and seeks only at its end;
    // without a duration nothing seeks; a position past the end reads as the end.
    void dragSeeksAtTheEnd_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<int>("seeks");
        QTest::addRow("known duration") << qint64(20000) << 1;
        QTest::addRow("duration 0") << qint64(0) << 0;
    }
    void dragSeeksAtTheEnd()
    {
        QFETCH(qint64, durationMs);
        QFETCH(int, seeks);
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(kMovie);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // Duration and position go in before the bar gets its model, so the first reading already
        // has both: 5000 / 20000 = 0.25, or 0 when the duration is 0.
        f.engine()->setDuration(std::chrono::milliseconds(durationMs));
        f.engine()->reportPosition(std::chrono::milliseconds(5000));
        VodBottomBarState bar;
        bar.setModel(screen.get());
        QCOMPARE(bar.timeText(), durationMs ? QStringLiteral("00:05 / 00:20") : QStringLiteral("00:05 / 00:00"));
        QCOMPARE(bar.fraction(), durationMs ? 0.25 : 0.0);

        bar.dragStart(0.5);
        // Replaces the 0.5 of the start; the last value counts, and 0.75 of 20000 ms is 15000.
        bar.dragChange(0.75);
        QVERIFY(bar.scrubbing());
        QCOMPARE(bar.fraction(), 0.75);
        // With no duration a fraction cannot be turned into a time, so the text keeps the engine's
        // 5000 ms although the handle itself moves to 0.75.
        QCOMPARE(bar.positionMs(), durationMs ? qint64(15000) : qint64(5000));
        QVERIFY(f.engine()->seeks.isEmpty());
        // Far longer than the 3 s after which the controls hide once the drag is over, so it is
        // the drag that keeps them visible.
        f.clock.advance(Millis(10000));
        QVERIFY(screen->controlsVisible());
        bar.dragEnd(0.75);
        QCOMPARE(f.engine()->seeks.size(), seeks);
        if (seeks)
            QCOMPARE(f.engine()->seeks.first(), std::chrono::milliseconds(15000));
        QVERIFY(!bar.scrubbing());
        // The lock on hiding has to go in both rows, also when the drag ended without a seek;
        // otherwise the controls would stay up for good.
        QVERIFY(!screen->autoHideLocked());
        f.clock.advance(Millis(3000));
        QVERIFY(!screen->controlsVisible());

        // 23000 of 20000 ms would be 1.15 and is held at 1.0. With duration 0 the position is 3000
        // ms and the fraction stays 0.
        f.engine()->reportPosition(std::chrono::milliseconds(durationMs + 3000));
        QCOMPARE(bar.fraction(), durationMs ? 1.0 : 0.0);
    }

    // Previous and next move through the queue of this series, resuming from the history.
    void adjacentEpisodes_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<qint64>("queueSeries");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("trayButton");
        QTest::addRow("first") << 3 << 0 << qint64(301) << false << true << true;
        QTest::addRow("last") << 3 << 2 << qint64(301) << true << false << true;
        // The tray button needs a queue of more than one entry, even when the series matches.
        QTest::addRow("one entry") << 1 << 0 << qint64(301) << false << false << false;
        // Index 1 of 3 has a neighbour on both sides, so nothing but the differing series id can
        // hide the buttons.
        QTest::addRow("another series") << 3 << 1 << qint64(999) << false << false << false;
    }
    void adjacentEpisodes()
    {
        QFETCH(int, entries);
        QFETCH(int, current);
        QFETCH(qint64, queueSeries);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QFETCH(bool, trayButton);
        FlowFixture f;
        QVERIFY(f.open());
        WatchHistoryStore history(*f.scoped.local, f.clock);
        // Episode 1201 is the second entry of the queue built below, the one that "next" reaches
        // from index 0.
        QVERIFY(runTask(history.addToHistory(QStringLiteral("series"), 1201, QStringLiteral("Lake - Deux"),
                            std::nullopt, QStringLiteral("mkv"), 301))
                    .ok());
        // 61000 of 122000 ms is the 0.5 given as progress; 61000 is the value expected as resume.
        QVERIFY(runTask(history.updateProgress(QStringLiteral("series"), 1201, 0.5, 61000, 122000)).ok());
        // The history loads asynchronously. Without this wait the bar could look for the resume
        // position before the entry is there.
        QVERIFY(FlowFixture::settle([&] { return watchHistoryProvider(f.scope())->hasValue(); }));
        QList<SeriesEpisodeQueueEntry> list;
        for (int i = 0; i < entries; ++i)
            list.append(entry(QString::number(1200 + i)));
        SeriesPlaybackQueueNotifier *queue = seriesPlaybackQueueProvider(f.scope());
        // Starts before the screen opens. The route always says seriesId=301, so queueSeries
        // decides whether the queue belongs to the title being played.
        queue->startQueue(list, QStringLiteral("http://img.test/p.jpg"), queueSeries, QStringLiteral("Lake"), current);
        auto screen = f.screen(QStringLiteral("/player/series/%1?ext=mkv&seriesId=301&title=Lake").arg(1200 + current));
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        VodBottomBarState bar;
        bar.setModel(screen.get());
        QCOMPARE(bar.hasPreviousEpisode(), previous);
        QCOMPARE(bar.hasNextEpisode(), next);
        QCOMPARE(bar.showEpisodeNav(), previous || next);
        QCOMPARE(bar.showEpisodeTrayButton(), trayButton);

        const QString before = f.router->location();
        // false asks for the next episode, true would ask for the previous one.
        bar.navigateAdjacentEpisode(false);
        // Without a next episode the call must leave the route untouched, and there is no new
        // location to check.
        if (!next) {
            QCOMPARE(f.router->location(), before);
            return;
        }
        const RouteLocation location = RouteLocation::parse(f.router->location());
        // Segment 2 is the id in /player/series/<id>. In the first row, 1200 at index 0 leads to
        // 1201 with resume=61000.
        QCOMPARE(location.segments.value(2), QString::number(1200 + current + 1));
        // 1201 has a remembered position; 1202 has none.
        QCOMPARE(location.query.value(QStringLiteral("resume")),
            current + 1 == 1 ? QStringLiteral("61000") : QStringLiteral("0"));
        // The queue has to move along with the route, or the following step would start from the
        // wrong episode.
        QCOMPARE(queue->state()->currentIndex, current + 1);
    }

    // The LIVE pill: red at the edge; grey after 5 s of buffering while playing or a pause
    // after playback; a tap returns to the edge (red on success, grey on failure); a tap while
    // that runs does nothing.
    void livePill()
    {
        FlowFixture f;
        QVERIFY(f.open());
        auto screen = f.screen(QStringLiteral("/player/live/7?title=News"));
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        // Declared before the pill, so it is destroyed after it: the pill's action refers to this
        // object.
        HeldResync held;
        LiveSyncState pill;
        pill.setResyncAction([&held] { return held.run(); });
        pill.setModel(screen.get());
        QVERIFY(pill.atLiveEdge());
        // At the edge there is nothing to return to, so the pill takes no taps.
        QVERIFY(!pill.tappable());

        // Buffering under 5 s stays red; 5 s turns it grey, even when playback goes on.
        f.engine()->setBuffering(true);
        // One millisecond under the limit, and buffering ends before the clock moves again, so the
        // pill stays red.
        f.clock.advance(Millis(4999));
        f.engine()->setBuffering(false);
        QVERIFY(pill.atLiveEdge());
        f.engine()->setBuffering(true);
        f.clock.advance(Millis(5000));
        QVERIFY(!pill.atLiveEdge());
        f.engine()->setBuffering(false);
        QVERIFY(!pill.atLiveEdge());
        QVERIFY(pill.tappable());

        // A failed return stays grey and tappable; a tap meanwhile does nothing.
        pill.tap();
        QVERIFY(pill.resyncing());
        QVERIFY(!pill.tappable());
        // Ignored while the first return is held, so the count stays at 1 and the single stored
        // handle is not overwritten.
        pill.tap();
        QCOMPARE(held.calls, 1);
        // Resumes the waiting run within this call, so the pill's new state can be checked at once
        // without settle().
        held.finish(false);
        QVERIFY(!pill.resyncing());
        QVERIFY(!pill.atLiveEdge());
        pill.tap();
        held.finish(true);
        QVERIFY(pill.atLiveEdge());
        // Two accepted taps, the failed and the successful one; the tap in between is not counted.
        QCOMPARE(held.calls, 2);

        // A pause after playback turns it grey at once.
        f.engine()->pause();
        QVERIFY(!pill.atLiveEdge());
    }

    // Shows that a pause alone is not enough to turn the pill grey. The engine opens without
    // playing and buffers briefly while paused, which leaves the pill red; once play() has run,
    // the next pause() turns it.
    void pauseBeforePlaybackStaysRed()
    {
        FlowFixture f;
        QVERIFY(f.open());
        // Has to be set before the screen is opened, because opening is when the engine would
        // start to play.
        f.engines.playsOnOpen = false;
        auto screen = f.screen(QStringLiteral("/player/live/7?title=News"));
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState(); }));
        LiveSyncState pill;
        pill.setModel(screen.get());
        f.engine()->setBuffering(true);
        // No fake time passes between the two calls, so the 5 s limit cannot be what this checks.
        f.engine()->setBuffering(false);
        QVERIFY(pill.atLiveEdge());
        f.engine()->play();
        f.engine()->pause();
        QVERIFY(!pill.atLiveEdge());
    }
};

QTEST_MAIN(PlayerBarsTest)
#include "tst_player_bars.moc"
