#include "catalog_read_pass.h"
#include "core/refresh/playlist_signature.h"
#include "core/refresh/xtream_refresh.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/gated_catalog.h"

#include "catalog_fixture_files.h"
#include "log_capture.h"
#include "refresh_test_files.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kProfile = QStringLiteral("p1");
const QString kPassword = QStringLiteral("s3cret-pass");

// The files counted here hold one catalog entry per line, so the result can be compared directly
// with the fixture's entry counts.
qsizetype lineCount(const QString &path)
{
    return linesOf(path).size();
}

// Builds the set form in which a refresh reports its changed kinds, so comparisons do not depend
// on order.
QSet<QString> kinds(std::initializer_list<const char *> names)
{
    QSet<QString> set;
    for (const char *name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

} // namespace

// Qt Test finds the private slots by name. A slot ending in _data supplies rows for the slot it is
// named after, and init and cleanup run around each row, so rows share no files, requests or clock
// time.
class XtreamRefreshTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempLocalStorage> m_storage;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<XtreamStandIn> m_standIn;
    // Handed out as a raw pointer to both the service and the refresh inputs, so it must outlive
    // them. Being declared before m_service, it is destroyed after it.
    std::unique_ptr<CatalogIsolateGate> m_gate;
    // inputs() copies the raw pointer. A test that replaces the clock must call inputs() again
    // afterwards, or the run would use a deleted clock.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<CatalogDiskStore> m_store;
    std::shared_ptr<const XtreamService> m_service;
    // Holds the steps of the latest run only, because refresh() clears it first.
    QList<QPair<double, QString>> m_progress;
    // Read through a hook that captures this, so setting it in the middle of a run is seen at the
    // run's next cancellation check.
    bool m_cancelled = false;

    // Returns a fresh struct on each call, so a test can change one field without affecting a
    // later run. Storage, clock and gate are borrowed pointers into the fixture. The processor
    // count of 4 selects the mode where catalog builds overlap the downloads; tests that need a
    // fixed order of events lower it to 3.
    XtreamRefreshInputs inputs()
    {
        XtreamRefreshInputs in;
        in.preferences = CatalogProfilePreferences {};
        in.diskStore = *m_store;
        in.hooks.isCancelled = [this] { return m_cancelled; };
        in.hooks.onProgress = [this](double value, const QString &label) { m_progress.append({value, label}); };
        in.profileId = kProfile;
        in.service = m_service;
        in.storage = m_storage->get();
        in.processorCount = 4;
        in.clock = m_clock.get();
        in.buildGate = m_gate.get();
        return in;
    }

    // Runs a refresh; retry waits pass at once (the fake clock moves 1 s whenever one is pending).
    TaskResult<QSet<QString>> refresh(XtreamRefreshInputs in, std::function<void()> beforeWaitPasses = {})
    {
        m_progress.clear();
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [&] {
            // Time moves only while something waits on the clock, so its final reading is the sum
            // of the waits. A 1 s and a 4 s retry wait take one and four ticks and leave it at
            // 5000 ms, a figure several tests compare exactly.
            if (m_clock->pendingTimers() == 0)
                return;
            // Called before each tick that finds a pending timer, not once per wait, so the
            // callback must bear being repeated.
            if (beforeWaitPasses)
                beforeWaitPasses();
            m_clock->advance(Millis(1000));
        });
        // This is a real 1 ms timer. It fires only while the event loop runs, which happens inside
        // runTask, and it stops when it goes out of scope after the task ends.
        pump.start(1);
        return runTask(_refreshXtreamPlaylistCache(std::move(in)), 30000);
    }

    bool reported(double value, const QString &label) const
    {
        // The value is compared with a tolerance because fractions such as 0.3 + 0.3 * 4 / 6 need
        // not give exactly 0.5 in floating point. The label must match exactly.
        return std::any_of(m_progress.cbegin(), m_progress.cend(),
            [&](const auto &step) { return qAbs(step.first - value) < 1e-9 && step.second == label; });
    }
    QString rawPath(const QString &kind) const { return CatalogFixtureFiles::of(*m_store, kProfile).rawPath(kind); }
    std::optional<QString> storedSignature() const
    {
        return PlaylistState(*m_storage->get()).getPlaylistContentSignature(kProfile);
    }
    int streamRequests(const QString &action, const QString &categoryId) const
    {
        int count = 0;
        for (const HttpRequest &request : m_standIn->requests()) {
            count += request.queryValue(QStringLiteral("action")) == action
                    && request.queryValue(QStringLiteral("category_id")) == categoryId
                ? 1
                : 0;
        }
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_unique<TempLocalStorage>();
        QVERIFY(m_storage->ok());
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CatalogDiskStore>(m_dir->path());
        // Six categories per kind: live 1-6 (4 channels each), movies 7-12 (10 each), series 13-18 (4 each).
        m_standIn = std::make_unique<XtreamStandIn>(refreshTestCatalog(24, 60, 24, 6));
        m_standIn->setCredentials(QStringLiteral("demo"), kPassword);
        QVERIFY(m_standIn->listen());
        m_gate = std::make_unique<CatalogIsolateGate>(4);
        m_clock = std::make_unique<FakeClock>();
        const Credential credential = Credential::fromXtreamInput(m_standIn->serverUrl(), "demo", kPassword);
        QVERIFY(runTask(m_storage->get()->saveCredential(credential, kProfile)).ok());
        // The service gets the same gate as the refresh inputs, so both draw on one limit.
        m_service = std::make_shared<XtreamService>(
            std::make_shared<XtreamClient>(credential.baseUrl(), Millis(3000), Millis(3000)), credential, m_gate.get());
        m_cancelled = false;
    }
    // The service goes first because it points at the gate, which stays until the next init
    // replaces it. The store goes before the temporary directory it works in, since QTemporaryDir
    // deletes its folder when destroyed.
    void cleanup()
    {
        m_service.reset();
        m_standIn.reset();
        m_store.reset();
        m_dir.reset();
        m_storage.reset();
    }

    void firstRunWritesEveryFileAndSignature()
    {
        // The capture has to exist before the run starts, or the lines counted below would be
        // missed.
        LogCapture log({"orvanel.refresh"});
        const auto result = refresh(inputs());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, kinds({"live", "movies", "series"}));

        QCOMPARE(lineCount(rawPath("live")), 24);
        QCOMPARE(lineCount(rawPath("movies")), 60);
        QCOMPARE(lineCount(rawPath("series")), 24);
        // 60 movies over six categories give 10 lines per shard, and 24 series give 4. Live
        // channels get no shard directory at all.
        for (int id = 7; id <= 12; ++id)
            QCOMPARE(
                lineCount(CatalogFixtureFiles::of(*m_store, kProfile).shardPath("movies", QString::number(id))), 10);
        for (int id = 13; id <= 18; ++id)
            QCOMPARE(
                lineCount(CatalogFixtureFiles::of(*m_store, kProfile).shardPath("series", QString::number(id))), 4);
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("live")));
        QVERIFY(runTask(m_store->hasDerivedCatalogArtifacts(kProfile)).value.value_or(false));
        QVERIFY(temporaryFiles(m_dir->path()).isEmpty());

        // Signatures decode in the order live, movies, series. The tests index them by position,
        // so a change in that order breaks them.
        const PlaylistKindSignatures stored = decodePlaylistContentSignatures(storedSignature());
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0].first, QStringLiteral("live"));
        QCOMPARE(stored[2].first, QStringLiteral("series"));
        CatalogCache cache(*m_storage->get());
        QCOMPARE(runTask(cache.getCachedVodCategories(*testReadPass(cache, kProfile))).value->size(), 6);

        QCOMPARE(log.count(QStringLiteral("[CATALOG] download movies: ")), 1);
        // Only the movie list has 60 entries, live and series having 24 each, so this text can
        // match just one line.
        QCOMPARE(log.count(QStringLiteral("ms items=60")), 1);
        QCOMPARE(log.count(QStringLiteral("[CATALOG] build ")), 3);

        // Progress: live, movies and series each take a third of 0.9, builds up to 0.97, then saving.
        QCOMPARE(m_progress.first(), qMakePair(0.0, QStringLiteral("Loading live TV...")));
        QVERIFY(reported(0.3, QStringLiteral("Loading live TV...")));
        QVERIFY(reported(0.6, QStringLiteral("Loading movies...")));
        // Movies fill the range from 0.3 to 0.6, so four of six categories give 0.3 + 0.3 * 4 / 6
        // = 0.5. Live reports no category count in its label.
        QVERIFY(reported(0.5, QStringLiteral("Loading movies 4/6...")));
        QVERIFY(reported(0.9, QStringLiteral("Loading series 6/6...")));
        QVERIFY(reported(0.97, QStringLiteral("Building catalog...")));
        QCOMPARE(m_progress.last(), qMakePair(0.97, QStringLiteral("Saving playlist...")));
        // Progress may repeat a value but must not fall; the small slack absorbs rounding.
        for (qsizetype i = 1; i < m_progress.size(); ++i)
            QVERIFY2(m_progress[i].first >= m_progress[i - 1].first - 1e-9, qPrintable(m_progress[i].second));
    }

    // Adult titles stay in the raw files (their readers filter them) but reach no category shard.
    void adultTitlesReachNoShard()
    {
        // This is a copy, so the edits reach the server only through setCatalog below. The name is
        // changed in the entry and in its JSON to keep the two in step.
        XtreamCatalog catalog = m_standIn->catalog();
        QList<CatalogEntry> *lists[] = {&catalog.movies, &catalog.series};
        for (QList<CatalogEntry> *list : lists) {
            CatalogEntry &entry = list->first();
            QJsonObject object = QJsonDocument::fromJson(entry.json).object();
            entry.name = QStringLiteral("XXX Night Shift");
            object.insert(QStringLiteral("name"), entry.name);
            entry.json = QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
        m_standIn->setCatalog(catalog);
        const auto result = refresh(inputs());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        const struct {
            const char *kind;
            QString category;
            // Inside this test the array hides the helper function of the same name.
            qsizetype perCategory;
        } kinds[]
            = {{"movies", catalog.movies.first().categoryId, 10}, {"series", catalog.series.first().categoryId, 4}};
        for (const auto &kind : kinds) {
            QVERIFY(linesOf(rawPath(kind.kind)).join('\n').contains("XXX Night Shift"));
            const QList<QByteArray> shard
                = linesOf(CatalogFixtureFiles::of(*m_store, kProfile).shardPath(kind.kind, kind.category));
            // One title is missing from the shard of its category: 9 of 10 movies and 3 of 4
            // series remain.
            QCOMPARE(shard.size(), kind.perCategory - 1);
            QVERIFY(!shard.join('\n').contains("XXX Night Shift"));
        }
    }

    void secondRunRebuildsOnlyWhatChanged_data()
    {
        // Each row names one change made between two runs and the kinds the second run should
        // rebuild. The last row leaves the server's content alone and removes only a built file,
        // which must be enough to rebuild that kind.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QSet<QString>>("changed");
        QTest::addRow("identical") << "none" << QSet<QString> {};
        QTest::addRow("one movie category hidden") << "hide movie category" << kinds({"movies"});
        QTest::addRow("series canonical file gone") << "delete series canonical" << kinds({"series"});
    }
    void secondRunRebuildsOnlyWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QSet<QString>, changed);
        QVERIFY(refresh(inputs()).ok());
        const PlaylistKindSignatures first = decodePlaylistContentSignatures(storedSignature());

        XtreamRefreshInputs in = inputs();
        if (change == QLatin1String("hide movie category"))
            in.hiddenMovies = {QStringLiteral("8")};
        else if (change == QLatin1String("delete series canonical"))
            QVERIFY(QFile::remove(CatalogFixtureFiles::of(*m_store, kProfile).canonicalPath("series")));
        // Created after the first run, so the counts below cover the second run only.
        LogCapture log({"orvanel.refresh"});
        const auto result = refresh(std::move(in));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // The result holds the kinds that were rebuilt, so an identical second run succeeds with
        // an empty set.
        QCOMPARE(*result.value, changed);

        // Each kind logs either the skip line or the build line, never both. The general "content
        // unchanged" line appears only when all three are skipped.
        for (const QString &kind : {QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series")}) {
            QCOMPARE(log.count(QStringLiteral("[CATALOG] ") + kind + QStringLiteral(" unchanged: skipping")),
                changed.contains(kind) ? 0 : 1);
            QCOMPARE(log.count(QStringLiteral("[CATALOG] build ") + kind + QStringLiteral(": ")),
                changed.contains(kind) ? 1 : 0);
        }
        QCOMPARE(log.count(QStringLiteral("[CATALOG] content unchanged: skipping canonical rebuild")),
            changed.isEmpty() ? 1 : 0);
        QCOMPARE(m_progress.last(), qMakePair(0.97, QStringLiteral("Saving playlist...")));
        const PlaylistKindSignatures second = decodePlaylistContentSignatures(storedSignature());
        QCOMPARE(second.size(), 3);
        // Hiding a category changes the movies signature because the selected content differs.
        // Rebuilding series after its file was deleted gives the same signature as before, since
        // the content did not change.
        QCOMPARE(second[1].second != first[1].second, change == QLatin1String("hide movie category"));
        QCOMPARE(second[0], first[0]);
        QCOMPARE(second[2], first[2]);
        if (change == QLatin1String("hide movie category"))
            QCOMPARE(streamRequests("get_vod_streams", "8"), 1); // the first run only
    }

    void failingCategories_data()
    {
        // Three failed categories in a row end the run, and a success in between starts the count
        // again. In the first row 7 and 8 fail, 9 succeeds, then 10 and 11 fail: four failures,
        // but never three together. In the second row the list ends after two.
        QTest::addColumn<QList<int>>("failing"); // movie category ids
        QTest::addColumn<bool>("completes");
        QTest::addRow("fail, fail, ok, fail, fail") << QList<int> {7, 8, 10, 11} << true;
        QTest::addRow("the last two") << QList<int> {11, 12} << true;
        QTest::addRow("three in a row") << QList<int> {8, 9, 10} << false;
    }
    void failingCategories()
    {
        QFETCH(QList<int>, failing);
        QFETCH(bool, completes);
        for (int id : failing)
            m_standIn->setFault(QStringLiteral("action:get_vod_streams:%1").arg(id), FaultSwitch::withStatus(500));
        LogCapture log({"orvanel.refresh"});
        const auto result = refresh(inputs());
        // In the row that aborts, the run stops at the third failure, so three categories are
        // counted there too.
        const qsizetype skipped = completes ? failing.size() : 3;

        for (int i = 0; i < skipped; ++i)
            QCOMPARE(streamRequests("get_vod_streams", QString::number(failing[i])), 3);
        // Each skipped category waited 1 s, then 4 s, between its three attempts.
        QCOMPARE(m_clock->monotonicMs(), 5000 * skipped);
        // The category that ends the run logs the same skip line as the others before the error is
        // raised.
        QCOMPARE(log.count(QStringLiteral(") skipped after 3 attempts: Server error: 500")), skipped);
        QCOMPARE(log.count(QStringLiteral("[CATALOG] movies category \"Films 2\" (id=8) skipped after 3 attempts")),
            failing.contains(8) ? 1 : 0);
        QVERIFY(temporaryFiles(m_dir->path()).isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kPassword), qPrintable(line));

        if (completes) {
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            QCOMPARE(*result.value, kinds({"live", "movies", "series"}));
            // Only the categories that downloaded contribute rows: four failures leave 20 lines
            // and two leave 40.
            QCOMPARE(lineCount(rawPath("movies")), 10 * (6 - failing.size()));
            // A kind with skipped categories keeps no signature, so it is rebuilt next time.
            const PlaylistKindSignatures stored = decodePlaylistContentSignatures(storedSignature());
            QCOMPARE(signatureForKind(stored, "movies"), std::optional<QString>());
            QVERIFY(signatureForKind(stored, "live").has_value());
            QVERIFY(signatureForKind(stored, "series").has_value());
        } else {
            QVERIFY(!result.ok());
            QVERIFY_THROWS_EXCEPTION(_CategoryDownloadError, result.rethrow());
            // The error names the category that completed the streak of three, not the first one
            // that failed.
            QCOMPARE(result.errorText(), QStringLiteral("movies category \"Films 4\" (id=10): Server error: 500"));
            QVERIFY(!result.errorText().contains(kPassword));
            QCOMPARE(lineCount(rawPath("live")), 24); // committed before the failure
            QVERIFY(!QFileInfo::exists(rawPath("movies")));
            QVERIFY(!QFileInfo::exists(rawPath("series")));
            // The live file is already in place, yet no signature is stored: signatures are saved
            // only at the end of a run that completes.
            QCOMPARE(storedSignature(), std::optional<QString>());
            // Kinds download one after another, so a failure in movies means series is never asked
            // for.
            QCOMPARE(m_standIn->actionCount("get_series_categories"), 0);
        }
    }

    void failingCategoryListLeavesTheStoredStateAlone()
    {
        QVERIFY(refresh(inputs()).ok());
        const std::optional<QString> before = storedSignature();
        // A new clock starts at zero, so the reading below belongs to the failing run. The
        // inputs() call further down picks up the new pointer.
        m_clock = std::make_unique<FakeClock>();
        m_standIn->setFault(QStringLiteral("action:get_series_categories"), FaultSwitch::withStatus(502));
        const auto result = refresh(inputs());
        QVERIFY(!result.ok());
        // One request from the first run plus three attempts in the second. A category list that
        // cannot be fetched ends the run at once, unlike a single failing category, which can be
        // skipped.
        QCOMPARE(m_standIn->actionCount("get_series_categories"), 1 + 3);
        QCOMPARE(m_clock->monotonicMs(), 5000);
        QCOMPARE(storedSignature(), before);
        QVERIFY(temporaryFiles(m_dir->path()).isEmpty());
        QCOMPARE(lineCount(rawPath("series")), 24); // the previous refresh's file
        CatalogCache cache(*m_storage->get());
        QCOMPARE(runTask(cache.getCachedSeriesCategories(*testReadPass(cache, kProfile))).value->size(), 6);
    }

    // With nothing left to download, the run still counts movies as changed and replaces the
    // earlier 60-line raw file with an empty one. It sends no stream request.
    void allCategoriesHiddenGiveAnEmptyRawFile()
    {
        QVERIFY(refresh(inputs()).ok());
        const int requestsBefore = m_standIn->actionCount("get_vod_streams");
        XtreamRefreshInputs in = inputs();
        for (int id = 7; id <= 12; ++id)
            in.hiddenMovies.insert(QString::number(id));
        const auto result = refresh(std::move(in));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, kinds({"movies"}));
        QCOMPARE(m_standIn->actionCount("get_vod_streams"), requestsBefore);
        QVERIFY(QFileInfo::exists(rawPath("movies")));
        QCOMPARE(QFileInfo(rawPath("movies")).size(), 0);
        // No category was visited, so no shard was pruned.
        QCOMPARE(QDir(CatalogFixtureFiles::of(*m_store, kProfile).shardDir("movies")).entryList(QDir::Files).size(), 6);
    }

    void cancelDuringARetryWait()
    {
        m_standIn->setFault(QStringLiteral("action:get_vod_streams:7"), FaultSwitch::withStatus(503));
        // The callback fires on the first tick of the first wait, so the flag is already set when
        // the run next checks it. Setting it again on later ticks changes nothing.
        const auto result = refresh(inputs(), [this] { m_cancelled = true; });
        QVERIFY(!result.ok());
        QVERIFY_THROWS_EXCEPTION(_PlaylistRefreshCancelled, result.rethrow());
        // The waits still ran out (the check comes after them), then nothing more was fetched.
        QCOMPARE(m_clock->monotonicMs(), 5000);
        QCOMPARE(m_standIn->actionCount("get_series_categories"), 0);
        QVERIFY(temporaryFiles(m_dir->path()).isEmpty());
        QVERIFY(!QFileInfo::exists(rawPath("movies")));
        QCOMPARE(storedSignature(), std::optional<QString>());
    }

    // A directory created at the build's temporary path makes opening the output fail for movies
    // alone. The refresh still succeeds and reports all three kinds, because the downloads were
    // fine; the failure shows only in the log and in the missing movies signature.
    void failedBuildIsKeptOutOfTheSignatures()
    {
        CatalogCache cache(*m_storage->get());
        QVERIFY(runTask(cache.saveCachedCanonicalVodMovies("old", {Movie {}}, kProfile)).ok());
        // The build cannot open its output.
        QVERIFY(QDir().mkpath(CatalogFixtureFiles::of(*m_store, kProfile).canonicalPath("movies") + ".tmp"));
        LogCapture log({"orvanel.refresh"});
        const auto result = refresh(inputs());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, kinds({"live", "movies", "series"}));
        QCOMPARE(log.count(QStringLiteral("[CATALOG] build movies failed: ")), 1);
        // A failed build does not stop the ones after it.
        QCOMPARE(log.count(QStringLiteral("[CATALOG] build series: ")), 1);
        const PlaylistKindSignatures stored = decodePlaylistContentSignatures(storedSignature());
        QCOMPARE(signatureForKind(stored, "movies"), std::optional<QString>());
        QCOMPARE(stored.size(), 2);
        // The box copy of the canonical lists stays while a build failed.
        QVERIFY(runTask(cache.getCachedCanonicalVodMovies(*testReadPass(cache, kProfile))).value->has_value());
    }

    void buildsOverlapDownloadsOnlyAboveThreeProcessors_data()
    {
        // The two rows sit on either side of the threshold, 3 and 4 processors.
        QTest::addColumn<int>("processors");
        QTest::addColumn<bool>("liveBuiltBeforeSeriesDownloaded");
        QTest::addRow("3 processors: builds after the downloads") << 3 << false;
        QTest::addRow("4 processors: builds overlap") << 4 << true;
    }
    void buildsOverlapDownloadsOnlyAboveThreeProcessors()
    {
        QFETCH(int, processors);
        QFETCH(bool, liveBuiltBeforeSeriesDownloaded);
        // The delay is real time, not fake clock time. It holds back the series download long
        // enough for an overlapping live build to log its line first, so the order tested does not
        // depend on how fast the machine is.
        m_standIn->setFault(QStringLiteral("action:get_series_categories"), FaultSwitch::delayed(400));
        XtreamRefreshInputs in = inputs();
        in.processorCount = processors;
        LogCapture log({"orvanel.refresh"});
        QVERIFY(refresh(std::move(in)).ok());
        const QStringList lines = log.lines();
        // Gives the index of the first log line with this prefix, or -1 if there is none. The
        // explicit qsizetype keeps both return types the same, which the lambda needs to compile.
        const auto position = [&lines](const QString &start) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].startsWith(start))
                    return i;
            }
            return qsizetype(-1);
        };
        const qsizetype liveBuilt = position(QStringLiteral("[CATALOG] build live: "));
        const qsizetype seriesDownloaded = position(QStringLiteral("[CATALOG] download series: "));
        // Checked before comparing, because a missing live line would give -1 and look like an
        // early build.
        QVERIFY(liveBuilt >= 0 && seriesDownloaded >= 0);
        QCOMPARE(liveBuilt < seriesDownloaded, liveBuiltBeforeSeriesDownloaded);
        // Either way builds run one at a time, in kind order.
        QVERIFY(position("[CATALOG] build live: ") < position("[CATALOG] build movies: "));
        // Since live was found at 0 or later, these two comparisons also prove that the movies and
        // series lines exist.
        QVERIFY(position("[CATALOG] build movies: ") < position("[CATALOG] build series: "));
    }

    // Without a disk store the rows are saved through the catalog cache instead. No signature is
    // stored in this mode, and the catalog directory is never created.
    void withoutDiskStoreRowsGoToTheBoxCache()
    {
        XtreamRefreshInputs in = inputs();
        in.diskStore.reset();
        const auto result = refresh(std::move(in));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, kinds({"live", "movies", "series"}));
        CatalogCache cache(*m_storage->get());
        QCOMPARE(runTask(cache.getCachedLiveStreams(*testReadPass(cache, kProfile))).value->size(), 24);
        QCOMPARE(runTask(cache.getCachedVodMovies(*testReadPass(cache, kProfile))).value->size(), 60);
        QCOMPARE(runTask(cache.getCachedSeries(*testReadPass(cache, kProfile))).value->size(), 24);
        QCOMPARE(storedSignature(), std::optional<QString>());
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::catalogDir(*m_store)));
    }

    // The app closes while the run clears the box copies of the lists: the storage goes between
    // two deletions, and the run ends cancelled without touching what went with it.
    void storageGoneWhileSavingEndsTheRun()
    {
        // Both lists must be present beforehand: the disappearance of the first marks the moment
        // to remove the storage, and the survival of the second shows that the run stopped there.
        CatalogCache cache(*m_storage->get());
        QVERIFY(runTask(cache.saveCachedLiveStreams({StreamItem {}}, kProfile)).ok());
        QVERIFY(runTask(cache.saveCachedVodMovies({Movie {}}, kProfile)).ok());
        // This reference is still read after the storage object has been deleted, so the box has
        // to outlive that object.
        Box &box = m_storage->box(box_names::playlistCatalogCache);
        const QString firstDeleted = kProfile + QStringLiteral("|live_streams");
        QVERIFY(box.get(firstDeleted).has_value());
        QTimer closer;
        // Polls on each pass of the event loop and acts once the first key is gone. After
        // release() the fixture holds no storage, so the first condition keeps the delete from
        // running twice.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (m_storage->get() && !box.get(firstDeleted).has_value())
                delete m_storage->release();
        });
        closer.start(0);
        const auto result = refresh(inputs());
        QVERIFY(!m_storage->get());
        QVERIFY(!result.ok());
        QVERIFY_THROWS_EXCEPTION(_PlaylistRefreshCancelled, result.rethrow());
        // The deletions stopped with the storage.
        QVERIFY(box.get(kProfile + QStringLiteral("|vod_movies")).has_value());
    }

    void coldRunPublishesCategoriesAndStages()
    {
        QStringList events;
        XtreamRefreshInputs in = inputs();
        // Records how many stream requests of this kind the server had seen when its categories
        // were published. Zero means they can be shown before any of the kind's items are fetched.
        in.hooks.onCategoriesPublished = [&](const QString &kind) {
            events.append(QStringLiteral("published %1 before %2 stream requests")
                              .arg(kind)
                              .arg(m_standIn->actionCount(kind == u"live" ? QStringLiteral("get_live_streams")
                                      : kind == u"movies"                 ? QStringLiteral("get_vod_streams")
                                                                          : QStringLiteral("get_series"))));
        };
        in.hooks.onColdStage = [&](const QString &kind, ColdCatalogStage stage) {
            events.append(kind + u' ' + coldCatalogStageName(stage));
        };
        // With 3 processors the builds wait for the downloads, so all rawReady events come before
        // the first canonicalReady. Overlapping builds would let the two interleave and make the
        // exact list below unstable.
        in.processorCount = 3;
        QVERIFY(refresh(std::move(in)).ok());
        const QStringList expected {"published live before 0 stream requests", "live rawReady",
            "published movies before 0 stream requests", "movies rawReady", "published series before 0 stream requests",
            "series rawReady", "live canonicalReady", "movies canonicalReady", "series canonicalReady"};
        QCOMPARE(events, expected);
    }
};

QTEST_GUILESS_MAIN(XtreamRefreshTest)
#include "tst_playlist_xtream_refresh.moc"
