/*
 * Checks how AccountSnapshots turns a profile's stored history and favorites into account records,
 * and how it merges account records back. Each test starts with new temporary storage, the active
 * profile "p1" and a fake clock. Tests put raw values into the shared boxes under keys such as
 * "p1|movie_7", run the returned tasks to their end, and compare the boxes or the records. The two
 * sides differ in form: the account says "vod" and counts in seconds, while local entries say
 * "movie" and count in milliseconds. The last test queues several operations on the history lock
 * to check that they take turns.
 */
#include "core/storage/profile_data/account_snapshots.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"

#include "history_entry_rows.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "whole_number_cases.h"

#include <QtTest>

#include <vector>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::TempLocalStorage;

namespace {
// A stored history entry at 1 of 10 seconds, progress 0.1. It has no series id and no poster, so
// tests add what they need. The name "Local 7" shows later whether an entry kept its local title.
QVariantMap localEntry(const QString &type, qint64 id, qint64 timestamp)
{
    QVariantMap m;
    m.insert("type", type);
    m.insert("id", id);
    m.insert("name", QStringLiteral("Local %1").arg(id));
    m.insert("progress", 0.1);
    m.insert("lastPositionMs", qlonglong(1000));
    m.insert("durationMs", qlonglong(10000));
    m.insert("timestamp", timestamp);
    return m;
}

// An account record at 30 of 120 seconds, which becomes progress 0.25 once merged. Local entries
// start at other values, so the progress tells which side won. A time that is not given stays
// unset rather than zero.
BackendHistoryEntry remote(const QString &type, const QString &itemId, std::optional<qint64> watchedAtMs,
    std::optional<qint64> updatedAtMs = std::nullopt)
{
    BackendHistoryEntry e;
    e.type = type;
    e.itemId = itemId;
    e.positionSeconds = 30;
    e.durationSeconds = 120;
    if (watchedAtMs)
        e.watchedAt = QDateTime::fromMSecsSinceEpoch(*watchedAtMs, Qt::UTC);
    if (updatedAtMs)
        e.updatedAt = QDateTime::fromMSecsSinceEpoch(*updatedAtMs, Qt::UTC);
    return e;
}

BackendFavorite favorite(const QString &type, const QString &itemId)
{
    return BackendFavorite {type, itemId};
}
} // namespace

class AccountSnapshotsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempLocalStorage> m_storage;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AccountSnapshots> m_snapshots;

    // A box holds the entries of different profiles together; the part of the key before '|' tells
    // them apart.
    Box &history() { return m_storage->box(box_names::watchHistory); }
    Box &favorites() { return m_storage->box(box_names::favorites); }
    // A missing key, or a value that is not a map, comes back as an empty map.
    QVariantMap stored(const QString &key) { return history().get(key).value_or(QVariant()).toMap(); }

private Q_SLOTS:
    // The snapshots object is built from the storage and the clock, so both must exist first. If
    // the storage could not be set up, the check ends init and the test itself is not run.
    void init()
    {
        m_storage = std::make_unique<TempLocalStorage>();
        QVERIFY(m_storage->ok());
        (*m_storage)->setActiveProfileScope(QStringLiteral("p1"));
        m_clock = std::make_unique<FakeClock>();
        m_snapshots = std::make_unique<AccountSnapshots>(**m_storage, *m_clock);
    }
    // The snapshots object goes before the storage it was built on. The clock stays until the next
    // init replaces it, when no snapshots object is left.
    void cleanup()
    {
        m_snapshots.reset();
        m_storage.reset();
    }

    void historySnapshotRecords()
    {
        // Without a duration the record's duration is worked out from the share watched: 60 s at
        // progress 0.5 gives 120 s.
        QVariantMap noDuration = localEntry("movie", 7, 5000);
        noDuration.insert("durationMs", qlonglong(0));
        noDuration.insert("progress", 0.5);
        noDuration.insert("lastPositionMs", qlonglong(60000));
        QVERIFY(runTask(history().put("p1|movie_7", noDuration)).ok());
        QVariantMap episode = localEntry("series", 9, 9000);
        episode.insert("seriesId", qlonglong(77));
        episode.insert("lastPositionMs", qlonglong(1500)); // 1.5 s rounds away from zero
        QVERIFY(runTask(history().put("p1|series_9", episode)).ok());
        // An entry without a timestamp is still sent, with both times unset, and comes after the
        // dated ones.
        QVariantMap noTime = localEntry("movie", 3, 0);
        noTime.remove("timestamp");
        QVERIFY(runTask(history().put("p1|movie_3", noTime)).ok());
        // Live entries are not part of the account's history. This one has the latest time of the
        // four, so it would come first if it were let through.
        QVERIFY(runTask(history().put("p1|live_1", localEntry("live", 1, 99999))).ok());

        const auto records = m_snapshots->getBackendHistorySnapshot();
        QCOMPARE(records.size(), 3);
        // Newest first: the series entry at 9000, then the movie at 5000, then the undated one.
        QCOMPARE(records[0].type, QStringLiteral("series"));
        QCOMPARE(records[0].itemId, QStringLiteral("9"));
        QCOMPARE(records[0].positionSeconds, 2);
        QCOMPARE(records[0].seriesId, std::optional<std::int64_t>(77));
        QCOMPARE(records[0].watchedAt, QDateTime::fromMSecsSinceEpoch(9000, Qt::UTC));
        // The local type "movie" is named "vod" in the account, while "series" keeps its name.
        QCOMPARE(records[1].type, QStringLiteral("vod"));
        QCOMPARE(records[1].positionSeconds, 60);
        QCOMPARE(records[1].durationSeconds, 120);
        QVERIFY(!records[1].seriesId);
        QVERIFY(!records[2].watchedAt);
        QVERIFY(!records[2].updatedAt);
    }

    // A position, or a duration worked out from the share watched, that no whole number holds
    // is sent as 0.
    void historyRecordNumbersPastTheRange_data()
    {
        QTest::addColumn<QVariant>("positionMs");
        QTest::addColumn<QVariant>("durationMs");
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("positionSeconds");
        QTest::addColumn<qint64>("durationSeconds");
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // Only the cases that no whole number holds belong here. The bad position becomes 0
            // without spoiling the duration, which is still 10000 ms, or 10 s.
            if (!c.whole)
                QTest::addRow("position %s", c.name)
                    << QVariant(c.number) << QVariant(qlonglong(10000)) << 0.1 << qint64(0) << qint64(10);
        }
        // 60 s divided by 1e-300 is finite but far above the largest 64-bit integer, about 9.2e18.
        // Converting such a double directly would be undefined behaviour in C++.
        QTest::addRow("duration from a tiny share")
            << QVariant(qlonglong(60000)) << QVariant(qlonglong(0)) << 1e-300 << qint64(60) << qint64(0);
        // The smallest positive double pushes the quotient past the range of double to infinity,
        // which needs the same answer as a finite number that is too large.
        QTest::addRow("duration from the least share")
            << QVariant(qlonglong(60000)) << QVariant(qlonglong(0)) << 5e-324 << qint64(60) << qint64(0);
        // The ordinary case for comparison: 60 s at 0.25 gives 240 s.
        QTest::addRow("duration from a quarter")
            << QVariant(qlonglong(60000)) << QVariant(qlonglong(0)) << 0.25 << qint64(60) << qint64(240);
    }
    void historyRecordNumbersPastTheRange()
    {
        QFETCH(QVariant, positionMs);
        QFETCH(QVariant, durationMs);
        QFETCH(double, progress);
        QFETCH(qint64, positionSeconds);
        QFETCH(qint64, durationSeconds);
        QVariantMap entry = localEntry("movie", 7, 5000);
        entry.insert("lastPositionMs", positionMs);
        entry.insert("durationMs", durationMs);
        entry.insert("progress", progress);
        // Converts the map directly, without a box or an active profile, so only the number
        // handling is under test.
        const std::optional<BackendHistoryEntry> record = AccountSnapshots::historyMapToBackendEntry(entry);
        QVERIFY(record);
        QCOMPARE(record->positionSeconds, positionSeconds);
        QCOMPARE(record->durationSeconds, durationSeconds);
    }

    // An unreadable history must not be sent as an empty list: that would erase the
    // account's copy.
    void unreadableHistoryFailsTheSnapshot()
    {
        // A string where a map belongs is unreadable, and it is the only entry of the profile.
        QVERIFY(runTask(history().put("p1|movie_1", QStringLiteral("damaged"))).ok());
        QVERIFY_THROWS_EXCEPTION(HistoryUnreadableError, m_snapshots->getBackendHistorySnapshot());
        // With one readable entry the rest still goes.
        QVERIFY(runTask(history().put("p1|movie_2", localEntry("movie", 2, 10))).ok());
        QCOMPARE(m_snapshots->getBackendHistorySnapshot().size(), 1);
        (*m_storage)->setActiveProfileScope(std::nullopt);
        // Without an active profile there is nothing to send, which is an empty list and not an
        // error, even with the damaged entry still in the box.
        QVERIFY(m_snapshots->getBackendHistorySnapshot().isEmpty());
    }

    // Each row pairs a local entry with an account record for movie 7. The account wins only with
    // a watch time strictly later than the local one: 501 beats 500, while 500 and 499 do not.
    void historyMergeRules_data()
    {
        QTest::addColumn<bool>("localExists");
        QTest::addColumn<qint64>("localTime");
        QTest::addColumn<qint64>("watchedAt"); // -1: none
        QTest::addColumn<qint64>("updatedAt"); // -1: none
        QTest::addColumn<qint64>("expectedTime"); // -1: the local entry stays untouched
        // The update time 900 is later than the local 100 but is no proof of a later watch, so it
        // cannot replace an existing entry.
        QTest::addRow("no watch time, local exists") << true << qint64(100) << qint64(-1) << qint64(900) << qint64(-1);
        // With no local entry to protect, the update time is good enough as the new entry's
        // timestamp.
        QTest::addRow("no watch time, new: update time")
            << false << qint64(0) << qint64(-1) << qint64(900) << qint64(900);
        QTest::addRow("equal times keep local") << true << qint64(500) << qint64(500) << qint64(-1) << qint64(-1);
        QTest::addRow("older account keeps local") << true << qint64(500) << qint64(499) << qint64(-1) << qint64(-1);
        QTest::addRow("newer account wins") << true << qint64(500) << qint64(501) << qint64(-1) << qint64(501);
    }
    void historyMergeRules()
    {
        QFETCH(bool, localExists);
        QFETCH(qint64, localTime);
        QFETCH(qint64, watchedAt);
        QFETCH(qint64, updatedAt);
        QFETCH(qint64, expectedTime);
        const QVariantMap local = localEntry("movie", 7, localTime);
        if (localExists)
            QVERIFY(runTask(history().put("p1|movie_7", local)).ok());
        // Turns the -1 of the table into an unset time, since a QDateTime built from -1 would be a
        // real moment just before 1970.
        const auto entry = remote("vod", "7", watchedAt < 0 ? std::nullopt : std::optional<qint64>(watchedAt),
            updatedAt < 0 ? std::nullopt : std::optional<qint64>(updatedAt));
        QVERIFY(runTask(m_snapshots->upsertHistoryFromBackend({entry})).ok());
        const QVariantMap after = stored("p1|movie_7");
        if (expectedTime < 0) {
            // Compares the whole map, so a change to the name or progress alone would be caught as
            // well.
            QCOMPARE(after, local);
            return;
        }
        QCOMPARE(after.value("timestamp").toLongLong(), expectedTime);
        // 30 of 120 seconds is 0.25, and both numbers are stored as milliseconds.
        QCOMPARE(after.value("progress").toDouble(), 0.25);
        QCOMPARE(after.value("lastPositionMs").toLongLong(), 30000);
        QCOMPARE(after.value("durationMs").toLongLong(), 120000);
        QCOMPARE(after.value("name").toString(), localExists ? QStringLiteral("Local 7") : QStringLiteral("Movie 7"));
        // With no poster known the key is left out, not stored empty.
        QCOMPARE(after.contains("poster"), false);
    }

    // Two playlists reuse the movie id 7. A record of the account newer than the entry of the
    // playlist the account's history metadata names for it goes into that entry, never into
    // another playlist's; a record whose metadata this device sent itself of another watch names
    // no playlist. `locals`, `sent` (this device's history when it last sent its metadata, empty
    // for never): see history_entry_rows.h; `metadata`: "<playlist>:<name>" of the account's item
    // for the id ("-" naming no playlist), empty for none.
    void historyMergeReachesItsPlaylistsEntry_data()
    {
        QTest::addColumn<QString>("locals");
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<qint64>("watchedAt");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        // Each local entry reads playlist, title, time and progress. The expected lists read
        // title, playlist and progress, newest first, with "-" for no playlist; a merged entry
        // shows 0.25.
        const QString both = QStringLiteral("A:Jardin:100:0.46, B:Other:200:0.84");
        const QString none;
        // The account's watch at 300 is later than A's entry at 100, so A's entry takes 0.25 and
        // moves ahead of B's at 200.
        QTest::addRow("A's watch") << both << "A:Jardin" << qint64(300) << none << "Jardin@A=0.25, Other@B=0.84";
        QTest::addRow("B's watch") << both << "B:Other" << qint64(300) << none << "Other@B=0.25, Jardin@A=0.46";
        QTest::addRow("a third playlist's watch")
            << both << "C:Third" << qint64(300) << none << "Third@C=0.25, Other@B=0.84, Jardin@A=0.46";
        // With no playlist named, neither A nor B may be changed, so a separate entry with the
        // made-up title "Movie 7" is added.
        QTest::addRow("a watch of no known playlist")
            << both << "" << qint64(300) << none << "Movie 7@-=0.25, Other@B=0.84, Jardin@A=0.46";
        // The title alone does not pick a playlist: B also has "Other", but its entry stays as it
        // is.
        QTest::addRow("metadata naming no playlist")
            << both << "-:Other" << qint64(300) << none << "Other@-=0.25, Other@B=0.84, Jardin@A=0.46";
        // Only the named playlist's entry is compared: 150 is later than A's 100, so A is updated
        // although B's 200 is later still. The order in the list then follows the times, with B
        // first.
        QTest::addRow("A's watch newer than A's entry, not B's")
            << both << "A:Jardin" << qint64(150) << none << "Other@B=0.84, Jardin@A=0.25";
        // The time 200 is exactly that of B's entry, so this watch is already held there. A keeps
        // its 0.46 although 200 is later than its own 100.
        QTest::addRow("a watch B's entry carries")
            << both << "A:Jardin" << qint64(200) << none << "Other@B=0.84, Jardin@A=0.46";
        // An entry that names no playlist is not taken over when its title differs; B gets an
        // entry of its own.
        QTest::addRow("old entry of another title")
            << "-:Jardin:100:0.46"
            << "B:Other" << qint64(300) << none << "Other@B=0.25, Jardin@-=0.46";
        // Here the title matches, so the entry without a playlist becomes B's instead of leaving a
        // second one behind.
        QTest::addRow("old entry of the title") << "-:Jardin:100:0.46"
                                                << "B:Jardin" << qint64(300) << none << "Jardin@B=0.25";
        // Neither side names a playlist, so the record goes into the old entry, which keeps its
        // title.
        QTest::addRow("old entry, a watch of no known playlist") << "-:Jardin:100:0.46"
                                                                 << "" << qint64(300) << none << "Jardin@-=0.25";
        QTest::addRow("A's entry alone, B's watch")
            << "A:Jardin:100:0.46"
            << "B:Other" << qint64(300) << none << "Other@B=0.25, Jardin@A=0.46";
        // This device sent "A:Jardin" of its watch at 100; another device's newer watch replaced
        // the account's history, not the metadata.
        QTest::addRow("this device's words of an older watch") << "A:Jardin:100:0.46"
                                                               << "A:Jardin" << qint64(300) << "A:Jardin:100:0.46"
                                                               << "Movie 7@-=0.25, Jardin@A=0.46";
        // What this device sent was about "Other" in B. The account's words about "Jardin" in A
        // therefore came from elsewhere and may name the playlist.
        QTest::addRow("this device's words of another title") << both << "A:Jardin" << qint64(300) << "B:Other:200:0.84"
                                                              << "Jardin@A=0.25, Other@B=0.84";
    }
    void historyMergeReachesItsPlaylistsEntry()
    {
        QFETCH(QString, locals);
        QFETCH(QString, metadata);
        QFETCH(qint64, watchedAt);
        QFETCH(QString, sent);
        QFETCH(QString, expected);
        // Plays an earlier send: store the history as it was then, remember the metadata it gives,
        // and clear the history. What was remembered has to outlive the clearing, since the rows
        // with "sent" depend on it.
        if (!sent.isEmpty()) {
            testing::putHistoryRows(history(), "p1", "movie", 7, sent);
            QVERIFY(runTask(m_snapshots->rememberSentHistoryMetadata(m_snapshots->historyMetadataSaid())).ok());
            QVERIFY(runTask(WatchHistoryStore(**m_storage).clearHistory()).ok());
        }
        testing::putHistoryRows(history(), "p1", "movie", 7, locals);
        QList<BackendPreference> preferences;
        if (!metadata.isEmpty()) {
            const QStringList part = metadata.split(u':');
            // For "-" the playlist key is left out of the JSON altogether, so the item has a title
            // but names no playlist.
            const QString playlist
                = part.at(0) == u"-" ? QString() : QStringLiteral(",\"playlist\":\"%1\"").arg(part.at(0));
            preferences.append(BackendPreference {QStringLiteral("history_metadata"),
                QStringLiteral("[{\"type\":\"vod\",\"item_id\":\"7\",\"name\":\"%1\"%2}]").arg(part.at(1), playlist),
                std::nullopt});
        }
        // The preferences go in with the records in one call, because the merge needs the metadata
        // to choose the entry for each record.
        QVERIFY(runTask(m_snapshots->upsertHistoryFromBackend({remote("vod", "7", watchedAt)}, preferences)).ok());
        QCOMPARE(testing::describeHistory(WatchHistoryStore(**m_storage).getWatchHistory()), expected);
    }

    // The account holds one record per type and id: the newest entry's, whichever playlist.
    void accountKeepsTheNewestEntryOfAnId()
    {
        // Id 7 has two entries, at 200 in B and 100 in A, and id 8 has one at 150. Three entries
        // therefore give two records, with 7 first because its newest time is the latest.
        testing::putHistoryRows(history(), "p1", "movie", 7, "B:Other:200:0.84, A:Jardin:100:0.46");
        testing::putHistoryRows(history(), "p1", "movie", 8, "-:Lake:150:0.5");
        const QList<BackendHistoryEntry> records = m_snapshots->getBackendHistorySnapshot();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).itemId, QStringLiteral("7"));
        QCOMPARE(records.at(0).watchedAt->toMSecsSinceEpoch(), 200);
        QCOMPARE(records.at(1).itemId, QStringLiteral("8"));
    }

    // Seconds from the account whose milliseconds no whole number holds are stored as 0.
    void accountSecondsPastTheRange_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("ms");
        QTest::addRow("two minutes") << qint64(120) << qint64(120000);
        // The reverse of the earlier table: these cases do fit a whole number as seconds, but no
        // longer once multiplied by 1000.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            if (c.whole)
                QTest::addRow("seconds %s", c.name) << *c.whole << qint64(0);
        }
    }
    void accountSecondsPastTheRange()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, ms);
        BackendHistoryEntry entry = remote("vod", "7", 500);
        // Position and duration get the same value, so both conversions are checked by each row.
        entry.positionSeconds = seconds;
        entry.durationSeconds = seconds;
        QVERIFY(runTask(m_snapshots->upsertHistoryFromBackend({entry})).ok());
        const QVariantMap after = stored("p1|movie_7");
        QCOMPARE(after.value("lastPositionMs").toLongLong(), ms);
        QCOMPARE(after.value("durationMs").toLongLong(), ms);
    }

    void newEntriesWithoutAnyTimeTakeNow()
    {
        // The spaces around the id are trimmed, so the entry is stored under "series_12".
        BackendHistoryEntry episode = remote("series", " 12 ", std::nullopt);
        episode.seriesId = 4;
        // With a duration of 0 there is nothing to divide by, and the progress must come out as 0.
        episode.durationSeconds = 0;
        // Besides the episode only the live record is stored. "episode" is not a type the merge
        // accepts, and "x" is not a number; both are skipped without failing the rest.
        QVERIFY(runTask(m_snapshots->upsertHistoryFromBackend(
                            {episode, remote("live", "3", 10), remote("episode", "5", 10), remote("vod", "x", 10)}))
                    .ok());
        QCOMPARE(history().keys(), (QStringList {"p1|live_3", "p1|series_12"}));
        const QVariantMap e = stored("p1|series_12");
        QCOMPARE(e.value("name"), QVariant("Episode 12"));
        QCOMPARE(e.value("seriesId").toLongLong(), 4);
        QCOMPARE(e.value("progress").toDouble(), 0.0);
        // Neither a watch time nor an update time is given, so the entry takes the current time of
        // the fake clock.
        QCOMPARE(e.value("timestamp").toLongLong(), m_clock->nowMsSinceEpoch());
        QCOMPARE(stored("p1|live_3").value("name"), QVariant("Stream 3"));
        QVERIFY(WatchHistoryStore(**m_storage).getWatchHistory().size() == 1); // live is never listed
    }

    void favoritesSnapshotAndMerges()
    {
        const FavoritesStore store(**m_storage);
        // A "movie" key as older builds stored it.
        QVERIFY(runTask(favorites().put("p1|movie_7", QStringLiteral("movie_7"))).ok());
        QVERIFY(runTask(store.addFavorite(TitleIdentity {std::nullopt, TitleKind::live, 3})).ok());
        // This key has no known type. It is left out of the snapshot but stays in the box.
        QVERIFY(runTask(favorites().put("p1|odd_1", QStringLiteral("odd_1"))).ok());
        const auto snapshot = m_snapshots->getBackendFavoritesSnapshot();
        QCOMPARE(snapshot, (QList<BackendFavorite> {favorite("live", "3"), favorite("vod", "7")}));

        // Merging only adds: an empty list from the account removes none of the three favorites.
        QVERIFY(runTask(m_snapshots->mergeFavoritesFromBackend({})).ok());
        QCOMPARE(favorites().size(), 3);
        // "007" is read as the number 7 and stored as "vod_7". "live" 3 is there already, "clip"
        // is no known type, and 0 is not accepted as an id, so only one key is added.
        QVERIFY(runTask(m_snapshots->mergeFavoritesFromBackend({favorite("vod", "007"), favorite("live", "3"),
                            favorite("clip", "4"), favorite("vod", "0")}))
                    .ok());
        // "vod" and "movie" of the same id stay two records.
        QCOMPARE(favorites().keys(), (QStringList {"p1|live_3", "p1|movie_7", "p1|odd_1", "p1|vod_7"}));

        // A favorite of another profile in the same box, which replacing the favorites of "p1"
        // must not touch.
        QVERIFY(runTask(favorites().put("p2|vod_1", QStringLiteral("vod_1"))).ok());
        // Replacing first drops what "p1" has, including the odd key that the snapshot skipped,
        // and then stores the account's list.
        QVERIFY(runTask(m_snapshots->replaceFavoritesFromBackend({favorite("series", "5")})).ok());
        QCOMPARE(favorites().keys(), (QStringList {"p1|series_5", "p2|vod_1"}));
        // Unlike a merge, replacing with an empty list does clear the profile's favorites.
        QVERIFY(runTask(m_snapshots->replaceFavoritesFromBackend({})).ok());
        QCOMPARE(favorites().keys(), QStringList {"p2|vod_1"});
    }

    // With no active profile there is no key prefix to store under, so the calls end without an
    // error and write nothing. The box sizes count entries of any profile, so a stray key would
    // show.
    void withoutProfileMergesDoNothing()
    {
        (*m_storage)->setActiveProfileScope(std::nullopt);
        QVERIFY(runTask(m_snapshots->upsertHistoryFromBackend({remote("vod", "1", 5)})).ok());
        QVERIFY(runTask(m_snapshots->mergeFavoritesFromBackend({favorite("vod", "1")})).ok());
        QVERIFY(runTask(m_snapshots->replaceFavoritesFromBackend({favorite("vod", "1")})).ok());
        QCOMPARE(history().size(), 0);
        QCOMPARE(favorites().size(), 0);
        QVERIFY(m_snapshots->getBackendFavoritesSnapshot().isEmpty());
    }

    // Progress saves, a group removal, an account merge and a read queued on the history lock
    // run one at a time in the order they asked: nothing is lost or written twice.
    void queuedHistoryWorkInterleavesSafely()
    {
        // Shares the fake clock with the snapshots object, so the times of saves and merges can be
        // compared.
        const WatchHistoryStore store(**m_storage, *m_clock);
        // Both episodes belong to series group 42, which the removal below takes out as a whole.
        QVERIFY(runTask(store.addToHistory("series", 1, "E1", std::nullopt, "mkv", 42)).ok());
        QVERIFY(runTask(store.addToHistory("series", 2, "E2", std::nullopt, "mkv", 42)).ok());
        QVERIFY(runTask(store.addToHistory("movie", 5, "M5", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(store.addToHistory("movie", 6, "M6", std::nullopt, "mp4")).ok());
        const qint64 t0 = m_clock->nowMsSinceEpoch();

        AsyncMutex &lock = (*m_storage)->historyLock();
        auto holder = std::make_unique<AsyncMutex::Guard>();
        // The guard is moved into an object outside the coroutine, so the lock stays held after
        // this task has ended. The pointers are passed as parameters because those are copied into
        // the coroutine frame, while captures would live only as long as the lambda itself.
        runTask(
            [](AsyncMutex *m, AsyncMutex::Guard *g) -> QCoro::Task<> { *g = co_await m->lock(); }(&lock, holder.get()));
        QVERIFY(lock.isLocked());

        // Keeps the task objects until the test ends. A QCoro task starts running when it is
        // called, so each one gets as far as asking for the lock, and the order of these calls is
        // the order of the queue.
        std::vector<QCoro::Task<>> queued;
        QList<QVariantMap> seenByRead;
        m_clock->advance(Millis(100));
        queued.push_back(store.updateProgress("movie", 5, 0.5, 5000, 10000));
        queued.push_back(store.removeSeriesGroupFromHistory({42}));
        // The series record brings back episode 1, which the removal before it has taken out. The
        // record for movie 6 is just older than the local entry and loses, and movie 7 is new.
        queued.push_back(m_snapshots->upsertHistoryFromBackend(
            {remote("series", "1", t0 + 50), remote("vod", "6", t0 - 1), remote("vod", "7", t0 + 10)}));
        queued.push_back([](const WatchHistoryStore *s, QList<QVariantMap> *out) -> QCoro::Task<> {
            *out = co_await s->getWatchHistoryAsync();
        }(&store, &seenByRead));
        // Episode 1 exists at this point only because the merge ran first. Run any earlier, this
        // save would not leave the final 0.75 on the merged entry.
        queued.push_back(store.updateProgress("series", 1, 0.75, 90000, 120000));
        queued.push_back(store.addToHistory("movie", 8, "M8", std::nullopt, "mp4"));
        // All six operations wait behind the holder, and the box still has its four first entries.
        QCOMPARE(lock.waiting(), 6);
        QCOMPARE(history().size(), 4); // nothing ran yet

        holder->release();
        // The waiting coroutines may need the event loop to go on, so this keeps processing events
        // until the lock is free and its queue is empty.
        QTRY_VERIFY(!lock.isLocked() && lock.waiting() == 0);

        // Episode 2 is gone for good, since no later operation names it.
        QCOMPARE(
            history().keys(), (QStringList {"p1|movie_5", "p1|movie_6", "p1|movie_7", "p1|movie_8", "p1|series_1"}));
        QCOMPARE(stored("p1|movie_5").value("progress").toDouble(), 0.5);
        QCOMPARE(stored("p1|movie_6").value("name"), QVariant("M6")); // the local entry was newer
        QCOMPARE(stored("p1|series_1").value("name"), QVariant("Episode 1")); // removed, then merged back
        // The merge alone would have left 0.25, so 0.75 shows that the progress save ran after it.
        QCOMPARE(stored("p1|series_1").value("progress").toDouble(), 0.75);
        // The read ran between the merge and the last two changes, and saw neither.
        QCOMPARE(seenByRead.size(), 4);
        // The four entries are movies 5, 6 and 7 and episode 1. Movie 8 was queued after the read,
        // so seeing it would mean the order was broken.
        for (const QVariantMap &e : seenByRead)
            QVERIFY(e.value("id").toLongLong() != 8);
    }
};

QTEST_GUILESS_MAIN(AccountSnapshotsTest)
#include "tst_account_snapshots.moc"
