/*
 * Runs the watch history notifier against a real fixture storage and checks both the list it shows
 * and the entries it stores. Most tests follow one path: write the catalog and the raw history
 * rows, ask for the notifier, let its build and the enrichment behind it finish, then compare the
 * shown and stored entries. Rows written straight to the box after that are seen on the next
 * invalidate() or refresh(). The rest covers interrupted enrichments, poster repair through a
 * local TMDB server, and removals with the pushes they cause.
 */
#include "catalog_fixture_files.h"
#include "catalog_view_fixture.h"
#include "core/api/tmdb/tmdb_config.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/profile_data/watch_history_slots.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/gated_catalog.h"
#include "history_entry_rows.h"
#include "recording_push_service.h"
#include "test_http_server.h"

#include <QRegularExpression>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// These two are both written into the catalog and looked for in the results, so an entry that
// shows one of them has been completed from the catalog.
const QString kPoster10 = QStringLiteral("http://img.test/10.jpg");
const QString kCover50 = QStringLiteral("http://img.test/cover50.jpg");

// Holds a catalog gate's slot until released.
class Latch : public QObject {
    Q_OBJECT

public:
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

// An invalid QVariant leaves the key out, while an empty string is stored as such. Both forms of a
// missing poster or extension are needed, since completion has to fill either one. The default
// progress of 0.5 agrees with position 1000 of 2000.
QVariantMap historyEntry(const QString &type, qint64 id, const QString &name, const QVariant &poster = QVariant(),
    const QVariant &ext = QVariant(), const QVariant &seriesId = QVariant(), qint64 timestamp = 1000)
{
    QVariantMap map {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("progress"), 0.5}, {QStringLiteral("lastPositionMs"), 1000},
        {QStringLiteral("durationMs"), 2000}, {QStringLiteral("timestamp"), timestamp}};
    if (poster.isValid())
        map.insert(QStringLiteral("poster"), poster);
    if (ext.isValid())
        map.insert(QStringLiteral("ext"), ext);
    if (seriesId.isValid())
        map.insert(QStringLiteral("seriesId"), seriesId);
    return map;
}

// "<key>:<name>:<poster>:<ext>" per entry, newest first.
QString describe(const QList<QVariantMap> &entries)
{
    // A key that is absent reads as an empty string here, so "movie_13:Movie 13::" stands for an
    // entry without poster and extension whether they are missing or blank.
    QStringList out;
    for (const QVariantMap &e : entries)
        out.append(WatchHistoryNotifier::entryKey(e) + QLatin1Char(':') + e.value(QStringLiteral("name")).toString()
            + QLatin1Char(':') + e.value(QStringLiteral("poster")).toString() + QLatin1Char(':')
            + e.value(QStringLiteral("ext")).toString());
    return out.join(QStringLiteral(" | "));
}

// Keeps the order of the list it is given, so comparing the joined keys also checks the sorting.
QStringList keysOf(const QList<QVariantMap> &entries)
{
    QStringList out;
    for (const QVariantMap &e : entries)
        out.append(WatchHistoryNotifier::entryKey(e));
    return out;
}

Movie catalogMovie(
    std::int64_t id, const QString &name, const QString &category, const QString &icon, const QString &ext)
{
    Movie m = movieIn(id, name, category);
    m.streamIcon = icon;
    m.containerExtension = ext;
    return m;
}

} // namespace

// Each test gets its own fixture and push recorder from init(). The tests create the notifier
// themselves, mostly through settled(), so that rows, credentials and log capture can be in place
// before its first build.
class WatchHistoryNotifierTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    // Created in init() and handed to the scope, then used to read what was pushed. Nothing here
    // deletes it; cleanup() only drops the pointer.
    RecordingPushService *push = nullptr;

    // Writes the row under "profile|type_id" without telling the notifier, which sees it at its
    // next build. Two entries of one type and id would share the key, so tests that need several
    // under one id write to the box in another way.
    void putEntry(const QVariantMap &entry)
    {
        const QString key = kViewProfile + QLatin1Char('|') + WatchHistoryNotifier::entryKey(entry);
        testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory)->putNow(key, entry);
    }
    // Reads through a new store on each call, so the result comes from the storage and not from
    // the list the notifier holds. The newest entry comes first.
    QList<QVariantMap> stored() { return WatchHistoryStore(fixture->storage()).getWatchHistory(); }
    // The notifier once its first build has answered and the work it started has run.
    WatchHistoryNotifier *settled()
    {
        WatchHistoryNotifier *notifier = watchHistoryProvider(fixture->scope());
        // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in
        // a function that returns a pointer. The lambda gives it a void function to leave.
        [&] { QTRY_VERIFY(notifier->hasValue()); }();
        CatalogViewFixture::settle(100);
        return notifier;
    }
    void writeCatalog()
    {
        // The three films cover different needs: 10 has a padded extension that must come out as
        // "mkv", 11 is an ordinary title, and 12 sits alone in category 9 so that a test can hide
        // it without touching the others.
        fixture->writeItems(catalog_kind::movies,
            QList<Movie> {catalogMovie(10, QStringLiteral("Blue Harbour"), "1", kPoster10, " mkv "),
                catalogMovie(11, QStringLiteral("Harbour Lights"), "1", "http://img.test/11.jpg", "mp4"),
                catalogMovie(12, QStringLiteral("Hidden Film"), "9", "http://img.test/12.jpg", "avi")});
        // The show has a cover and no extension, so an episode completed from it gains a name and
        // a poster and still ends in an empty extension.
        Series lake = seriesIn(50, QStringLiteral("The Lake House"));
        lake.cover = kCover50;
        fixture->writeItems(catalog_kind::series, QList<Series> {lake});
    }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        push = new RecordingPushService;
        // The recorder is installed before a test asks for the notifier, so pushes from its first
        // build onwards would be recorded.
        installRemoteSyncService(fixture->scope(), push);
        // What the notifier shows when a push starts (without making one).
        push->probe = [this] {
            auto *notifier = qobject_cast<WatchHistoryNotifier *>(fixture->scope().find(provider_keys::watchHistory));
            return notifier ? keysOf(notifier->entries()).join(QLatin1Char(',')) : QStringLiteral("-");
        };
    }

    void cleanup()
    {
        // The fixture goes first, taking down the scope the recorder was installed in, and the
        // pointer is cleared afterwards so that the next init() starts from nothing.
        fixture.reset();
        push = nullptr;
    }

    void emptyHistoryReadsNothingElse()
    {
        // The capture starts before the notifier exists, so it also holds what the first build
        // logs. A catalog read through the gate would leave a line, and the empty log therefore
        // shows that no such read took place.
        LogCapture log({"orvanel.history", "orvanel.gate"});
        WatchHistoryNotifier *notifier = watchHistoryProvider(fixture->scope());
        QTRY_VERIFY(notifier->hasValue());
        CatalogViewFixture::settle();
        QVERIFY(notifier->entries().isEmpty());
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
    }

    void completionFromCatalog_data()
    {
        QTest::addColumn<bool>("fromDisk");
        QTest::addRow("raw file read by ids") << true;
        QTest::addRow("raw provider without a file") << false;
    }
    void completionFromCatalog()
    {
        QFETCH(bool, fromDisk);
        // Movie 12 is in this category. It is present in the catalog but hidden, and must stay as
        // uncompleted as movie 13, which the catalog lacks.
        fixture->hide(CategoryKind::vod, {QStringLiteral("9")});
        if (fromDisk) {
            writeCatalog();
        } else {
            // The same films are saved through the cache here and no raw file is written, so the
            // titles have to come from the raw providers. The last check of the test confirms this
            // by finding no read by ids in the log.
            QVERIFY(runTask(
                fixture->cache().saveCachedVodMovies(
                    {catalogMovie(10, QStringLiteral("Blue Harbour"), "1", kPoster10, " mkv "),
                        catalogMovie(11, QStringLiteral("Harbour Lights"), "1", "http://img.test/11.jpg", "mp4"),
                        catalogMovie(12, QStringLiteral("Hidden Film"), "9", "http://img.test/12.jpg", "avi")},
                    kViewProfile))
                        .ok());
            Series lake = seriesIn(50, QStringLiteral("The Lake House"));
            lake.cover = kCover50;
            QVERIFY(runTask(fixture->cache().saveCachedSeries({lake}, kViewProfile)).ok());
            // The raw views hold their lists before the history asks (it reads them once, unawaited).
            fixture->valueOf(vodMoviesCatalogRawProvider(fixture->scope()));
            fixture->valueOf(vodSeriesCatalogRawProvider(fixture->scope()));
        }
        // The placeholder name, the absent poster and the text "null" as extension all count as
        // missing, so this entry takes "Blue Harbour", the poster and the trimmed "mkv" from the
        // catalog.
        putEntry(historyEntry("movie", 10, "Movie 10", QVariant(), QStringLiteral("null"), QVariant(), 6000));
        // The name and poster are the entry's own and must survive, although the catalog has
        // others for movie 11. Only the empty extension is filled, with "mp4".
        putEntry(historyEntry("movie", 11, "My Own Title", "http://mine/11.jpg", "", QVariant(), 5000));
        // An episode is looked up by its series id: 501 is in no list, but show 50 gives the name
        // and the cover.
        putEntry(historyEntry("series", 501, "Episode 501", "", QVariant(), 50, 4000));
        putEntry(historyEntry("movie", 12, "Movie 12", QVariant(), QVariant(), QVariant(), 3000));
        putEntry(historyEntry("movie", 13, "Movie 13", QVariant(), QVariant(), QVariant(), 2000));
        // Show 77 is not in the catalog, so this episode stays as it was and 77 is logged as
        // unresolved.
        putEntry(historyEntry("series", 502, "Episode 502", "", QVariant(), 77, 1000));

        LogCapture log({"orvanel.history", "orvanel.gate"});
        WatchHistoryNotifier *notifier = watchHistoryProvider(fixture->scope());
        const QString expected = QStringLiteral("movie_10:Blue Harbour:") + kPoster10 + QStringLiteral(":mkv")
            + QStringLiteral(" | movie_11:My Own Title:http://mine/11.jpg:mp4")
            + QStringLiteral(" | series_501:The Lake House:") + kCover50 + QLatin1Char(':')
            + QStringLiteral(" | movie_12:Movie 12:: | movie_13:Movie 13:: | series_502:Episode 502::");
        // The first list shown may still be the uncompleted one, so the comparison is retried
        // until the enrichment has published.
        QTRY_COMPARE(describe(notifier->entries()), expected);
        // The stored entries were patched too (their time and progress left alone).
        QTRY_COMPARE(describe(stored()), expected);
        QCOMPARE(stored().constFirst().value(QStringLiteral("timestamp")).toLongLong(), 6000);
        // The two films may be logged in either order, so both spellings are counted. The sum of 1
        // also shows that the line is written once.
        QCOMPARE(log.count(QStringLiteral("[HISTORY] unresolved ids: movies=[12, 13] series=[77]"))
                + log.count(QStringLiteral("[HISTORY] unresolved ids: movies=[13, 12] series=[77]")),
            1);
        // One read serves all the film ids together; a read for each entry would give a higher
        // count.
        QCOMPARE(log.count(QStringLiteral("read_disk_movies_by_ids")), fromDisk ? 1 : 0);
    }

    // After the profile's playlist was replaced, an entry written before is another playlist's:
    // the open catalog's title of its id is not its own and never completes it. An entry
    // written since is completed as before.
    void completionOnlySinceThePlaylistChange()
    {
        writeCatalog();
        // The clock stands at 3500, between the entry of 6000 and those of 2000 and 1000, so the
        // change falls after two of the three entries.
        FakeClock clock(QDateTime::fromMSecsSinceEpoch(3500, Qt::UTC));
        QVERIFY(runTask(PlaylistState(fixture->storage(), clock).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        // The new playlist's catalog landed (the one written above).
        QVERIFY(runTask(
            PlaylistState(fixture->storage(), clock).setPlaylistLastSuccessfulRefreshAt(clock.now(), kViewProfile))
                    .ok());
        putEntry(historyEntry("movie", 10, "Movie 10", QVariant(), "mkv", QVariant(), 6000));
        // Movie 11 and show 50 are both in the written catalog, so nothing but the time of these
        // two entries keeps their placeholder names in place.
        putEntry(historyEntry("movie", 11, "Movie 11", QVariant(), "mkv", QVariant(), 2000));
        putEntry(historyEntry("series", 501, "Episode 501", "", QVariant(), 50, 1000));

        WatchHistoryNotifier *notifier = settled();
        const QString expected = QStringLiteral("movie_10:Blue Harbour:") + kPoster10
            + QStringLiteral(":mkv | movie_11:Movie 11::mkv | series_501:Episode 501::");
        QTRY_COMPARE(describe(notifier->entries()), expected);
        QTRY_COMPARE(describe(stored()), expected);
    }

    // An entry that names the playlist it was played from is completed only under that
    // playlist, whenever it was written: another device may still play the former playlist
    // after this one learned of the change, and another may have learned of it before.
    void completionUnderThePlaylistItWasWrittenIn_data()
    {
        QTest::addColumn<QString>("type");
        // The cell is turned into an identity by the test: "old" and "open" become the playlists
        // of two credentials, and an empty cell leaves the key out, in which case the timestamp is
        // compared with the change at 3500.
        QTest::addColumn<QString>("writtenUnder"); // "old", "open" or "" (not known)
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<bool>("completed");
        // The playlist was replaced at 3500.
        QTest::addRow("film of the former playlist, written after the change") << "movie"
                                                                               << "old" << qint64(6000) << false;
        QTest::addRow("episode of the former playlist, written after the change") << "series"
                                                                                  << "old" << qint64(6000) << false;
        QTest::addRow("film of the open playlist, written before this device learned of it")
            << "movie"
            << "open" << qint64(2000) << true;
        QTest::addRow("playlist not known, written after the change") << "movie"
                                                                      << "" << qint64(6000) << true;
        QTest::addRow("playlist not known, written before the change") << "movie"
                                                                       << "" << qint64(2000) << false;
    }
    void completionUnderThePlaylistItWasWrittenIn()
    {
        QFETCH(QString, type);
        QFETCH(QString, writtenUnder);
        QFETCH(qint64, timestamp);
        QFETCH(bool, completed);
        writeCatalog();
        // The two credentials differ in the server alone and share user and password, so the
        // identities made from them are told apart by the server.
        const Credential open = Credential::fromXtreamInput(QStringLiteral("http://new.test"), "viewer", "secret");
        const Credential former = Credential::fromXtreamInput(QStringLiteral("http://old.test"), "viewer", "secret");
        // The open credential is set before the notifier is created, because its first build
        // already has to know which playlist the entries are compared with.
        credentialProvider(fixture->scope())->set(open);
        FakeClock clock(QDateTime::fromMSecsSinceEpoch(3500, Qt::UTC));
        QVERIFY(runTask(PlaylistState(fixture->storage(), clock).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        QVERIFY(runTask(
            PlaylistState(fixture->storage(), clock).setPlaylistLastSuccessfulRefreshAt(clock.now(), kViewProfile))
                    .ok());
        const bool movie = type == u"movie";
        QVariantMap entry = movie ? historyEntry("movie", 10, "Movie 10", QVariant(), "mkv", QVariant(), timestamp)
                                  : historyEntry("series", 501, "Episode 501", "", QVariant(), 50, timestamp);
        if (!writtenUnder.isEmpty())
            entry.insert(QStringLiteral("playlist"), playlistIdentity(writtenUnder == u"old" ? former : open));
        putEntry(entry);

        WatchHistoryNotifier *notifier = settled();
        // An entry that is not completed keeps its placeholder and no poster. The film still ends
        // in "mkv" because it was written with that extension, not because the catalog gave it.
        const QString expected = movie
            ? (completed ? QStringLiteral("movie_10:Blue Harbour:") + kPoster10 + QStringLiteral(":mkv")
                         : QStringLiteral("movie_10:Movie 10::mkv"))
            : (completed ? QStringLiteral("series_501:The Lake House:") + kCover50 + QLatin1Char(':')
                         : QStringLiteral("series_501:Episode 501::"));
        QTRY_COMPARE(describe(notifier->entries()), expected);
        QTRY_COMPARE(describe(stored()), expected);
    }

    // The name an entry is written under is the open catalog's, read by id through the gate.
    void catalogNameOfATitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addRow("film held") << "movie" << qint64(11) << "Harbour Lights";
        QTest::addRow("show held") << "series" << qint64(50) << "The Lake House";
        QTest::addRow("film not held") << "movie" << qint64(99) << "";
        // Id 50 exists in the catalog as a show, so a lookup that ignored the type would answer
        // "The Lake House".
        QTest::addRow("a show id is not a film's") << "movie" << qint64(50) << "";
        // Id 10 is a film in the catalog, which makes this row fail if a live entry were looked up
        // among the films.
        QTest::addRow("live channels are not named") << "live" << qint64(10) << "";
    }
    void catalogNameOfATitle()
    {
        QFETCH(QString, type);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        writeCatalog();
        WatchHistoryNotifier *notifier = settled();
        const auto answer = runTask(notifier->catalogName(type, id));
        // A failed read and a title that is not held are different answers: the first makes the
        // task fail here, the second is an empty optional, which the next line compares as an
        // empty name.
        QVERIFY(answer.ok());
        QCOMPARE(answer.value->value_or(QString()), name);
    }

    void noResolvableIdLogsOnce()
    {
        // Id 0 cannot be looked up, and the episode in the next row carries no series id, so these
        // are the two entries counted in the message. "Real Name" has its name, poster and
        // extension and needs nothing.
        putEntry(historyEntry("movie", 0, "Movie 0"));
        putEntry(historyEntry("series", 8, "Episode 8", "http://x/8.jpg"));
        putEntry(historyEntry("movie", 3, "Real Name", "http://x/3.jpg", "mkv"));
        LogCapture log({"orvanel.history", "orvanel.gate"});
        WatchHistoryNotifier *notifier = settled();
        QCOMPARE(notifier->entries().size(), 3);
        QCOMPARE(log.count(QStringLiteral("[HISTORY] 2 entries need metadata but carry no resolvable id")), 1);
        // With no id to look up, the catalog gate must not be entered at all.
        QCOMPARE(log.count(QStringLiteral("[GATE]")), 0);
        // The message is also written to a file beside the profile's catalog files, and this file
        // has to be there by the time settled() returns.
        QFile diag(CatalogFixtureFiles::of(fixture->store(), kViewProfile).derivedPath(QStringLiteral("history_diag")));
        QVERIFY(diag.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(diag.readAll());
        // The pattern is anchored at both ends, so the file must hold this one line with its
        // timestamp and nothing else; a second copy of the message would not match.
        static const QRegularExpression line(QStringLiteral(
            R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} 2 entries need metadata but carry no resolvable id\n$)"));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    }

    void coldWindowWaitsForTheCatalog()
    {
        writeCatalog();
        putEntry(historyEntry("movie", 10, "Movie 10"));
        // The window is opened before the notifier exists, so already the first enrichment finds
        // the catalog not ready.
        fixture->openColdWindow();
        LogCapture log({"orvanel.gate"});
        WatchHistoryNotifier *notifier = settled();
        // The entry is shown uncompleted instead of being held back, and the count below shows
        // that no read was tried in the meantime.
        QCOMPARE(describe(notifier->entries()), QStringLiteral("movie_10:Movie 10::"));
        QCOMPARE(log.count(QStringLiteral("read_disk_movies_by_ids")), 0);
        // Both kinds are marked although the history holds just a film. No invalidate() follows:
        // the notifier has to take up the completion by itself once the catalog is ready.
        fixture->coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        fixture->coldWindow()->mark(catalog_kind::series, ColdCatalogStage::rawReady);
        QTRY_COMPARE(describe(notifier->entries()), QStringLiteral("movie_10:Blue Harbour:") + kPoster10 + ":mkv");
    }

    // An enrichment never publishes over a newer build or refresh: after the interruption every
    // published list holds the entry added with it.
    void generationGuard_data()
    {
        QTest::addColumn<bool>("duringResolution");
        QTest::addColumn<bool>("refresh");
        QTest::addRow("build during resolution") << true << false;
        QTest::addRow("build during enrichment") << false << false;
        QTest::addRow("refresh during resolution") << true << true;
        QTest::addRow("refresh during enrichment") << false << true;
    }
    // The gate's single slot is blocked so that the enrichment can be stopped at a known point. A
    // second entry is then added, either while the read by ids is queued or when the enriched
    // stage is reported, and every list published from then on must hold that entry.
    void generationGuard()
    {
        QFETCH(bool, duringResolution);
        QFETCH(bool, refresh);
        writeCatalog();
        WatchHistoryNotifier *notifier = settled();
        QVERIFY(notifier->entries().isEmpty());
        // The notifier has already built an empty list and does not see this row until the
        // invalidate() further down. This lets the gate and the listeners be in place before the
        // enrichment starts.
        putEntry(historyEntry("movie", 10, "Movie 10", QVariant(), QVariant(), QVariant(), 2000));

        CatalogIsolateGate gate(1);
        Latch latch;
        // The blocker takes the only slot and waits for the latch, so whatever the notifier runs
        // through this gate stays queued until release().
        std::function<QCoro::Task<>()> hold = [&latch]() -> QCoro::Task<> { co_await qCoro(&latch, &Latch::released); };
        runDetached(gate.run<void>(hold, QStringLiteral("blocker")), QStringLiteral("test"));
        notifier->setCatalogGate(&gate);

        bool interrupted = false;
        QStringList afterInterruption;
        // Lists published before the interruption rightly lack the new entry, so they are not
        // recorded.
        connect(notifier, &WatchHistoryNotifier::changed, this, [&] {
            if (interrupted)
                afterInterruption.append(describe(notifier->entries()));
        });
        auto interrupt = [&] {
            // The build started by the interruption can reach the enriched stage as well and call
            // the observer again. Without this check each round would start another one.
            if (interrupted)
                return;
            // The flag is set before the build or refresh starts, so a list published during that
            // very call is recorded too.
            interrupted = true;
            // This entry is complete and needs nothing from the catalog. Its time of 3000 puts it
            // before movie 10 with 2000, which is why movie 10 is read as the last stored entry
            // below.
            putEntry(historyEntry("movie", 20, "Later Film", "http://x/20.jpg", "mkv", QVariant(), 3000));
            if (refresh)
                runDetached(notifier->refresh(), QStringLiteral("test"));
            else
                notifier->invalidate();
        };
        // Needed for the two rows that interrupt during enrichment; in the other two the test
        // interrupts by hand while the read is still queued.
        if (!duringResolution)
            notifier->setEnrichmentStageObserver([&](WatchHistoryEnrichmentStage stage) {
                if (stage == WatchHistoryEnrichmentStage::enriched)
                    interrupt();
            });
        notifier->invalidate();
        // The enrichment waits behind the blocker for its read by ids.
        QTRY_COMPARE(gate.queued(), 1);
        // The read by ids is known to be waiting at this point, so the interruption lands before
        // any title has been resolved.
        if (duringResolution)
            interrupt();
        latch.release();
        QTRY_VERIFY(interrupted);
        QTRY_VERIFY(describe(notifier->entries()).contains(QStringLiteral("movie_20")));
        // A refresh during resolution is left out: for that row the test requires the added entry
        // in the list, but not the completed name of movie 10.
        if (!refresh || !duringResolution) {
            // The earlier enrichment's patch, or the later one's, reached the storage and the list.
            QTRY_COMPARE(stored().constLast().value(QStringLiteral("name")).toString(), QStringLiteral("Blue Harbour"));
            QTRY_VERIFY(describe(notifier->entries()).contains(QStringLiteral("Blue Harbour")));
        }
        // The wait gives a late enrichment the time to publish, since a list from the older build
        // would appear only after the newer one.
        CatalogViewFixture::settle(100);
        for (const QString &published : std::as_const(afterInterruption))
            QVERIFY2(published.contains(QStringLiteral("movie_20")), qPrintable(published));
    }

    void repairPosterOncePerKey()
    {
        TestHttpServer tmdb;
        QVERIFY(tmdb.listen());
        // The origins are set through a free function and not on the fixture, so they are set
        // again at the end of the test, before the local server goes away.
        setTmdbOrigins(tmdb.baseUrl().toString(), tmdb.baseUrl().toString());
        QVERIFY(runTask(fixture->storage().setTmdbApiKey(QStringLiteral("k"))).ok());
        bool failing = true;
        // The handler holds the flag by reference, so the test can turn the server from errors to
        // answers without new routes. The search and the details request both give film 42, and
        // other paths give an empty result list.
        tmdb.routePrefix(QStringLiteral("/3/"), [&failing](const HttpRequest &request) {
            static const QByteArray movie
                = R"({"id":42,"title":"Blue Harbour","release_date":"2010-04-01","poster_path":"/fixed.png"})";
            if (failing)
                return HttpReply::json("{}", 500);
            if (request.path.startsWith(QLatin1String("/3/search/movie")))
                return HttpReply::json("{\"page\":1,\"results\":[" + movie + "]}");
            if (request.path == QLatin1String("/3/movie/42"))
                return HttpReply::json(movie);
            return HttpReply::json(R"({"page":1,"results":[]})");
        });
        // The entry already has a name, a poster and an extension, so its build has nothing to
        // complete. The year in the name agrees with the release date the server gives.
        putEntry(historyEntry("movie", 10, "Blue Harbour (2010)", "http://broken/10.jpg", "mkv"));
        WatchHistoryNotifier *notifier = settled();

        // The server answers 500, yet the task must end without an error: a poster that cannot be
        // repaired is no failure for the caller.
        QVERIFY(
            runTask(notifier->repairPoster(QStringLiteral("http://broken/10.jpg"), 10, "Blue Harbour (2010)", "movie"))
                .ok());
        const int firstTry = tmdb.requests().size();
        QVERIFY(firstTry > 0);
        QVERIFY(
            runTask(notifier->repairPoster(QStringLiteral("http://broken/10.jpg"), 10, "Blue Harbour (2010)", "movie"))
                .ok());
        // The first try counts although it failed, so the same title is not asked for again until
        // the next build.
        QCOMPARE(tmdb.requests().size(), firstTry);
        // A live entry and an id of 0 are turned away before any request, which the unchanged
        // request count shows.
        QVERIFY(runTask(notifier->repairPoster(std::nullopt, 10, "Blue Harbour", "live")).ok());
        QVERIFY(runTask(notifier->repairPoster(std::nullopt, 0, "Blue Harbour", "movie")).ok());
        QCOMPARE(tmdb.requests().size(), firstTry);

        // A new build forgets the tries; TMDB now gives the poster the card already shows.
        failing = false;
        // Built with the same helper and size as the notifier's result is expected to have, so the
        // comparison does not depend on the image address in use.
        const QString fixedUrl = tmdbImageUrl(QStringLiteral("w500"), QStringLiteral("/fixed.png"));
        notifier->invalidate();
        CatalogViewFixture::settle();
        // The poster passed in is the one the caller shows now. TMDB is asked again after the
        // build, but its answer equals that poster, so the stored entry keeps the broken one.
        QVERIFY(runTask(notifier->repairPoster(fixedUrl, 10, "Blue Harbour (2010)", "movie")).ok());
        QVERIFY(tmdb.requests().size() > firstTry);
        QCOMPARE(
            stored().constFirst().value(QStringLiteral("poster")).toString(), QStringLiteral("http://broken/10.jpg"));

        // After the next build the same answer replaces the broken poster, stored and shown.
        notifier->invalidate();
        CatalogViewFixture::settle();
        QVERIFY(
            runTask(notifier->repairPoster(QStringLiteral("http://broken/10.jpg"), 10, "Blue Harbour (2010)", "movie"))
                .ok());
        QCOMPARE(stored().constFirst().value(QStringLiteral("poster")).toString(), fixedUrl);
        QCOMPARE(notifier->entries().constFirst().value(QStringLiteral("poster")).toString(), fixedUrl);
        // TMDB's title is "Blue Harbour" without the year. The repair replaces the poster alone
        // and leaves the entry's name as it was.
        QCOMPARE(stored().constFirst().value(QStringLiteral("name")).toString(), QStringLiteral("Blue Harbour (2010)"));
        setTmdbOrigins(QString(), QString());
    }

    // Clearing a title's progress takes the open playlist's title under the ids and no other: the
    // former playlist's entries under the same ids stay; an entry naming no playlist goes when its
    // name names the open catalog's title of its id (or says nothing).
    void groupRemovalTakesTheOpenPlaylistsTitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("left");
        // The entries that must remain, newest first, each as its name and the playlist it names,
        // with a dash for none.
        QTest::addRow("movie group")
            << "movie"
            << "Jardin@former, Jardin@-, Lake@-, The Lake House - Ep 1@open, "
               "Jardin - Ep 1@former, The Lake House - Ep 2@-, Jardin - Ep 3@-, The Lake House@-";
        QTest::addRow("series group") << "series"
                                      << "Blue Harbour@open, Jardin@former, Jardin@-, Harbour Lights@-, Lake@-, "
                                         "Jardin - Ep 1@former, Jardin - Ep 3@-";
        // The former playlist's show of the id (its page listed from its downloads, or left open
        // across the change): its own entry alone; the open playlist's show keeps its entries.
        QTest::addRow("the former playlist's show")
            << "former series"
            << "Blue Harbour@open, Jardin@former, Jardin@-, Harbour Lights@-, Lake@-, The Lake House - Ep 1@open, "
               "The Lake House - Ep 2@-, Jardin - Ep 3@-, The Lake House@-";
    }
    void groupRemovalTakesTheOpenPlaylistsTitle()
    {
        QFETCH(QString, type);
        QFETCH(QString, left);
        writeCatalog();
        const QString open
            = playlistIdentity(Credential::fromXtreamInput(QStringLiteral("http://new.test"), "viewer", "secret"));
        const QString former
            = playlistIdentity(Credential::fromXtreamInput(QStringLiteral("http://old.test"), "viewer", "secret"));
        // Set before the notifier is built, so that "open" is the playlist the completion and the
        // removal compare the entries with.
        credentialProvider(fixture->scope())
            ->set(Credential::fromXtreamInput(QStringLiteral("http://new.test"), "viewer", "secret"));
        Box &box = *testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory);
        // Each entry gets a time one lower than the one before, so reading the newest first gives
        // them back in the order they were put.
        qint64 time = 1000;
        // Three of the entries are movie 10, and putEntry() would write them all under one key.
        // freeKey() is given the playlist too and supplies a key for each, so they are stored side
        // by side.
        const auto put = [&](QVariantMap entry, const std::optional<QString> &playlist) {
            if (playlist)
                entry.insert(QStringLiteral("playlist"), *playlist);
            entry.insert(QStringLiteral("timestamp"), time--);
            box.putNow(history_slots::freeKey(box, kViewProfile + u'|', entry.value("type").toString(),
                           entry.value("id").toLongLong(), playlist),
                entry);
        };
        // Movie 10 is "Blue Harbour", 11 "Harbour Lights" and show 50 "The Lake House" in the open
        // catalog; the placeholder names are completed from it before the removal.
        put(historyEntry("movie", 10, "Blue Harbour"), open);
        put(historyEntry("movie", 10, "Jardin"), former);
        put(historyEntry("movie", 10, "Jardin"), std::nullopt);
        // Completed to "Harbour Lights" before the removal, so its name then names the catalog's
        // film 11 and it goes with the group. "Episode 504" becomes "The Lake House" and goes with
        // show 50 in the same way.
        put(historyEntry("movie", 11, "Movie 11"), std::nullopt);
        put(historyEntry("movie", 12, "Lake"), std::nullopt);
        put(historyEntry("series", 501, "The Lake House - Ep 1", {}, {}, 50), open);
        put(historyEntry("series", 501, "Jardin - Ep 1", {}, {}, 50), former);
        put(historyEntry("series", 502, "The Lake House - Ep 2", {}, {}, 50), std::nullopt);
        put(historyEntry("series", 503, "Jardin - Ep 3", {}, {}, 50), std::nullopt);
        put(historyEntry("series", 504, "Episode 504", {}, {}, 50), std::nullopt);
        // The removal goes by names, so the placeholders have to be completed first; settled()
        // waits for that.
        WatchHistoryNotifier *notifier = settled();
        if (type == u"movie")
            QVERIFY(runTask(notifier->removeMovieGroup({10, 11})).ok());
        else
            QVERIFY(runTask(notifier->removeSeriesGroup(
                                TitleIdentity {type == u"series" ? open : former, TitleKind::series, 50}, {}))
                        .ok());
        QStringList names;
        for (const QVariantMap &entry : stored()) {
            const QString playlist = entry.value(QStringLiteral("playlist")).toString();
            names.append(entry.value(QStringLiteral("name")).toString() + QLatin1Char('@')
                + (playlist.isEmpty()      ? QStringLiteral("-")
                        : playlist == open ? QStringLiteral("open")
                                           : QStringLiteral("former")));
        }
        QCOMPARE(names.join(QStringLiteral(", ")), left);
    }

    // A card's removal names its entries: another playlist's entry under the same id stays, here
    // and in the account.
    void removingEntriesKeepsAnotherPlaylistsUnderTheId()
    {
        Box &box = *testing::CatalogFixtureFiles::box(fixture->storage(), box_names::watchHistory);
        // Each row reads playlist:name:time:progress, with a dash for no playlist. The times 300,
        // 200 and 100 make the entry of A the first in the list, so the removal below takes those
        // at 1 and 2.
        testing::putHistoryRows(box, kViewProfile, "movie", 10, "A:Jardin:300:0.46, B:Other:200:0.84, -:Old:100:0.1");
        WatchHistoryNotifier *notifier = settled();
        QCOMPARE(notifier->entries().size(), 3);
        const QList<QVariantMap> entries = notifier->entries();
        QVERIFY(runTask(notifier->removeHistoryEntries({entries.at(1), entries.at(2)})).ok());
        QCOMPARE(testing::describeHistory(stored()), QStringLiteral("Jardin@A=0.46"));
        // Two entries are removed in one call and give a single push.
        QCOMPARE(push->pushes.size(), 1);
    }

    void removalsPush_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("remaining");
        // Each push is recorded as what was sent, followed by the keys the notifier showed when
        // the push started. The removed entries must therefore already be gone from the list at
        // that moment.
        QTest::addColumn<QStringList>("pushes");
        const QString all = QStringLiteral("movie_10,movie_20,series_501,series_502,series_601");
        QTest::addRow("one movie") << "removeEntry movie 10"
                                   << "movie_20,series_501,series_502,series_601"
                                   << QStringList {"history+preferences: movie_20,series_501,series_502,series_601"};
        // The series id 50 is given along with episode 501, so its sister episode 502 goes too,
        // while 601 of show 60 stays.
        QTest::addRow("an episode removes its series")
            << "removeEntry series 501 50"
            << "movie_10,movie_20,series_601" << QStringList {"history+preferences: movie_10,movie_20,series_601"};
        QTest::addRow("movie group") << "removeMovieGroup 10 20"
                                     << "series_501,series_502,series_601"
                                     << QStringList {"history+preferences: series_501,series_502,series_601"};
        QTest::addRow("empty movie group") << "removeMovieGroup" << all << QStringList {};
        QTest::addRow("series group") << "removeSeriesGroup 50 60"
                                      << "movie_10,movie_20" << QStringList {"history+preferences: movie_10,movie_20"};
        QTest::addRow("empty series group") << "removeSeriesGroup" << all << QStringList {};
        // Clearing everything is followed by a second push for the preferences alone; the other
        // removals make one push or none.
        QTest::addRow("clear all") << "clearAll"
                                   << "" << QStringList {"history+preferences: ", "preferences: "};
    }
    void removalsPush()
    {
        QFETCH(QString, operation);
        QFETCH(QString, remaining);
        QFETCH(QStringList, pushes);
        putEntry(historyEntry("movie", 10, "A", "http://x/a", "mkv", QVariant(), 5000));
        putEntry(historyEntry("movie", 20, "B", "http://x/b", "mkv", QVariant(), 4000));
        putEntry(historyEntry("series", 501, "C1", "http://x/c", QVariant(), 50, 3000));
        putEntry(historyEntry("series", 502, "C2", "http://x/c", QVariant(), 50, 2000));
        putEntry(historyEntry("series", 601, "D1", "http://x/d", QVariant(), 60, 1000));
        // The genre affinity is stored so that the last check can tell the operations apart:
        // clearing all removes it, while removing entries or groups leaves it.
        QVERIFY(runTask(fixture->storage().openProfile().setGenreAffinity(QStringLiteral("{\"drama\":3}"))).ok());
        WatchHistoryNotifier *notifier = settled();
        QCOMPARE(notifier->entries().size(), 5);

        // The operation cell is a small command: the method first, then its ids, with removeEntry
        // taking the type before them. That word turns into an id of 0 in the set, which does no
        // harm because removeEntry does not use the set.
        const QStringList words = operation.split(u' ');
        QSet<qint64> ids;
        for (const QString &word : words.mid(1))
            ids.insert(word.toLongLong());
        TaskResult<void> result;
        if (words[0] == QLatin1String("removeEntry"))
            result = runTask(notifier->removeEntry(words[2].toLongLong(),
                words.size() > 3 ? std::optional<qint64>(words[3].toLongLong()) : std::nullopt, words[1]));
        else if (words[0] == QLatin1String("removeMovieGroup"))
            result = runTask(notifier->removeMovieGroup(ids));
        else if (words[0] == QLatin1String("removeSeriesGroup"))
            result = runTask(notifier->removeSeriesGroup(
                TitleIdentity {std::nullopt, TitleKind::series, words.value(1).toLongLong()}, ids));
        else
            result = runTask(notifier->clearAll());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(keysOf(notifier->entries()).join(u','), remaining);
        // The shown list and the storage are checked apart, since an entry dropped from the list
        // alone would come back with the next build.
        QCOMPARE(keysOf(stored()).join(u','), remaining);
        QCOMPARE(push->pushes, pushes);
        QCOMPARE(
            fixture->storage().openProfile().getGenreAffinity().has_value(), words[0] != QLatin1String("clearAll"));
    }
};

QTEST_GUILESS_MAIN(WatchHistoryNotifierTest)
#include "tst_watch_history_notifier.moc"
