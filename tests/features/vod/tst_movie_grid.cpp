// The movie grid's layout rule and its tiles on a FakeClock: the official artwork is asked once
// a tile stayed more than 6 % visible for 180 ms, a late answer for a recycled tile is dropped,
// the same poster changes nothing, and the tile's download values and card menu target.

#include "catalog_test_records.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include "core/models/credential_notifier.h"
#include "core/offline/offline_downloads.h"
#include "core/utils/signal_wait.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/movie_tile_state.h"
#include "shared/widgets/visibility_detector.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Holds every official-artwork question until the test answers it.
class ArtworkAnswers : public QObject {
    Q_OBJECT

public:
    // Ids in the order the questions were put. A question is listed as soon as awaitAnswer is
    // called, before it waits.
    QList<std::int64_t> asked;
    // Answers are kept, not consumed, so several waiting questions can each scan them from their
    // own position.
    QList<QPair<std::int64_t, QString>> given;
    void answer(std::int64_t id, const QString &url)
    {
        // Stored before the signal goes out, because a question woken by the signal looks for its
        // answer in this list.
        given.append({id, url});
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();
};

// Takes the first answer for the movie given after the call began; ends with OperationCancelled
// when the answers go first (the test is over).
QCoro::Task<std::optional<QString>> awaitAnswer(ArtworkAnswers *answers, Movie movie)
{
    // Runs during the call itself, as the coroutine has not suspended yet. Tests can therefore
    // check asked right after advancing the clock.
    answers->asked.append(movie.streamId);
    // The answers may be destroyed while the question waits; this pointer turns null then, and the
    // loop stops before touching them again.
    const QPointer<ArtworkAnswers> alive(answers);
    // Skips answers given before this call. With two already given, the scan starts at index 2, so
    // an old answer for the same id is not taken for a new one.
    qsizetype seen = answers->given.size();
    for (;;) {
        // The wait is set up afresh on each round, since an answer for another movie wakes this
        // question too and must not end it.
        SignalWait next = nextSignal(answers, &ArtworkAnswers::answered);
        if (!co_await next || !alive)
            throw OperationCancelled();
        for (; seen < answers->given.size(); ++seen) {
            const auto &[id, url] = answers->given.at(seen);
            // An empty address stands for "nothing better found" and becomes nullopt. That is how
            // the "no enrichment" row leaves the poster as it was.
            if (id == movie.streamId)
                co_return url.isEmpty() ? std::nullopt : std::optional(url);
        }
    }
}

// Reduces a list to its ids in order, so a comparison covers which movies there are and how they
// are sorted.
QList<std::int64_t> movieIds(const QList<Movie> &movies)
{
    QList<std::int64_t> ids;
    for (const Movie &movie : movies)
        ids.append(movie.streamId);
    return ids;
}

Movie posterMovie(std::int64_t id, const QString &name)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.streamIcon = QStringLiteral(" http://img.test/%1.jpg ").arg(id);
    return m;
}

// A single tile with what it needs around it. Members are destroyed in reverse order, so the state
// goes first, while the grid, services, answers, clock and storage it was wired to still exist;
// the storage, which holds the scope, goes last.
struct Tile {
    ScopedLocalStorage storage;
    FakeClock clock;
    ArtworkAnswers answers;
    std::unique_ptr<VodServices> services;
    MovieGridModel grid;
    MovieTileState state;

    bool open(const QList<Movie> &movies)
    {
        // Returns false when the storage cannot be opened, before anything is wired up; callers
        // wrap open() in QVERIFY so that the test stops there.
        if (!storage.open(false, QStringLiteral("p1")))
            return false;
        // The downloads as the test lists them (the application's notifier reads them from the box).
        storage.scope->override(QStringLiteral("offlineDownloadsProvider"), new OfflineDownloadsNotifier());
        services = std::make_unique<VodServices>(*storage.scope);
        // The artwork delay runs on this clock, so a test moves time with advance() and never
        // sleeps.
        services->clock = &clock;
        services->officialPosterFor = [this](Movie movie) { return awaitAnswer(&answers, std::move(movie)); };
        grid.setMovies(movies);
        // The tile gets its services and its grid before its row, so that when row 0 is chosen the
        // movie and the artwork callback are already there.
        state.setServices(services.get());
        state.setGrid(&grid);
        state.setRow(0);
        return true;
    }
};

} // namespace

// The first three tests check pure functions on tables of values: columns, cache width and visible
// fraction. The others drive one MovieTileState through Tile: a visibility report starts the
// artwork delay, advancing the fake clock lets it run out, the question waits in ArtworkAnswers,
// and the test's answer changes the poster or is dropped. The download tests put records straight
// into the provider's state and read the tile's values back. A fresh Tile is built for each data
// row, so rows share no state.
class TestMovieGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cellWidth");

        // The expected values fit cells of at most 200 with gaps of 14, so an extent is 214. At
        // 1000, 1000 / 214 = 4.67 gives 5 columns, and (1000 - 4 * 14) / 5 = 188.8.
        QTest::addRow("1000") << 1000.0 << 5 << 188.8;
        // 4 * 214 = 856 still fits in four columns: (856 - 3 * 14) / 4 = 203.5.
        QTest::addRow("856: exactly four extents") << 856.0 << 4 << 203.5;
        // One point more needs a fifth column, and the cells shrink: (857 - 4 * 14) / 5 = 160.2.
        QTest::addRow("857: one point more") << 857.0 << 5 << 160.2;
        QTest::addRow("narrower than one cell") << 120.0 << 1 << 120.0;
        // Even without any width there is one column, so the count can be used as a divisor.
        QTest::addRow("no width") << 0.0 << 1 << 0.0;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cellWidth);
        const MovieGridMetrics metrics = movieGridMetrics(width);
        QCOMPARE(metrics.columns, columns);
        // Rounded to one decimal on both sides, because widths such as 188.8 have no exact binary
        // form.
        QCOMPARE(std::round(metrics.cellWidth * 10) / 10, cellWidth);
        // A cell is its width divided by 0.56 high; for 188.8 that is 337.1 after rounding.
        QCOMPARE(std::round(metrics.cellHeight * 10) / 10, std::round(cellWidth / 0.56 * 10) / 10);
    }

    void cacheWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("pixels");

        // 188.8 * 1.5 = 283.2, which becomes 283 whole pixels.
        QTest::addRow("device pixels") << 188.8 << 1.5 << 283;
        // 3000 * 2 = 6000 is cut to the limit of 4096.
        QTest::addRow("at most 4096") << 3000.0 << 2.0 << 4096;
        QTest::addRow("at least 1") << 0.2 << 1.0 << 1;
        QTest::addRow("zero") << 0.0 << 2.0 << 1;
        QTest::addRow("negative") << -20.0 << 2.0 << 1;
        // An infinite width gives the smallest size, 1, and not the 4096 that clamping alone would
        // give.
        QTest::addRow("unbounded") << std::numeric_limits<double>::infinity() << 1.0 << 1;
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 1;
    }
    void cacheWidth()
    {
        QFETCH(double, width);
        QFETCH(double, ratio);
        QFETCH(int, pixels);
        QCOMPARE(_cacheWidthFor(width, ratio), pixels);
    }

    void visibleFraction_data()
    {
        QTest::addColumn<QRectF>("item");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("fraction");

        QTest::addRow("inside") << QRectF(10, 10, 100, 100) << QRectF(0, 0, 500, 500) << 1.0;
        // The item spans 450 to 550 and the area ends at 500, so 50 of its 100 points are inside:
        // 0.5.
        QTest::addRow("half below the edge") << QRectF(0, 450, 100, 100) << QRectF(0, 0, 500, 500) << 0.5;
        QTest::addRow("outside") << QRectF(0, 600, 100, 100) << QRectF(0, 0, 500, 500) << 0.0;
        // An item with no area must give 0; dividing the visible area by its own would be 0 / 0.
        QTest::addRow("empty item") << QRectF(0, 0, 0, 100) << QRectF(0, 0, 500, 500) << 0.0;
    }
    void visibleFraction()
    {
        QFETCH(QRectF, item);
        QFETCH(QRectF, area);
        QFETCH(double, fraction);
        QCOMPARE(visibleFractionOf(item, area), fraction);
    }

    // Visibility reports as (fraction, then milliseconds elapsed) pairs.
    void artworkRequests_data()
    {
        QTest::addColumn<QList<QPointF>>("reports");
        QTest::addColumn<int>("requests");

        // Gone after 100 of the 180 ms: the 500 ms that follow must not complete the delay for a
        // hidden tile.
        QTest::addRow("visible 100 ms, then gone") << QList<QPointF> {{0.5, 100}, {0.0, 500}} << 0;
        QTest::addRow("visible 180 ms") << QList<QPointF> {{0.5, 180}} << 1;
        // The limit itself is excluded: 0.06 held for a whole second asks nothing, while 0.07 in
        // the next row does after 180 ms.
        QTest::addRow("exactly the threshold never counts") << QList<QPointF> {{0.06, 1000}} << 0;
        QTest::addRow("just over the threshold") << QList<QPointF> {{0.07, 180}} << 1;
        QTest::addRow("gone at 100 ms, back for 180 ms") << QList<QPointF> {{0.5, 100}, {0.0, 50}, {0.5, 180}} << 1;
        // After the question at 180 ms the tile hides and comes back twice for 400 ms, long enough
        // to ask again, yet the count stays at 1.
        QTest::addRow("asked once, whatever the visibility")
            << QList<QPointF> {{0.5, 180}, {0.0, 20}, {0.9, 400}, {0.3, 400}} << 1;
    }
    void artworkRequests()
    {
        QFETCH(QList<QPointF>, reports);
        QFETCH(int, requests);
        Tile t;
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha"))}));
        for (const QPointF &report : reports) {
            t.state.setVisibleFraction(report.x());
            // Time passes after the report, so a fraction holds for the milliseconds paired with
            // it, and a delay that runs out in that span fires here.
            t.clock.advance(Millis(static_cast<int>(report.y())));
        }
        QCOMPARE(t.answers.asked.size(), requests);
    }

    void answerReplacesThePosterOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<int>("changes");

        QTest::addRow("a better poster") << "https://tmdb.test/p/alpha.jpg"
                                         << "https://tmdb.test/p/alpha.jpg" << 1;
        // The answer equals the cleaned stream icon, so the address stays the same and no change
        // may be signalled.
        QTest::addRow("the poster already shown") << "http://img.test/1.jpg"
                                                  << "http://img.test/1.jpg" << 0;
        QTest::addRow("no enrichment") << ""
                                       << "http://img.test/1.jpg" << 0;
    }
    void answerReplacesThePosterOnce()
    {
        QFETCH(QString, answer);
        QFETCH(QString, poster);
        QFETCH(int, changes);
        Tile t;
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha"))}));
        QCOMPARE(t.state.posterUrlText(), QStringLiteral("http://img.test/1.jpg")); // cleaned stream icon
        // Attached after the tile has its first poster, so the count covers just what the answer
        // causes.
        QSignalSpy spy(&t.state, &MovieTileState::posterUrlChanged);
        t.state.setVisibleFraction(1.0);
        t.clock.advance(MovieTileState::kArtworkDelay);
        QCOMPARE(t.answers.asked, QList<std::int64_t> {1});
        t.answers.answer(1, answer);
        // Lets the tile handle the answer before the poster is read. For the rows expecting no
        // change, this also gives a wrong change the chance to show.
        QCoreApplication::processEvents();
        QCOMPARE(t.state.posterUrlText(), poster);
        QCOMPARE(spy.size(), changes);
    }

    // A tile given another movie while its question runs: the late answer is dropped.
    void lateAnswerAfterRecycling()
    {
        Tile t;
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha")), posterMovie(2, QStringLiteral("Bravo"))}));
        t.state.setVisibleFraction(1.0);
        t.clock.advance(MovieTileState::kArtworkDelay);
        QVERIFY(t.state.artworkRequested());

        // Moving to row 1 while the question for movie 1 is still open must clear the request and
        // the visibility, otherwise movie 2 would count as already asked and would never ask.
        t.state.setRow(1);
        QCOMPARE(t.state.streamId(), 2);
        QVERIFY(!t.state.artworkRequested());
        QVERIFY(!t.state.isTileVisible());
        QCOMPARE(t.state.posterUrlText(), QStringLiteral("http://img.test/2.jpg"));
        t.answers.answer(1, QStringLiteral("https://tmdb.test/p/alpha.jpg"));
        QCoreApplication::processEvents();
        QCOMPARE(t.state.posterUrlText(), QStringLiteral("http://img.test/2.jpg"));

        // The new movie asks for itself.
        t.state.setVisibleFraction(1.0);
        t.clock.advance(MovieTileState::kArtworkDelay);
        QCOMPARE(t.answers.asked, (QList<std::int64_t> {1, 2}));
    }

    // New rows with the same stream id at the tile's row keep its state.
    void sameStreamIdKeepsTheTile()
    {
        Tile t;
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha"))}));
        t.state.setVisibleFraction(1.0);
        t.clock.advance(MovieTileState::kArtworkDelay);
        t.answers.answer(1, QStringLiteral("https://tmdb.test/p/alpha.jpg"));
        QCoreApplication::processEvents();
        // Starts after the better poster has arrived, so the 0 expected below means that the new
        // rows caused no change.
        QSignalSpy spy(&t.state, &MovieTileState::posterUrlChanged);
        // A different name under the same id: the tile must neither fall back to the stream icon
        // nor forget that it asked.
        t.grid.setMovies({posterMovie(1, QStringLiteral("Alpha (copy)"))});
        QCOMPARE(t.state.posterUrlText(), QStringLiteral("https://tmdb.test/p/alpha.jpg"));
        QVERIFY(t.state.artworkRequested());
        QCOMPARE(spy.size(), 0);
        t.state.setVisibleFraction(1.0);
        // Far beyond the artwork delay, so a second question would have been put by now.
        t.clock.advance(Millis(1000));
        QCOMPARE(t.answers.asked.size(), 1);
    }

    // The tile shows its own film's download: another playlist's film under the same id is
    // another film (its progress and poster are not this tile's), the same film saved from
    // another playlist is this one.
    void downloadValues_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("posterPath");
        QTest::addColumn<QString>("recordTitle");
        QTest::addColumn<QString>("recordPlaylist");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<QString>("localPoster");

        QTest::addRow("downloading") << "downloading"
                                     << ""
                                     << ""
                                     << "Alpha"
                                     << "" << true << "";
        QTest::addRow("completed with a poster file") << "completed"
                                                      << "/d/1.mp4"
                                                      << "/d/1.jpg"
                                                      << "Alpha"
                                                      << "" << false << "/d/1.jpg";
        // A poster path alone is not enough: without the film's own file the download does not
        // supply a poster.
        QTest::addRow("completed without a file") << "completed"
                                                  << ""
                                                  << "/d/1.jpg"
                                                  << "Alpha"
                                                  << "" << false << "";
        // Both paths are set, but a failed download supplies neither its poster nor its progress.
        QTest::addRow("failed") << "failed"
                                << "/d/1.mp4"
                                << "/d/1.jpg"
                                << "Alpha"
                                << "" << false << "";
        QTest::addRow("another playlist's film downloading") << "downloading"
                                                             << ""
                                                             << ""
                                                             << "Harbour Lights"
                                                             << "elsewhere" << false << "";
        QTest::addRow("another playlist's film saved") << "completed"
                                                       << "/d/1.mp4"
                                                       << "/d/1.jpg"
                                                       << "Harbour Lights"
                                                       << "elsewhere" << false << "";
        // Same title under another playlist's identity: the title makes it this film, so its
        // poster is used. The two rows above differ in title and give nothing.
        QTest::addRow("this film saved from another playlist") << "completed"
                                                               << "/d/1.mp4"
                                                               << "/d/1.jpg"
                                                               << "Alpha"
                                                               << "elsewhere" << false << "/d/1.jpg";
    }
    void downloadValues()
    {
        QFETCH(QString, status);
        QFETCH(QString, localPath);
        QFETCH(QString, posterPath);
        QFETCH(QString, recordTitle);
        QFETCH(QString, recordPlaylist);
        QFETCH(bool, downloading);
        QFETCH(QString, localPoster);
        Tile t;
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha"))}));
        QSignalSpy spy(&t.state, &MovieTileState::downloadChanged);
        OfflineDownloadRecord record;
        record.contentKind = QStringLiteral("vod");
        record.streamId = 1;
        record.title = recordTitle;
        // With an empty column the identity keeps its default, which covers a record that names no
        // playlist.
        if (!recordPlaylist.isEmpty())
            record.playlistIdentity = recordPlaylist;
        record.status = status;
        record.progress = 0.25;
        if (!localPath.isEmpty())
            record.localPath = localPath;
        record.posterLocalPath = posterPath;
        // A second record, downloading under id 2, must not make the tile for id 1 look busy; in
        // the completed and failed rows a mix-up would show as isDownloading() being true.
        OfflineDownloadRecord other = record;
        other.streamId = 2;
        other.status = QStringLiteral("downloading");
        offlineDownloadsProvider(*t.storage.scope)->setState({record, other});
        QCOMPARE(t.state.isDownloading(), downloading);
        // The record says 0.25 in each row, but the tile reports it just while its own film is
        // downloading and 0 otherwise.
        QCOMPARE(t.state.downloadProgress(), downloading ? 0.25 : 0.0);
        QCOMPARE(t.state.localPosterPath(), localPoster);

        // Another title's progress leaves this tile alone.
        const qsizetype changes = spy.size();
        other.progress = 0.75;
        offlineDownloadsProvider(*t.storage.scope)->setState({record, other});
        QCOMPARE(spy.size(), changes);
    }

    // Two playlists reuse id 9: "Nine" was downloaded under the first, the open second one
    // calls its own "Harbour Lights", downloading now. The Downloads tile made from "Nine"'s
    // record is that download's title; the catalog's tile is the open playlist's film.
    void aDownloadsTileIsThatDownloadsTitle_data()
    {
        QTest::addColumn<bool>("listedAsItself");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<QString>("localPoster");
        // Both records carry id 9, so the id cannot choose between them. The tile made from "Nine"
        // must take the completed record and its poster.
        QTest::addRow("the download listed as itself") << true << false << "/d/nine.poster";
        // The tile for "Harbour Lights" must take the running download, which has no poster file,
        // hence the empty path.
        QTest::addRow("the open playlist's film") << false << true << "";
    }
    void aDownloadsTileIsThatDownloadsTitle()
    {
        QFETCH(bool, listedAsItself);
        QFETCH(bool, downloading);
        QFETCH(QString, localPoster);
        const Credential open = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        OfflineDownloadRecord nine;
        nine.streamId = 9;
        nine.title = QStringLiteral("Nine");
        nine.status = QStringLiteral("completed");
        nine.localPath = QStringLiteral("/d/nine.mkv");
        nine.posterLocalPath = QStringLiteral("/d/nine.poster");
        nine.playlistIdentity = QStringLiteral("first playlist");
        OfflineDownloadRecord harbour;
        harbour.streamId = 9;
        harbour.title = QStringLiteral("Harbour Lights");
        harbour.status = QStringLiteral("downloading");
        harbour.progress = 0.25;
        // Computed from the same credential that is opened below, so this record belongs to the
        // open playlist while "Nine" belongs to another.
        harbour.playlistIdentity = offlinePlaylistIdentity(open);
        Tile t;
        // The rows differ in this movie alone; the credential and the two records are the same for
        // both.
        QVERIFY(
            t.open({listedAsItself ? offlineDownloadMovie(nine) : posterMovie(9, QStringLiteral("Harbour Lights"))}));
        // The playlist is opened after the tile has its movie and before the records arrive, so
        // they are matched against the open playlist.
        credentialProvider(*t.storage.scope)->set(open);
        offlineDownloadsProvider(*t.storage.scope)->setState({harbour, nine});
        QCOMPARE(t.state.isDownloading(), downloading);
        QCOMPARE(t.state.localPosterPath(), localPoster);
    }

    void menuTargetAndTap()
    {
        Tile t;
        Movie withExt = posterMovie(2, QStringLiteral("Bravo"));
        withExt.containerExtension = QStringLiteral("mkv");
        QVERIFY(t.open({posterMovie(1, QStringLiteral("Alpha")), withExt}));
        // The first movie names no container, and the tile then reports "mp4".
        QCOMPARE(t.state.containerExtension(), QStringLiteral("mp4"));
        t.state.setRow(1);
        QCOMPARE(t.state.containerExtension(), QStringLiteral("mkv"));

        QList<Movie> opened;
        int openedAt = -1;
        t.services->showVodDetailDialog = [&](const Movie &movie, const QList<Movie> &items, int index) {
            // A failed QCOMPARE returns from the lambda alone, but openedAt then stays -1 and the
            // comparison after open() fails too.
            QCOMPARE(movie.streamId, 2);
            opened = items;
            openedAt = index;
        };
        t.state.open();
        QCOMPARE(openedAt, 1);
        // The dialog gets the whole grid in order, with the index pointing at the tile's row:
        // entry 1 is movie 2.
        QCOMPARE(movieIds(opened), (QList<std::int64_t> {1, 2}));
        // The dialog's list stays as it was when the grid shows another one.
        t.grid.setMovies({posterMovie(9, QStringLiteral("Zulu"))});
        QCOMPARE(movieIds(opened), (QList<std::int64_t> {1, 2}));
    }
};

QTEST_MAIN(TestMovieGrid)
#include "tst_movie_grid.moc"
