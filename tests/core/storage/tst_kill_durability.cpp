// A writer process killed with SIGKILL at random moments loses nothing it acknowledged: the
// store opens, every acknowledged write is there with its value, sealed values still open, and
// each catalog file set is the whole previous build or the whole next one.
//
// The test runs itself as the writer ("--writer <folder> <first op>"). Operations are numbered;
// operation n is of kind n % kKinds at step n / kKinds, so every value follows from n. The writer
// prints "ack <n> ..." once the operation's awaited call returned. After a kill, the state of
// each kind must be the one of its last acknowledged operation, or of the next one when that
// was the operation in flight. Replay a failure with ORVANEL_KILL_SEED=<printed seed>.

#include "catalog_read_pass.h"
#include "core/models/movie.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"

#include "catalog_fixture_files.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;
using orvanel::testing::runTask;

namespace {

enum Kind { progressSave, favouriteToggle, settingChange, credentialSave, catalogCacheSave, pipelineBuild, kKinds };

const QString kProfile = QStringLiteral("kill1");
constexpr int kCacheItems = 2000;
constexpr int kPipelineItems = 600;
constexpr qint64 kMovieId = 42;
const QString kPlaylist = QStringLiteral("playlist-a");

// Without a secret service the key lives in the key file next to the database, which the next
// process must find again.
bool openStore(const QString &folder)
{
    LocalStorageInitOptions options;
    options.appSupportDir = folder;
    options.secrets = std::make_shared<InMemorySecretService>(false);
    return runTask(LocalStorage::init(options), 20'000).ok();
}

QString password(qint64 step)
{
    return QStringLiteral("pw-%1-secret").arg(step);
}

QString offlineFolder(qint64 step)
{
    return QStringLiteral("/media/downloads-%1").arg(step);
}

QList<Movie> cacheMovies(qint64 step)
{
    QList<Movie> movies;
    movies.reserve(kCacheItems);
    for (int i = 0; i < kCacheItems; ++i) {
        Movie movie;
        movie.streamId = i + 1;
        movie.name = QStringLiteral("Cached %1 #%2").arg(step).arg(i);
        movie.containerExtension = QStringLiteral("mkv");
        movies.append(movie);
    }
    return movies;
}

// The favourites after `steps` toggles: toggle s flips live channel 1 + s % 4.
QSet<QString> favouritesAfter(qint64 steps)
{
    QSet<QString> keys;
    for (qint64 s = 0; s < steps; ++s) {
        const QString key = FavoritesStore::favoriteKey(QStringLiteral("live"), 1 + s % 4);
        if (!keys.remove(key))
            keys.insert(key);
    }
    return keys;
}

// The raw movie file and its built outputs for one step, as "<name> <lines> <sha1>" each.
QStringList catalogFiles(const CatalogDiskStore &store)
{
    return {CatalogFixtureFiles::of(store, kProfile).rawPath(catalog_kind::movies),
        CatalogFixtureFiles::of(store, kProfile).canonicalPath(catalog_kind::movies),
        CatalogFixtureFiles::of(store, kProfile).searchIndexPath(catalog_kind::movies),
        CatalogFixtureFiles::of(store, kProfile).scoringIndexPath(catalog_kind::movies),
        CatalogFixtureFiles::of(store, kProfile).variantIndexPath(catalog_kind::movies)};
}

QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray bytes = file.readAll();
    return QStringLiteral("%1:%2")
        .arg(bytes.count('\n'))
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)));
}

QStringList digests(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths)
        out.append(fileDigest(path));
    return out;
}

// Writes the raw file of `step` and builds its outputs. Distinct titles, so every step gives the
// same line counts and only the texts differ.
bool buildCatalog(const CatalogDiskStore &store, qint64 step)
{
    CatalogDiskStore::createFolder(
        QFileInfo(CatalogFixtureFiles::of(store, kProfile).rawPath(catalog_kind::movies)).path());
    auto writer = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).rawPath(catalog_kind::movies));
    for (int i = 0; i < kPipelineItems; ++i) {
        Movie movie;
        movie.streamId = i + 1;
        movie.name = QStringLiteral("Film %1 Part %2 (%3)").arg(step).arg(i).arg(1950 + i % 70);
        movie.containerExtension = QStringLiteral("mp4");
        movie.categoryId = QString::number(i % 5);
        writer->addJson(movie.toJson());
    }
    if (!runTask(writer->commit()).ok())
        return false;
    CatalogDiskPipeline pipeline(store);
    return runTask(pipeline.buildCanonicalMovies({}, CatalogProfilePreferences {}, kProfile), 20'000).ok();
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int runWriter(const QString &folder, qint64 firstOp)
{
    if (!openStore(folder))
        return 3;
    LocalStorage storage;
    storage.setActiveProfileScope(kProfile);
    WatchHistoryStore history(storage);
    FavoritesStore favourites(storage);
    CatalogCache cache(storage);
    const CatalogDiskStore disk(folder);
    QSet<QString> toggled = favouritesAfter(firstOp / kKinds + (firstOp % kKinds > favouriteToggle ? 1 : 0));
    say("ready");
    for (qint64 n = firstOp;; ++n) {
        const qint64 step = n / kKinds;
        bool ok = true;
        QByteArray extra;
        switch (n % kKinds) {
        case progressSave:
            // One playlist's title, renamed at each step: its one entry is written over.
            ok = runTask(history.addToHistory(QStringLiteral("movie"), kMovieId, QStringLiteral("Film %1").arg(step),
                             std::nullopt, QStringLiteral("mkv"), std::nullopt, kPlaylist))
                     .ok()
                && runTask(history.updateProgress(
                               QStringLiteral("movie"), kMovieId, 0.5, (step + 1) * 1000, 7'200'000, kPlaylist))
                       .ok();
            break;
        case favouriteToggle: {
            const QString key = FavoritesStore::favoriteKey(QStringLiteral("live"), 1 + step % 4);
            const bool on = !toggled.contains(key);
            ok = runTask(on ? favourites.addFavorite(TitleIdentity {std::nullopt, TitleKind::live, 1 + step % 4})
                            : favourites.removeFavorite(TitleIdentity {std::nullopt, TitleKind::live, 1 + step % 4}))
                     .ok();
            if (on)
                toggled.insert(key);
            else
                toggled.remove(key);
            break;
        }
        case settingChange:
            ok = runTask(storage.setOfflineDownloadDirectory(offlineFolder(step))).ok();
            break;
        case credentialSave:
            ok = runTask(storage.saveCredential(Credential::fromXtreamInput(QStringLiteral("http://panel.example"),
                                                    QStringLiteral("viewer"), password(step)),
                             kProfile))
                     .ok();
            break;
        case catalogCacheSave:
            ok = runTask(cache.saveCachedVodMovies(cacheMovies(step), kProfile), 20'000).ok();
            break;
        case pipelineBuild:
            ok = buildCatalog(disk, step);
            extra = ' ' + digests(catalogFiles(disk)).join(u' ').toLatin1();
            break;
        }
        if (!ok) {
            say("failed " + QByteArray::number(n));
            return 4;
        }
        say("ack " + QByteArray::number(n) + extra);
    }
}

// Builds step 1 over the folder's step 0 and dies at the `stopAt`-th step of publishing (counted
// over every file set the build publishes); exits normally when the build has fewer steps.
int g_publishStepsLeft = 0;

void killAtPublishStep(int)
{
    if (--g_publishStepsLeft == 0)
        ::raise(SIGKILL);
}

int runPublishStop(const QString &folder, int stopAt)
{
    g_publishStepsLeft = stopAt;
    setPublishStepHook(&killAtPublishStep);
    return buildCatalog(CatalogDiskStore(folder), 1) ? 0 : 4;
}

// The step of a text "<prefix><step><suffix>", or -1.
qint64 stepIn(const QString &text, const QString &prefix, const QString &suffix = {})
{
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return -1;
    bool ok = false;
    const qint64 step = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size()).toLongLong(&ok);
    return ok ? step : -1;
}

} // namespace

class KillDurabilityTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    quint32 m_seed = 0;
    qint64 m_lastAck = -1; // highest acknowledged operation
    std::map<qint64, QStringList> m_catalogDigests; // by step, as the writer recorded them
    QString m_failure;

    // The last acknowledged step of `kind`, or -1.
    qint64 ackedStep(int kind) const
    {
        if (m_lastAck < kind)
            return -1;
        return (m_lastAck - kind) / kKinds;
    }

    // The steps the state of `kind` may show: the acknowledged one, and the next when it was in flight.
    QList<qint64> allowedSteps(int kind) const
    {
        QList<qint64> steps {ackedStep(kind)};
        if ((m_lastAck + 1) % kKinds == kind)
            steps.append((m_lastAck + 1) / kKinds);
        return steps;
    }

    void fail(const QString &what)
    {
        if (m_failure.isEmpty())
            m_failure
                = QStringLiteral("%1 (seed %2, last acknowledged operation %3)").arg(what).arg(m_seed).arg(m_lastAck);
    }

    // Reads the folder as a fresh process would and checks every kind.
    void verify()
    {
        if (!openStore(m_dir.path())) {
            fail(QStringLiteral("the store does not open"));
            return;
        }
        {
            LocalStorage storage;
            storage.setActiveProfileScope(kProfile);

            // Progress save: name and position are two writes, each acknowledged or in flight.
            const auto entries
                = runTask(WatchHistoryStore(storage).getWatchHistoryAsync()).value.value_or(QList<QVariantMap> {});
            const QList<qint64> progressSteps = allowedSteps(progressSave);
            QVariantMap entry;
            for (const QVariantMap &e : entries) {
                if (e.value(QStringLiteral("id")).toLongLong() == kMovieId)
                    entry = e;
            }
            const qint64 nameStep = entry.isEmpty()
                ? -1
                : stepIn(entry.value(QStringLiteral("name")).toString(), QStringLiteral("Film "));
            const qint64 positionStep = entry.value(QStringLiteral("lastPositionMs"), 0).toLongLong() / 1000 - 1;
            if (!progressSteps.contains(nameStep))
                fail(QStringLiteral("history entry of step %1").arg(nameStep));
            if (!progressSteps.contains(positionStep))
                fail(QStringLiteral("progress of step %1").arg(positionStep));

            // Favourite toggles.
            const QStringList stored = FavoritesStore(storage).allFavorites();
            const QSet<QString> favourites(stored.cbegin(), stored.cend());
            bool favouritesOk = false;
            for (const qint64 step : allowedSteps(favouriteToggle))
                favouritesOk = favouritesOk || favourites == favouritesAfter(step + 1);
            if (!favouritesOk)
                fail(QStringLiteral("favourites %1").arg(QStringList(stored).join(u',')));

            // Setting change.
            const std::optional<QString> folder = storage.getOfflineDownloadDirectory();
            if (!allowedSteps(settingChange)
                     .contains(folder ? stepIn(*folder, QStringLiteral("/media/downloads-")) : -1))
                fail(QStringLiteral("setting %1").arg(folder.value_or(QStringLiteral("none"))));

            // Protected credential: opens, with the password of an allowed step.
            const std::optional<Credential> credential = storage.getCredential(kProfile);
            const qint64 credentialStep
                = credential ? stepIn(credential->password, QStringLiteral("pw-"), QStringLiteral("-secret")) : -1;
            if (!allowedSteps(credentialSave).contains(credentialStep))
                fail(QStringLiteral("credential of step %1").arg(credentialStep));

            // Catalog cache: the whole list of one allowed step.
            CatalogCache cache(storage);
            const auto cached
                = runTask(cache.getCachedVodMovies(*orvanel::testing::testReadPass(cache, kProfile)), 20'000);
            if (!cached.ok()) {
                fail(QStringLiteral("the catalog cache does not read"));
            } else {
                const QList<Movie> &movies = *cached.value;
                const qint64 cacheStep = movies.isEmpty()
                    ? -1
                    : stepIn(movies.first().name.section(u'#', 0, 0).trimmed(), QStringLiteral("Cached "));
                if (!allowedSteps(catalogCacheSave).contains(cacheStep))
                    fail(QStringLiteral("catalog cache of step %1").arg(cacheStep));
                else if (cacheStep >= 0 && movies != cacheMovies(cacheStep))
                    fail(QStringLiteral("catalog cache of step %1 is not whole (%2 items)")
                             .arg(cacheStep)
                             .arg(movies.size()));
            }
        }
        LocalStorage::closeSharedStore();

        // Catalog files, once a new process finished what a killed build left (as the
        // application's store provider does on first use): the raw file and the built set each
        // match one allowed step whole.
        const CatalogDiskStore disk(m_dir.path());
        completeInterruptedPublishes(disk);
        const QStringList onDisk = digests(catalogFiles(disk));
        const QList<qint64> steps = allowedSteps(pipelineBuild);
        bool rawOk = false;
        bool builtOk = false;
        QStringList expectedSets;
        for (const qint64 step : steps) {
            const QStringList expected = expectedDigests(step);
            rawOk = rawOk || expected.value(0) == onDisk.value(0);
            builtOk = builtOk || expected.mid(1) == onDisk.mid(1);
            expectedSets.append(QStringLiteral("step %1: %2").arg(step).arg(expected.join(u' ')));
        }
        if (!rawOk || !builtOk)
            fail(QStringLiteral("catalog files %1, expected one of %2")
                     .arg(onDisk.join(u' '), expectedSets.join(u"; ")));
    }

    // The digests of a step: as the writer recorded them, else built here in a scratch folder.
    QStringList expectedDigests(qint64 step)
    {
        if (step < 0)
            return QStringList(5, QStringLiteral("missing"));
        auto it = m_catalogDigests.find(step);
        if (it != m_catalogDigests.end())
            return it->second;
        QTemporaryDir scratch;
        const CatalogDiskStore store(scratch.path());
        if (!buildCatalog(store, step))
            return {};
        return digests(catalogFiles(store));
    }

    void readAcks(const QByteArray &output)
    {
        for (const QByteArray &line : output.split('\n')) {
            if (!line.startsWith("ack "))
                continue;
            const QList<QByteArray> parts = line.split(' ');
            const qint64 n = parts.value(1).toLongLong();
            if (n != m_lastAck + 1)
                fail(QStringLiteral("acknowledgement out of order: %1").arg(n));
            m_lastAck = n;
            if (n % kKinds == pipelineBuild) {
                QStringList files;
                for (const QByteArray &part : parts.mid(2))
                    files.append(QString::fromLatin1(part));
                m_catalogDigests[n / kKinds] = files;
            }
        }
    }

private Q_SLOTS:
    // Killed at every step of publishing a file set, one process each: the set a new process
    // finishes is the whole old one or the whole new one, never a mix.
    void killedAtEachPublishStep()
    {
        QTemporaryDir scratch;
        const QStringList before = digests(catalogFiles(CatalogDiskStore(scratch.path())));
        QVERIFY(buildCatalog(CatalogDiskStore(scratch.path()), 0));
        const QStringList old = digests(catalogFiles(CatalogDiskStore(scratch.path())));
        QVERIFY(buildCatalog(CatalogDiskStore(scratch.path()), 1));
        const QStringList next = digests(catalogFiles(CatalogDiskStore(scratch.path())));
        QVERIFY(old != before && next != old);

        int killed = 0;
        for (int stopAt = 1;; ++stopAt) {
            QTemporaryDir folder;
            const CatalogDiskStore disk(folder.path());
            QVERIFY(buildCatalog(disk, 0));
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--publish-stop"), folder.path(), QString::number(stopAt)});
            QVERIFY(writer.waitForFinished(60'000));
            if (writer.exitStatus() == QProcess::NormalExit) {
                QCOMPARE(writer.exitCode(), 0);
                break; // past the last step
            }
            ++killed;
            completeInterruptedPublishes(disk);
            const QStringList onDisk = digests(catalogFiles(disk));
            // The raw file was published whole before the build began.
            QCOMPARE(onDisk.value(0), next.value(0));
            QVERIFY2(onDisk.mid(1) == old.mid(1) || onDisk.mid(1) == next.mid(1),
                qPrintable(QStringLiteral("killed at publish step %1: %2").arg(stopAt).arg(onDisk.join(u' '))));
        }
        qInfo("%d publish steps, each killed", killed);
        QVERIFY(killed >= 2);
    }

    void killedWriterLosesNothingAcknowledged()
    {
        QVERIFY(m_dir.isValid());
        const QByteArray given = qgetenv("ORVANEL_KILL_SEED");
        m_seed = given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
        qInfo("kill test seed: %u (replay with ORVANEL_KILL_SEED=%u)", m_seed, m_seed);
        std::mt19937 random(m_seed);
        constexpr int kKills = 50;
        int kills = 0;
        // A round that saw no acknowledgement doubles the window, so a slow machine (or a
        // sanitizer build) still gets past its slowest operation; progress sets it back.
        constexpr int kDelayWindowMs = 120;
        int maxDelayMs = kDelayWindowMs;
        for (int round = 0; round < kKills && m_failure.isEmpty(); ++round) {
            const qint64 ackedBefore = m_lastAck;
            QProcess writer;
            writer.setProgram(QCoreApplication::applicationFilePath());
            writer.setArguments({QStringLiteral("--writer"), m_dir.path(), QString::number(m_lastAck + 1)});
            writer.setProcessChannelMode(QProcess::SeparateChannels);
            writer.start();
            QVERIFY2(writer.waitForStarted(10'000), "the writer does not start");
            QByteArray output;
            while (!output.contains("ready\n") && writer.state() == QProcess::Running) {
                writer.waitForReadyRead(100);
                output += writer.readAllStandardOutput();
            }
            QVERIFY2(output.contains("ready\n"), qPrintable(QString::fromUtf8(writer.readAllStandardError())));
            // Anywhere in the next few operations, the slow ones included.
            const int delayMs = std::uniform_int_distribution<int>(0, maxDelayMs)(random);
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < delayMs && writer.state() == QProcess::Running) {
                writer.waitForReadyRead(std::max<int>(1, delayMs - int(waited.elapsed())));
                output += writer.readAllStandardOutput();
            }
            QVERIFY2(writer.state() == QProcess::Running,
                qPrintable(QStringLiteral("the writer stopped by itself (seed %1): %2")
                               .arg(m_seed)
                               .arg(QString::fromUtf8(output + writer.readAllStandardError()))));
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
            writer.waitForFinished(10'000);
            output += writer.readAllStandardOutput();
            ++kills;
            // A line cut by the kill was never acknowledged.
            output.truncate(output.lastIndexOf('\n') + 1);
            readAcks(output);
            verify();
            maxDelayMs = m_lastAck > ackedBefore ? kDelayWindowMs : std::min(2 * maxDelayMs, 8000);
        }
        QVERIFY2(m_failure.isEmpty(), qPrintable(m_failure));
        QCOMPARE(kills, kKills);
        qInfo("%d kills, %lld operations acknowledged", kills, m_lastAck + 1);
        QVERIFY2(m_lastAck >= kKinds, "too few operations to mean anything");
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--publish-stop") == 0) {
        QCoreApplication app(argc, argv);
        return runPublishStop(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }
    QCoreApplication app(argc, argv);
    KillDurabilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_durability.moc"
