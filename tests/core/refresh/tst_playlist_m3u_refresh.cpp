/*
 * Runs refreshM3uPlaylistCache() against a local M3uHost and checks the catalog files, content
 * signature, progress steps and errors that it leaves. init() builds fresh storage, a disk store,
 * a host and a gate for each test; inputs() wires them into one set of run inputs and refresh()
 * drives the run to its end. The hooks in those inputs write back into m_progress and m_checks,
 * which refresh() clears first, so a test reads the values of its latest run. A test that cancels
 * has to set m_cancelAtCheck before it calls refresh().
 */
#include "catalog_read_pass.h"
#include "core/api/playlist_health.h"
#include "core/refresh/m3u_refresh.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/http_client.h"
#include "core/utils/json.h"

#include "catalog_fixture_files.h"
#include "m3u_host.h"
#include "refresh_test_files.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The run's inputs, the raw-file paths and the signature lookup share this id, so the checks look
// at the profile that the refresh wrote.
const QString kProfile = QStringLiteral("p1");

// Returns bare file names, not paths. A folder that does not exist gives an empty list too, so an
// empty result alone does not prove that the folder is there.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files);
}

// Neither link has a /movie/ or /series/ part, and the test expects both entries as live rows,
// which leaves the other kinds with nothing.
const QByteArray kLiveOnly = "#EXTM3U\n"
                             "#EXTINF:-1 tvg-id=\"a.fr\" group-title=\"News\",Info Directe HD\n"
                             "http://live.test/a.ts\n"
                             "#EXTINF:-1 tvg-id=\"b.fr\" group-title=\"Sports\",Sport Arena\n"
                             "http://live.test/b.ts\n";

} // namespace

// Qt Test uses one object for the whole class and calls init() and cleanup() around each data row,
// so every row starts with empty folders although the members are shared.
class M3uRefreshTest : public QObject {
    Q_OBJECT

private:
    // The holder can outlive the storage inside it: one test releases and deletes the inner
    // storage mid-run, after which get() returns null.
    std::unique_ptr<TempLocalStorage> m_storage;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CatalogDiskStore> m_store;
    std::unique_ptr<M3uHost> m_host;
    std::unique_ptr<CatalogIsolateGate> m_gate;
    QList<QPair<double, QString>> m_progress;
    int m_cancelAtCheck = 0; // 0: never
    int m_checks = 0;

    // The storage and the gate go in as raw pointers to fixture members, so the run has to end
    // before cleanup(). Callers may alter the returned inputs before they pass them to refresh(),
    // for instance to drop the disk store or set a clock.
    M3uRefreshInputs inputs(const QString &url)
    {
        M3uRefreshInputs in;
        in.preferences = CatalogProfilePreferences {};
        in.fingerprint = QStringLiteral("m3u|") + url;
        in.diskStore = *m_store;
        // The count rises before it is compared, so the first check is number 1 and 0 can't match.
        // With m_cancelAtCheck at 2 the answers are false, true, then false again: only one check
        // reports the cancel.
        in.hooks.isCancelled = [this] { return ++m_checks == m_cancelAtCheck; };
        in.hooks.onProgress = [this](double value, const QString &label) { m_progress.append({value, label}); };
        in.m3uUrl = url;
        in.profileId = kProfile;
        in.storage = m_storage->get();
        in.gate = m_gate.get();
        return in;
    }
    // Clears what the hooks recorded but leaves m_cancelAtCheck alone. After two runs in one test,
    // m_progress therefore holds the steps of the second only.
    TaskResult<bool> refresh(M3uRefreshInputs in)
    {
        m_progress.clear();
        m_checks = 0;
        return runTask(refreshM3uPlaylistCache(std::move(in)), 30000);
    }
    // The query carries a password on purpose: failures() searches the error text for it.
    QString url(const QString &path) const { return m_host->playlistUrl(path) + "?username=demo&password=s3cret"; }
    QString raw(const QString &kind) const { return CatalogFixtureFiles::of(*m_store, kProfile).rawPath(kind); }
    // Builds a PlaylistState for each call and dereferences the inner storage, so it can't be used
    // once that storage has been released. An empty optional means that no signature is stored.
    std::optional<QString> storedSignature() const
    {
        return PlaylistState(*m_storage->get()).getPlaylistContentSignature(kProfile);
    }

private Q_SLOTS:
    // A failed QVERIFY here makes Qt Test skip the test function. The temporary folder has to
    // exist before the store, which takes its path.
    void init()
    {
        m_storage = std::make_unique<TempLocalStorage>();
        QVERIFY(m_storage->ok());
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CatalogDiskStore>(m_dir->path());
        // Three categories per kind: 9 channels, 12 movies, 6 series.
        m_host = std::make_unique<M3uHost>(refreshTestCatalog(9, 12, 6, 3));
        QVERIFY(m_host->listen());
        m_gate = std::make_unique<CatalogIsolateGate>(2);
        // The test object is reused, so without this reset the checkpoint set by a cancellation
        // row would also cancel the runs of later tests.
        m_cancelAtCheck = 0;
    }
    // Tears down the users before what they use: QTemporaryDir deletes its folder when it is
    // destroyed, so the store goes first.
    void cleanup()
    {
        m_host.reset();
        m_store.reset();
        m_dir.reset();
        m_storage.reset();
    }

    void writesTheCatalogAndItsSignature()
    {
        const auto result = refresh(inputs(url("/playlist.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QVERIFY(*result.value);

        QCOMPARE(linesOf(raw("live")).size(), 9);
        QCOMPARE(linesOf(raw("movies")).size(), 12);
        const QList<QByteArray> series = linesOf(raw("series"));
        // The number of series rows is not pinned here. It is tied to the number of series_info
        // files below, so each row must have its shard and no extra shard may exist.
        QVERIFY(!series.isEmpty());
        // There is one shard file per category, not per title: 12 movies in 3 categories give 3
        // files. Live channels get no shard folder at all.
        QCOMPARE(filesIn(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("movies")).size(), 3);
        QCOMPARE(filesIn(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("series")).size(), 3);
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("live")));
        // One series-info shard per series, one line each, shaped like a provider's answer.
        for (const QByteArray &row : series) {
            const auto document = json::parse(row);
            QVERIFY(document);
            // The id comes from the raw row and names the shard to open, so this also checks that
            // both files agree on the numbering.
            const QString id = QString::number(json::integer(json::member(*document, "series_id")));
            const QList<QByteArray> shard
                = linesOf(CatalogFixtureFiles::of(*m_store, kProfile).shardPath("series_info", id));
            QCOMPARE(shard.size(), 1);
            const auto info = json::parse(shard.first());
            QVERIFY(info && json::isObject(json::member(*info, "episodes")));
            QCOMPARE(json::integer(json::member(json::member(*info, "info"), "series_id")), id.toLongLong());
        }
        QCOMPARE(filesIn(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("series_info")).size(), series.size());
        QVERIFY(runTask(m_store->hasDerivedCatalogArtifacts(kProfile)).value.value_or(false));
        // An absent signature becomes an empty string, which fails the prefix test instead of
        // reading an empty optional.
        QVERIFY(storedSignature().value_or(QString()).startsWith(u"v4:"));
        CatalogCache cache(*m_storage->get());
        QCOMPARE(runTask(cache.getCachedLiveCategories(*testReadPass(cache, kProfile))).value->size(), 3);

        // The whole list is compared, order and repeated labels included, so adding, dropping or
        // moving a progress step in the refresh means changing this table.
        const QList<QPair<double, QString>> expected {{0.03, "Loading live TV..."}, {0.35, "Building catalog..."},
            {0.5, "Building catalog..."}, {0.6, "Building catalog..."}, {0.75, "Building catalog..."},
            {0.88, "Building catalog..."}, {0.97, "Saving playlist..."}};
        QCOMPARE(m_progress, expected);
    }

    // The playlist's host sees one whole download per refresh; the health probe of the same
    // playlist asks for its first byte only.
    void oneDownloadPerRefreshBesideTheHealthProbe()
    {
        // The log is emptied first, so the counts below cover only the two refreshes and the probe
        // of this test.
        m_host->clearLog();
        const auto result = refresh(inputs(url("/playlist.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        const auto health = runTask(probePlaylistHealth(Credential::m3uList(url("/playlist.m3u"))));
        QVERIFY(health.ok());
        QCOMPARE(health.value->status, PlaylistHealthStatus::online);
        const auto again = refresh(inputs(url("/playlist.m3u")));
        QVERIFY2(again.ok(), qPrintable(again.errorText()));

        int downloads = 0;
        int probes = 0;
        for (const HttpRequest &request : m_host->requests()) {
            QCOMPARE(request.path, QStringLiteral("/playlist.m3u"));
            // A request with a Range header counts as a probe and one without it as a whole
            // download. Two refreshes and one probe must give 2 and 1, even though the second
            // refresh finds an unchanged playlist.
            ++(request.headers.contains("range") ? probes : downloads);
        }
        QCOMPARE(downloads, 2);
        QCOMPARE(probes, 1);
    }

    // Adult titles stay in the raw files (their readers filter them) but reach no category shard.
    void adultTitlesReachNoShard()
    {
        // Each kind gets one ordinary and one "XXX " title in the same group. One shard file per
        // kind is then expected, holding one of the two titles.
        m_host->setPlaylist(QStringLiteral("/adult.m3u"),
            "#EXTM3U\n"
            "#EXTINF:-1 group-title=\"Films\",Alpine Road\n"
            "http://127.0.0.1:9/movie/u/p/51.mkv\n"
            "#EXTINF:-1 group-title=\"Films\",XXX Night Shift\n"
            "http://127.0.0.1:9/movie/u/p/52.mkv\n"
            "#EXTINF:-1 group-title=\"Shows\",Harbour Lights S01E01\n"
            "http://127.0.0.1:9/series/u/p/61.mkv\n"
            "#EXTINF:-1 group-title=\"Shows\",XXX Hot Line S01E01\n"
            "http://127.0.0.1:9/series/u/p/62.mkv\n");
        const auto result = refresh(inputs(url("/adult.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        for (const QString &kind : {QStringLiteral("movies"), QStringLiteral("series")}) {
            QVERIFY(linesOf(raw(kind)).join('\n').contains("XXX "));
            QByteArray shards;
            const QString dir = CatalogFixtureFiles::of(*m_store, kProfile).shardDir(kind);
            const QStringList files = filesIn(dir);
            QCOMPARE(files.size(), 1);
            for (const QString &file : files)
                shards += linesOf(dir + u'/' + file).join('\n');
            QVERIFY2(!shards.contains("XXX "), shards.constData());
            // Counting the name keys shows that the ordinary title survived; without this check an
            // empty shard would pass the test above.
            QCOMPARE(shards.count("\"name\""), 1);
        }
    }

    // The second column is the value that the second refresh must return: true when the derived
    // files were built again, false when the existing ones were kept.
    void secondRun_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rebuilt");
        QTest::addRow("unchanged playlist") << "none" << false;
        QTest::addRow("one movie category hidden") << "hide" << true;
        QTest::addRow("a derived file missing") << "delete" << true;
    }
    void secondRun()
    {
        QFETCH(QString, change);
        QFETCH(bool, rebuilt);
        QVERIFY(refresh(inputs(url("/playlist.m3u"))).ok());
        const std::optional<QString> first = storedSignature();
        // The raw files are rewritten every time, whatever was on disk.
        QFile movies(raw("movies"));
        QVERIFY(movies.open(QIODevice::Append));
        // The file now has 13 lines. Finding 12 after the second run proves the rewrite even in
        // the row where that run returns false.
        movies.write("{\"stray\":true}\n");
        movies.close();

        M3uRefreshInputs in = inputs(url("/playlist.m3u"));
        // The category id has to be read back from the catalog that the first refresh stored, so
        // this can't move above that run.
        if (change == QLatin1String("hide")) {
            CatalogCache cache(*m_storage->get());
            in.hiddenMovies
                = {runTask(cache.getCachedVodCategories(*testReadPass(cache, kProfile))).value->first().categoryId};
        } else if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(CatalogFixtureFiles::of(*m_store, kProfile).scoringIndexPath("series")));
        const auto result = refresh(std::move(in));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // A false value is still a success: the run finished and left the derived files as they
        // were.
        QCOMPARE(*result.value, rebuilt);
        QCOMPARE(linesOf(raw("movies")).size(), 12);
        QCOMPARE(m_progress.last(), qMakePair(0.97, QStringLiteral("Saving playlist...")));
        // Hiding a category changes the signature, while a deleted derived file does not. That row
        // is nevertheless rebuilt, so an equal signature alone can't be the reason to skip the
        // work.
        QCOMPARE(storedSignature() == first, change != QLatin1String("hide"));
        QVERIFY(runTask(m_store->hasDerivedCatalogArtifacts(kProfile)).value.value_or(false));
    }

    // An empty message marks the row whose catalog folder gets blocked. Its error wording is not
    // compared, only the fact that the run fails and leaves nothing behind.
    void failures_data()
    {
        QTest::addColumn<QString>("source"); // a path of the host, or a whole link
        QTest::addColumn<QString>("message");
        QTest::addRow("blank URL") << "  "
                                   << "M3uRefreshFailure: empty M3U URL";
        QTest::addRow("404") << "/missing.m3u"
                             << "M3uRefreshFailure: HTTP 404";
        QTest::addRow("comments only") << "/comments.m3u"
                                       << "M3uRefreshFailure: no playable entries found in playlist";
        QTest::addRow("not an http link") << "ftp://files.test/list.m3u"
                                          << "Unsupported address";
        QTest::addRow("catalog folder unusable") << "/playlist.m3u"
                                                 << "";
    }
    void failures()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // The list has a header, a note and an option line but no entry, so the download succeeds
        // and the failure has to come from the parse.
        m_host->setPlaylist(QStringLiteral("/comments.m3u"), "#EXTM3U\n# only a note\n#EXTVLCOPT:http-user-agent=x\n");
        if (message.isEmpty()) {
            // A file where the catalog folder should be.
            QFile blocker(CatalogFixtureFiles::catalogDir(*m_store));
            // Opening for writing creates the file, and with a file at that path the folder can't
            // be created there.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Sources that start with a slash are paths on the test host and get the query with the
        // password. The blank and ftp sources reach the refresh unchanged.
        const QString link = source.startsWith(u'/') ? url(source) : source;
        const auto result = refresh(inputs(link));
        QVERIFY(!result.ok());
        if (!message.isEmpty())
            QCOMPARE(result.errorText(), message);
        QVERIFY(!result.errorText().contains(QStringLiteral("s3cret")));
        if (source.trimmed().isEmpty())
            QCOMPARE(m_host->requests().size(), 0);
        // Whatever the cause, a failed run must leave no signature, no raw live file and no
        // temporary file.
        QCOMPARE(storedSignature(), std::optional<QString>());
        QVERIFY(!QFileInfo::exists(raw("live")));
        QVERIFY(temporaryFiles(m_dir->path()).isEmpty());
    }

    // Plants a leftover shard in each of three folders, then refreshes from a playlist without
    // movies or series. The leftovers must go, or titles of an earlier playlist would stay
    // readable by category.
    void liveOnlyPlaylistEmptiesTheOtherKinds()
    {
        for (const QString &kind :
            {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("series_info")}) {
            QVERIFY(QDir().mkpath(CatalogFixtureFiles::of(*m_store, kProfile).shardDir(kind)));
            QFile stray(CatalogFixtureFiles::of(*m_store, kProfile).shardPath(kind, QStringLiteral("old")));
            QVERIFY(stray.open(QIODevice::WriteOnly));
        }
        m_host->setPlaylist(QStringLiteral("/live.m3u"), kLiveOnly);
        const auto result = refresh(inputs(url("/live.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QVERIFY(*result.value);
        QCOMPARE(linesOf(raw("live")).size(), 2);
        for (const QString &kind : {QStringLiteral("movies"), QStringLiteral("series")}) {
            // A kind without entries gets an empty raw file, not a missing one, and the catalog
            // still counts as complete below.
            QVERIFY(QFileInfo::exists(raw(kind)));
            QCOMPARE(QFileInfo(raw(kind)).size(), 0);
        }
        for (const QString &kind : {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("series_info")})
            QCOMPARE(filesIn(CatalogFixtureFiles::of(*m_store, kProfile).shardDir(kind)), QStringList());
        QVERIFY(runTask(m_store->hasDerivedCatalogArtifacts(kProfile)).value.value_or(false));
    }

    // Checks 1 and 2 come before anything is written; by check 3 the raw files are on disk.
    void cancellationCheckpoints_data()
    {
        QTest::addColumn<int>("checkpoint");
        QTest::addColumn<bool>("rawFilesWritten");
        QTest::addRow("after the download") << 1 << false;
        QTest::addRow("after the parse") << 2 << false;
        QTest::addRow("after the files") << 3 << true;
    }
    void cancellationCheckpoints()
    {
        QFETCH(int, checkpoint);
        QFETCH(bool, rawFilesWritten);
        m_cancelAtCheck = checkpoint;
        const auto result = refresh(inputs(url("/playlist.m3u")));
        // A cancelled run ends with its own exception type, which lets callers tell it from a
        // failure.
        QVERIFY_THROWS_EXCEPTION(M3uRefreshCancelled, result.rethrow());
        QCOMPARE(QFileInfo::exists(raw("movies")), rawFilesWritten);
        // Holds for all three rows: even when the raw files exist, the canonical file and the
        // signature do not, so a cut run leaves no signature for a catalog it did not finish.
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::of(*m_store, kProfile).canonicalPath("movies")));
        QCOMPARE(storedSignature(), std::optional<QString>());
    }

    // The app closes while the refresh clears the box copies of the lists: the storage goes
    // between two deletions, and the refresh ends cancelled without touching what went with it.
    void storageGoneWhileSavingEndsTheRun()
    {
        CatalogCache cache(*m_storage->get());
        QVERIFY(runTask(cache.saveCachedLiveStreams({StreamItem {}}, kProfile)).ok());
        QVERIFY(runTask(cache.saveCachedVodMovies({Movie {}}, kProfile)).ok());
        // Taken from the holder m_storage, because the box is read again after the inner storage
        // has been deleted.
        Box &box = m_storage->box(box_names::playlistCatalogCache);
        const QString firstDeleted = kProfile + QStringLiteral("|live_streams");
        QVERIFY(box.get(firstDeleted).has_value());
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Deletes the storage on the first timer turn that finds the live list gone, between
            // that deletion and the next. Once release() has run, get() is null, so later turns do
            // nothing.
            if (m_storage->get() && !box.get(firstDeleted).has_value())
                delete m_storage->release();
        });
        closer.start(0);
        const auto result = refresh(inputs(url("/playlist.m3u")));
        // Shows that the timer did strike during the run; otherwise the checks that follow would
        // say nothing about a lost storage.
        QVERIFY(!m_storage->get());
        QVERIFY_THROWS_EXCEPTION(M3uRefreshCancelled, result.rethrow());
        // The deletions stopped with the storage.
        QVERIFY(box.get(kProfile + QStringLiteral("|vod_movies")).has_value());
    }

    void malformedUtf8IsReplaced()
    {
        // Byte 0xE9 is an accented e in Latin-1 but is not valid UTF-8 before a quote or a space.
        // The row must survive with one U+FFFD in its place instead of failing the refresh.
        m_host->setPlaylist(QStringLiteral("/latin1.m3u"),
            "#EXTM3U\n#EXTINF:-1 group-title=\"Caf\xe9\",Caf\xe9 TV\nhttp://live.test/c.ts\n");
        const auto result = refresh(inputs(url("/latin1.m3u")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        const QList<QByteArray> live = linesOf(raw("live"));
        QCOMPARE(live.size(), 1);
        const auto row = json::parse(live.first());
        QVERIFY(row);
        QCOMPARE(json::string(json::member(*row, "name")), QStringLiteral("Caf\uFFFD TV"));
    }

    // With no disk store the same playlist lands in the box cache: 9 channels, 12 movies and 3
    // movie categories. No signature is stored, the last step is 0.9 instead of 0.97, and no
    // catalog folder appears.
    void withoutDiskStoreTheListsGoToTheBoxCache()
    {
        M3uRefreshInputs in = inputs(url("/playlist.m3u"));
        in.diskStore.reset();
        const auto result = refresh(std::move(in));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QVERIFY(*result.value);
        CatalogCache cache(*m_storage->get());
        QCOMPARE(runTask(cache.getCachedLiveStreams(*testReadPass(cache, kProfile))).value->size(), 9);
        QCOMPARE(runTask(cache.getCachedVodMovies(*testReadPass(cache, kProfile))).value->size(), 12);
        QCOMPARE(runTask(cache.getCachedVodCategories(*testReadPass(cache, kProfile))).value->size(), 3);
        QCOMPARE(storedSignature(), std::optional<QString>());
        QCOMPARE(m_progress.last(), qMakePair(0.9, QStringLiteral("Saving playlist...")));
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::catalogDir(*m_store)));
    }

    void downloadGivesUpAfter45Seconds()
    {
        m_host->setSlowness(60'000, 200);
        // The limit is measured on this clock, so the test sees 45 s pass without waiting for
        // them.
        FakeClock clock;
        M3uRefreshInputs in = inputs(url("/slow.m3u"));
        in.clock = &clock;
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [&clock] {
            // Advancing only once a timer is pending makes sure that the download has armed its
            // limit. A jump before that would move the clock without ending the download.
            if (clock.pendingTimers() > 0)
                clock.advance(kM3uDownloadLimit);
        });
        pump.start(5);
        const auto result = refresh(std::move(in));
        QVERIFY_THROWS_EXCEPTION(HttpError, result.rethrow());
        QCOMPARE(result.errorText(), QStringLiteral("M3U download timed out after 45 s"));
        // One jump of the limit is 45,000 ms; a second one would leave the clock at 90,000.
        QCOMPARE(clock.monotonicMs(), 45'000);
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::catalogDir(*m_store)));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include after it is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(M3uRefreshTest)
#include "tst_playlist_m3u_refresh.moc"
