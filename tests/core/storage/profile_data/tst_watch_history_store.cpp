/*
 * Runs a watch history store against a temporary storage and checks both the records its
 * operations write and the lists its reads give back. Each test starts from an empty storage with
 * profile p1 active and a fake clock, so time moves when the test advances it. Records sit under
 * keys such as "p1|movie_7"; a test either goes through the store or puts maps straight into the
 * box to get a chosen key, timestamp or broken value. The later tests hold the history lock, leave
 * an operation waiting, switch the profile and only then release the lock, so that order of calls
 * matters.
 */
#include "core/storage/profile_data/watch_history_store.h"

#include "temp_local_storage.h"
#include "test_support.h"
#include "whole_number_cases.h"

#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::TempLocalStorage;

namespace {
const QString kP1 = QStringLiteral("p1");

// The name is derived from the id, so id 2 is listed as "Item 2" and a list can be checked by
// names alone. The timestamp is a QVariant so that a caller can store an integer, a real, a text
// or nothing.
QVariantMap entryWith(const QString &type, qint64 id, const QVariant &timestamp)
{
    QVariantMap m;
    m.insert(QStringLiteral("type"), type);
    m.insert(QStringLiteral("id"), id);
    m.insert(QStringLiteral("name"), QStringLiteral("Item %1").arg(id));
    m.insert(QStringLiteral("timestamp"), timestamp);
    return m;
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// content.
QStringList namesOf(const QList<QVariantMap> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out.append(e.value(QStringLiteral("name")).toString());
    return out;
}

// "<name>@<playlist>=<progress>" per entry, newest first ("-" for no playlist).
QString describe(const QList<QVariantMap> &entries)
{
    // Name and playlist go in with one arg() call, so a "%2" inside a name would not be replaced
    // by the playlist. An entry without a progress prints as 0, for example "Other@B=0".
    QStringList out;
    for (const auto &e : entries)
        out.append(QStringLiteral("%1@%2=%3")
                       .arg(e.value(QStringLiteral("name")).toString(),
                           e.value(QStringLiteral("playlist"), QStringLiteral("-")).toString())
                       .arg(e.value(QStringLiteral("progress")).toDouble()));
    return out.join(QStringLiteral(", "));
}

// A playlist word of the test rows: "-" none, "0" the entry that names none, else that playlist.
std::optional<QString> playlistWord(const QString &word)
{
    if (word == u"-")
        return std::nullopt;
    // "0" gives an optional that holds an empty string, which is not the same as nullopt: the
    // first names the entry without a playlist, the second says that the caller names nothing.
    return word == u"0" ? QString() : word;
}
} // namespace

class WatchHistoryStoreTest : public QObject {
    Q_OBJECT

private:
    // The store works on this storage and this clock after it is built: a later profile switch or
    // clock advance shows in its results. Both are therefore declared before it and must outlive
    // it.
    std::unique_ptr<TempLocalStorage> m_storage;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<WatchHistoryStore> m_history;

    Box &box() { return m_storage->box(box_names::watchHistory); }
    // A missing key and a value that is no map both come back as an empty map, so tests that care
    // about the record itself ask the box with contains() or keys().
    QVariantMap stored(const QString &key) { return box().get(key).value_or(QVariant()).toMap(); }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_unique<TempLocalStorage>();
        // Must come before the first use through "->": TempLocalStorage leaves its LocalStorage
        // null when the init failed. A failure here makes Qt Test skip the test function.
        QVERIFY(m_storage->ok());
        (*m_storage)->setActiveProfileScope(kP1);
        m_clock = std::make_unique<FakeClock>();
        m_history = std::make_unique<WatchHistoryStore>(**m_storage, *m_clock);
    }
    void cleanup()
    {
        // The store goes first because it uses the storage. Resetting the storage also closes the
        // shared store, so the next test or data row opens a new one in its own folder.
        m_history.reset();
        m_storage.reset();
    }

    void newEntryHasEveryField()
    {
        QVERIFY(runTask(m_history->addToHistory("series", 1234, "Ep", std::nullopt, "mkv", 42)).ok());
        const QVariantMap e = stored("p1|series_1234");
        QCOMPARE(e.value("type"), QVariant("series"));
        // The type is compared besides the value, because toLongLong() would also convert an int
        // or a numeric text and hide a change of the stored type.
        QCOMPARE(e.value("id").typeId(), QMetaType::LongLong);
        QCOMPARE(e.value("id").toLongLong(), 1234);
        // Two checks, since a key stored with a null value and a missing key both read as an
        // invalid QVariant. The poster must be there as null, while seriesId below is left out
        // when none is given.
        QVERIFY(e.contains("poster"));
        QVERIFY(!e.value("poster").isValid()); // stored null
        QCOMPARE(e.value("progress").typeId(), QMetaType::Double);
        QCOMPARE(e.value("lastPositionMs").toLongLong(), 0);
        QCOMPARE(e.value("durationMs").toLongLong(), 0);
        QCOMPARE(e.value("seriesId").toLongLong(), 42);
        QCOMPARE(e.value("timestamp").toLongLong(), m_clock->nowMsSinceEpoch());

        QVERIFY(runTask(m_history->addToHistory("movie", 7, "Film", std::nullopt, "mp4")).ok());
        QVERIFY(!stored("p1|movie_7").contains("seriesId"));
    }

    // A second add of the title keeps the playback state and the poster, and refreshes the rest.
    void secondAddKeepsProgress()
    {
        QVERIFY(runTask(m_history->addToHistory("movie", 7, "Film", QString("http://img/a.jpg"), "mp4")).ok());
        // The clock moves between the steps, so the last timestamp check passes only if the second
        // add wrote its own time and did not keep that of the first add or of the progress update.
        m_clock->advance(Millis(1000));
        QVERIFY(runTask(m_history->updateProgress("movie", 7, 0.5, 60000, 120000)).ok());
        m_clock->advance(Millis(1000));
        QVERIFY(runTask(m_history->addToHistory("movie", 7, "Film (2020)", std::nullopt, "mkv")).ok());
        const QVariantMap e = stored("p1|movie_7");
        QCOMPARE(e.value("name"), QVariant("Film (2020)"));
        QCOMPARE(e.value("ext"), QVariant("mkv"));
        // The second add passes no poster, so the stored one stays; name and extension were given
        // and are replaced.
        QCOMPARE(e.value("poster"), QVariant("http://img/a.jpg"));
        QCOMPARE(e.value("progress").toDouble(), 0.5);
        QCOMPARE(e.value("lastPositionMs").toLongLong(), 60000);
        QCOMPARE(e.value("durationMs").toLongLong(), 120000);
        QCOMPARE(e.value("timestamp").toLongLong(), m_clock->nowMsSinceEpoch());
    }

    void progressRules()
    {
        // Progress for a title that has no entry is not an error: the task ends ok and the box
        // stays as it was.
        QVERIFY(runTask(m_history->updateProgress("movie", 9, 0.3, 1000, 2000)).ok());
        QVERIFY(!box().contains("p1|movie_9")); // progress never creates an entry

        QVERIFY(runTask(m_history->addToHistory("movie", 9, "F", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(m_history->updateProgress("movie", 9, 0.25, 1000, 4000)).ok());
        // With the time moved on, the timestamp check below shows that a progress update also
        // makes the entry the most recent one.
        m_clock->advance(Millis(5000));
        QVERIFY(runTask(m_history->updateProgress("movie", 9, 0.5, 2000, 0)).ok());
        const QVariantMap e = stored("p1|movie_9");
        QCOMPARE(e.value("durationMs").toLongLong(), 4000); // 0: the stored duration stays
        QCOMPARE(e.value("lastPositionMs").toLongLong(), 2000);
        QCOMPARE(e.value("timestamp").toLongLong(), m_clock->nowMsSinceEpoch());
    }

    void patchDoesNotMoveTheEntry()
    {
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "A", std::nullopt, "mp4")).ok());
        // B is added 10 ms after A and the patch comes 10 ms later still. If the patch renewed A's
        // timestamp, the list would read A2, B instead of B, A2.
        m_clock->advance(Millis(10));
        QVERIFY(runTask(m_history->addToHistory("movie", 2, "B", std::nullopt, "mp4")).ok());
        const qint64 before = stored("p1|movie_1").value("timestamp").toLongLong();
        m_clock->advance(Millis(10));
        QVERIFY(runTask(m_history->patchHistoryMetadata("movie", 1, "A2", QString("p.jpg"))).ok());
        QCOMPARE(stored("p1|movie_1").value("timestamp").toLongLong(), before);
        QCOMPARE(stored("p1|movie_1").value("ext"), QVariant("mp4")); // no ext given: kept
        QCOMPARE(namesOf(m_history->getWatchHistory()), (QStringList {"B", "A2"}));
        // A patch of an unknown id ends ok and creates no entry, the same rule as for progress.
        QVERIFY(runTask(m_history->patchHistoryMetadata("movie", 3, "C")).ok());
        QVERIFY(!box().contains("p1|movie_3"));
    }

    void liveLeavesTheBoxUntouched_data()
    {
        // The numbers are the cases of the switch in the test; 3, the removal, is its default
        // branch.
        QTest::addColumn<int>("operation");
        QTest::addRow("add") << 0;
        QTest::addRow("progress") << 1;
        QTest::addRow("patch") << 2;
        QTest::addRow("remove") << 3;
    }
    void liveLeavesTheBoxUntouched()
    {
        QFETCH(int, operation);
        // The live record is put straight into the box because an add through the store would
        // write none. Its old timestamp and name let the comparison below notice a partial
        // rewrite.
        QVERIFY(runTask(box().put("p1|live_5", entryWith("live", 5, qlonglong(1)))).ok());
        const QVariantMap before = stored("p1|live_5");
        switch (operation) {
        case 0:
            QVERIFY(runTask(m_history->addToHistory("live", 5, "Ch", std::nullopt, "ts")).ok());
            break;
        case 1:
            QVERIFY(runTask(m_history->updateProgress("live", 5, 1.0, 1, 1)).ok());
            break;
        case 2:
            QVERIFY(runTask(m_history->patchHistoryMetadata("live", 5, "X")).ok());
            break;
        default:
            QVERIFY(runTask(m_history->removeFromHistory("live", 5)).ok());
        }
        // Comparing all keys catches a removed record as well as one added under another key; the
        // map comparison then catches a changed field.
        QCOMPARE(box().keys(), QStringList {"p1|live_5"});
        QCOMPARE(stored("p1|live_5"), before);
        QVERIFY(m_history->getWatchHistory().isEmpty()); // live entries are never listed
    }

    void withoutProfileNothingHappens()
    {
        (*m_storage)->setActiveProfileScope(std::nullopt);
        // With no active profile the operation ends ok rather than failing, and nothing is
        // written. The waiting read below likewise answers with an empty list and not with an
        // error.
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "A", std::nullopt, "mp4")).ok());
        QCOMPARE(box().size(), 0);
        QVERIFY(m_history->getWatchHistory().isEmpty());
        const auto async = runTask(m_history->getWatchHistoryAsync());
        QVERIFY(async.ok());
        QVERIFY(async.value->isEmpty());
    }

    void removeSeriesEpisode_data()
    {
        QTest::addColumn<int>("seriesId"); // -1: none
        QTest::addColumn<QStringList>("left");
        // Episodes 1 and 2 carry series id 42 and go together. Episode 3 belongs to 43, and the
        // movie whose own id is 42 stays because the type is compared too.
        QTest::addRow("series id 42 removes the group") << 42 << QStringList {"p1|movie_42", "p1|series_3"};
        QTest::addRow("no series id removes one episode")
            << -1 << QStringList {"p1|movie_42", "p1|series_2", "p1|series_3"};
        // Series id 0 counts as no series: only the named episode goes, as in the row without an
        // id.
        QTest::addRow("series id 0 removes one episode")
            << 0 << QStringList {"p1|movie_42", "p1|series_2", "p1|series_3"};
    }
    void removeSeriesEpisode()
    {
        QFETCH(int, seriesId);
        QFETCH(QStringList, left);
        QVERIFY(runTask(m_history->addToHistory("series", 1, "E1", std::nullopt, "mkv", 42)).ok());
        QVERIFY(runTask(m_history->addToHistory("series", 2, "E2", std::nullopt, "mkv", 42)).ok());
        QVERIFY(runTask(m_history->addToHistory("series", 3, "E3", std::nullopt, "mkv", 43)).ok());
        QVERIFY(runTask(m_history->addToHistory("movie", 42, "M", std::nullopt, "mkv")).ok());
        // Only the -1 of the data rows becomes nullopt; 0 is passed on as a real value so that the
        // store itself has to treat it as none.
        const auto sid = seriesId < 0 ? std::nullopt : std::optional<qint64>(seriesId);
        QVERIFY(runTask(m_history->removeFromHistory("series", 1, sid)).ok());
        // Compared without sorting here, so the expected lists are written in key order, which is
        // not the order in which the entries were added.
        QCOMPARE(box().keys(), left);
    }

    void groupRemovalsMatchTypeAndTruncatedIds()
    {
        QVERIFY(runTask(box().put("p1|movie_5", entryWith("movie", 5, qlonglong(1)))).ok());
        QVariantMap real = entryWith("movie", 6, qlonglong(2));
        // An id of 6.7 counts as 6 and is matched by the set {5, 6}. The series with id 5 and the
        // movie 5 of profile p2 share an id with the set but differ in type or profile, so they
        // stay.
        real.insert("id", 6.7); // read as a number and truncated
        QVERIFY(runTask(box().put("p1|movie_6", real)).ok());
        QVERIFY(runTask(box().put("p1|series_5", entryWith("series", 5, qlonglong(3)))).ok());
        QVERIFY(runTask(box().put("p2|movie_5", entryWith("movie", 5, qlonglong(4)))).ok());
        QVERIFY(runTask(m_history->removeMovieGroupFromHistory({5, 6})).ok());
        QCOMPARE(box().keys(), (QStringList {"p1|series_5", "p2|movie_5"}));
        // An empty set of ids is allowed and ends ok.
        QVERIFY(runTask(m_history->removeMovieGroupFromHistory({})).ok());
    }

    // Two playlists reuse the movie id 100824 for other films. Steps, one second apart: "add
    // <playlist> <name>" (a play's add; "-" knows no playlist, "_" is a space), "progress
    // <playlist> <fraction>" ("-": the caller names none, as the player does; "0": the entry that
    // names none), "patch <playlist> <name>".
    void entriesOfOneIdPerPlaylist_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // Progress that names no playlist goes to the entry played last: 0.46 comes after A's add
        // and lands on A, 0.84 comes after B's add and lands on B. The next row swaps the order,
        // so the result may not depend on which playlist was stored first.
        QTest::addRow("A first, then B") << "add A Jardin; progress - 0.46; add B Other; progress - 0.84"
                                         << "Other@B=0.84, Jardin@A=0.46";
        QTest::addRow("B first, then A") << "add B Other; progress - 0.84; add A Jardin; progress - 0.46"
                                         << "Jardin@A=0.46, Other@B=0.84";
        // Both adds come before any progress, so the entry played last would be B for the first
        // update. Only the playlist named in the step can bring 0.46 to A.
        QTest::addRow("progress named by its playlist") << "add A Jardin; add B Other; progress A 0.46; progress B 0.84"
                                                        << "Other@B=0.84, Jardin@A=0.46";
        // The old entry names no playlist but has another title, so B's add leaves it alone and
        // makes its own entry.
        QTest::addRow("old entry of another title") << "add - Jardin; progress - 0.46; add B Other; progress - 0.84"
                                                    << "Other@B=0.84, Jardin@-=0.46";
        // "Jardin" and "Jardin (2019)" count as one title, so B's add takes over the old entry: it
        // gains the playlist and the new name and keeps its 0.46.
        QTest::addRow("old entry of the same title") << "add - Jardin; progress - 0.46; add B Jardin_(2019)"
                                                     << "Jardin (2019)@B=0.46";
        // A name made of the word Movie and the id tells nothing about the title, so B's add takes
        // this entry over, progress included, although the names differ.
        QTest::addRow("old entry that names nothing") << "add - Movie_100824; progress - 0.46; add B Other"
                                                      << "Other@B=0.46";
        // Within one playlist the id decides: a new title renames the entry instead of adding a
        // second one.
        QTest::addRow("same playlist twice") << "add A Jardin; progress - 0.46; add A Le_Jardin; progress A 0.5"
                                             << "Le Jardin@A=0.5";
        // It takes the entry by its title and leaves the playlist the entry names.
        QTest::addRow("a play of no known playlist takes the title's entry")
            << "add A Jardin; progress - 0.46; add B Other; add - Jardin; progress - 0.6"
            << "Jardin@A=0.6, Other@B=0";
        // Neither a playlist nor the title leads to A's entry here, so the add makes a separate
        // entry that starts at progress 0.
        QTest::addRow("a play of no known playlist and another title") << "add A Jardin; progress - 0.46; add - Other"
                                                                       << "Other@-=0, Jardin@A=0.46";
        // The "0" step reaches Jardin although Other was added later, and the update moves Jardin
        // to the front of the list.
        QTest::addRow("progress of the entry naming none") << "add - Jardin; add B Other; progress 0 0.3"
                                                           << "Jardin@-=0.3, Other@B=0";
        // The patch renames A's entry but keeps its time, so B's later entry stays first.
        QTest::addRow("patch under a playlist") << "add A Jardin; add B Other; patch A Jardin_(2019)"
                                                << "Other@B=0, Jardin (2019)@A=0";
    }
    void entriesOfOneIdPerPlaylist()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        for (const QString &step : steps.split(QStringLiteral("; "))) {
            // Advancing before every step gives each one its own timestamp, which keeps the
            // newest-first order free of ties.
            m_clock->advance(Millis(1000));
            const QStringList words = step.split(u' ');
            const std::optional<QString> playlist = playlistWord(words.at(1));
            // A step is cut at single spaces into three words, so a name can't hold a space
            // itself: "Le_Jardin" becomes "Le Jardin". For a progress step the same word is the
            // fraction.
            const QString text = QString(words.at(2)).replace(u'_', u' ');
            if (words.at(0) == u"add")
                QVERIFY(
                    runTask(m_history->addToHistory("movie", 100824, text, std::nullopt, "mkv", std::nullopt, playlist))
                        .ok());
            else if (words.at(0) == u"progress")
                QVERIFY(
                    runTask(m_history->updateProgress("movie", 100824, text.toDouble(), 1000, 2000, playlist)).ok());
            else
                QVERIFY(runTask(
                    m_history->patchHistoryMetadata("movie", 100824, text, std::nullopt, std::nullopt, playlist))
                            .ok());
        }
        QCOMPARE(describe(m_history->getWatchHistory()), expected);
    }

    // Stored under "p1|movie_5": A's film (newest), then B's, an old entry of the title "Jardin"
    // and an old one of "Other", every one under the id 5; series entries the same under the
    // show 5.
    void removalsTakeOnlyTheNamedPlaylists_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("left");
        // The group rows run for both types, since movies and series go through different removal
        // methods that must follow the same playlist rules.
        for (const char *type : {"movie", "series"}) {
            // A's entry goes by its playlist and the old "Jardin" by the title test. B's entry
            // names another playlist and the old "Other" fails the title test, so both stay.
            QTest::addRow("%s group of A", type) << type << "group A"
                                                 << "Other@B=0, Other@-=0";
            QTest::addRow("%s group of B", type) << type << "group B"
                                                 << "Jardin@A=0, Other@-=0";
            // Without a playlist there is nothing to tell the entries apart by, so all four with
            // the id go and the list is empty.
            QTest::addRow("%s group without a playlist", type) << type << "group -"
                                                               << "";
            // No entry names C, yet the old "Jardin" still goes, because the title test applies to
            // entries that name no playlist.
            QTest::addRow("%s group of a third playlist", type) << type << "group C"
                                                                << "Jardin@A=0, Other@B=0, Other@-=0";
        }
        // Removing a single movie under a playlist takes that playlist's entry alone; both entries
        // without a playlist stay.
        QTest::addRow("movie of B") << "movie"
                                    << "remove B"
                                    << "Jardin@A=0, Jardin@-=0, Other@-=0";
        // The empty playlist matches both old entries, whatever their titles, and neither A's nor
        // B's.
        QTest::addRow("movie naming none") << "movie"
                                           << "remove 0"
                                           << "Jardin@A=0, Other@B=0";
        // The series id makes this a removal of the whole show. No title test is passed along, so
        // both entries that name no playlist go with A's, and only B's is left.
        QTest::addRow("episode of A removes A's show") << "series"
                                                       << "remove A"
                                                       << "Other@B=0";
    }
    void removalsTakeOnlyTheNamedPlaylists()
    {
        QFETCH(QString, type);
        QFETCH(QString, operation);
        QFETCH(QString, left);
        // Writes the record directly, because the test needs given key suffixes: "@B" for type
        // movie makes "p1|movie_5@B". The time is chosen per record and decides its place in the
        // list.
        const auto put
            = [&](const QString &key, const QString &name, const std::optional<QString> &playlist, qint64 time) {
                  QVariantMap e = entryWith(type, 5, time);
                  e.insert("name", name);
                  e.insert("seriesId", 5);
                  e.insert("progress", 0.0);
                  // An old entry has no playlist key at all, rather than one with a null or empty
                  // value.
                  if (playlist)
                      e.insert("playlist", *playlist);
                  return runTask(box().put("p1|" + type + "_5" + key, e)).ok();
              };
        // The times run from 4 down to 1, so the list shows the records in the order written here,
        // and the expected texts of the rows rely on that.
        QVERIFY(put("", "Jardin", QString("A"), 4));
        QVERIFY(put("@B", "Other", QString("B"), 3));
        QVERIFY(put("@", "Jardin", std::nullopt, 2));
        QVERIFY(put("@#2", "Other", std::nullopt, 1));
        const QStringList words = operation.split(u' ');
        const std::optional<QString> playlist = playlistWord(words.at(1));
        // Old entries are the group's title when named "Jardin", A's film.
        const HistoryTitleTest isJardin
            = [](const QVariantMap &entry) { return entry.value("name").toString() == u"Jardin"; };
        // The single removal takes a series id for episodes only, and 5 is the seriesId that each
        // record above carries. The two group removals below also get the title test.
        if (words.at(0) == u"remove")
            QVERIFY(runTask(m_history->removeFromHistory(
                                type, 5, type == u"series" ? std::optional<qint64>(5) : std::nullopt, playlist))
                        .ok());
        else if (type == u"movie")
            QVERIFY(runTask(m_history->removeMovieGroupFromHistory({5}, playlist, isJardin)).ok());
        else
            QVERIFY(runTask(m_history->removeSeriesGroupFromHistory({5}, playlist, isJardin)).ok());
        QCOMPARE(describe(m_history->getWatchHistory()), left);
    }

    void clearingMatchesTheWholePrefix()
    {
        // "p10" begins with "p1", so a match on the bare profile id would clear it as well; the
        // "|" has to be part of the prefix. All four records hold the same map, since clearing
        // goes by the key.
        for (const char *key : {"p1|movie_1", "p10|movie_1", "p1|series_2", "p2|movie_3"})
            QVERIFY(runTask(box().put(key, entryWith("movie", 1, qlonglong(1)))).ok());
        QVERIFY(runTask(m_history->clearWatchHistoryForProfile("p1")).ok());
        QCOMPARE(box().keys(), (QStringList {"p10|movie_1", "p2|movie_3"}));
        // An empty profile id clears nothing, so the two records that are left must still be
        // there.
        QVERIFY(runTask(m_history->clearWatchHistoryForProfile("")).ok());
        QCOMPARE(box().size(), 2);
        (*m_storage)->setActiveProfileScope(QStringLiteral("p2"));
        QVERIFY(runTask(m_history->clearHistory()).ok());
        QCOMPARE(box().keys(), QStringList {"p10|movie_1"});
    }

    void listIsNewestFirst()
    {
        QVERIFY(runTask(box().put("p1|movie_1", entryWith("movie", 1, qlonglong(300)))).ok());
        QVERIFY(runTask(box().put("p1|movie_2", entryWith("movie", 2, qlonglong(900)))).ok());
        // The timestamp key is removed altogether. Such an entry is still listed, and comes last
        // here as if its time were 0.
        QVariantMap noTime = entryWith("movie", 3, QVariant());
        noTime.remove("timestamp");
        QVERIFY(runTask(box().put("p1|movie_3", noTime)).ok());
        QVERIFY(runTask(box().put("p1|series_0", entryWith("series", 0, qlonglong(600)))).ok());
        // With 1000 this is the newest record of the box, so it would head the list if another
        // profile's entries were let in.
        QVERIFY(runTask(box().put("p2|movie_9", entryWith("movie", 9, qlonglong(1000)))).ok());
        QCOMPARE(namesOf(m_history->getWatchHistory()), (QStringList {"Item 2", "Item 0", "Item 1", "Item 3"}));
        const auto async = runTask(m_history->getWatchHistoryAsync());
        QVERIFY(async.ok());
        QCOMPARE(namesOf(*async.value), namesOf(m_history->getWatchHistory()));
    }

    // A real timestamp sorts by its whole part; one that no whole number holds counts as 0,
    // between an entry of 1 and one of -1.
    void realTimestampSortsByItsWholePart_data()
    {
        QTest::addColumn<double>("timestamp");
        QTest::addColumn<QStringList>("names");
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            const qint64 key = c.whole.value_or(0);
            // Item 2 carries the tested time between Item 1 at 1 and Item 3 at -1. A whole part of
            // 2 puts it first, one of -2 puts it last, and 0 leaves it in the middle.
            QTest::addRow("%s", c.name) << c.number
                                        << (key > 1           ? QStringList {"Item 2", "Item 1", "Item 3"}
                                                   : key < -1 ? QStringList {"Item 1", "Item 3", "Item 2"}
                                                              : QStringList {"Item 1", "Item 2", "Item 3"});
        }
    }
    void realTimestampSortsByItsWholePart()
    {
        QFETCH(double, timestamp);
        QFETCH(QStringList, names);
        QVERIFY(runTask(box().put("p1|movie_1", entryWith("movie", 1, qlonglong(1)))).ok());
        // Passed on as a double, so the box holds a real and the store has to do the conversion
        // when it sorts.
        QVERIFY(runTask(box().put("p1|movie_2", entryWith("movie", 2, timestamp))).ok());
        QVERIFY(runTask(box().put("p1|movie_3", entryWith("movie", 3, qlonglong(-1)))).ok());
        QCOMPARE(namesOf(m_history->getWatchHistory()), names);
    }

    // One unreadable record, or one with a timestamp of the wrong kind, must not empty the
    // whole list.
    void unreadableEntryIsPassedOver()
    {
        QVERIFY(runTask(box().put("p1|movie_1", entryWith("movie", 1, qlonglong(300)))).ok());
        QVERIFY(runTask(box().put("p1|movie_2", QStringLiteral("not a map"))).ok());
        QVERIFY(runTask(box().put("p1|movie_3", entryWith("movie", 3, QStringLiteral("yesterday")))).ok());
        QVERIFY(runTask(box().put("p1|movie_4", entryWith("movie", 4, 500.9))).ok());
        const WatchHistoryRead read = m_history->collectWatchHistory();
        QVERIFY(read.readable);
        // Only the text that is no map counts as skipped. The entry dated "yesterday" is kept and
        // sorts as 0, behind 300, while 500.9 sorts as 500 and comes first.
        QCOMPARE(read.skipped, 1);
        QCOMPARE(namesOf(read.entries), (QStringList {"Item 4", "Item 1", "Item 3"}));
    }

    void historyThatCannotBeReadIsFlagged()
    {
        // This is the profile's only record, so nothing could be read. That differs from the test
        // above, where one bad record among good ones leaves the history readable.
        QVERIFY(runTask(box().put("p1|movie_2", QStringLiteral("not a map"))).ok());
        QVERIFY(!m_history->collectWatchHistory().readable);
        // The plain list is empty in this case as well, so a caller that must tell a broken
        // history from an empty one has to ask collectWatchHistory().
        QVERIFY(m_history->getWatchHistory().isEmpty());
        (*m_storage)->setActiveProfileScope(QStringLiteral("p9")); // no records: an empty history
        QVERIFY(m_history->collectWatchHistory().readable);
    }

    // A store bound to a view keeps working on its profile whatever profile is open.
    void viewStoreStaysOnItsProfile()
    {
        // The target names p2 while p1 is the active profile. The other store must write and list
        // under p2, and m_history, which follows the active profile, must see none of it.
        const WatchHistoryStore other(ProfileTarget(**m_storage, (*m_storage)->forProfile("p2")), *m_clock);
        QVERIFY(runTask(other.addToHistory("movie", 1, "Theirs", std::nullopt, "mp4")).ok());
        QVERIFY(box().contains("p2|movie_1"));
        QVERIFY(m_history->getWatchHistory().isEmpty());
        QCOMPARE(namesOf(other.getWatchHistory()), QStringList {"Theirs"});
    }

    // A change that waits for the lock while the viewer switches profile is written to the
    // profile that was open when it was asked for.
    void waitingChangeStaysWithItsProfile_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("p1Keys");
        QTest::addRow("add") << 0 << QStringList {"p1|movie_1", "p1|movie_2", "p1|series_5"};
        // Progress and patch leave the keys of p1 as they are, so the test also reads the changed
        // field for these two rows.
        QTest::addRow("progress") << 1 << QStringList {"p1|movie_1", "p1|series_5"};
        QTest::addRow("patch") << 2 << QStringList {"p1|movie_1", "p1|series_5"};
        QTest::addRow("remove") << 3 << QStringList {"p1|series_5"};
        QTest::addRow("remove movie group") << 4 << QStringList {"p1|series_5"};
        // The group id 9 is the seriesId of episode 5, not its own id, and it does not touch the
        // movie.
        QTest::addRow("remove series group") << 5 << QStringList {"p1|movie_1"};
        QTest::addRow("clear") << 6 << QStringList {};
    }
    void waitingChangeStaysWithItsProfile()
    {
        QFETCH(int, op);
        QFETCH(QStringList, p1Keys);
        // Both profiles get the same two keys, movie_1 and series_5. An operation that ran on the
        // wrong profile would therefore find a record to change there and be noticed.
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "Mine", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(m_history->addToHistory("series", 5, "Ep", std::nullopt, "mkv", 9)).ok());
        (*m_storage)->setActiveProfileScope(QStringLiteral("p2"));
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "Theirs", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(m_history->addToHistory("series", 5, "Their ep", std::nullopt, "mkv", 9)).ok());
        (*m_storage)->setActiveProfileScope(kP1);
        const QVariantMap p2Movie = stored("p2|movie_1");

        // The guard lives outside the coroutine that takes the lock, so the lock stays held after
        // runTask returns. The lambda gets its pointers as parameters and captures nothing,
        // because a coroutine's captures die with the temporary lambda object while its parameters
        // are kept in the coroutine frame.
        auto held = std::make_unique<AsyncMutex::Guard>();
        runTask([](LocalStorage *s, AsyncMutex::Guard *g) -> QCoro::Task<> { *g = co_await s->historyLock().lock(); }(
                                                              m_storage->get(), held.get()));
        // This lambda is no coroutine; it only returns the store's task, so its captures are not
        // needed later. A QCoro task starts running when it is called, so the operation is already
        // queued on the lock here.
        QCoro::Task<> pending = [&]() -> QCoro::Task<> {
            switch (op) {
            case 0:
                return m_history->addToHistory("movie", 2, "New", std::nullopt, "mp4");
            case 1:
                return m_history->updateProgress("movie", 1, 0.5, 50, 100);
            case 2:
                return m_history->patchHistoryMetadata("movie", 1, "Renamed");
            case 3:
                return m_history->removeFromHistory("movie", 1);
            case 4:
                return m_history->removeMovieGroupFromHistory(QSet<qint64> {1});
            case 5:
                return m_history->removeSeriesGroupFromHistory(QSet<qint64> {9});
            default:
                return m_history->clearHistory();
            }
        }();
        // Shows that the operation was asked for under p1 and is still waiting. Without this check
        // the switch below could come after the work was done and prove nothing.
        QCOMPARE((*m_storage)->historyLock().waiting(), 1);
        (*m_storage)->setActiveProfileScope(QStringLiteral("p2"));
        held->release();
        QVERIFY(runTask(std::move(pending)).ok());

        QStringList keys = box().keysWithPrefix("p1|");
        keys.sort();
        QCOMPARE(keys, p1Keys);
        // Two keys and an unchanged movie record show that nothing was added to, removed from or
        // written over in p2.
        QCOMPARE(box().keysWithPrefix("p2|").size(), 2);
        QCOMPARE(stored("p2|movie_1"), p2Movie);
        if (op == 1)
            QCOMPARE(stored("p1|movie_1").value("lastPositionMs").toLongLong(), 50);
        if (op == 2)
            QCOMPARE(stored("p1|movie_1").value("name").toString(), QStringLiteral("Renamed"));
    }

    // A read asked for before a switch answers the list of the profile it was asked on.
    void waitingReadStaysWithItsProfile()
    {
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "Mine", std::nullopt, "mp4")).ok());
        auto held = std::make_unique<AsyncMutex::Guard>();
        runTask([](LocalStorage *s, AsyncMutex::Guard *g) -> QCoro::Task<> { *g = co_await s->historyLock().lock(); }(
                                                              m_storage->get(), held.get()));
        // The read is asked for on p1 and waits for the lock. It runs after the switch to p2,
        // which has no records, so reading the profile then active would give an empty list
        // instead of "Mine".
        auto read = m_history->getWatchHistoryAsync();
        (*m_storage)->setActiveProfileScope(QStringLiteral("p2"));
        held->release();
        const auto result = runTask(std::move(read));
        QVERIFY(result.ok());
        QCOMPARE(namesOf(*result.value), QStringList {"Mine"});
    }

    // Operations queue on the history lock in the order they asked for it.
    void operationsWaitForTheLockInOrder()
    {
        QVERIFY(runTask(m_history->addToHistory("movie", 1, "A", std::nullopt, "mp4")).ok());
        auto held = std::make_unique<AsyncMutex::Guard>();
        runTask([](LocalStorage *s, AsyncMutex::Guard *g) -> QCoro::Task<> { *g = co_await s->historyLock().lock(); }(
                                                              m_storage->get(), held.get()));
        QVERIFY((*m_storage)->historyLock().isLocked());
        // Both coroutines below write to this list through a pointer, so it must live until they
        // have finished.
        QStringList order;
        auto progress = [](const WatchHistoryStore *h, QStringList *log) -> QCoro::Task<> {
            co_await h->updateProgress("movie", 1, 0.5, 5, 10);
            log->append("progress");
        }(m_history.get(), &order);
        auto read = [](const WatchHistoryStore *h, QStringList *log) -> QCoro::Task<> {
            const auto list = co_await h->getWatchHistoryAsync();
            // The progress shows which state was read: 0.5 means that the update queued earlier
            // was already stored, while a read that overtook it would log "read 0".
            log->append(QStringLiteral("read %1").arg(list.value(0).value("progress").toDouble()));
        }(m_history.get(), &order);
        QCOMPARE((*m_storage)->historyLock().waiting(), 2);
        QVERIFY(order.isEmpty());
        held->release();
        // QTRY_COMPARE runs the event loop until the lists match or its time is up, since the
        // waiting coroutines need not have finished when release() returns.
        QTRY_COMPARE(order, (QStringList {"progress", "read 0.5"}));
    }
};

// A QCoreApplication is enough: it gives the event loop for the coroutines without a display. The
// moc file is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(WatchHistoryStoreTest)
#include "tst_watch_history_store.moc"
