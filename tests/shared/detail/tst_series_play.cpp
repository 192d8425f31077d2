// What Play, Resume and the episode cards of the series detail start: the target episode, the
// player location, the queue, the offline file, the cards' titles, pictures, synopses and
// durations, the download buttons, and clearing the progress of every copy of a show.

#include "app/series_detail_wiring.h"
#include "catalog_fixture_files.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/api/tmdb/tmdb_config.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_playback_args.h"
#include "core/preferences/favorites_notifier.h"
#include "core/storage/profile_data/watch_history_slots.h"
#include "reused_ids_catalog.h"
#include "shared/detail/series_detail_overlay_model.h"
#include "shared/detail/series_detail_playback.h"
#include "shared/detail/series_detail_playback_model.h"
#include "shared/detail/series_detail_services.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/route_location.h"
#include "shared/widgets/app_snack_host.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// An empty title becomes "Episode 3" for number 3. The extension is "mkv" throughout, which the
// checks on the player location rely on.
Episode _episode(const QString &id, int number, const QString &title = {})
{
    Episode e;
    e.id = id;
    e.episodeNum = number;
    e.title = title.isEmpty() ? QStringLiteral("Episode %1").arg(number) : title;
    e.containerExtension = QStringLiteral("mkv");
    return e;
}

// One season of `count` episodes with ids 100 + number.
SeriesInfo _info(qint64 seriesId, const QString &name, int count, int seasonNumber = 1)
{
    SeriesInfo info;
    info.series.seriesId = seriesId;
    info.series.name = name;
    Season season;
    season.seasonNumber = seasonNumber;
    // The base is 100 times the season, so the third episode of season 2 has id 203 and two
    // seasons joined in one show share no ids. A count of 0 leaves a season without episodes for a
    // test to fill itself.
    for (int i = 1; i <= count; ++i)
        season.episodes.append(_episode(QString::number(100 * seasonNumber + i), i));
    info.seasons.append(season);
    return info;
}

// Named as the player names an episode of "Lake".
QVariantMap _historyEntry(
    qint64 seriesId, const QString &episodeId, qint64 positionMs, const QString &name = QStringLiteral("Lake - Ep"))
{
    // The entry names no playlist, so it is tied to its show by the name, whose start has to be
    // the title of the show. The id is text here, while two::putWatched replaces it with a number.
    return {{QStringLiteral("type"), QStringLiteral("series")}, {QStringLiteral("id"), episodeId},
        {QStringLiteral("seriesId"), seriesId}, {QStringLiteral("lastPositionMs"), positionMs},
        {QStringLiteral("ext"), QStringLiteral("mkv")}, {QStringLiteral("name"), name},
        {QStringLiteral("progress"), 0.3}};
}

// The playlist is the one FakeSeries reports as open. Series id and title stay unset; tests in
// which two shows share an id set them.
OfflineDownloadRecord _record(qint64 episodeId, const QString &status, std::optional<QString> path = std::nullopt)
{
    OfflineDownloadRecord r;
    r.contentKind = QStringLiteral("series_episode");
    r.streamId = episodeId;
    r.status = status;
    r.localPath = std::move(path);
    r.playlistIdentity = QStringLiteral("open playlist");
    return r;
}

// Services over plain lists; what the pane asked for is recorded.
struct FakeSeries {
    // The callbacks capture this object's address, so a FakeSeries must stay where it was built: a
    // copy would still read and write the first one.
    SeriesDetailServices services;
    // Handed out as a copy at each request. A test that changes it after the pane is built has to
    // emit services.changed() for the pane to see it.
    SeriesInfo info;
    QList<QVariantMap> history;
    QList<OfflineDownloadRecord> downloads;
    // The other copies of the show. The shown show's own id is added on request, so {8} on the
    // page of show 7 is answered as {7, 8}.
    QSet<qint64> group;
    // False plays a provider that is down: no playback service is reported and the stream
    // addresses come out empty.
    bool service = true;
    QStringList pushed;
    QList<OfflinePlaybackArgs> offline;
    // The index each queue was started at; -1 is recorded when the episode to play is not in the
    // shown show's seasons.
    QList<int> queueStarts;
    QList<QSet<qint64>> cleared;
    // Episode id and series id of each download started.
    QList<QPair<qint64, qint64>> downloadsStarted;

    FakeSeries()
    {
        services.seriesInfo = [this](const TitleIdentity &) { return SeriesInfoState {info, {}, false}; };
        services.history = [this](const TitleIdentity &) { return history; };
        services.downloads = [this] { return downloads; };
        services.openPlaylist = [] { return std::optional<QString>(QStringLiteral("open playlist")); };
        services.groupSeriesIds = [this](const TitleIdentity &show) {
            QSet<qint64> ids = group;
            ids.insert(show.id);
            return ids;
        };
        services.hasPlaybackService = [this] { return service; };
        services.episodeStreamUrl = [this](const Episode &, std::int64_t id, const QString &ext) {
            return service ? QStringLiteral("http://panel.test/series/u/p/%1.%2").arg(id).arg(ext) : QString();
        };
        // A copy of the callback above. Replacing episodeStreamUrl later would not change this
        // one, though both read the same service flag when called.
        services.episodeLinkUrl = services.episodeStreamUrl;
        services.pushLocation = [this](const QString &location) { pushed.append(location); };
        services.playOffline = [this](const OfflinePlaybackArgs &args) { offline.append(args); };
        services.startSeriesQueue = [this](const SeriesInfo &, std::optional<std::int64_t>,
                                        const std::optional<QString> &, int index) { queueStarts.append(index); };
        services.startEpisodeDownload
            = [this](std::int64_t episodeId, const QString &, const QString &, const std::optional<QString> &,
                  std::int64_t seriesId, const QString &, const QString &) {
                  downloadsStarted.append({episodeId, seriesId});
              };
        // The ids are taken by value, so the coroutine keeps its own set. It awaits nothing and so
        // runs to its end within the call.
        services.clearSeriesProgress = [this](TitleIdentity, QSet<qint64> ids) -> QCoro::Task<> {
            cleared.append(ids);
            // The history is emptied before the signal, because the pane reads it again in answer
            // to the signal and would otherwise still find the old entry.
            history.clear();
            Q_EMIT services.changed();
            co_return;
        };
    }
};

// The two models joined as on the page. The fake has to be filled before this is built and has to
// outlive it, since the overlay keeps a pointer to its services.
struct Pane {
    // Declared before the playback model, so it is destroyed after it; the playback model holds a
    // pointer to this one.
    SeriesDetailOverlayModel overlay;
    SeriesDetailPlaybackModel playback;
    explicit Pane(FakeSeries &fake)
    {
        overlay.setServices(&fake.services);
        // Only the series itself is passed, as a list would do it. The seasons reach the pane
        // through the seriesInfo callback, which is why the services are set first.
        overlay.setSeries(fake.info.series);
        playback.setPane(&overlay);
    }
};

// Two playlists whose ids collide: A's show 300 is "Paper Moons", B's show 300 "Glass Valley",
// and both have an episode 3001 watched and downloaded under that id.
namespace two {

const QString kMoons = QStringLiteral("Paper Moons");
const QString kValley = QStringLiteral("Glass Valley");

// Episodes 3001 and 3002 of the playlist's show 300, titled as its panel titles them.
SeriesInfo infoOf(bool a)
{
    // A count of 0 gives one empty season, filled just below with ids that are equal for both
    // playlists and titles that are not.
    SeriesInfo info = _info(300, a ? kMoons : kValley, 0);
    // Marks the show as coming from a catalog. The page opened from downloads uses a series
    // without a category id.
    info.series.categoryId = QStringLiteral("1");
    info.seasons[0].episodes
        = {_episode(QStringLiteral("3001"), 1, a ? QStringLiteral("Dawn") : QStringLiteral("Pilot")),
            _episode(QStringLiteral("3002"), 2, a ? QStringLiteral("Dusk") : QStringLiteral("Second"))};
    return info;
}

// Both records share the episode id and the series id; the title, the file and the playlist are
// what tells A's from B's.
OfflineDownloadRecord downloadOf(bool a, const QString &playlist)
{
    OfflineDownloadRecord r = _record(
        3001, QStringLiteral("completed"), a ? QStringLiteral("/media/a.mkv") : QStringLiteral("/media/b.mkv"));
    r.seriesId = 300;
    r.title = a ? kMoons + QStringLiteral(" - Dawn") : kValley + QStringLiteral(" - Pilot");
    r.playlistIdentity = playlist;
    return r;
}

// Stores one watched entry for episode 3001. A stopped at 60000 ms and B at 90000 ms, so the
// resume point alone shows whose entry was used.
void putWatched(Box &box, bool a, const QString &playlist)
{
    QVariantMap entry = _historyEntry(300, QStringLiteral("3001"), a ? 60000 : 90000,
        a ? kMoons + QStringLiteral(" - Dawn") : kValley + QStringLiteral(" - Pilot"));
    // Replaces the text id set by the helper with a number.
    entry.insert(QStringLiteral("id"), qint64(3001));
    entry.insert(QStringLiteral("playlist"), playlist);
    // A's entry is the newer one. On B's page, taking the newest entry of the id without looking
    // at its playlist would resume at A's 60000.
    entry.insert(QStringLiteral("timestamp"), a ? 2000 : 1000);
    // Both entries have the same type and id. The key is asked for with the playlist in hand so
    // that the second entry gets a slot of its own and does not overwrite the first.
    box.putNow(history_slots::freeKey(box, QStringLiteral("p1|"), QStringLiteral("series"), 3001, playlist), entry);
}

// "<name>@A", "<name>@B" per stored series entry, newest first.
QString stored(Scope &scope, const QString &a)
{
    // An entry whose playlist differs from the given one is written as B, including one that names
    // no playlist at all.
    QStringList out;
    for (const QVariantMap &entry : watchHistoryProvider(scope)->entries())
        out.append(entry.value(QStringLiteral("name")).toString() + u'@'
            + (entry.value(QStringLiteral("playlist")).toString() == a ? u'A' : u'B'));
    return out.join(QStringLiteral(", "));
}

} // namespace two

// In a play location the tests read segment 1 as the kind and segment 2 as the episode id; resume
// point, extension, series id and title are in the query.
RouteLocation _route(const QString &location)
{
    return RouteLocation::parse(location);
}

} // namespace

// Most tests drive a Pane over a FakeSeries. Those about stored history, playlists and TMDB
// lookups replace some of its callbacks with the application's own, and the rest call the free and
// static functions directly. The location and the offline file arrive after play() has returned,
// hence the QTRY checks.
class SeriesPlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A resumeMs of -1 means that no history entry is made, unlike 0, which would be an entry at
    // the start.
    void playRoutes_data()
    {
        QTest::addColumn<QString>("seriesName");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<qint64>("resumeMs");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addRow("never watched") << "Lake"
                                       << "Pilot" << qint64(-1) << "Play"
                                       << "101"
                                       << "Lake - Pilot";
        QTest::addRow("resume at 12 minutes") << "Lake"
                                              << "Pilot" << qint64(720000) << "Resume"
                                              << "103"
                                              << "Lake - Episode 3";
        // The title travels in the query of a location. An ampersand left unescaped would end the
        // value there, and the title would come back as "Lac " without the rest.
        QTest::addRow("ampersand in the name") << "Lac & Co"
                                               << "Pilot" << qint64(-1) << "Play"
                                               << "101"
                                               << "Lac & Co - Pilot";
        // The show's name and the code are taken off the episode title before the show's name is
        // put in front, so the name does not appear twice.
        QTest::addRow("code-bearing title") << "Lake"
                                            << "Lake S01E01 - The Arrival" << qint64(-1) << "Play"
                                            << "101"
                                            << "Lake - The Arrival";
    }
    void playRoutes()
    {
        QFETCH(QString, seriesName);
        QFETCH(QString, firstTitle);
        QFETCH(qint64, resumeMs);
        FakeSeries fake;
        fake.info = _info(7, seriesName, 10);
        fake.info.seasons[0].episodes[0].title = firstTitle;
        if (resumeMs >= 0)
            fake.history = {_historyEntry(7, QStringLiteral("103"), resumeMs)};
        // Built after the title and the history are in place, since the pane reads both while it
        // is being set up.
        Pane pane(fake);
        QVERIFY(pane.playback.hasCluster());
        QTEST(pane.playback.playLabel(), "label");
        QVERIFY(pane.playback.playEnabled());

        // Created before play(), because the close request is sent during that call and a later
        // spy would miss it.
        QSignalSpy closed(&pane.overlay, &SeriesDetailOverlayModel::closeRequested);
        pane.playback.play();
        QCOMPARE(closed.count(), 1);
        // The location comes after the dialog has gone.
        QCOMPARE(fake.pushed.size(), 0);
        QTRY_COMPARE(fake.pushed.size(), 1);
        const RouteLocation route = _route(fake.pushed.at(0));
        QCOMPARE(route.segments.value(1), QStringLiteral("series"));
        QTEST(route.segments.value(2), "expectedId");
        // A show that was never watched still gets the parameter, as 0: max(0, -1) gives 0, while
        // the resumed row gives 720000.
        QCOMPARE(route.query.value(QStringLiteral("resume")), QString::number(std::max<qint64>(0, resumeMs)));
        QCOMPARE(route.query.value(QStringLiteral("ext")), QStringLiteral("mkv"));
        QCOMPARE(route.query.value(QStringLiteral("seriesId")), QStringLiteral("7"));
        QTEST(route.query.value(QStringLiteral("title")), "expectedTitle");
        // One season of 10 resuming the third starts the queue at index 2.
        QCOMPARE(fake.queueStarts, QList<int> {resumeMs >= 0 ? 2 : 0});
    }

    // The detail resumes from the open playlist's show alone: another playlist's show under the
    // same series id (named alike, even) is not resumed here; an entry naming no playlist is by
    // its name. The application's history over stored entries: episode 103 of the open playlist
    // at 5 s, and a newer episode 105 at 9 s written under `writtenUnder` ("-" naming none).
    void resumesFromTheOpenPlaylistsShow_data()
    {
        QTest::addColumn<QString>("writtenUnder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<qint64>("resumeMs");
        QTest::addRow("another playlist's show of the same name") << "other"
                                                                  << "Lake - Ep"
                                                                  << "103" << qint64(5000);
        QTest::addRow("the open playlist's") << "open"
                                             << "Lake - Ep"
                                             << "105" << qint64(9000);
        QTest::addRow("an old entry of the show") << "-"
                                                  << "Lake - Ep"
                                                  << "105" << qint64(9000);
        QTest::addRow("an old entry of another show") << "-"
                                                      << "Jardin - Ep"
                                                      << "103" << qint64(5000);
    }
    // Uses the application's own history over a real box. The newer entry, 105 at 9000, wins
    // wherever it counts as this show's; otherwise the older 103 at 5000 is what remains.
    void resumesFromTheOpenPlaylistsShow()
    {
        QFETCH(QString, writtenUnder);
        QFETCH(QString, name);
        QFETCH(qint64, resumeMs);
        ScopedLocalStorage storage;
        QVERIFY(storage.open(false, QStringLiteral("p1")));
        Scope &scope = *storage.scope;
        // User and password are the same for both, so the server address alone makes them two
        // playlists.
        const Credential open = Credential::fromXtreamInput(QStringLiteral("http://new.test"), "viewer", "secret");
        const Credential other = Credential::fromXtreamInput(QStringLiteral("http://old.test"), "viewer", "secret");
        credentialProvider(scope)->set(open);
        Box &box = *testing::CatalogFixtureFiles::box(*storage.local, box_names::watchHistory);
        QVariantMap own = _historyEntry(7, QStringLiteral("103"), 5000);
        // Written under the open playlist's identity, so this entry belongs to the show in every
        // row and is the fallback.
        own.insert(QStringLiteral("playlist"), playlistIdentity(open));
        own.insert(QStringLiteral("timestamp"), 1000);
        box.putNow(QStringLiteral("p1|series_103"), own);
        QVariantMap newer = _historyEntry(7, QStringLiteral("105"), 9000, name);
        // The "-" rows leave the key out altogether. Such an entry is judged by its name: "Lake -
        // Ep" belongs to the show, "Jardin - Ep" does not.
        if (writtenUnder != u"-")
            newer.insert(QStringLiteral("playlist"), playlistIdentity(writtenUnder == u"open" ? open : other));
        newer.insert(QStringLiteral("timestamp"), 2000);
        box.putNow(QStringLiteral("p1|series_105"), newer);

        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 10);
        // Declared after the storage and so destroyed before it, as the services work on the
        // storage's scope.
        const std::unique_ptr<SeriesDetailServices> app(createSeriesDetailServices(scope, nullptr, nullptr));
        fake.services.history = app->history;
        fake.services.openPlaylist = app->openPlaylist;
        // The history is loaded asynchronously, and this test does not forward the application's
        // change signal to the fake. It has to be there before the pane reads it.
        QTRY_VERIFY(watchHistoryProvider(scope)->hasValue());
        Pane pane(fake);
        pane.playback.play();
        QTRY_COMPARE(fake.pushed.size(), 1);
        const RouteLocation route = _route(fake.pushed.at(0));
        QTEST(route.segments.value(2), "episode");
        QCOMPARE(route.query.value(QStringLiteral("resume")).toLongLong(), resumeMs);
    }

    // Every door of a show's page acts on the show on screen, with two playlists (A and B) whose
    // show 300 and episode 3001 are other titles: its episodes, its downloaded file, its resume
    // point, "watch from the beginning" and what clearing removes, and whether the heart is there.
    // Pages: A's show with A open, B's show listed from B's downloads with A open, A's page left
    // open across a change to B, and B's own page after the change; each online, offline and with
    // the panel failing (the details then come from the show's own downloads).
    void doorsActOnTheShowOnScreen_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("own"); // "A" or "B"
        QTest::addColumn<QString>("firstEpisode");
        QTest::addColumn<bool>("heart");
        QTest::addColumn<QString>("left");
        const QString keptB = QStringLiteral("Glass Valley - Pilot@B");
        const QString keptA = QStringLiteral("Paper Moons - Dawn@A");
        // Three roads times four pages make twelve rows. The expected values depend on the page
        // alone: how the details were obtained must not change whose show is acted on.
        for (const QString &road : {QStringLiteral("online"), QStringLiteral("offline"), QStringLiteral("failing")}) {
            QTest::addRow("A's show, %s", qPrintable(road)) << "open" << road << "A"
                                                            << "Dawn" << true << keptB;
            QTest::addRow("B's download with A open, %s", qPrintable(road)) << "download" << road << "B"
                                                                            << "Pilot" << false << keptA;
            // The one page where the show is A's while the open playlist is B's, so its own data
            // stays A's but the heart is gone.
            QTest::addRow("A's page left open across the change, %s", qPrintable(road)) << "before" << road << "A"
                                                                                        << "Dawn" << false << keptB;
            QTest::addRow("B's page after the change, %s", qPrintable(road)) << "after" << road << "B"
                                                                             << "Pilot" << true << keptA;
        }
    }
    // Sets up both playlists' history and downloads under equal ids, opens one page, then tries
    // its doors in turn. Clearing comes last because it removes the entry that the resume check
    // needs.
    void doorsActOnTheShowOnScreen()
    {
        QFETCH(QString, page);
        QFETCH(QString, road);
        QFETCH(QString, own);
        QFETCH(bool, heart);
        ScopedLocalStorage storage;
        QVERIFY(storage.open(false, QStringLiteral("p1")));
        Scope &scope = *storage.scope;
        XtreamStandIn standIn;
        QVERIFY(standIn.listen());
        // Offline drops the details request and failing answers it with status 500. Online sets no
        // fault, as the details then come from the lambda further down.
        if (road == u"offline")
            standIn.setFault(QStringLiteral("action:get_series_info"), FaultSwitch::dropped());
        else if (road == u"failing")
            standIn.setFault(QStringLiteral("action:get_series_info"), FaultSwitch::withStatus(500));
        // Server and password are shared by a and b; the user name alone makes them different
        // playlists.
        const Credential a = Credential::fromXtreamInput(standIn.serverUrl(), standIn.username(), standIn.password());
        const Credential b
            = Credential::fromXtreamInput(standIn.serverUrl(), QStringLiteral("other"), standIn.password());
        const QString idA = playlistIdentity(a);
        const QString idB = playlistIdentity(b);
        Box &box = *testing::CatalogFixtureFiles::box(*storage.local, box_names::watchHistory);
        two::putWatched(box, true, idA);
        two::putWatched(box, false, idB);
        // The downloads as the test lists them: no read of the box to wait for, or to replace them.
        auto *downloads = new OfflineDownloadsNotifier();
        scope.override(QStringLiteral("offlineDownloadsProvider"), downloads);
        // B's download is listed first, so on A's pages a match by episode id alone would find the
        // wrong file.
        downloads->setState({two::downloadOf(false, idB), two::downloadOf(true, idA)});
        // The "before" page also starts with A open; its change to B comes after the page has been
        // set up.
        credentialProvider(scope)->set(page == u"after" ? b : a);

        const std::unique_ptr<SeriesDetailServices> app(createSeriesDetailServices(scope, nullptr, nullptr));
        FakeSeries fake;
        fake.services.history = app->history;
        fake.services.downloads = app->downloads;
        fake.services.openPlaylist = app->openPlaylist;
        fake.services.groupSeriesIds = app->groupSeriesIds;
        fake.services.seriesFavorite = app->seriesFavorite;
        fake.services.toggleSeriesFavorite = app->toggleSeriesFavorite;
        fake.services.clearSeriesProgress = app->clearSeriesProgress;
        // With no playback service, play() is expected to end at the downloaded file, whose path
        // shows whether A's or B's was chosen.
        fake.services.hasPlaybackService = [] { return false; };
        // Online, the panel answers the open playlist's show; else the application's details.
        if (road == u"online")
            fake.services.seriesInfo = [&](const TitleIdentity &) {
                // Answers with the show of whichever playlist is open at that moment, whatever
                // identity was asked for. On the page left open across the change, accepting this
                // answer would turn "Dawn" into "Pilot".
                return SeriesInfoState {two::infoOf(credentialProvider(scope)->state() == a), {}, false};
            };
        else
            fake.services.seriesInfo = app->seriesInfo;
        // Passes the application's change signal on, so the pane refreshes when history, downloads
        // or the playlist change. Without it the waits below would watch a page that is not told
        // of the changes.
        QObject::connect(app.get(), &SeriesDetailServices::changed, &fake.services, &SeriesDetailServices::changed);
        QTRY_VERIFY(watchHistoryProvider(scope)->hasValue());

        // The "open" and "before" pages show A's series and "after" shows B's. The download page
        // starts from an empty series and sets just id and name.
        Series shown = page == u"download" ? Series {} : two::infoOf(page != u"after").series;
        if (page == u"download") {
            // As the downloads pill lists it: made from B's downloads.
            shown.seriesId = 300;
            shown.name = two::kValley;
        }
        SeriesDetailOverlayModel overlay;
        overlay.setServices(&fake.services);
        overlay.setSeries(shown);
        SeriesDetailPlaybackModel playback;
        playback.setPane(&overlay);
        // The show was set while A was open. Changing the playlist afterwards checks that the page
        // keeps the identity it began with.
        if (page == u"before") {
            credentialProvider(scope)->set(b);
            // Waits until the history has moved to B as well, or the checks below could still read
            // A's state.
            QTRY_COMPARE(watchHistoryProvider(scope)->openPlaylist(), std::optional<QString>(idB));
        }
        // Id and kind are equal on all pages, so the playlist carries the whole difference.
        QCOMPARE(overlay.shownTitle(), (TitleIdentity {own == u"A" ? idA : idB, TitleKind::series, 300}));
        QTRY_VERIFY2(playback.hasCluster(), qPrintable(overlay.bodyKind()));
        QCOMPARE(playback.playLabel(), QStringLiteral("Resume"));
        QVERIFY(playback.hasHistory());
        QCOMPARE(playback.favoriteAvailable(), heart);
        // The open playlist's provider is not asked for another playlist's show.
        const SeriesInfoState asked = app->seriesInfo(overlay.shownTitle());
        // For the open playlist's show there is a value, a load under way or an error. For another
        // playlist's show the state has none of the three, which means the lookup was not started.
        QCOMPARE(asked.value.has_value() || asked.loading || asked.error.has_value(), heart);
        // The heading reads "E1 - Dawn". Cut at spaces, fields 0 and 1 are "E1" and "-", so
        // everything from field 2 on is the title.
        QTEST(playback.episodes().value(0).toMap().value(QStringLiteral("heading")).toString().section(u' ', 2),
            "firstEpisode");

        // The resume point and the file are the show's own.
        playback.play();
        QTRY_COMPARE(fake.offline.size(), 1);
        QCOMPARE(fake.offline.at(0).localPath(),
            own == u"A" ? QStringLiteral("/media/a.mkv") : QStringLiteral("/media/b.mkv"));
        // The position is checked along with the path, since the file and the resume point come
        // from two different lists.
        QCOMPARE(fake.offline.at(0).resumeMs(), own == u"A" ? 60000 : 90000);

        // The heart writes the open playlist's favourite only for the open playlist's show.
        playback.toggleFavorite();
        const TitleIdentity openShow {watchHistoryProvider(scope)->openPlaylist(), TitleKind::series, 300};
        // The identity is built from the playlist open now, not from the page. On another
        // playlist's page it would turn up here if the heart wrote under the wrong playlist.
        QTRY_COMPARE(favoritesProvider(scope)->state().contains(openShow), heart);

        // Clearing removes the show's own entry; the other playlist's entry of the id stays.
        playback.clearProgress();
        QTRY_VERIFY(watchHistoryProvider(scope)->entries().size() == 1);
        QTEST(two::stored(scope, idA), "left");
        // The entry of the other playlist is still stored, so this also shows that the page does
        // not count it as its own history.
        QTRY_VERIFY(!playback.hasHistory());
    }

    // The file on disk keeps the button enabled and takes the play: no location is pushed and no
    // queue is started. With no history the target is the first episode, 101.
    void offlineFileWinsWithTheProviderDown()
    {
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 3);
        fake.service = false;
        fake.downloads = {_record(101, QStringLiteral("completed"), QStringLiteral("/media/ep101.mkv"))};
        Pane pane(fake);
        QVERIFY(pane.playback.playEnabled());
        pane.playback.play();
        QTRY_COMPARE(fake.offline.size(), 1);
        QCOMPARE(fake.offline.at(0).localPath(), QStringLiteral("/media/ep101.mkv"));
        QCOMPARE(fake.offline.at(0).title(), QStringLiteral("Lake - Episode 1"));
        QCOMPARE(fake.pushed.size(), 0);
        QVERIFY(fake.queueStarts.isEmpty());
    }

    // "Glass Valley" is listed from the first playlist's downloads; the open playlist's
    // download under its pilot's id is an episode of another show. The pilot plays its own file.
    void anotherPlaylistsShowPlaysItsOwnEpisodes()
    {
        FakeSeries fake;
        fake.info = _info(300, QStringLiteral("Glass Valley"), 1);
        // Both records have id 101, the id of the shown pilot.
        OfflineDownloadRecord pilot = _record(101, QStringLiteral("completed"), QStringLiteral("/media/valley.mkv"));
        pilot.seriesId = 300;
        pilot.title = QStringLiteral("Glass Valley - Episode 1");
        pilot.playlistIdentity = QStringLiteral("first playlist");
        OfflineDownloadRecord other = _record(101, QStringLiteral("completed"), QStringLiteral("/media/moons.mkv"));
        other.seriesId = 555;
        other.title = QStringLiteral("Paper Moons - Dawn");
        // The other show's record comes first, so the first match by id would play moons.mkv.
        // Series id, title and playlist are what lead to the second one.
        fake.downloads = {other, pilot};
        Pane pane(fake);
        pane.playback.playEpisode(0);
        QTRY_COMPARE(fake.offline.size(), 1);
        QCOMPARE(fake.offline.at(0).localPath(), QStringLiteral("/media/valley.mkv"));
    }

    // Ids above 2^31 (the provider's own numbering) reach the offline player whole.
    void offlineEpisodeKeepsAWideId()
    {
        // In 32 bits this id would wrap to -1294967295. The resume position of 2500000000 ms is
        // beyond that range too.
        const qint64 wide = 3000000001LL;
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 1);
        fake.info.seasons[0].episodes[0].id = QString::number(wide);
        fake.history = {_historyEntry(7, QString::number(wide), 2500000000LL)};
        fake.downloads = {_record(wide, QStringLiteral("completed"), QStringLiteral("/media/ep.mkv"))};
        Pane pane(fake);
        pane.playback.playEpisode(0);
        QTRY_COMPARE(fake.offline.size(), 1);
        QCOMPARE(fake.offline.at(0).streamId(), wide);
        QCOMPARE(fake.offline.at(0).resumeMs(), 2500000000LL);
        // The Play button takes its own way to the episode, so it is checked in addition to the
        // card.
        pane.playback.play();
        QTRY_COMPARE(fake.offline.size(), 2);
        QCOMPARE(fake.offline.at(1).streamId(), wide);
    }

    // A card's download belongs to the copy on screen, even when Resume points into another
    // copy of the show; the Resume target's own download belongs to that other copy.
    void downloadsFiledUnderTheirCopy_data()
    {
        // A card of -1 stands for the main download button, other values for the index of an
        // episode card.
        QTest::addColumn<int>("card");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<qint64>("series");
        QTest::addRow("card of this copy") << 1 << qint64(102) << qint64(7);
        QTest::addRow("resume target in the other copy") << -1 << qint64(9001) << qint64(8);
    }
    // The shown show is 7 with episodes 101 to 103, and the history points to episode 9001 of copy
    // 8. One pane thus has two series ids a download could be filed under.
    void downloadsFiledUnderTheirCopy()
    {
        QFETCH(int, card);
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 3);
        fake.group = {8};
        fake.history = {_historyEntry(8, QStringLiteral("9001"), 5000)};
        Pane pane(fake);
        QCOMPARE(pane.playback.playback().seriesId, 8);
        if (card >= 0)
            pane.playback.episodeDownloadTapped(card);
        else
            pane.playback.downloadTapped();
        // The start is recorded within the tap itself, so no waiting is needed here.
        QCOMPARE(fake.downloadsStarted.size(), 1);
        QTEST(qint64(fake.downloadsStarted.at(0).first), "episode");
        QTEST(qint64(fake.downloadsStarted.at(0).second), "series");
    }

    void queueStarts_data()
    {
        QTest::addColumn<QString>("historyEpisode");
        QTest::addColumn<qint64>("historySeries");
        QTest::addColumn<int>("start");
        // Episode 104 is the fourth of ten, and the queue counts from 0, so it starts at 3.
        QTest::addRow("fourth of ten") << "104" << qint64(7) << 3;
        QTest::addRow("never watched") << "" << qint64(7) << 0;
        // Episode 9001 is not among the shown show's 101 to 110, so there is no position to start
        // at and -1 is passed on. The location is still pushed.
        QTest::addRow("another copy of the show") << "9001" << qint64(8) << -1;
    }
    void queueStarts()
    {
        QFETCH(QString, historyEpisode);
        QFETCH(qint64, historySeries);
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 10);
        fake.group = {8};
        if (!historyEpisode.isEmpty())
            fake.history = {_historyEntry(historySeries, historyEpisode, 5000)};
        Pane pane(fake);
        pane.playback.play();
        QTRY_COMPARE(fake.pushed.size(), 1);
        QCOMPARE(fake.queueStarts.size(), 1);
        QTEST(fake.queueStarts.at(0), "start");
    }

    // The queue a play builds holds every season, and its entries read the TMDB episode lookups
    // when they are made: the pane starts the lookups of every season, not only of the season on
    // screen, so an episode queued from another season carries its still. The application's own
    // lookups and queue, over the TMDB stand-in.
    void queueMediaWarmedForEverySeason()
    {
        ScopedLocalStorage storage;
        QVERIFY(storage.open(false, QStringLiteral("p1")));
        QVERIFY(runTask(storage.local->setTmdbApiKey(QString::fromLatin1(TmdbStandIn::kDefaultKey))).ok());
        TmdbStandIn tmdb;
        QVERIFY(tmdb.listen());
        const QString origin = tmdb.baseUrl().toString(QUrl::StripTrailingSlash);
        // The origins are set outside the scope and would stay for later tests. The guard below
        // puts them back even when a failing check returns early.
        setTmdbOrigins(origin, origin);
        const auto restoreOrigins = qScopeGuard([] { setTmdbOrigins({}, {}); });
        Scope &scope = *storage.scope;

        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("The Lake House"), 2);
        // Season 1 has two episodes and season 2 has three, ids 201 to 203, which makes the five
        // entries expected in the queue.
        fake.info.seasons.append(_info(7, QStringLiteral("The Lake House"), 3, 2).seasons.first());
        const std::unique_ptr<SeriesDetailServices> app(createSeriesDetailServices(scope, nullptr, nullptr));
        // Starting the lookups, reading them and building the queue are the application's own, so
        // all three work on the same scope. The other callbacks stay with the fake.
        fake.services.warmEpisodeQueueMedia = app->warmEpisodeQueueMedia;
        fake.services.episodeMedia = app->episodeMedia;
        fake.services.startSeriesQueue = app->startSeriesQueue;
        QObject::connect(app.get(), &SeriesDetailServices::changed, &fake.services, &SeriesDetailServices::changed);
        Pane pane(fake);
        // Season 1 is on screen and stays so; stills for season 2 can thus come from nothing but
        // the early lookups.
        QCOMPARE(pane.playback.shownSeasonNumber(), 1);

        // Every lookup made so far has answered (the shown season's at least).
        constexpr std::int64_t kTvId = 912001; // the stand-in's "The Lake House"
        const auto lookupsAnswered = [&] {
            int made = 0;
            for (const Season &season : std::as_const(fake.info.seasons)) {
                for (const Episode &episode : season.episodes) {
                    // The order is episode, season, show, so the first episode of season 2 is
                    // "episodeTmdbMediaProvider|1|2|912001". The text has to match the provider's
                    // own key: otherwise nothing is found, the count stays at 0 and the wait runs
                    // out.
                    const QString key = QStringLiteral("episodeTmdbMediaProvider|%1|%2|%3")
                                            .arg(episode.episodeNum)
                                            .arg(season.seasonNumber)
                                            .arg(kTvId);
                    if (!scope.find(key))
                        continue; // never made: asking for it here would start it
                    ++made;
                    if (!episodeTmdbMediaProvider(scope, int(episode.episodeNum), int(season.seasonNumber), kTvId)
                             ->hasValue())
                        return false;
                }
            }
            // Two is the number of episodes in the shown season. Without this floor the wait would
            // end at once, before a single lookup exists. It does not ask for all five, so lookups
            // left out for season 2 show up as "none" in the final comparison.
            return made >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lookupsAnswered(), 20000);

        // Played after the answers are in, because the queue entries copy the stills when they are
        // made.
        pane.playback.playEpisode(0);
        QTRY_COMPARE(fake.pushed.size(), 1);
        const std::optional<SeriesPlaybackQueueState> &queue = seriesPlaybackQueueProvider(scope)->state();
        QVERIFY(queue);
        QCOMPARE(queue->entries.size(), 5);
        QCOMPARE(queue->currentIndex, 0);
        QStringList stills;
        // A still that was not known in time is written as "none", which keeps its place in the
        // list and shows which entry lacked it.
        for (const SeriesEpisodeQueueEntry &entry : queue->entries)
            stills.append(entry.stillUrl.value_or(QStringLiteral("none")));
        const auto still = [&origin](int season, int episode) {
            return origin + QStringLiteral("/t/p/w780/s912001_%1_%2.png").arg(season).arg(episode);
        };
        QCOMPARE(stills, (QStringList {still(1, 1), still(1, 2), still(2, 1), still(2, 2), still(2, 3)}));
    }

    void outOfOrderEpisodesQueueByNumber()
    {
        FakeSeries fake;
        // Starts from a season without episodes, so the list below sets both the ids and their
        // order.
        fake.info = _info(7, QStringLiteral("Lake"), 0);
        // Seasons as the provider gave them: the strip keeps the order, the queue sorts.
        fake.info.seasons[0].episodes = {
            _episode(QStringLiteral("103"), 3), _episode(QStringLiteral("101"), 1), _episode(QStringLiteral("102"), 2)};
        Pane pane(fake);
        const QVariantList cards = pane.playback.episodes();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards.at(0).toMap().value(QStringLiteral("heading")).toString(), QStringLiteral("E3 - Episode 3"));
        // Card 0 is episode 3, as the strip keeps the given order. In the queue, sorted to 101,
        // 102, 103, the same episode is at index 2.
        pane.playback.playEpisode(0);
        QTRY_COMPARE(fake.pushed.size(), 1);
        QCOMPARE(_route(fake.pushed.at(0)).segments.value(2), QStringLiteral("103"));
        QCOMPARE(fake.queueStarts, QList<int> {2});
    }

    void playDisabledWithoutARealEpisode()
    {
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 1);
        // An id of 0 is no episode that could be played. The buttons are still shown, but Play is
        // disabled and calling it does nothing.
        fake.info.seasons[0].episodes[0].id = QStringLiteral("0");
        Pane pane(fake);
        QVERIFY(pane.playback.hasCluster());
        QVERIFY(!pane.playback.playEnabled());
        pane.playback.play();
        // A location is pushed after play() returns, so the list would be empty here in either
        // case. The wait gives the event loop time to deliver one.
        QTest::qWait(10);
        QVERIFY(fake.pushed.isEmpty());

        // No episodes and no history: no cluster at all.
        FakeSeries empty;
        empty.info = _info(9, QStringLiteral("Empty"), 0);
        Pane emptyPane(empty);
        QVERIFY(!emptyPane.playback.hasCluster());
        QCOMPARE(emptyPane.playback.episodes().size(), 0);
        // The season is still listed although it has no episodes; its presence alone does not
        // bring up the buttons.
        QCOMPARE(emptyPane.playback.seasons().size(), 1);
    }

    // Season 2 comes first in the list and season 0 is empty, so neither list order nor the lowest
    // number alone gives the answer. It is the lowest season that has episodes, and in it the
    // lowest episode number, not the first entry.
    void firstEpisodeOfTheLowestSeason()
    {
        SeriesInfo info;
        Season two {2, {_episode(QStringLiteral("201"), 1)}};
        Season empty {0, {}};
        Season one {1, {_episode(QStringLiteral("102"), 2), _episode(QStringLiteral("101"), 1)}};
        info.seasons = {two, empty, one};
        QCOMPARE(firstEpisodeInSeries(info)->id, QStringLiteral("101"));
        QCOMPARE(firstEpisodeInSeries(SeriesInfo {}), std::nullopt);
    }

    void seasonSelection()
    {
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 2, 1);
        // The second season is empty, so choosing it has to give an empty strip and not keep the
        // episodes of the first.
        fake.info.seasons.append(Season {2, {}});
        Pane pane(fake);
        QCOMPARE(pane.playback.seasons().at(1).toMap().value(QStringLiteral("label")).toString(),
            QStringLiteral("Season 2"));
        // Created after the pane, so signals sent during its setup are not counted.
        QSignalSpy changed(&pane.playback, &SeriesDetailPlaybackModel::changed);
        pane.playback.selectSeason(0); // the shown one: nothing
        QCOMPARE(changed.count(), 0);
        pane.playback.selectSeason(1);
        QCOMPARE(pane.playback.selectedSeasonIndex(), 1);
        QCOMPARE(pane.playback.episodes().size(), 0); // "No episodes available"
        // Reloaded with fewer seasons: the first is shown.
        fake.info.seasons.removeLast();
        Q_EMIT fake.services.changed();
        QCOMPARE(pane.playback.selectedSeasonIndex(), 0);
        QCOMPARE(pane.playback.episodes().size(), 2);
    }

    void cardTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("providerNumber");
        QTest::addColumn<int>("cardSeason");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("season");
        QTest::addColumn<QString>("shown");
        // The title's code gives season 1, episode 3 and overrides both the provider's number 7
        // and the card's season 2.
        QTest::addRow("code wins") << "Lake S01E03 - Pilot" << 7 << 2 << 3 << 1 << "Pilot";
        // Season 0 is a valid season, so a test for a value above zero would be wrong for the
        // season part.
        QTest::addRow("season 0 counts") << "Lake S00E02 Special" << 5 << 1 << 2 << 0 << "Special";
        // With episode 0 the whole code is set aside: number 4 comes from the provider and season
        // 2 from the card, not season 1 from the code. The code is cut from the title all the
        // same.
        QTest::addRow("episode 0 does not") << "Lake S01E00 Teaser" << 4 << 2 << 4 << 2 << "Teaser";
        QTest::addRow("no code") << "The Trip" << 6 << 2 << 6 << 2 << "The Trip";
    }
    void cardTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, providerNumber);
        QFETCH(int, cardSeason);
        Episode e = _episode(QStringLiteral("55"), providerNumber, title);
        // The last argument is the watch history, empty here, as are the two before it; title,
        // number and season come from the episode, the card's season and the show's name.
        const EpisodeCardPresentation p
            = _resolveEpisodePresentation(e, cardSeason, QStringLiteral("Lake"), {}, {}, {});
        QTEST(p.episodeNumber, "number");
        QTEST(p.seasonNumber, "season");
        QTEST(p.title, "shown");
    }

    // An episode card's progress comes from an entry of this show only: another playlist may
    // have left an entry of another show under the same episode id.
    void cardProgressOfThisShowOnly_data()
    {
        using namespace testing::reused_ids;
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<qint64>("resume");
        // The entry has the episode's id but belongs to another show, so the card starts at 0.
        QTest::addRow("another show under the same episode id") << valleyPilotOfA() << qint64(0);
        QTest::addRow("this show") << watched(
            QStringLiteral("series"), kValleyPilot, kMoons + QStringLiteral(" - Pilot"), 600000, kValleyId)
                                   << qint64(600000);
        // Here the name is the show's title alone, with no episode part after it. It still counts
        // as this show.
        QTest::addRow("this show, completed with its name")
            << watched(QStringLiteral("series"), kValleyPilot, kMoons, 600000, kValleyId) << qint64(600000);
    }
    void cardProgressOfThisShowOnly()
    {
        using namespace testing::reused_ids;
        QFETCH(QVariantMap, entry);
        const SeriesInfo moons = moonsInB();
        const Episode pilot = moons.seasons.first().episodes.first();
        // The entry is the single item of the history list, so a resume position other than 0 can
        // come from nowhere else.
        QTEST(_resolveEpisodePresentation(pilot, 1, kMoons, {}, {}, {entry}).resumePositionMs, "resume");
    }

    // The chain lists the pictures to try in order: the provider's own, the TMDB still, then the
    // poster. A source that has none is left out, not kept as an empty entry.
    void pictureChain()
    {
        // Tells which local paths lie under an offline root. The real folders are not needed, as
        // the chain does not open the files here.
        const auto root = [](const QString &path) { return path.startsWith(QStringLiteral("/offline/")); };
        EpisodeTmdbState loaded;
        loaded.value = TmdbEpisodeMedia {QStringLiteral("Overview"), QStringLiteral("https://image.test/still.jpg")};
        const std::optional<QString> poster = QStringLiteral("https://image.test/poster.jpg");

        Episode web = _episode(QStringLiteral("1"), 1);
        // The spaces around the address have to be gone in the expected list.
        web.image = QStringLiteral(" https://panel.test/e1.jpg ");
        QCOMPARE(_episodePictureChain(web, loaded, poster, root),
            (QStringList {QStringLiteral("https://panel.test/e1.jpg"), QStringLiteral("https://image.test/still.jpg"),
                QStringLiteral("https://image.test/poster.jpg")}));

        // A provider path is no picture; the still and poster stand in.
        Episode path = _episode(QStringLiteral("2"), 2);
        // The provider names a local file that lies outside the offline root, in an episode not
        // built from downloads. It must not become a picture address.
        path.image = QStringLiteral("/etc/passwd");
        QCOMPARE(
            _episodePictureChain(path, loaded, poster, root).first(), QStringLiteral("https://image.test/still.jpg"));
        // A file under an offline root, or of an episode built from downloads, is shown.
        path.image = QStringLiteral("/offline/ep2.jpg");
        QCOMPARE(_episodePictureChain(path, std::nullopt, std::nullopt, root),
            QStringList {QStringLiteral("file:///offline/ep2.jpg")});
        // This path is outside the root as well. The flag set below is what makes it acceptable,
        // since the episode then describes a file saved by the application.
        path.image = QStringLiteral("/home/v/.local/ep2.jpg");
        path.fromDownloads = true;
        QCOMPARE(_episodePictureChain(path, std::nullopt, std::nullopt, root).size(), 1);

        // Still loading: no still yet; nothing at all: the placeholder.
        EpisodeTmdbState loading;
        // While TMDB is loading, the chain goes straight to the poster.
        loading.loading = true;
        QCOMPARE(_episodePictureChain(_episode(QStringLiteral("3"), 3), loading, poster, root),
            QStringList {QStringLiteral("https://image.test/poster.jpg")});
        QVERIFY(_episodePictureChain(_episode(QStringLiteral("3"), 3), std::nullopt, std::nullopt, root).isEmpty());
    }

    // The heights are built as 10 plus 19.5 for each line. Ten lines need 10 + 195 = 205.
    void synopsisFit_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("lines");
        QTest::addRow("ten lines") << 10 + 10 * 19.5 << false << 10;
        // While TMDB loads the text gets half the lines, rounded down: ten become five and three
        // become one.
        QTest::addRow("ten lines while TMDB loads") << 10 + 10 * 19.5 << true << 5;
        QTest::addRow("three lines while TMDB loads") << 10 + 3 * 19.5 << true << 1;
        // One line needs 29.5 and there are 29, so the result is 0 and not a line cut off at the
        // bottom.
        QTest::addRow("not one line") << 10 + 19.0 << false << 0;
        // 1990 divided by 19.5 would give 102 lines; the limit of 24 applies first.
        QTest::addRow("capped at 24") << 2000.0 << false << 24;
    }
    void synopsisFit()
    {
        QFETCH(double, height);
        QFETCH(bool, loading);
        QTEST(_episodeSynopsisLines(height, loading), "lines");
    }

    void synopsisPrefersTmdb()
    {
        EpisodeTmdbState loaded;
        // An overview that says "n/a", even with spaces around it, counts as none, so the
        // provider's plot is used.
        loaded.value = TmdbEpisodeMedia {QStringLiteral(" n/a "), std::nullopt};
        QCOMPARE(
            _episodeCardSynopsis(loaded, QStringLiteral("Plot")).text, std::optional<QString>(QStringLiteral("Plot")));
        loaded.value->overview = QStringLiteral("From TMDB");
        QCOMPARE(_episodeCardSynopsis(loaded, QStringLiteral("Plot")).text,
            std::optional<QString>(QStringLiteral("From TMDB")));
        EpisodeTmdbState loading;
        loading.loading = true;
        // The provider's "null" is no text either. The result has no synopsis but says that one is
        // still loading, which differs from having none at all.
        const auto whileLoading = _episodeCardSynopsis(loading, QStringLiteral("null"));
        QCOMPARE(whileLoading.text, std::nullopt);
        QVERIFY(whileLoading.loading);
    }

    void duration_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<bool>("real");
        // A duration made up of zeros is treated as unknown, in both the short and the long form.
        QTest::addRow("00:00") << "00:00" << false;
        QTest::addRow("00:00:00") << "00:00:00" << false;
        // Text that holds no clock time counts as real: the check rejects zeros, it does not ask
        // for a valid time.
        QTest::addRow("N/A") << "N/A" << true;
        QTest::addRow("45 min") << "45 min" << true;
        // The number has more digits than a 64-bit integer can hold. A failed conversion must not
        // be taken for zero, which would reject it.
        QTest::addRow("too long to read") << "99999999999999999999999" << true;
    }
    void duration()
    {
        QFETCH(QString, duration);
        QTEST(_hasRealDuration(duration), "real");
    }

    void downloadLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("svg");
        // An empty status stands for no record at all, not for a record with an empty status.
        QTest::addRow("none") << ""
                              << ""
                              << "Download this episode"
                              << "download" << true;
        // A queued download looks the same as none; the button changes once the download is
        // running.
        QTest::addRow("queued") << "queued"
                                << ""
                                << "Download this episode"
                                << "download" << true;
        QTest::addRow("downloading") << "downloading"
                                     << ""
                                     << "Cancel the download"
                                     << "close" << false;
        QTest::addRow("failed") << "failed"
                                << ""
                                << "Retry the download"
                                << "refresh" << false;
        QTest::addRow("completed with a file") << "completed"
                                               << "/m/e.mkv"
                                               << "Saved for offline playback"
                                               << "download_done" << false;
        // A completed record without a path has nothing to play, so the download is offered again.
        // The icon name is the same as for no record, but it comes without the SVG picture.
        QTest::addRow("completed without a file") << "completed"
                                                  << ""
                                                  << "Download this episode"
                                                  << "download" << false;
    }
    void downloadLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, path);
        std::optional<OfflineDownloadRecord> record;
        // An empty path in the table becomes nullopt, so the record has no path rather than an
        // empty one.
        if (!status.isEmpty())
            record = _record(5, status, path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        QTEST(SeriesDetailPlaybackModel::_downloadLabel(record), "label");
        QTEST(SeriesDetailPlaybackModel::_downloadIcon(record), "icon");
        QTEST(!SeriesDetailPlaybackModel::_downloadSvgAsset(record).isEmpty(), "svg");
    }

    void hlsFailureExplained()
    {
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 2);
        // Episode 101 is the target of the main button, since there is no history and it comes
        // first. The status text is that of the target's download.
        OfflineDownloadRecord failed = _record(101, QStringLiteral("failed"));
        failed.error = QStringLiteral("hls_manifest");
        fake.downloads = {failed};
        Pane pane(fake);
        QCOMPARE(pane.playback.downloadStatusText(),
            QStringLiteral("This stream is segmented (HLS) and cannot be saved as a single file."));
    }

    // Clearing has to cover the whole group and not just the shown id, because Resume may point
    // into another copy, here episode 9003 of show 9.
    void clearingCoversEveryCopy()
    {
        FakeSeries fake;
        fake.info = _info(7, QStringLiteral("Lake"), 3);
        fake.group = {8, 9};
        // Watched only in another copy: the button is still offered.
        fake.history = {_historyEntry(9, QStringLiteral("9003"), 1000)};
        Pane pane(fake);
        QVERIFY(pane.playback.hasHistory());
        QCOMPARE(pane.playback.playLabel(), QStringLiteral("Resume"));
        // The snack host is one shared instance, so the spy is set up before clearing and counts
        // from this point on.
        QSignalSpy snack(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        pane.playback.clearProgress();
        QTRY_COMPARE(fake.cleared.size(), 1);
        // The group holds 8 and 9; the shown show's own id 7 has to be in the set too.
        QCOMPARE(fake.cleared.at(0), (QSet<qint64> {7, 8, 9}));
        QTRY_COMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Series progress cleared"));
        // The fake empties its history and signals the change, so the label goes back to "Play"
        // without the pane being built again.
        QCOMPARE(pane.playback.playLabel(), QStringLiteral("Play"));
        QVERIFY(!pane.playback.hasHistory());
    }

    void episodeLinks_data()
    {
        QTest::addColumn<bool>("m3u");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("link");
        QTest::addRow("Xtream") << false << ""
                                << "http://panel.test/series/u/p/5.mkv";
        // The episode's own address is used, without the spaces around it.
        QTest::addRow("M3U with its own address") << true << " https://cdn.test/e5.mkv "
                                                  << "https://cdn.test/e5.mkv";
        // No link at all is the right result here: the address built from a server and login
        // belongs to Xtream playlists.
        QTest::addRow("M3U without one") << true << ""
                                         << "";
        // A file address is refused in the same way as an absent one, and the result is empty.
        QTest::addRow("M3U with a file address") << true << "file:///etc/passwd"
                                                 << "";
    }
    void episodeLinks()
    {
        QFETCH(bool, m3u);
        QFETCH(QString, direct);
        // The built panel address is passed in every row, so the empty results show that an M3U
        // episode does not fall back to it.
        QTEST(_seriesEpisodeLink(m3u, QStringLiteral("http://panel.test/series/u/p/5.mkv"),
                  direct.isEmpty() ? std::nullopt : std::optional<QString>(direct)),
            "link");
    }
};

// The macro also creates the application object, whose event loop delivers the late locations and
// files that the QTRY checks wait for.
QTEST_MAIN(SeriesPlayTest)
#include "tst_series_play.moc"
