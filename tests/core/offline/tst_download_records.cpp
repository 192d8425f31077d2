/*
 * Tests how offline download records are read, copied, keyed and stored, and how the repository
 * moves, finds and deletes them per profile. The record tests work on values alone, while the
 * repository tests write through put() and then look at the outcome through the repository,
 * through the raw box beneath it, or on disk. The box holds each record under the profile, a bar
 * and the inner key, as in "A|vod_7@a1". Storage is rebuilt around each test run, so the order of
 * the tests carries no records over. The repository's lock is static and outlives that storage, so
 * a test that takes it must give it back.
 */
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_download_repository.h"
#include "core/storage/local_storage.h"
#include "core/utils/async.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::TempLocalStorage;

namespace {

// One fixed instant serves both as the start of the fake clock and as the reading time given to
// fromJson(), so a fallback timestamp can be compared exactly.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Builds a record in memory only: localPath is just text here and no file is made. The content
// kind and the playlist stay at their defaults, so tests about either set them afterwards.
OfflineDownloadRecord movie(std::int64_t id, std::int64_t updatedAtMs, QString status = QStringLiteral("completed"))
{
    OfflineDownloadRecord r;
    r.streamId = id;
    r.title = QStringLiteral("Movie %1").arg(id);
    r.status = std::move(status);
    r.localPath = QStringLiteral("/media/vod_%1.mp4").arg(id);
    r.updatedAtMs = updatedAtMs;
    return r;
}

// The title an inner key names ("vod_7@a1": movie 7 of the playlist a1).
TitleIdentity title(const QString &innerKey)
{
    // The parsed result is dereferenced without a check, so a caller must pass a well-formed inner
    // key.
    return *OfflineDownloadRepository::titleOfInnerKey(innerKey);
}

// `record` of the playlist a1 with a media and a poster file of its own in `folder`.
OfflineDownloadRecord withFiles(const QTemporaryDir &folder, const char *name, OfflineDownloadRecord record)
{
    // With this playlist, a record of id 7 has "vod_7@a1" as its own key, whatever key a test then
    // stores it at.
    record.playlistIdentity = QStringLiteral("a1");
    record.localPath = folder.filePath(QLatin1String(name) + QStringLiteral(".mp4"));
    record.posterLocalPath = folder.filePath(QLatin1String(name) + QStringLiteral(".poster"));
    // The file object ends with each pass, which closes the file and flushes its data before a
    // test looks for it on disk.
    for (const QString &path : {*record.localPath, *record.posterLocalPath}) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("data");
    }
    return record;
}

// Keeps the order of the list, so one comparison checks both which records came back and how they
// were sorted.
QStringList idsOf(const QList<OfflineDownloadRecord> &records)
{
    QStringList ids;
    for (const auto &r : records)
        ids.append(QString::number(r.streamId));
    return ids;
}

} // namespace

class DownloadRecordsTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new storage for each run and cleanup() can
    // destroy it.
    std::unique_ptr<TempLocalStorage> m_storage;
    FakeClock m_clock {QDateTime::fromMSecsSinceEpoch(kNow, Qt::UTC)};

    // Gives a new repository on each call. Steps of a test that call it separately therefore share
    // only what was written to the storage, not state kept in a repository object.
    OfflineDownloadRepository repo() { return OfflineDownloadRepository(**m_storage, m_clock); }
    // Reaches beneath the repository to the stored entries, for checks of raw keys and for
    // planting entries that put() would not write.
    Box &box() { return m_storage->box(box_names::offlineDownloads); }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before every test function and again before every data row, so rows
        // that reuse the ids and profiles of other rows do not meet their records.
        m_storage = std::make_unique<TempLocalStorage>();
        QVERIFY(m_storage->ok());
    }
    void cleanup() { m_storage.reset(); }

    void fromJsonReadsTolerantly_data()
    {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<QVariantMap>("expected");
        // An invalid QVariant marks a key that must be present in the written map but hold no
        // value. That differs from the title, whose default is an empty text.
        const QVariantMap defaults {{"contentKind", "vod"}, {"streamId", 0LL}, {"seriesId", QVariant()}, {"title", ""},
            {"poster", QVariant()}, {"posterLocalPath", QVariant()}, {"ext", "mp4"}, {"localPath", QVariant()},
            {"status", "queued"}, {"progress", 0.0}, {"receivedBytes", 0LL}, {"totalBytes", QVariant()},
            {"error", QVariant()}, {"updatedAtMs", qlonglong(kNow)}, {"playlistIdentity", QVariant()},
            {"genre", QVariant()}, {"duration", QVariant()}, {"year", QVariant()}, {"plot", QVariant()}};
        QTest::addRow("empty map: defaults, reading time") << QVariantMap() << defaults;

        // Values of the wrong type are dropped, not converted: the text "812" gives stream id 0
        // and not 812, and true gives 0 received bytes and not 1. An unreadable time becomes the
        // reading time, and a null status becomes "queued".
        QVariantMap wrong {{"contentKind", QVariantList {1}}, {"streamId", "812"}, {"seriesId", "3"},
            {"progress", "0.5"}, {"receivedBytes", true}, {"updatedAtMs", "yesterday"}, {"status", QVariant()}};
        QTest::addRow("wrong types fall back") << wrong << defaults;

        // Numbers are accepted across numeric types: 812.9 is cut to 812, the integer 1 becomes
        // progress 1.0, and 10000.0 becomes 10000. A number given as the title becomes its text,
        // "42".
        QVariantMap numbers {{"streamId", 812.9}, {"seriesId", 44LL}, {"progress", 1LL}, {"totalBytes", 10000.0},
            {"title", 42LL}, {"updatedAtMs", 5LL}, {"status", "failed"}, {"error", "interrupted"}};
        // Starts from the defaults, so the keys absent from the input are still checked for their
        // fallback.
        QVariantMap read = defaults;
        read["streamId"] = 812LL;
        read["seriesId"] = 44LL;
        read["progress"] = 1.0;
        read["totalBytes"] = 10000LL;
        read["title"] = "42";
        read["updatedAtMs"] = 5LL;
        read["status"] = "failed";
        read["error"] = "interrupted";
        QTest::addRow("numbers: integer part, text form") << numbers << read;
    }
    void fromJsonReadsTolerantly()
    {
        QFETCH(QVariantMap, json);
        QFETCH(QVariantMap, expected);
        // Reads and writes back, so the comparison covers the exact set of keys as well as their
        // values.
        const QVariantMap actual = OfflineDownloadRecord::fromJson(json, kNow).toJson();
        QCOMPARE(actual.keys(), expected.keys());
        for (const QString &key : expected.keys()) {
            // Validity is compared before the text because a null value and an empty text both
            // turn into an empty string, and the text comparison alone could not tell them apart.
            QCOMPARE(actual.value(key).isValid(), expected.value(key).isValid());
            if (expected.value(key).isValid())
                QCOMPARE(actual.value(key).toString(), expected.value(key).toString());
        }
        // The comparison by text hides the type, since 1.0 and 1 both print as "1". These two
        // checks pin the types that are written out.
        QCOMPARE(actual.value("progress").typeId(), int(QMetaType::Double));
        QCOMPARE(actual.value("streamId").typeId(), int(QMetaType::LongLong));
    }

    void roundTripKeepsEveryField()
    {
        // Each field gets a value other than its default, so one lost on the way out or back shows
        // up as a difference.
        OfflineDownloadRecord r = movie(40512, 9);
        r.contentKind = "series_episode";
        r.seriesId = 77;
        r.poster = "http://img/p.jpg";
        r.posterLocalPath = "/media/ep_40512.poster";
        r.ext = "mkv";
        r.progress = 0.25;
        r.receivedBytes = 2500;
        r.totalBytes = 10000;
        r.error = "x";
        r.playlistIdentity = "5f0c";
        r.genre = "Drama";
        r.duration = "01:52:00";
        r.year = "2026";
        r.plot = "A voyage.";
        // The count matches the fields set above. Adding a field to the map fails here until this
        // test covers it too.
        QCOMPARE(r.toJson().size(), 19);
        // The reading time is 1 while the record's own time is 9, so a lost timestamp would come
        // back as 1 and break the equality.
        QCOMPARE(OfflineDownloadRecord::fromJson(r.toJson(), 1), r);
    }

    void copyWithKeepsReplacesAndClears()
    {
        OfflineDownloadRecord r = movie(812, 1, "downloading");
        r.poster = "http://img/p.jpg";
        r.posterLocalPath = "/media/vod_812.poster";
        r.totalBytes = 100;
        r.error = "old";

        // An empty set of changes still stamps the new time; every other field compared here keeps
        // its value.
        const auto kept = r.copyWith(50, {});
        QCOMPARE(kept.updatedAtMs, 50);
        QCOMPARE(kept.localPath, r.localPath);
        QCOMPARE(kept.totalBytes, r.totalBytes);
        QCOMPARE(kept.error, r.error);

        OfflineDownloadRecord::Changes c;
        c.status = "completed";
        c.progress = 1.0;
        c.receivedBytes = 100;
        c.localPath = "/media/other.mp4";
        c.totalBytes = 200;
        c.error = "new";
        const auto replaced = r.copyWith(60, c);
        QCOMPARE(replaced.status, QStringLiteral("completed"));
        QCOMPARE(replaced.localPath, std::optional<QString>("/media/other.mp4"));
        QCOMPARE(replaced.totalBytes, std::optional<std::int64_t>(200));
        QCOMPARE(replaced.error, std::optional<QString>("new"));
        QCOMPARE(replaced.poster, r.poster);
        QCOMPARE(replaced.title, r.title);

        // The flags are set on top of the replacements already in c, so this also checks
        // precedence: the path, size and error given above are discarded and the fields end up
        // empty. The status in the same changes still applies.
        c.clearLocalPath = c.clearTotalBytes = c.clearError = c.clearPosterLocalPath = true;
        const auto cleared = r.copyWith(70, c);
        QVERIFY(!cleared.localPath && !cleared.totalBytes && !cleared.error && !cleared.posterLocalPath);
        QCOMPARE(cleared.status, QStringLiteral("completed"));
    }

    // Two playlists reuse ids for other titles: a record that names its playlist has a key and
    // file names of its own; one written before records named it keeps those of its id.
    void keysAndFileNamesNameThePlaylist_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("innerKey");
        QTest::addColumn<QString>("stemStart");
        QTest::addRow("movie without a playlist") << "vod"
                                                  << ""
                                                  << "vod_9"
                                                  << "vod_9";
        QTest::addRow("episode without a playlist") << "series_episode"
                                                    << ""
                                                    << "ep_9"
                                                    << "ep_9";
        QTest::addRow("movie of a playlist") << "vod"
                                             << "a1"
                                             << "vod_9@a1"
                                             << "vod_9-";
        // The playlist text holds spaces and a slash. The key carries it unchanged, but the file
        // name must not, or the slash would be taken as a folder.
        QTest::addRow("episode of a playlist, any text") << "series_episode"
                                                         << "b / 2"
                                                         << "ep_9@b / 2"
                                                         << "ep_9-";
    }
    void keysAndFileNamesNameThePlaylist()
    {
        QFETCH(QString, kind);
        QFETCH(QString, playlist);
        QFETCH(QString, stemStart);
        OfflineDownloadRecord r = movie(9, 1);
        r.contentKind = kind;
        // An empty column stands for a record without a playlist, so the field is left unset and
        // not filled with an empty text.
        if (!playlist.isEmpty())
            r.playlistIdentity = playlist;
        QTEST(r.innerKey(), "innerKey");
        // The static helpers must build the same key as the record itself, as code that knows only
        // an id and a playlist would otherwise look in the wrong place.
        QCOMPARE(r.innerKey(),
            kind == u"vod" ? OfflineDownloadRecord::innerKeyVod(9, r.playlistIdentity)
                           : OfflineDownloadRecord::innerKeySeriesEpisode(9, r.playlistIdentity));
        const QString stem = r.fileStem();
        QVERIFY2(stem.startsWith(stemStart), qPrintable(stem));
        if (playlist.isEmpty()) {
            QCOMPARE(stem, stemStart);
        } else {
            // A digest of the playlist: only letters and digits follow, and another playlist
            // names another file.
            static const QRegularExpression safe(QStringLiteral("^[a-z]+_9-[0-9a-f]{12}$"));
            // For id 9 of the playlist "a1" the stem is "vod_9-" and twelve hexadecimal digits, so
            // the length does not depend on the playlist text.
            QVERIFY2(safe.match(stem).hasMatch(), qPrintable(stem));
            OfflineDownloadRecord other = r;
            other.playlistIdentity = playlist + u'x';
            QVERIFY(other.fileStem() != stem);
            QVERIFY(other.innerKey() != r.innerKey());
        }
    }

    // Records written while keys named the id alone are moved to their own key: both playlists'
    // downloads of one id then live side by side; records without a playlist stay where they are.
    void recordsMoveToTheirKeys()
    {
        // Sets up the three cases of a move: id 9 has only the old key, id 8 names no playlist,
        // and id 7 is taken at both keys.
        OfflineDownloadRecord named = movie(9, 10);
        named.playlistIdentity = QStringLiteral("a1");
        QVERIFY(runTask(repo().put("A", "vod_9", named)).ok());
        OfflineDownloadRecord legacy = movie(8, 20);
        QVERIFY(runTask(repo().put("A", "vod_8", legacy)).ok());
        OfflineDownloadRecord older = movie(7, 5);
        older.playlistIdentity = QStringLiteral("a1");
        OfflineDownloadRecord olderAtItsKey = older;
        olderAtItsKey.updatedAtMs = 40;
        QVERIFY(runTask(repo().put("A", "vod_7", older)).ok());
        QVERIFY(runTask(repo().put("A", "vod_7@a1", olderAtItsKey)).ok());
        QVERIFY(runTask(repo().put("B", "vod_9", named)).ok());

        QVERIFY(runTask(repo().moveRecordsToTheirKeys("A")).ok());
        QCOMPARE(*runTask(repo().get("A", title("vod_9@a1"))).value, std::optional(named));
        // Asking for id 9 without a playlist must now find nothing, which shows that the old entry
        // was removed and not merely copied.
        QVERIFY(!*runTask(repo().get("A", title("vod_9"))).value);
        QCOMPARE(*runTask(repo().get("A", title("vod_8"))).value, std::optional(legacy));
        // Both records of id 7 are completed, so the time decides: 40 beats 5.
        QCOMPARE(*runTask(repo().get("A", title("vod_7@a1"))).value, std::optional(olderAtItsKey));
        QVERIFY(!*runTask(repo().get("A", title("vod_7"))).value);
        // Four records went in for this profile; the clash of id 7 leaves three.
        QCOMPARE(runTask(repo().listForProfile("A")).value->size(), 3);
        // Another profile's records are its own business.
        QVERIFY(*runTask(repo().get("B", title("vod_9"))).value);
    }

    // Both keys of one title taken at the move (its record at the key of the id alone, another at
    // its own key): a completed download whose file is there stays, else the newer record, at its
    // own key where the screens reach it; the other record's media and poster files are deleted.
    void aClashAtTheMoveKeepsAReachableCompletedDownload_data()
    {
        QTest::addColumn<QString>("movedStatus");
        QTest::addColumn<qint64>("movedTime");
        QTest::addColumn<bool>("movedMediaGone");
        QTest::addColumn<QString>("heldStatus");
        QTest::addColumn<qint64>("heldTime");
        QTest::addColumn<QString>("kept");
        QTest::addRow("a newer failed record beside a completed one")
            << "failed" << qint64(50) << false << "completed" << qint64(40) << "held";
        // Completion outweighs age here: the finished record from time 40 stays although the other
        // is from time 50.
        QTest::addRow("a completed record beside a newer unfinished one")
            << "completed" << qint64(40) << false << "downloading" << qint64(50) << "moved";
        QTest::addRow("both completed: the newer")
            << "completed" << qint64(50) << false << "completed" << qint64(40) << "moved";
        // The time alone would keep the moved record, 50 against 40. With its media file missing
        // it no longer counts as reachable, so the older one stays.
        QTest::addRow("both completed, the newer's file gone")
            << "completed" << qint64(50) << true << "completed" << qint64(40) << "held";
    }
    void aClashAtTheMoveKeepsAReachableCompletedDownload()
    {
        QFETCH(QString, movedStatus);
        QFETCH(qint64, movedTime);
        QFETCH(bool, movedMediaGone);
        QFETCH(QString, heldStatus);
        QFETCH(qint64, heldTime);
        QFETCH(QString, kept);
        QTemporaryDir folder;
        // Makes the folder the storage's download directory, so the files created next lie inside
        // it.
        QVERIFY(runTask((*m_storage)->setOfflineDownloadDirectory(folder.path())).ok());
        // The names tell where each record starts: "moved" at the key of the id alone, "held" at
        // the key the move writes to. Both belong to the playlist a1, so they describe the same
        // title.
        const OfflineDownloadRecord moved = withFiles(folder, "moved", movie(7, movedTime, movedStatus));
        const OfflineDownloadRecord held = withFiles(folder, "held", movie(7, heldTime, heldStatus));
        if (movedMediaGone)
            QVERIFY(QFile::remove(*moved.localPath));
        QVERIFY(runTask(repo().put("A", "vod_7", moved)).ok());
        QVERIFY(runTask(repo().put("A", "vod_7@a1", held)).ok());

        QVERIFY(runTask(repo().moveRecordsToTheirKeys("A")).ok());
        const OfflineDownloadRecord &winner = kept == u"moved" ? moved : held;
        const OfflineDownloadRecord &loser = kept == u"moved" ? held : moved;
        QCOMPARE(*runTask(repo().listForProfile("A")).value, QList {winner});
        // Looks at the raw keys, since a list of one record would not show which key it is stored
        // at.
        QCOMPARE(box().keysWithPrefix("A|"), QStringList {"A|vod_7@a1"});
        QVERIFY(QFile::exists(*winner.localPath));
        QVERIFY(QFile::exists(*winner.posterLocalPath));
        QVERIFY(!QFile::exists(*loser.localPath));
        // In the row where the moved record's media is already gone, the poster is what proves
        // that the move cleans up after the loser.
        QVERIFY(!QFile::exists(*loser.posterLocalPath));
    }

    // The move writes the record kept, then removes the key of the id alone, after deleting the
    // other record's files: cut short between any two steps, the next start-up ends the same way.
    void aMoveCutShortEndsTheSameWhenRunAgain_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addRow("before anything") << "start";
        QTest::addRow("after the other record's files") << "files";
        QTest::addRow("after the write") << "write";
    }
    void aMoveCutShortEndsTheSameWhenRunAgain()
    {
        QFETCH(QString, cut);
        QTemporaryDir folder;
        QVERIFY(runTask((*m_storage)->setOfflineDownloadDirectory(folder.path())).ok());
        // The completed record from time 40 must win over the unfinished one from time 50, so
        // every cut has the same expected end.
        const OfflineDownloadRecord moved = withFiles(folder, "moved", movie(7, 40));
        const OfflineDownloadRecord held = withFiles(folder, "held", movie(7, 50, QStringLiteral("downloading")));
        // The files go before the write, so they are missing in both later cuts.
        if (cut != u"start") {
            QVERIFY(QFile::remove(*held.localPath));
            QVERIFY(QFile::remove(*held.posterLocalPath));
        }
        QVERIFY(runTask(repo().put("A", "vod_7", moved)).ok());
        // After the write both keys hold the same record. The move then has to drop the old key
        // without deleting the files, because the record it keeps names those very files.
        QVERIFY(runTask(repo().put("A", "vod_7@a1", cut == u"write" ? moved : held)).ok());

        // The first pass finishes the interrupted move; the second finds only the proper key and
        // must change nothing.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(runTask(repo().moveRecordsToTheirKeys("A")).ok());
            QCOMPARE(*runTask(repo().listForProfile("A")).value, QList {moved});
            QCOMPARE(box().keysWithPrefix("A|"), QStringList {"A|vod_7@a1"});
            QVERIFY(QFile::exists(*moved.localPath));
            QVERIFY(QFile::exists(*moved.posterLocalPath));
            QVERIFY(!QFile::exists(*held.localPath));
        }
    }

    // A record a failed move left at the key of its id alone is still its title's: read, and
    // removed, by its title; another playlist's title of that id never reaches it.
    void aRecordLeftAtItsIdsKeyIsStillReached()
    {
        OfflineDownloadRecord left = movie(7, 10);
        left.playlistIdentity = QStringLiteral("a1");
        QVERIFY(runTask(repo().put("A", "vod_7", left)).ok());
        QVERIFY(runTask(repo().put("A", "vod_8", movie(8, 10))).ok());

        // Nothing is stored at "vod_7@a1", so the lookup has to fall back to "vod_7" and accept
        // that record because it names the playlist a1.
        QCOMPARE(*runTask(repo().get("A", title("vod_7@a1"))).value, std::optional(left));
        QVERIFY(!*runTask(repo().get("A", title("vod_7@b2"))).value);
        // The record of id 8 names no playlist, so a title of the playlist a1 must not claim it.
        QVERIFY(!*runTask(repo().get("A", title("vod_8@a1"))).value);
        // Removing a title that has no record succeeds and deletes nothing; the count of two below
        // confirms that both records are still there.
        QVERIFY(runTask(repo().remove("A", title("vod_7@b2"))).ok());
        QVERIFY(runTask(repo().remove("A", title("vod_8@a1"))).ok());
        QCOMPARE(runTask(repo().listForProfile("A")).value->size(), 2);

        QVERIFY(runTask(repo().remove("A", left.identity())).ok());
        QCOMPARE(idsOf(*runTask(repo().listForProfile("A")).value), QStringList {"8"});
    }

    void predicatesAndInnerKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("innerKey");
        QTest::addRow("completed with file") << "vod"
                                             << "completed"
                                             << "/m/vod_7.mp4" << true << false << true << "vod_7";
        // An empty path counts as no file: the record is terminal, as its status says, but
        // isCompleted() is false.
        QTest::addRow("completed without path") << "vod"
                                                << "completed"
                                                << "" << false << false << true << "vod_7";
        QTest::addRow("downloading") << "vod"
                                     << "downloading"
                                     << "/m/a" << false << true << false << "vod_7";
        QTest::addRow("queued") << "vod"
                                << "queued"
                                << "" << false << false << false << "vod_7";
        QTest::addRow("failed episode") << "series_episode"
                                        << "failed"
                                        << "" << false << false << true << "ep_7";
        // Any kind other than "vod" is expected to take the "ep_" prefix, so an unknown kind is
        // keyed like an episode.
        QTest::addRow("unknown kind") << "trailer"
                                      << "cancelled"
                                      << "" << false << false << true << "ep_7";
    }
    void predicatesAndInnerKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, localPath);
        OfflineDownloadRecord r = movie(7, 1, status);
        r.contentKind = kind;
        r.localPath = localPath;
        QTEST(r.isCompleted(), "completed");
        QTEST(r.isDownloading(), "downloading");
        QTEST(r.isTerminal(), "terminal");
        QTEST(r.innerKey(), "innerKey");
    }

    void repositoryScopesByProfileAndSortsNewestFirst()
    {
        QVERIFY(runTask(repo().put("A", "vod_1", movie(1, 10))).ok());
        QVERIFY(runTask(repo().put("A", "vod_2", movie(2, 30))).ok());
        QVERIFY(runTask(repo().put("A", "ep_3", movie(3, 20))).ok());
        // The profile "AB" begins with "A", so only the bar after the name keeps the two apart:
        // "AB|vod_9" does not start with "A|".
        QVERIFY(runTask(repo().put("AB", "vod_9", movie(9, 99))).ok());
        QVERIFY(runTask(box().put("A|vod_5", QVariant())).ok()); // a null value is skipped
        QVERIFY(runTask(box().put("A", QVariantMap())).ok()); // not under the prefix

        QCOMPARE(box().get("A|vod_2")->toMap().value("status").toString(), QStringLiteral("completed"));
        // The update times are 30, 20 and 10 for the ids 2, 3 and 1, which gives this order.
        QCOMPARE(idsOf(*runTask(repo().listForProfile("A")).value), (QStringList {"2", "3", "1"}));
        QCOMPARE(idsOf(*runTask(repo().listForProfile("AB")).value), QStringList {"9"});
        // An empty profile name means no records, not the records of all profiles.
        QVERIFY(runTask(repo().listForProfile("")).value->isEmpty());
        QVERIFY(!runTask(repo().get("", title("vod_1"))).value->has_value());
        QVERIFY(!runTask(repo().get("A", title("vod_9"))).value->has_value());
        QCOMPARE(runTask(repo().get("A", title("vod_2"))).value->value().streamId, 2);

        QVERIFY(runTask(repo().remove("A", title("vod_2"))).ok());
        QVERIFY(!box().contains("A|vod_2"));
        // Deleting for an empty profile must succeed without touching anything; the surviving
        // "AB|vod_9" shows that it did not clear the box.
        QVERIFY(runTask(repo().deleteAllForProfile("")).ok());
        QVERIFY(runTask(repo().deleteAllForProfile("A")).ok());
        // The null entry "A|vod_5" goes as well, although the list skipped it, because deletion
        // covers all keys under the prefix. The bare key "A" lies outside it and stays.
        QCOMPARE(box().keys(), (QStringList {"A", "AB|vod_9"}));
    }

    // A held lock keeps every operation waiting; they run once it is released.
    void operationsWaitForTheLock()
    {
        // The guard is moved out of the coroutine into the result, so the lock stays held after
        // the task has ended.
        auto held = runTask(
            []() -> QCoro::Task<AsyncMutex::Guard> { co_return co_await OfflineDownloadRepository::_lock().lock(); }());
        QVERIFY(held.ok());
        // Kept in a variable because put() is still suspended after its statement ends, when a
        // temporary from repo() would already be destroyed.
        const OfflineDownloadRepository repository = repo();
        auto put = repository.put("A", "vod_1", movie(1, 1));
        // Gives pending work a chance to run, so that the missing key below is due to the lock and
        // not to an idle event loop.
        QCoreApplication::processEvents();
        QVERIFY(!box().contains("A|vod_1"));
        // The release has to come before the wait on put, which could not finish while this test
        // holds the lock.
        held.value->release();
        QVERIFY(runTask(std::move(put)).ok());
        QVERIFY(box().contains("A|vod_1"));
        QVERIFY(!OfflineDownloadRepository::_lock().isLocked());
    }

    void sharedFilesSurviveDeletesOfAnotherProfile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vod_1.mp4");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
        // Closed before the checks so that the data is written out and no open handle stands in
        // the way of the deletion.
        file.close();
        OfflineDownloadRecord other = movie(1, 1);
        other.localPath = path;
        // Two profiles now name the same path, which is the situation the deletion has to respect.
        QVERIFY(runTask(repo().put("B", "vod_1", other)).ok());
        QVERIFY(runTask(repo().put("A", "vod_1", other)).ok());

        QCOMPARE(*runTask(repo().isFileNamedByAnotherProfile("A", path)).value, true);
        // The call itself succeeds; its value tells whether the file was deleted, and here B's
        // record prevents that.
        QCOMPARE(*runTask(repo().deleteFileUnlessShared("A", path)).value, false);
        QVERIFY(QFile::exists(path));

        QVERIFY(runTask(repo().remove("B", title("vod_1"))).ok());
        // A's own record still names the path but does not count as another profile's, so the file
        // may now go.
        QCOMPARE(*runTask(repo().isFileNamedByAnotherProfile("A", path)).value, false);
        QCOMPARE(*runTask(repo().deleteFileUnlessShared("A", path)).value, true);
        QVERIFY(!QFile::exists(path));
    }
};

// Runs the tests with a core application and no GUI, which is enough for the event processing used
// above. The moc file is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(DownloadRecordsTest)
#include "tst_download_records.moc"
