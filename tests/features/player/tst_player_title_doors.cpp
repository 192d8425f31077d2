// Two playlists of one panel ("demo" and "autre") number their titles alike: the movie 201 and the
// episode 201 are other films and episodes in each. The player's doors that act on a title are
// walked on both, each playlist's download and history entry present: casting a played download,
// a downloaded file that went missing, the resume position, and a download that names no playlist.
// Each acts on its own title only, writes only its own entry, and no request names an id of the
// playlist that is not open.

#include "player_flow_fixture.h"
#include "player_test_fixture.h"

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/playlist_identity.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"
#include "core/offline/offline_paths.h"
#include "core/offline/offline_playback_args.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "features/player/player_seams.h"
#include "features/player/widgets/player_cast_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

const QString kPassword = QStringLiteral("orvanel");
const QString kDemo = QStringLiteral("demo");
const QString kAutre = QStringLiteral("autre");
constexpr qint64 kId = 201;
constexpr qint64 kSeriesId = 301;

// Each playlist's titles under the shared ids: the movie, the show, and its episode's download name.
struct PlaylistTitles {
    QString movie;
    QString show;
    QString episode;
};

PlaylistTitles titlesOf(const QString &playlist)
{
    if (playlist == kDemo)
        return {
            QStringLiteral("Le Grand Voyage"), QStringLiteral("Les Collines"), QStringLiteral("Les Collines - Pilot")};
    return {
        QStringLiteral("Frozen Night"), QStringLiteral("Port du Voyage"), QStringLiteral("Port du Voyage - Départ")};
}

class ReloadDownloads final : public PlayerDownloadsReload {
public:
    explicit ReloadDownloads(OfflineDownloadsNotifier &downloads) : m_downloads(&downloads) { }
    QCoro::Task<> reloadNow() override
    {
        auto reload = m_downloads->reloadNow();
        co_await std::move(reload);
    }

private:
    QPointer<OfflineDownloadsNotifier> m_downloads;
};

QCoro::Task<QList<Movie>> giveMovies(QList<Movie> movies)
{
    co_return movies;
}

QCoro::Task<QList<Series>> giveSeries(QList<Series> series)
{
    co_return series;
}

// "<account> <kind> <id>" of a stream address of the panel; the address itself otherwise.
QString describeStream(const QString &url)
{
    static const QRegularExpression stream(QStringLiteral("/(movie|series)/([^/]+)/[^/]+/(\\d+)\\."));
    const QRegularExpressionMatch match = stream.match(QUrl(url).path());
    if (!match.hasMatch())
        return url;
    return match.captured(2) + u' ' + match.captured(1) + u' ' + match.captured(3);
}

qint64 wholeSeconds(PlaybackMicros value)
{
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

} // namespace

class PlayerTitleDoorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachDoorActsOnItsOwnTitle_data();
    void eachDoorActsOnItsOwnTitle();
};

// Rows: the door, the kind, the playlist open, what is played ("demo", "autre": that playlist's
// download; "older <name>": a download that names no playlist; "stream": the open playlist's
// stream of the id), the resume position the route asks for, then what it does, the streams
// named (players, receivers and the panel's log), and whose entry the play's progress reaches.
// Both entries of the id are there before: autre's at 98 s of a 100-minute film, then demo's,
// newer, at 30 s of a 100-second one.
void PlayerTitleDoorsTest::eachDoorActsOnItsOwnTitle_data()
{
    // "cast", "missing" (the played file is gone), "retry" (gone, and opened again once the list
    // has dropped its record), "resume", "play"
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("kind"); // "movie" or "episode"
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("played");
    QTest::addColumn<bool>("afterStream"); // the open playlist's stream of the id played just before
    QTest::addColumn<qint64>("resumeMs");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<QString>("written"); // "demo", "autre" or "" (no entry)

    const QString refusedOther
        = QStringLiteral("refused: Offline file missing and the playlist it was downloaded from is not open.");
    const QStringList none;
    for (const QString &kind : {QStringLiteral("movie"), QStringLiteral("episode")}) {
        const QByteArray k = kind.toUtf8();
        const QString server = kind == u"movie" ? QStringLiteral("movie") : QStringLiteral("series");
        const QString demoStream = QStringLiteral("demo ") + server + QStringLiteral(" 201");
        const QString autreStream = QStringLiteral("autre ") + server + QStringLiteral(" 201");
        const QString demoName = kind == u"movie" ? titlesOf(kDemo).movie : titlesOf(kDemo).episode;
        const QString autreName = kind == u"movie" ? titlesOf(kAutre).movie : titlesOf(kAutre).episode;

        // Casting a played download: exactly its own title, from its own playlist while open.
        QTest::addRow("%s: cast demo's download, demo open", k.constData())
            << "cast" << kind << kDemo << kDemo << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts %1 as %2").arg(demoStream, demoName)
            << QStringList {demoStream} << kDemo;
        QTest::addRow("%s: cast autre's download, demo open", k.constData())
            << "cast" << kind << kDemo << kAutre << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts nothing as %1").arg(autreName) << none << kAutre;
        QTest::addRow("%s: cast autre's download, autre open", k.constData())
            << "cast" << kind << kAutre << kAutre << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts %1 as %2").arg(autreStream, autreName)
            << QStringList {autreStream} << kAutre;
        QTest::addRow("%s: cast demo's download, autre open", k.constData())
            << "cast" << kind << kAutre << kDemo << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts nothing as %1").arg(demoName) << none << kDemo;

        // A file that went missing: the stream of its own title while its playlist is open.
        QTest::addRow("%s: demo's file missing, demo open", k.constData())
            << "missing" << kind << kDemo << kDemo << false << qint64(0)
            << QStringLiteral("plays %1 from 0 s").arg(demoStream) << QStringList {demoStream} << kDemo;
        QTest::addRow("%s: autre's file missing, demo open", k.constData())
            << "missing" << kind << kDemo << kAutre << false << qint64(0) << refusedOther << none << "";
        QTest::addRow("%s: autre's file missing, autre open", k.constData())
            << "missing" << kind << kAutre << kAutre << false << qint64(0)
            << QStringLiteral("plays %1 from 0 s").arg(autreStream) << QStringList {autreStream} << kAutre;
        QTest::addRow("%s: demo's file missing, autre open", k.constData())
            << "missing" << kind << kAutre << kDemo << false << qint64(0) << refusedOther << none << "";
        QTest::addRow("%s: an older download of demo's title missing, demo open", k.constData())
            << "missing" << kind << kDemo << QStringLiteral("older ") + demoName << false << qint64(0)
            << QStringLiteral("plays %1 from 0 s").arg(demoStream) << QStringList {demoStream} << kDemo;
        QTest::addRow("%s: an older download of autre's title missing, demo open", k.constData())
            << "missing" << kind << kDemo << QStringLiteral("older ") + autreName << false << qint64(0) << refusedOther
            << none << "";

        QTest::addRow("%s: demo's file missing, opened again, demo open", k.constData())
            << "retry" << kind << kDemo << kDemo << false << qint64(0)
            << QStringLiteral("plays %1 from 0 s").arg(demoStream) << QStringList {demoStream} << kDemo;
        QTest::addRow("%s: autre's file missing, opened again, demo open", k.constData())
            << "retry" << kind << kDemo << kAutre << false << qint64(0) << refusedOther << none << "";

        // The resume position: the played title's own entry says whether it was watched.
        QTest::addRow("%s: resume autre's download, demo open", k.constData())
            << "resume" << kind << kDemo << kAutre << false << qint64(98000)
            << QStringLiteral("plays the file from 98 s") << none << kAutre;
        QTest::addRow("%s: resume autre's download, autre open", k.constData())
            << "resume" << kind << kAutre << kAutre << false << qint64(98000)
            << QStringLiteral("plays the file from 98 s") << none << kAutre;
        QTest::addRow("%s: resume demo's download near its end", k.constData())
            << "resume" << kind << kAutre << kDemo << false << qint64(98000)
            << QStringLiteral("plays the file from 0 s") << none << kDemo;
        QTest::addRow("%s: resume autre's stream, autre open", k.constData())
            << "resume" << kind << kAutre << "stream" << false << qint64(98000)
            << QStringLiteral("plays %1 from 98 s").arg(autreStream) << QStringList {autreStream} << kAutre;
        QTest::addRow("%s: resume demo's stream near its end", k.constData())
            << "resume" << kind << kDemo << "stream" << false << qint64(98000)
            << QStringLiteral("plays %1 from 0 s").arg(demoStream) << QStringList {demoStream} << kDemo;

        // A download that names no playlist writes the entry its name names, which keeps its
        // playlist.
        QTest::addRow("%s: an older download of autre's title, demo open", k.constData())
            << "play" << kind << kDemo << QStringLiteral("older ") + autreName << false << qint64(0)
            << QStringLiteral("plays the file from 0 s") << none << kAutre;
        QTest::addRow("%s: an older download of demo's title, autre open", k.constData())
            << "play" << kind << kAutre << QStringLiteral("older ") + demoName << false << qint64(0)
            << QStringLiteral("plays the file from 0 s") << none << kDemo;
        QTest::addRow("%s: cast an older download of autre's title, demo open", k.constData())
            << "cast" << kind << kDemo << QStringLiteral("older ") + autreName << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts nothing as %1").arg(autreName) << none << kAutre;
        QTest::addRow("%s: cast an older download of demo's title, demo open", k.constData())
            << "cast" << kind << kDemo << QStringLiteral("older ") + demoName << false << qint64(0)
            << QStringLiteral("plays the file from 0 s; casts %1 as %2").arg(demoStream, demoName)
            << QStringList {demoStream} << kDemo;
    }
    // The name handed to the receiver is the download's own, not the stream of the id played
    // before it.
    QTest::addRow("movie: cast autre's download after demo's stream of the id")
        << "cast"
        << "movie" << kDemo << kAutre << true << qint64(0)
        << QStringLiteral("plays the file from 0 s; casts nothing as %1").arg(titlesOf(kAutre).movie) << QStringList()
        << kAutre;
}

void PlayerTitleDoorsTest::eachDoorActsOnItsOwnTitle()
{
    QFETCH(QString, door);
    QFETCH(QString, kind);
    QFETCH(QString, open);
    QFETCH(QString, played);
    QFETCH(bool, afterStream);
    QFETCH(qint64, resumeMs);
    QFETCH(QString, outcome);
    QFETCH(QStringList, streams);
    QFETCH(QString, written);

    FlowFixture f;
    QVERIFY(f.open(true));
    Scope &scope = f.scope();
    f.xtream->addAccount(kAutre, kPassword, XtreamCatalog::small());
    QCOMPARE(f.xtream->username(), kDemo);
    const auto credentialOf
        = [&f](const QString &user) { return Credential::fromXtreamInput(f.xtream->serverUrl(), user, kPassword); };
    const QHash<QString, QString> playlists {
        {kDemo, playlistIdentity(credentialOf(kDemo))}, {kAutre, playlistIdentity(credentialOf(kAutre))}};
    credentialProvider(scope)->set(credentialOf(open));

    // The open playlist's catalog.
    const PlaylistTitles openTitles = titlesOf(open);
    Movie movie;
    movie.streamId = kId;
    movie.name = openTitles.movie;
    Series show;
    show.seriesId = kSeriesId;
    show.name = openTitles.show;
    const QList<Movie> movies {movie};
    const QList<Series> shows {show};
    scope.override(catalog_view_keys::vodMoviesCatalogRaw,
        new MovieListProvider([movies](ViewRun) { return giveMovies(movies); }, &scope));
    scope.override(catalog_view_keys::vodSeriesCatalogRaw,
        new SeriesListProvider([shows](ViewRun) { return giveSeries(shows); }, &scope));

    // The open playlist and its catalog's names, as the application's seam gives them.
    auto *history = new CountingHistoryRefresh;
    history->playlist = playlists.value(open);
    history->catalogNames = {{player_types::movie + u'_' + QString::number(kId), openTitles.movie},
        {player_types::series + u'_' + QString::number(kSeriesId), openTitles.show}};
    installPlayerWatchHistoryRefresh(scope, history);

    const bool isMovie = kind == u"movie";
    const QString type = isMovie ? player_types::movie : player_types::series;
    const auto nameIn = [isMovie](const QString &playlist) {
        return isMovie ? titlesOf(playlist).movie : titlesOf(playlist).episode;
    };

    // Each playlist's entry of the id: autre's, then demo's, newer.
    const WatchHistoryStore store(*f.scoped.local, f.clock);
    const std::optional<qint64> entrySeries = isMovie ? std::nullopt : std::optional<qint64>(kSeriesId);
    struct Seed {
        QString playlist;
        qint64 positionMs;
        qint64 durationMs;
    };
    for (const Seed &seed : {Seed {kAutre, 98000, 6000000}, Seed {kDemo, 30000, 100000}}) {
        f.clock.advance(Millis(1000));
        QVERIFY(runTask(store.addToHistory(type, kId, nameIn(seed.playlist), std::nullopt, QStringLiteral("mkv"),
                            entrySeries, playlists.value(seed.playlist)))
                    .ok());
        QVERIFY(runTask(store.updateProgress(type, kId, double(seed.positionMs) / double(seed.durationMs),
                            seed.positionMs, seed.durationMs, playlists.value(seed.playlist)))
                    .ok());
    }

    // Each playlist's download of the id, and the row's older one that names no playlist.
    const QString root = defaultOfflineMediaRootPath();
    QVERIFY(QDir().mkpath(root));
    const auto download = [&](const std::optional<QString> &playlist, const QString &title) {
        OfflineDownloadRecord record;
        record.contentKind = isMovie ? QStringLiteral("vod") : QStringLiteral("series_episode");
        record.streamId = kId;
        if (!isMovie)
            record.seriesId = kSeriesId;
        record.title = title;
        record.ext = QStringLiteral("mkv");
        record.status = QStringLiteral("completed");
        record.playlistIdentity = playlist;
        record.localPath = root + u'/' + record.fileStem() + QStringLiteral(".mkv");
        return record;
    };
    QList<OfflineDownloadRecord> records {
        download(playlists.value(kDemo), nameIn(kDemo)), download(playlists.value(kAutre), nameIn(kAutre))};
    if (played.startsWith(u"older "))
        records.append(download(std::nullopt, played.mid(6)));
    std::optional<OfflineDownloadRecord> playedRecord;
    for (const OfflineDownloadRecord &record : std::as_const(records)) {
        const bool thisOne = record.playlistIdentity ? playlists.value(played) == *record.playlistIdentity
                                                     : played == QStringLiteral("older ") + record.title;
        if (thisOne)
            playedRecord = record;
        QFile file(*record.localPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("media") == 5);
        QVERIFY(runTask(
            OfflineDownloadRepository(*f.scoped.local, f.clock).put(QStringLiteral("p1"), record.innerKey(), record))
                    .ok());
    }
    // The downloads list, read once its records are stored: its first reading is over before the
    // played file goes.
    OfflineDownloadsNotifier::Transfers transfers;
    transfers.stream = [](CancelToken, QString, DownloadProgress, QUrl,
                           StreamDownloadOptions) -> QCoro::Task<std::int64_t> { co_return 0; };
    transfers.image = [](QString, QUrl) -> QCoro::Task<bool> { co_return false; };
    auto *downloads = new OfflineDownloadsNotifier(scope, f.clock, transfers);
    scope.override(QStringLiteral("offlineDownloadsProvider"), downloads);
    installPlayerDownloadsReload(scope, new ReloadDownloads(*downloads));
    QVERIFY(FlowFixture::settle([&] { return downloads->state().size() == records.size(); }));
    QCOMPARE(bool(playedRecord), played != u"stream");
    // Gone since the list was read: its record is still there.
    if (door == u"missing" || door == u"retry")
        QVERIFY(QFile::remove(*playedRecord->localPath));

    int enginesBefore = 0;
    if (afterStream) {
        QVERIFY(runTask(
            f.player->openStream(type, QString::number(kId), QStringLiteral("mkv"), nameIn(open), std::nullopt, 0))
                    .ok());
        QVERIFY(runTask(f.player->disposePlayer()).ok());
        enginesBefore = f.engines.made.size();
    }
    f.xtream->clearLog();

    std::unique_ptr<PlayerScreenModel> screen;
    if (playedRecord) {
        const QString location = QStringLiteral("/player/%1/201?ext=mkv&title=%2")
                                     .arg(type, QString::fromUtf8(QUrl::toPercentEncoding(playedRecord->title)));
        screen = f.screen(location, true,
            QVariant::fromValue(
                OfflinePlaybackArgs(*playedRecord->localPath, type, kId, playedRecord->title, std::nullopt, resumeMs)));
    } else {
        QString location = QStringLiteral("/player/%1/201?ext=mkv&title=%2&resume=%3")
                               .arg(type, QString::fromUtf8(QUrl::toPercentEncoding(nameIn(open))))
                               .arg(resumeMs);
        if (!isMovie)
            location += QStringLiteral("&seriesId=301");
        screen = f.screen(location);
    }
    FlowFixture::settle([&] { return screen->hasPlayerState() || !screen->errorText().isEmpty(); });
    if (door == u"retry") {
        QVERIFY(downloads->state().size() < records.size());
        enginesBefore = f.engines.made.size();
        f.cast.pickerUrls.clear();
        screen->retry();
        QTest::qWait(20);
        FlowFixture::settle([&] {
            return (screen->hasPlayerState() && f.engines.made.size() > enginesBefore)
                || !screen->errorText().isEmpty();
        });
    }

    QString did;
    if (!screen->errorText().isEmpty()) {
        did = QStringLiteral("refused: ") + screen->errorText();
        QVERIFY(!f.player->state());
    } else {
        QVERIFY(screen->hasPlayerState());
        FakePlaybackEngine *engine = f.engine();
        QVERIFY(engine);
        engine->setDuration(6000s);
        QTest::qWait(10);
        const bool file = engine->openedUrl.isLocalFile();
        const qint64 fromS = file ? (engine->seeks.isEmpty() ? 0 : wholeSeconds(engine->seeks.first()))
                                  : wholeSeconds(engine->openedStart.value_or(PlaybackMicros(0)));
        did = QStringLiteral("plays %1 from %2 s")
                  .arg(file ? QStringLiteral("the file") : describeStream(engine->openedUrl.toString()))
                  .arg(fromS);
        if (door == u"cast") {
            PlayerCastBar bar;
            bar.setModel(screen.get());
            bool done = false;
            [](PlayerCastBar &bar, bool &done) -> QCoro::Task<> {
                co_await bar._tapCast(nullptr);
                done = true;
            }(bar, done);
            QVERIFY(FlowFixture::settle([&] { return done; }));
            QCOMPARE(f.cast.pickerUrls.size(), 1);
            const QString cast = f.cast.pickerUrls.first();
            did += QStringLiteral("; casts %1 as %2")
                       .arg(QUrl(cast).isLocalFile() ? QStringLiteral("nothing") : describeStream(cast),
                           f.cast.pickerTitles.first());
        }
        // One progress save of what plays.
        engine->reportPosition(120s);
        f.clock.advance(kProgressSaveInterval);
        QTest::qWait(20);
    }
    QCOMPARE(did, outcome);

    // Every stream named: opened by a player, handed to a receiver, or asked of the panel.
    QStringList named;
    for (int i = enginesBefore; i < f.engines.made.size(); ++i) {
        const FakePlaybackEngine *engine = f.engines.made.at(i);
        QVERIFY(engine); // this play's engines are alive until the screen goes
        const QUrl url = engine->openedUrl;
        if (url.isValid() && !url.isLocalFile())
            named << describeStream(url.toString());
    }
    for (const QString &url : std::as_const(f.cast.pickerUrls)) {
        if (!QUrl(url).isLocalFile())
            named << describeStream(url);
    }
    for (const HttpRequest &request : f.xtream->requests()) {
        const QString user = request.queryValue(QStringLiteral("username"));
        const QString stream = describeStream(f.xtream->serverUrl() + request.path);
        if (stream != f.xtream->serverUrl() + request.path)
            named << stream;
        else
            QVERIFY2(user.isEmpty() || user == open, qPrintable(request.target));
    }
    named.removeDuplicates();
    QCOMPARE(named, streams);

    // Only the played title's entry moved on, and every entry keeps its playlist.
    screen.reset();
    QTest::qWait(20);
    QStringList entries;
    for (const QVariantMap &entry : store.getWatchHistory()) {
        if (entry.value(QStringLiteral("type")).toString() != type
            || entry.value(QStringLiteral("id")).toLongLong() != kId)
            continue;
        entries << QStringLiteral("%1@%2=%3")
                       .arg(entry.value(QStringLiteral("name")).toString(),
                           playlists.key(entry.value(QStringLiteral("playlist")).toString(), QStringLiteral("-")),
                           QString::number(entry.value(QStringLiteral("lastPositionMs")).toLongLong()));
    }
    entries.sort();
    QStringList expected;
    for (const QString &playlist : {kAutre, kDemo}) {
        const qint64 position = playlist == written ? 120000 : playlist == kAutre ? 98000 : 30000;
        expected << QStringLiteral("%1@%2=%3").arg(nameIn(playlist), playlist, QString::number(position));
    }
    expected.sort();
    QCOMPARE(entries, expected);
}

QTEST_MAIN(PlayerTitleDoorsTest)
#include "tst_player_title_doors.moc"
