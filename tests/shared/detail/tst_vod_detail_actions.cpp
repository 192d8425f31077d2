/*
 * Drives the movie detail page's model against a fake set of application services and checks what
 * the page shows and which callbacks it calls. Apart from the layout threshold and the dialog
 * form, a case fills a FakeDetailServices, passes its address to a VodDetailOverlayModel, supplies
 * a movie through setMovie or a host, then compares the model's getters or the calls the fake
 * recorded. Callbacks replaced for one case are set before the movie, since several results are
 * read straight after setMovie. The fake is declared before the model because the model goes on
 * using that pointer, so the services must outlive it.
 */
#include "l10n/app_translations.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/movie_detail_dialog_host.h"
#include "shared/detail/vod_detail_metrics.h"
#include "shared/detail/vod_detail_overlay_model.h"
#include "shared/widgets/app_snack_host.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

namespace {

// The id 42 ties this movie to the fake's history entry and to the expected addresses. No
// extension is set here, so the "mp4" those addresses expect has to come from the code under test.
Movie _movie()
{
    Movie m;
    m.streamId = 42;
    m.name = QStringLiteral("Heat");
    m.streamIcon = QStringLiteral("https://panel.example/p.jpg");
    return m;
}

// What the fake reports: none has no playback service, xtream has a service and a stream link, m3u
// has a service but an empty link.
enum class Playlist { none, xtream, m3u };

// Records what the pane asks of the application.
struct FakeDetailServices {
    // A real DetailServices whose callbacks are replaced, so its signals still work and emitting
    // changed() reaches a model connected to it.
    DetailServices services;
    QStringList pushed;
    QStringList copied;
    // Takes each toggle request by id, separately from the resulting state in favorites, so a case
    // can check both the call and its effect.
    QList<qint64> toggled;
    QStringList offline;
    QSet<QString> favorites;
    // Empty means no finished file. The callback reads it at call time, so a case may set it after
    // construction.
    std::optional<QString> download;

    // Shorthand for the cases that need only "service or none": true gives an Xtream playlist. A
    // scoped enum does not convert to bool, so the two constructors cannot be mixed up.
    explicit FakeDetailServices(bool withService) : FakeDetailServices(withService ? Playlist::xtream : Playlist::none)
    {
    }

    // Several callbacks capture this, so the object must stay where it was built. The QObject
    // member makes the struct non-copyable, which keeps it so.
    explicit FakeDetailServices(Playlist playlist)
    {
        // The playlist is captured by value because the constructor's parameter is gone by the
        // time the callback runs.
        services.hasPlaybackService = [playlist] { return playlist != Playlist::none; };
        // The application builds the Xtream-form link only for an Xtream playlist.
        services.movieStreamUrl = [playlist](qint64 id, const QString &ext) {
            return playlist == Playlist::xtream
                ? QStringLiteral("http://panel.example/movie/u/p/%1.%2").arg(id).arg(ext)
                : QString();
        };
        services.history = [] {
            // The saved position of movie 42, in milliseconds. It is the source of resume=61000 in
            // the pushed location and of the 61000 handed to offline playback.
            return QList<QVariantMap> {{{"type", "movie"}, {"id", 42}, {"name", "Heat"}, {"lastPositionMs", 61000}}};
        };
        services.isFavorite = [this](const TitleIdentity &title) { return favorites.contains(title.key()); };
        services.toggleMovieFavorite = [this](const TitleIdentity &title) {
            toggled.append(title.id);
            // The set is updated before changed() is emitted, so a listener that asks isFavorite
            // in response already gets the new answer.
            favorites.insert(title.key());
            Q_EMIT services.changed();
        };
        services.copyStreamUrl = [this](const QString &url) { copied.append(url); };
        services.pushLocation = [this](const QString &location) { pushed.append(location); };
        // The title and the second argument are ignored: whichever movie is asked about, the
        // answer is the case's download.
        services.completedDownloadPath = [this](const TitleIdentity &, const QString &) { return download; };
        services.playOfflineFile
            = [this](const Movie &, const QString &path, const std::optional<QString> &, qint64 resume) {
                  offline.append(QStringLiteral("%1@%2").arg(path).arg(resume));
              };
    }
};

} // namespace

// Needed for Playlist to serve as a test data column. The macro has to stand at global scope,
// hence its place after the namespace.
Q_DECLARE_METATYPE(Playlist)

class VodDetailActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void play_data()
    {
        QTest::addColumn<Playlist>("playlist");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("enabled");
        // An empty expectation in this column or the next means that the callback must not have
        // been called.
        QTest::addColumn<QString>("pushed");
        QTest::addColumn<QString>("offline");

        // The poster address is percent-encoded because it travels as a query value: ":" becomes
        // %3A and "/" becomes %2F. The resume value comes from the fake's history.
        const QString location
            = "/player/movie/42?ext=mp4&title=Heat&poster=https%3A%2F%2Fpanel.example%2Fp.jpg&resume=61000";
        QTest::addRow("Xtream stream at the saved position") << Playlist::xtream << false << true << location << "";
        QTest::addRow("M3U stream: the player opens its direct URL")
            << Playlist::m3u << false << true << location << "";
        QTest::addRow("completed download wins") << Playlist::xtream << true << true << ""
                                                 << "/dl/42.mp4@61000";
        QTest::addRow("download without a service") << Playlist::none << true << true << ""
                                                    << "/dl/42.mp4@61000";
        // With neither a service nor a file, play() must do nothing at all: no location, no
        // offline playback and no request to close.
        QTest::addRow("nothing to play") << Playlist::none << false << false << ""
                                         << "";
    }

    void play()
    {
        QFETCH(Playlist, playlist);
        QFETCH(bool, downloaded);
        QFETCH(bool, enabled);
        QFETCH(QString, pushed);
        QFETCH(QString, offline);

        FakeDetailServices fake(playlist);
        if (downloaded)
            fake.download = QStringLiteral("/dl/42.mp4");
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        model.setMovie(_movie());
        QCOMPARE(model.playEnabled(), enabled);
        // The link actions use the Xtream-form address, which an M3U playlist does not have.
        QCOMPARE(model.showQuickActions(), playlist == Playlist::xtream);

        QSignalSpy closed(&model, &VodDetailOverlayModel::closeRequested);
        model.play();
        // The page asks to close exactly once when something starts, and stays open when there is
        // nothing to play.
        QCOMPARE(closed.count(), enabled ? 1 : 0);
        // value(0) gives an empty string for an empty list, so this one comparison also covers the
        // rows where nothing is pushed.
        QCOMPARE(fake.pushed.value(0), pushed);
        QCOMPARE(fake.offline.value(0), offline);
    }

    // A download of another playlist is shown from its own record: the open provider is not
    // asked for its id (whose plot and genre are another film's, as is its stream), and only
    // its file plays. The open playlist's own download still reads the provider's details.
    void anotherPlaylistsDownloadShowsItsOwnRecord_data()
    {
        QTest::addColumn<QString>("recordPlaylist");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("providerAsked");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("another playlist's download") << "elsewhere" << true << false << true;
        // The record still says "completed" in this row; only the file lookup comes back empty.
        // Play must then be disabled rather than fall back to the open provider's stream for id
        // 42.
        QTest::addRow("another playlist's download, file gone") << "elsewhere" << false << false << false;
        QTest::addRow("the open playlist's download") << "open" << true << true << true;
    }
    void anotherPlaylistsDownloadShowsItsOwnRecord()
    {
        QFETCH(QString, recordPlaylist);
        QFETCH(bool, fileThere);
        QFETCH(bool, providerAsked);
        QFETCH(bool, enabled);
        FakeDetailServices fake(Playlist::xtream);
        // Counts the provider requests. The lambda holds a reference, so the counter has to live
        // as long as the model can ask.
        int asked = 0;
        fake.services.vodInfo = [&asked](qint64) {
            ++asked;
            MovieInfo info;
            info.genre = QStringLiteral("Aventure");
            info.plot = QStringLiteral("A treasure hunt at sea.");
            return std::optional<MovieInfo>(info);
        };
        OfflineDownloadRecord record;
        record.streamId = 42;
        record.title = QStringLiteral("Heat");
        record.status = QStringLiteral("completed");
        record.localPath = QStringLiteral("/dl/42.mp4");
        record.playlistIdentity = recordPlaylist;
        fake.services.movieDownload
            = [record](const TitleIdentity &, const QString &) { return std::optional<OfflineDownloadRecord>(record); };
        // The open playlist is "open" in all rows, so the record's identity alone decides whether
        // the download counts as its own.
        fake.services.openPlaylistIdentity = [] { return std::optional<QString>(QStringLiteral("open")); };
        if (fileThere)
            fake.download = QStringLiteral("/dl/42.mp4");
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        model.setMovie(_movie());
        // Only whether the provider was asked matters here, not how often.
        QCOMPARE(asked > 0, providerAsked);
        QCOMPARE(model.genre(), providerAsked ? QStringLiteral("Aventure") : QString());
        QCOMPARE(model.synopsis(), providerAsked ? QStringLiteral("A treasure hunt at sea.") : QString());
        QCOMPARE(model.title(), QStringLiteral("Heat"));
        QCOMPARE(model.showQuickActions(), providerAsked);
        QCOMPARE(model.playEnabled(), enabled);
        model.play();
        // Nothing is streamed in any row. Even for the open playlist's download the local file
        // takes precedence over the provider's stream.
        QCOMPARE(fake.pushed, QStringList {});
        QCOMPARE(fake.offline.size(), enabled ? 1 : 0);
    }

    // "Le Voyage Sauvage" was downloaded under the first playlist; the second one is open now.
    // Its page, opened from its Downloads tile, shows what the record and the catalog it was
    // downloaded from said (genre, runtime), that it is saved, and lets the viewer delete it:
    // the removal names the record's own key. The open playlist's download shows the same.
    void aDownloadsPageAfterAChangeIsItsOwn_data()
    {
        QTest::addColumn<QString>("recordPlaylist");
        QTest::addRow("another playlist's download") << "first";
        QTest::addRow("the open playlist's download") << "second";
    }
    void aDownloadsPageAfterAChangeIsItsOwn()
    {
        QFETCH(QString, recordPlaylist);
        FakeDetailServices fake(Playlist::xtream);
        // The provider knows nothing in either row, so the genre and runtime checked below can
        // come only from the download record.
        fake.services.vodInfo = [](qint64) { return std::optional<MovieInfo>(); };
        OfflineDownloadRecord record;
        record.streamId = 77;
        record.title = QStringLiteral("Le Voyage Sauvage 2026 SD");
        record.status = QStringLiteral("completed");
        record.localPath = QStringLiteral("/dl/vod_77.mkv");
        record.playlistIdentity = recordPlaylist;
        record.genre = QStringLiteral("Aventure");
        record.duration = QStringLiteral("01:41:00");
        fake.services.movieDownload
            = [record](const TitleIdentity &, const QString &) { return std::optional<OfflineDownloadRecord>(record); };
        fake.services.openPlaylistIdentity = [] { return std::optional<QString>(QStringLiteral("second")); };
        fake.download = record.localPath;
        QStringList removed;
        fake.services.removeDownload = [&removed](const QString &key) { removed.append(key); };
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        // The movie is built from the record here, not by _movie(), as the page is reached from a
        // download and not from the catalog.
        model.setMovie(offlineDownloadMovie(record));
        QCOMPARE(model.genre(), QStringLiteral("Aventure"));
        QCOMPARE(model.duration(), QStringLiteral("01:41:00"));
        QVERIFY(model.showDownloadActions());
        QCOMPARE(model.downloadState(), QStringLiteral("completed"));
        QCOMPARE(model.downloadStatusText(), QStringLiteral("Saved for offline playback"));
        QVERIFY(model.playEnabled());
        model.removeDownload();
        // Exactly one removal is expected, and its key is the record's own, whichever playlist is
        // open.
        QCOMPARE(removed, QStringList {record.innerKey()});
    }

    // What the page shows of a film goes with its download: the record keeps the catalog's
    // genre, runtime, year and plot, which another playlist's page can no longer ask for.
    void aDownloadKeepsWhatItsPageShows()
    {
        FakeDetailServices fake(Playlist::xtream);
        // The provider's answer carries no year. The year is set on the movie itself below, so the
        // started download has to combine both sources.
        fake.services.vodInfo = [](qint64) {
            MovieInfo info;
            info.genre = QStringLiteral("Aventure");
            info.duration = QStringLiteral("01:41:00");
            info.plot = QStringLiteral("A crossing.");
            return std::optional<MovieInfo>(info);
        };
        QList<Movie> started;
        fake.services.startMovieDownload
            = [&started](const Movie &movie, const QString &, const QString &) { started.append(movie); };
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        Movie movie = _movie();
        movie.year = QStringLiteral("1995");
        model.setMovie(movie);
        // No download record or finished file is set up, so the tap starts a new download.
        model.downloadTapped();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().genre, std::optional<QString>(QStringLiteral("Aventure")));
        QCOMPARE(started.first().duration, std::optional<QString>(QStringLiteral("01:41:00")));
        QCOMPARE(started.first().plot, std::optional<QString>(QStringLiteral("A crossing.")));
        QCOMPARE(started.first().year, std::optional<QString>(QStringLiteral("1995")));
    }

    // A movie shown under one playlist is not asked of the next one once the playlist changes
    // (the same id is another film there): the page keeps nothing of either provider for it.
    void aChangedPlaylistIsNotAskedForTheShownMovie()
    {
        FakeDetailServices fake(Playlist::xtream);
        int asked = 0;
        fake.services.vodInfo = [&asked](qint64) {
            ++asked;
            MovieInfo info;
            info.genre = QStringLiteral("Aventure");
            return std::optional<MovieInfo>(info);
        };
        // Captured by reference: assigning to this variable changes which playlist the services
        // report from then on.
        QString open = QStringLiteral("first");
        fake.services.openPlaylistIdentity = [&open] { return std::optional<QString>(open); };
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        model.setMovie(_movie());
        QCOMPARE(asked, 1);
        QCOMPARE(model.genre(), QStringLiteral("Aventure"));

        // The identity changes before the signal goes out, so a model reacting to changed()
        // already sees the new playlist. The request count must stay at 1 and the first provider's
        // genre must disappear.
        open = QStringLiteral("next");
        Q_EMIT fake.services.changed();
        QCOMPARE(asked, 1);
        QCOMPARE(model.genre(), QString());
        // Shown again under the open playlist, it is asked of it.
        model.setMovie(_movie());
        QCOMPARE(asked, 2);
    }

    void quickActions()
    {
        FakeDetailServices fake(true);
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        model.setMovie(_movie());
        model.copyLink();
        QCOMPARE(fake.copied, QStringList {QStringLiteral("http://panel.example/movie/u/p/42.mp4")});

        QVERIFY(!model.favorite());
        // The spy is created after setMovie, so it counts only the signals caused by the toggle.
        QSignalSpy changed(&model, &VodDetailOverlayModel::presentationChanged);
        model.toggleFavorite();
        QCOMPARE(fake.toggled, QList<qint64> {42});
        // At least one signal is required, not an exact number: a single action may refresh the
        // page more than once.
        QVERIFY(changed.count() >= 1);
        QVERIFY(model.favorite());
    }

    // The trailer is asked once the TMDB id search settled, with the id; only a valid video id
    // becomes a watch address for the launcher.
    void trailer_data()
    {
        QTest::addColumn<bool>("searchSettled");
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("browser");
        // The video id is valid in this row, so a missing trailer can only come from the search
        // that has not settled.
        QTest::addRow("id search pending: not asked") << false << "abcDEF12_-x" << false << true;
        QTest::addRow("valid id") << true << "abcDEF12_-x" << true << true;
        // This id has eleven characters like the valid one, so it is the slash that must get it
        // rejected, not its length.
        QTest::addRow("invalid id") << true << "abc/DEF12_-" << false << true;
        // Nothing opened: the viewer is told so.
        QTest::addRow("no browser opens") << true << "abcDEF12_-x" << true << false;
    }
    void trailer()
    {
        QFETCH(bool, browser);
        QFETCH(bool, searchSettled);
        QFETCH(QString, videoId);
        QFETCH(bool, shown);
        FakeDetailServices fake(true);
        QList<std::optional<qint64>> asked;
        QStringList askedFor;
        QList<QUrl> opened;
        // Two levels of optional: the outer one is empty while the search is pending, the inner
        // one carries the id once it has settled. The explicit inner optional below keeps the two
        // apart.
        fake.services.searchedTmdbId
            = [searchSettled](const VodMovieArtworkKey &) -> std::optional<std::optional<qint64>> {
            if (!searchSettled)
                return std::nullopt;
            return std::optional<qint64>(949);
        };
        fake.services.youtubeTrailer = [&](TrailerMediaType type, std::optional<qint64> id, const QString &title,
                                           const std::optional<QString> &) -> std::optional<ResolvedYoutubeTrailer> {
            askedFor.append(QStringLiteral("%1 %2").arg(type == TrailerMediaType::movie ? "movie" : "series", title));
            asked.append(id);
            return ResolvedYoutubeTrailer {videoId};
        };
        // The task finishes without suspending, so the address is recorded by the time
        // openTrailer() returns; the result may reach the model later.
        fake.services.openTrailer = [&](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return browser;
        };
        // The snack host is shared by the whole process, so each row starts its own spy and counts
        // only the messages of that row.
        QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        model.setMovie(_movie());
        QCOMPARE(model.hasTrailer(), shown);
        QCOMPARE(asked, searchSettled ? QList<std::optional<qint64>> {949} : QList<std::optional<qint64>> {});
        if (searchSettled)
            QCOMPARE(askedFor.value(0), QStringLiteral("movie Heat"));
        // Called even when no trailer is shown: the model itself must refuse to open anything
        // then.
        model.openTrailer();
        QCOMPARE(opened.size(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(opened.first().query(), QStringLiteral("v=abcDEF12_-x"));
        // The message follows the outcome of an asynchronous call, so the check waits for it. It
        // is expected only when an address was opened and the browser reported failure.
        QTRY_COMPARE(snacks.size(), shown && !browser ? 1 : 0);
        if (!snacks.isEmpty())
            QCOMPARE(snacks.first().first().toString(), QStringLiteral("Could not open YouTube."));
    }

    void theDateFollowsTheLanguage()
    {
        FakeDetailServices fake(Playlist::xtream);
        VodDetailOverlayModel model;
        model.setServices(&fake.services);
        Movie movie = _movie();
        movie.releaseDate = QStringLiteral("2024-03-05");
        model.setMovie(movie);
        // The label is kept as text now, because the same getter answers differently once the
        // language has changed.
        const QString english = model.dateLabel();
        QVERIFY(!english.isEmpty());
        QSignalSpy changed(&model, &VodDetailOverlayModel::presentationChanged);
        QVERIFY(AppTranslations::instance().install(AppLocale(QStringLiteral("fr"))));
        const QString french = model.dateLabel();
        // The language is shared by the whole process. English is put back before the remaining
        // checks, since a failing check leaves the function at once and later cases would
        // otherwise run in French.
        AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
        QVERIFY(changed.count() >= 1);
        QVERIFY2(french != english, qPrintable(french));
    }

    void compactBelow280()
    {
        // Checks both sides of the limit: 279 is compact, 280 is not. An unbounded width counts as
        // wide.
        QVERIFY(VodDetailLayout::compactActions(279));
        QVERIFY(!VodDetailLayout::compactActions(280));
        QVERIFY(!VodDetailLayout::compactActions(qInf()));
    }

    void hostPagesReachTheModel()
    {
        FakeDetailServices fake(true);
        Movie other = _movie();
        other.streamId = 43;
        other.name = QStringLiteral("Ronin");
        // Two movies with the position at 0, so the host starts on "Heat" and next() has one page
        // to move to.
        MovieDetailSequence sequence {{_movie(), other}, 0};
        MovieDetailDialogHost host(_movie(), sequence, false);
        QSignalSpy pages(&host, &MovieDetailDialogHost::pageRequested);

        VodDetailOverlayModel first;
        first.setServices(&fake.services);
        first.setHost(&host);
        QCOMPARE(first.title(), QStringLiteral("Heat"));

        QVERIFY(host.next());
        VodDetailOverlayModel second;
        second.setServices(&fake.services);
        second.setHost(&host);
        // The token comes from the signal that next() emitted. It binds the second model to the
        // new page, so it shows "Ronin" while the first model was opened on "Heat".
        second.setPageToken(pages.at(0).at(0).toInt());
        QCOMPARE(second.title(), QStringLiteral("Ronin"));
    }

    void showingTheDialogPicksTheForm_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("sheet");
        // Both rows have the same width, so the height alone decides: 690 gives the bottom sheet,
        // 800 does not.
        QTest::addRow("1280 x 690") << 1280.0 << 690.0 << true;
        QTest::addRow("1280 x 800") << 1280.0 << 800.0 << false;
    }

    void showingTheDialogPicksTheForm()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, sheet);

        FakeDetailServices fake(true);
        int prefetched = 0;
        fake.services.prefetchMovie = [&](const Movie &) { ++prefetched; };
        // The size has to be known before the dialog is shown, because the form is already fixed
        // in the host that the signal delivers.
        fake.services.setWindowSize(width, height);
        QSignalSpy requested(&fake.services, &DetailServices::vodDialogRequested);
        fake.services.showVodDetailDialog(_movie(), std::nullopt);
        // Showing the dialog prefetches the movie once and requests one dialog.
        QCOMPARE(prefetched, 1);
        QCOMPARE(requested.count(), 1);
        auto *host = requested.at(0).at(0).value<MovieDetailDialogHost *>();
        QVERIFY(host);
        QCOMPARE(host->bottomSheet(), sheet);
    }
};

// Runs with a core application only, so the cases need no display; they drive models and services,
// not windows. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(VodDetailActionsTest)
#include "tst_vod_detail_actions.moc"
