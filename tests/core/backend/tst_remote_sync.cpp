/*
 * Drives the synchronisation of viewer profiles between a device's local stores and an account
 * that can be told to delay or refuse requests. A test prepares local and account data, starts a
 * push, pull, merge or flush on `f.sync`, and then compares three things: the requests the account
 * saw, the lists each side holds, and the set of profiles marked dirty. Tasks started but not yet
 * awaited let several operations overlap, with a scripted delay holding the first one open. The
 * fixture is shared by the whole class but opened and closed around each test row, so no state is
 * meant to pass from one row to the next.
 */
#include "account_sync_fixture.h"
#include "catalog_fixture_files.h"
#include "history_entry_rows.h"
#include "log_capture.h"

#include "core/preferences/preference_sync_state.h"
#include "core/utils/json.h"

#include <QtTest>

#include <cmath>
#include <vector>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

QList<BackendFavorite> favoritesOf(const QString &type, const QString &id)
{
    return {BackendFavorite {type, id}};
}

QList<BackendHistoryEntry> historyOf(const QString &type, const QString &id, qint64 positionSeconds)
{
    BackendHistoryEntry entry;
    entry.type = type;
    entry.itemId = id;
    entry.positionSeconds = positionSeconds;
    entry.durationSeconds = 600;
    // The fixed time is exactly one day after the base time used by putWatches(), which makes this
    // account entry newer than a local entry stored at that base.
    entry.watchedAt = QDateTime(QDate(2026, 1, 10), QTime(20, 0), Qt::UTC);
    return {entry};
}

// Entries of the movie id 7 in the device's profile p1: "<playlist>:<name>:<minutes after
// 2026-01-09 20:00>:<progress>", separated by ", ", each ten minutes long.
void putWatches(AccountSyncFixture &device, const QString &rows)
{
    const qint64 start = QDateTime(QDate(2026, 1, 9), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch();
    Box &box = *testing::CatalogFixtureFiles::box(device.storage(), box_names::watchHistory);
    // Splitting needs the exact separator of comma and one space. "A:Jardin:10:0.46" gives
    // playlist A, name Jardin, a timestamp of start + 600000 ms and progress 0.46.
    for (const QString &row : rows.split(QStringLiteral(", "))) {
        const QStringList part = row.split(u':');
        const double progress = part.at(3).toDouble();
        // Rounding matters because the product is a floating-point number that a plain cast would
        // truncate: 0.46 * 600000 has to become 276000, not one less. The fractions used by the
        // tests also give whole seconds (276, 504, 150), so a position counted in seconds loses
        // nothing.
        const QVariantMap entry {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("id"), 7},
            {QStringLiteral("name"), part.at(1)}, {QStringLiteral("playlist"), part.at(0)},
            {QStringLiteral("timestamp"), start + part.at(2).toLongLong() * 60000},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("lastPositionMs"), qlonglong(std::llround(progress * 600000))},
            {QStringLiteral("durationMs"), qlonglong(600000)}};
        // The key is requested inside the loop, once the earlier rows are already in the box,
        // because rows may share the id 7 and differ only in their playlist.
        box.putNow(history_slots::freeKey(box, QStringLiteral("p1|"), QStringLiteral("movie"), 7, part.at(0)), entry);
    }
}

QList<BackendPreference> preferenceOf(const QString &key, const QString &value)
{
    return {BackendPreference {key, value, {}}};
}

// The "value" of `key` in a stored preference list, or of `field` of each object of a list.
QStringList fieldValues(const QByteArray &list, const char *field, const char *whereKey = nullptr)
{
    QStringList out;
    const auto doc = json::parse(list);
    // Unreadable text and anything but an array give an empty list instead of an error, so a
    // comparison with a non-empty expectation fails at the caller.
    if (!doc || !doc->IsArray())
        return out;
    for (const auto &item : doc->GetArray()) {
        if (!item.IsObject())
            continue;
        // With `whereKey` the objects act as key/value pairs: ("value", "genre_affinity") returns
        // the value of that one preference. Without it each object contributes its `field`.
        if (whereKey && json::string(json::member(item, "key")) != QLatin1String(whereKey))
            continue;
        out.append(backend_json::textOf(json::member(item, field)));
    }
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just once per function, so each
// row starts with a freshly opened fixture, a signed-in session and one half-watched movie.
class RemoteSyncTest : public QObject {
    Q_OBJECT

private:
    AccountSyncFixture f;

    // Starts the upload that belongs to `kind` and hands back its task. The same word is also the
    // last segment of the request path and the name of the account's list, so the data rows can
    // use one string for all three. A word other than "history" or "preferences" selects the
    // favourites.
    QCoro::Task<> push(const QString &kind)
    {
        // Preferences are left out so that a history push counts as one kind of request.
        if (kind == QLatin1String("history"))
            return f.sync->pushHistoryForActiveProfile(/*includePreferences=*/false);
        if (kind == QLatin1String("preferences"))
            return f.sync->pushPreferencesForActiveProfile();
        return f.sync->pushFavoritesForActiveProfile();
    }
    // A local change of the open profile's preferences or favourites, different for each `n`.
    bool change(const QString &kind, int n)
    {
        // The number ends up in the stored value, which lets a test tell which change was uploaded
        // last: n = 5 gives {"drama":5} here, or the favourite with id 105 below.
        if (kind == QLatin1String("preferences"))
            return runTask(f.storage().setGenreAffinity(QStringLiteral("{\"drama\":%1}").arg(n))).ok();
        return runTask(FavoritesStore(f.storage()).addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 100 + n}))
            .ok();
    }
    // Stores a movie and then its progress at 300000 of 600000 ms, which is 0.5. The order
    // matters, as the progress belongs to the entry added first; if adding fails, the progress is
    // not attempted.
    bool watchMovie(const QString &profileId, qint64 id)
    {
        const WatchHistoryStore store = f.history(profileId);
        return runTask(store.addToHistory(
                           QStringLiteral("movie"), id, QStringLiteral("Film"), std::nullopt, QStringLiteral("mp4")))
                   .ok()
            && runTask(store.updateProgress(QStringLiteral("movie"), id, 0.5, 300000, 600000)).ok();
    }
    // Builds "<type>_<id>" strings and sorts them, so the comparison does not depend on the order
    // the store returns. The sort is by text: "movie_42" comes before "movie_7".
    QStringList historyKeys(const QString &profileId)
    {
        QStringList keys;
        for (const QVariantMap &e : f.history(profileId).getWatchHistory())
            keys.append(e.value("type").toString() + QLatin1Char('_') + e.value("id").toString());
        keys.sort();
        return keys;
    }

private Q_SLOTS:
    void init()
    {
        // Each step builds on the one before: an open fixture, a session, the linked profile p1 as
        // the open profile, then an entry for movie 7 in it. Tests that need a history of their
        // own clear this entry first.
        QVERIFY(f.open());
        QVERIFY(f.signIn());
        QVERIFY(f.openLinked(QStringLiteral("p1")));
        QVERIFY(watchMovie(QStringLiteral("p1"), 7));
    }
    void cleanup() { f.close(); }

    // The history is sent only when a position or a duration changed since the last upload.
    void historyUploadSkipsUnchangedLists_data()
    {
        QTest::addColumn<QString>("between");
        // The total after two pushes: 1 means the second was skipped, 2 means it was sent.
        QTest::addColumn<int>("puts");
        QTest::addRow("nothing changed") << "nothing" << 1;
        QTest::addRow("only the watch time changed") << "time" << 1;
        QTest::addRow("a position changed") << "position" << 2;
        // The list is unchanged here, yet it is sent again: what the service remembers of its last
        // upload does not outlive restartService().
        QTest::addRow("the application restarted") << "restart" << 2;
    }
    void historyUploadSkipsUnchangedLists()
    {
        QFETCH(QString, between);
        QFETCH(int, puts);
        QVERIFY(runTask(f.sync->pushHistoryForActiveProfile(false)).ok());
        QCOMPARE(f.puts("history"), 1);

        if (between == QLatin1String("time")) {
            // Saving the same position and duration with a clock one day ahead changes nothing but
            // the timestamp.
            FakeClock later(QDateTime::currentDateTime().addDays(1));
            const auto before = f.history("p1").getWatchHistory().first().value("timestamp");
            QVERIFY(runTask(f.history("p1", later).updateProgress("movie", 7, 0.5, 300000, 600000)).ok());
            // Guards the row itself: had the timestamp stayed the same, this case would be no
            // different from "nothing changed".
            QVERIFY(f.history("p1").getWatchHistory().first().value("timestamp") != before);
        } else if (between == QLatin1String("position")) {
            QVERIFY(runTask(f.history("p1").updateProgress("movie", 7, 0.6, 360000, 600000)).ok());
        } else if (between == QLatin1String("restart")) {
            f.restartService();
        }
        QVERIFY(runTask(f.sync->pushHistoryForActiveProfile(false)).ok());
        QCOMPARE(f.puts("history"), puts);
        // Holds for each row, whether the second push was skipped or sent: the account still lists
        // the one movie.
        QCOMPARE(fieldValues(f.account->syncList(kDemoEmail, kDemoProfile, "history"), "item_id"), QStringList {"7"});
    }

    // A call while the history upload runs shares it; with preferences it then pushes them.
    void historyUploadIsSingleFlight()
    {
        // The delay keeps the first upload running while the two other calls arrive.
        f.account->script("PUT /profiles/demo-profile/history", FaultSwitch::delayed(300));
        auto first = f.sync->pushHistoryForActiveProfile(false);
        auto second = f.sync->pushHistoryForActiveProfile(false);
        auto third = f.sync->pushHistoryForActiveProfile(true);
        // The second task is awaited before the first. It can end only with the shared request, so
        // the count of 1 shows that it started none of its own.
        QVERIFY(runTask(std::move(second)).ok());
        QCOMPARE(f.puts("history"), 1);
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(third)).ok());
        QCOMPARE(f.puts("history"), 1);
        // Comes from the third call alone, the one that asked for preferences; the two others
        // passed false.
        QCOMPARE(f.puts("preferences"), 1);
    }

    // Changes made while an upload runs cost one more upload, which carries the last of them;
    // every caller's future completes once that upload is done.
    void burstCostsAtMostOneMoreUpload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("preferences") << "preferences";
        QTest::addRow("favourites") << "favorites";
    }
    void burstCostsAtMostOneMoreUpload()
    {
        QFETCH(QString, kind);
        // Holds the first upload open long enough for the five changes below to fall inside it.
        f.account->script("PUT /profiles/demo-profile/" + kind, FaultSwitch::delayed(250));
        QVERIFY(change(kind, 0));
        auto first = push(kind);
        // Waits until the account has received the first request. A change made earlier could
        // still be part of that upload, and the count of two below would no longer prove anything.
        QVERIFY(QTest::qWaitFor([&] { return f.puts(kind) == 1; }));
        std::vector<QCoro::Task<>> burst;
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(change(kind, n));
            // The tasks are kept rather than awaited, so all five calls are pending together while
            // the first upload runs.
            burst.push_back(push(kind));
        }
        QVERIFY(runTask(std::move(first)).ok());
        // Already 2 when only the first task has been awaited: the first caller also waits for the
        // follow-up upload, not just for its own request.
        QCOMPARE(f.puts(kind), 2);
        for (auto &task : burst)
            QVERIFY(runTask(std::move(task)).ok());
        QCOMPARE(f.puts(kind), 2);

        const QByteArray stored = f.account->syncList(kDemoEmail, kDemoProfile, kind);
        // The last change is n = 5, so the account must hold {"drama":5}, or a favourites list
        // containing the id 105.
        if (kind == QLatin1String("preferences"))
            QCOMPARE(fieldValues(stored, "value", "genre_affinity"), QStringList {"{\"drama\":5}"});
        else
            QVERIFY(fieldValues(stored, "item_id").contains("105"));
        QVERIFY(f.dirty().isEmpty());
    }

    // A failed upload marks the profile dirty and keeps no signature: the next call sends again.
    void failedUploadMarksDirtyAndRetries_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty string means that no line at all may be logged in the captured category; only
        // the history row expects one.
        QTest::addColumn<QString>("logged");
        QTest::addRow("history") << "history"
                                 << QString::fromUtf8("[Sync] pushHistoryForActiveProfile failed \u2014 marked dirty: "
                                                      "status 500");
        QTest::addRow("preferences") << "preferences" << QString();
        QTest::addRow("favourites") << "favorites" << QString();
    }
    void failedUploadMarksDirtyAndRetries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        LogCapture log({"orvanel.sync"});
        // The fault applies to one request, so the second push of the same test gets through.
        f.account->script("PUT /profiles/demo-profile/" + kind, FaultSwitch::withStatus(500).times(1));
        // The task ends without an error although the upload was refused. A caller of these pushes
        // learns of the failure through the dirty set, not through the result.
        QVERIFY(runTask(push(kind)).ok());
        QCOMPARE(f.dirty(), QSet<QString> {"p1"});
        if (logged.isEmpty())
            QCOMPARE(log.lines(), QStringList());
        else
            QCOMPARE(log.lines(), QStringList {logged});

        QVERIFY(runTask(push(kind)).ok());
        // Nothing changed between the two calls. Had the refused upload been remembered as sent,
        // the second call would have been skipped and the count would have stayed at 1.
        QCOMPARE(f.puts(kind), 2);
    }

    // When a profile joins or leaves the dirty set.
    void dirtySetFollowsEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("dirty");
        QTest::addRow("history upload without session") << "historySignedOut" << QStringList {"p1"};
        // Unlike the history upload above, preference and favourites uploads attempted without a
        // session leave no mark.
        QTest::addRow("preference upload without session") << "preferencesSignedOut" << QStringList {};
        QTest::addRow("favourites upload without session") << "favoritesSignedOut" << QStringList {};
        QTest::addRow("history upload of an unlinked profile") << "historyUnlinked" << QStringList {};
        QTest::addRow("snapshot upload fails") << "snapshotFails" << QStringList {"p1"};
        QTest::addRow("snapshot upload succeeds") << "snapshotSucceeds" << QStringList {};
        QTest::addRow("account clear fails") << "clearFails" << QStringList {"p1"};
        QTest::addRow("flush meets a deleted profile") << "flushDeleted" << QStringList {};
        QTest::addRow("flush meets an unlinked profile") << "flushUnlinked" << QStringList {};
    }
    void dirtySetFollowsEvents()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, dirty);
        const ViewerProfile p1 = *f.storage().getViewerProfile("p1");
        // Drops the requests made during the setup, so that exchanges() shows just those caused by
        // the event.
        f.account->clearLog();
        if (event == QLatin1String("historySignedOut")) {
            QVERIFY(f.signOut());
            QVERIFY(runTask(f.sync->pushHistoryForActiveProfile()).ok());
        } else if (event == QLatin1String("preferencesSignedOut")) {
            QVERIFY(f.signOut());
            QVERIFY(runTask(f.sync->pushPreferencesForActiveProfile()).ok());
        } else if (event == QLatin1String("favoritesSignedOut")) {
            QVERIFY(f.signOut());
            QVERIFY(runTask(f.sync->pushFavoritesForActiveProfile()).ok());
        } else if (event == QLatin1String("historyUnlinked")) {
            // Signed out as in the first case, which leaves the missing account link as the reason
            // why no mark is set.
            QVERIFY(f.signOut());
            QVERIFY(f.store(AccountSyncFixture::profile("u1")));
            f.storage().setActiveProfileScope(QStringLiteral("u1"));
            QVERIFY(runTask(f.sync->pushHistoryForActiveProfile()).ok());
        } else if (event == QLatin1String("snapshotFails")) {
            f.account->script("PUT /profiles/demo-profile/history", FaultSwitch::withStatus(503));
            const auto result = runTask(f.sync->pushProfileSnapshot(p1));
            // A snapshot upload passes its failure on to the caller, in contrast to the pushes for
            // the active profile, and marks the profile as well. Checking `finished` tells a real
            // error from a task that did not end.
            QVERIFY(result.finished && result.error);
            QCOMPARE(result.errorText(), QStringLiteral("status 503"));
        } else if (event == QLatin1String("snapshotSucceeds")) {
            // The mark is set beforehand, because an empty set at the end would otherwise not show
            // that the successful upload removed it.
            QVERIFY(runTask(f.storage().markRemoteProfileDirty("p1")).ok());
            QVERIFY(runTask(f.sync->pushProfileSnapshot(p1)).ok());
        } else if (event == QLatin1String("clearFails")) {
            f.account->script("PUT /profiles/demo-profile/favorites", FaultSwitch::withStatus(500));
            // The refused favourites upload does not surface as an error here; the profile is
            // marked dirty for a later flush instead.
            QVERIFY(runTask(f.sync->clearProfileDataAndSync(p1)).ok());
        } else if (event == QLatin1String("flushDeleted")) {
            // No profile with this id was stored. The flush must drop such a mark without sending
            // a request, or it would remain in the set for good.
            QVERIFY(runTask(f.storage().markRemoteProfileDirty("gone")).ok());
            QVERIFY(runTask(f.sync->flushDirtyProfiles()).ok());
            QCOMPARE(f.exchanges(), QStringList());
        } else if (event == QLatin1String("flushUnlinked")) {
            QVERIFY(f.store(AccountSyncFixture::profile("u1")));
            QVERIFY(runTask(f.storage().markRemoteProfileDirty("u1")).ok());
            QVERIFY(runTask(f.sync->flushDirtyProfiles()).ok());
            QCOMPARE(f.exchanges(), QStringList());
        }
        // The set has no defined order, so its values are sorted before the comparison.
        QStringList actual = f.dirty().values();
        actual.sort();
        QCOMPARE(actual, dirty);
    }

    // A progress save without a session is caught up by the flush once signed in: favourites,
    // history and preferences in that order, then the mark goes.
    void flushUploadsDirtyProfileInOrder()
    {
        QVERIFY(f.signOut());
        // 0.7 of 600000 ms is 420000 ms, which the account must later show as 420 seconds.
        QVERIFY(runTask(f.history("p1").updateProgress("movie", 7, 0.7, 420000, 600000)).ok());
        QVERIFY(runTask(f.sync->pushHistoryForActiveProfile(false)).ok());
        QCOMPARE(f.dirty(), QSet<QString> {"p1"});
        QCOMPARE(f.exchanges(), QStringList());

        QVERIFY(f.signIn());
        QVERIFY(runTask(f.sync->flushDirtyProfiles()).ok());
        // Signing in does not appear in this list, so no call to clearLog() is needed before the
        // comparison.
        QCOMPARE(f.exchanges(),
            QStringList({"PUT /profiles/demo-profile/favorites", "PUT /profiles/demo-profile/history",
                "PUT /profiles/demo-profile/preferences"}));
        QVERIFY(f.dirty().isEmpty());
        QCOMPARE(fieldValues(f.account->syncList(kDemoEmail, kDemoProfile, "history"), "position_seconds"),
            QStringList {"420"});
        // The snapshot recorded what it sent: the same lists are not sent again.
        QVERIFY(runTask(f.sync->pushHistoryForActiveProfile(true)).ok());
        // Still the three requests of the flush: neither the history nor the preferences went out
        // a second time.
        QCOMPARE(f.exchanges().size(), 3);
    }

    // The first failing profile ends the flush; the later ones stay dirty and are not sent.
    void flushStopsAtFirstFailure()
    {
        const QString other = f.createAccountProfile("Other");
        QVERIFY(!other.isEmpty());
        QVERIFY(f.store(AccountSyncFixture::profile("p2", other)));
        QVERIFY(runTask(f.storage().markRemoteProfileDirty("p1")).ok());
        QVERIFY(runTask(f.storage().markRemoteProfileDirty("p2")).ok());
        f.account->clearLog();
        // Favourites are the first list of a profile's upload, so p1 fails on its very first
        // request.
        f.account->script("PUT /profiles/demo-profile/favorites", FaultSwitch::withStatus(500));

        const auto result = runTask(f.sync->flushDirtyProfiles());
        QVERIFY(result.finished && result.error);
        // One request in total: the history and preferences of p1 are not tried after the failure,
        // and p2 is not reached.
        QCOMPARE(f.exchanges(), QStringList {"PUT /profiles/demo-profile/favorites"});
        QCOMPARE(f.dirty(), QSet<QString>({"p1", "p2"}));
    }

    // A pull of another profile works on that profile's stores only: the open profile's
    // progress and favourite made meanwhile stay in the open profile, and nothing is uploaded.
    void pullOfAnotherProfileLeavesTheOpenOneAlone()
    {
        const QString remoteB = f.createAccountProfile("B");
        QVERIFY(runTask(f.client->putFavorites(remoteB, favoritesOf("vod", "8"))).ok());
        QVERIFY(runTask(f.client->putHistory(remoteB, historyOf("vod", "9", 30))).ok());
        QVERIFY(f.store(AccountSyncFixture::profile("pb", remoteB)));
        // This favourite exists on the device but not on the account. It is gone after the pull,
        // which leaves only "vod_8": a pull takes over the account's favourites, whereas the merge
        // before a push keeps local ones.
        QVERIFY(runTask(f.favorites("pb").addFavorite(TitleIdentity {std::nullopt, TitleKind::live, 3})).ok());
        const QString syncPath = QStringLiteral("/profiles/") + remoteB + QStringLiteral("/sync");
        f.account->script("GET " + syncPath, FaultSwitch::delayed(300));
        f.account->clearLog();

        auto pull = f.sync->pullProfileState(*f.storage().getViewerProfile("pb"));
        // The writes below must land while the pull is waiting for its answer, so the test goes on
        // only once the request has arrived.
        QVERIFY(QTest::qWaitFor([&] { return f.requestsOf("GET", syncPath) == 1; }));
        // The open profile saves progress and toggles a favourite while the pull waits.
        QVERIFY(runTask(WatchHistoryStore(f.storage()).addToHistory("movie", 42, "Mine", std::nullopt, "mkv")).ok());
        QVERIFY(
            runTask(FavoritesStore(f.storage()).addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 99})).ok());
        QVERIFY(runTask(std::move(pull)).ok());

        QCOMPARE(FavoritesStore(f.storage()).allFavorites(), QStringList {"vod_99"});
        QCOMPARE(f.favorites("pb").allFavorites(), QStringList {"vod_8"});
        QCOMPARE(historyKeys("p1"), QStringList({"movie_42", "movie_7"}));
        // The account's type "vod" is stored as "movie" in the local history, while favourites
        // keep "vod" in their keys.
        QCOMPARE(historyKeys("pb"), QStringList {"movie_9"});
        QCOMPARE(f.storage().activeProfileScope(), std::optional<QString>("p1"));
        QCOMPARE(f.exchanges(), QStringList {"GET " + syncPath});
    }

    // Two playlists reuse the movie id 7 on this device. The account's newer watch of 7 goes into
    // the entry of the playlist its history metadata names, whether a pull or the merge before a
    // push brings it; the other playlist's entry keeps its own progress.
    void accountWatchReachesItsPlaylistsEntry_data()
    {
        QTest::addColumn<bool>("pull");
        QTest::addColumn<QString>("playlist");
        // Entries read "<name>@<playlist>=<progress>", newest first. The account's watch is at 30
        // of 600 seconds, so the entry it reaches shows 0.05 and moves to the front.
        QTest::addColumn<QString>("expected");
        for (const bool pull : {true, false}) {
            const char *how = pull ? "pull" : "merge before a push";
            QTest::addRow("%s, B's watch", how) << pull << "B"
                                                << "Other@B=0.05, Jardin@A=0.46";
            QTest::addRow("%s, A's watch", how) << pull << "A"
                                                << "Jardin@A=0.05, Other@B=0.84";
        }
    }
    void accountWatchReachesItsPlaylistsEntry()
    {
        QFETCH(bool, pull);
        QFETCH(QString, playlist);
        QFETCH(QString, expected);
        // Removes the entry for movie 7 made by init(), which would otherwise be a further
        // candidate for the account's watch.
        QVERIFY(runTask(f.history("p1").clearHistory()).ok());
        // Before the account's watch (2026-01-10).
        const qint64 before = QDateTime(QDate(2026, 1, 9), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch();
        // B's entry is one second newer than A's. In the rows for playlist A the watch must
        // therefore go to the older entry, which choosing the latest entry with id 7 would get
        // wrong.
        putHistoryRows(*testing::CatalogFixtureFiles::box(f.storage(), box_names::watchHistory), "p1", "movie", 7,
            QStringLiteral("A:Jardin:%1:0.46, B:Other:%2:0.84").arg(before).arg(before + 1000));
        QVERIFY(runTask(f.client->putHistory(kDemoProfile, historyOf("vod", "7", 30))).ok());
        const QString name = playlist == u"A" ? QStringLiteral("Jardin") : QStringLiteral("Other");
        // The history entry itself carries just a type and an id. The title's name and playlist
        // reach the account through this preference, which has to match the entry by type "vod"
        // and id "7".
        QVERIFY(
            runTask(f.client->putPreferences(kDemoProfile,
                        preferenceOf("history_metadata",
                            QStringLiteral("[{\"type\":\"vod\",\"item_id\":\"7\",\"name\":\"%1\",\"playlist\":\"%2\"}]")
                                .arg(name, playlist))))
                .ok());
        const ViewerProfile profile = *f.storage().getViewerProfile("p1");
        QVERIFY(runTask(pull ? f.sync->pullProfileState(profile) : f.sync->mergeProfileStateBeforePush(profile)).ok());
        QCOMPARE(describeHistory(f.history("p1").getWatchHistory()), expected);
    }

    // Two devices of one account whose playlists reuse the movie id 7: this one has Jardin (A),
    // the other Other (B), each entry "<playlist>:<name>:<minutes after 20:00>:<progress>". The
    // account's history and its metadata arrive in separate uploads: after the steps, a pull on
    // each device puts no watch into another title's entry and drops no newer watch.
    void twoDevicesKeepEachTitlesWatch_data()
    {
        QTest::addColumn<QString>("here");
        QTest::addColumn<QString>("there");
        // Each step is "<device>: <upload>", carried out in the listed order; "here" is the shared
        // fixture `f` and "there" is the second device.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expectedHere");
        QTest::addColumn<QString>("expectedThere");
        // The other device's newer watch of B reaches the account with its metadata; then this
        // device sends its preferences alone (its metadata names A): the account pairs B's watch
        // with A's name.
        QTest::addRow("a preferences-only push between")
            << "A:Jardin:10:0.46"
            << "B:Other:20:0.84" << QStringList {"there: history", "here: preferences"}
            << "Movie 7@-=0.84, Jardin@A=0.46"
            << "Other@B=0.84";
        // The other device watched A after this one watched A and then B.
        QTest::addRow("a newer watch of A beside a newer entry of B")
            << "A:Jardin:10:0.46, B:Other:30:0.84"
            << "A:Jardin:20:0.25" << QStringList {"there: history"} << "Other@B=0.84, Jardin@A=0.25"
            << "Jardin@A=0.25";
    }
    void twoDevicesKeepEachTitlesWatch()
    {
        QFETCH(QString, here);
        QFETCH(QString, there);
        QFETCH(QStringList, steps);
        QFETCH(QString, expectedHere);
        QFETCH(QString, expectedThere);
        AccountSyncFixture other;
        // Opens the second device beside `f`, on the same account, so both work with the same
        // remote lists.
        QVERIFY(other.openBeside(f));
        QVERIFY(other.openLinked(QStringLiteral("p1")));
        // Only this device needs clearing, as init() added its movie to `f` and not to the second
        // fixture.
        QVERIFY(runTask(f.history("p1").clearHistory()).ok());
        putWatches(f, here);
        putWatches(other, there);

        for (const QString &step : steps) {
            AccountSyncFixture &device = step.startsWith(u"here") ? f : other;
            if (step.endsWith(u"history")) {
                // Preferences go along with the history, so the metadata naming each title's
                // playlist reaches the account too.
                QVERIFY(runTask(device.sync->pushHistoryForActiveProfile(/*includePreferences=*/true)).ok());
            } else {
                // A changed value gives the preferences upload something new to send.
                QVERIFY(runTask(device.storage().setGenreAffinity(QStringLiteral("{\"drama\":1}"))).ok());
                QVERIFY(runTask(device.sync->pushPreferencesForActiveProfile()).ok());
            }
        }
        QVERIFY(runTask(f.sync->pullProfileState(*f.storage().getViewerProfile("p1"))).ok());
        QVERIFY(runTask(other.sync->pullProfileState(*other.storage().getViewerProfile("p1"))).ok());
        // In the first case the watch at minute 20 arrives with A's name but does not fit Jardin,
        // so it becomes a separate "Movie 7" without a playlist and Jardin keeps 0.46. In the
        // second, A's watch at minute 20 is older than B's entry (30) but newer than Jardin's
        // (10): it must be compared with Jardin's entry, which then shows 0.25.
        QCOMPARE(describeHistory(f.history("p1").getWatchHistory()), expectedHere);
        QCOMPARE(describeHistory(other.history("p1").getWatchHistory()), expectedThere);
        // cleanup() closes `f` alone; the second fixture belongs to this test.
        other.close();
    }

    // Preferences whose newer local value was kept reach the account only for the open profile.
    void pullUploadsKeptPreferencesOnlyForTheOpenProfile_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addRow("open profile") << true;
        QTest::addRow("another profile") << false;
    }
    void pullUploadsKeptPreferencesOnlyForTheOpenProfile()
    {
        QFETCH(bool, open);
        const QString remoteB = f.createAccountProfile("B");
        QVERIFY(f.store(AccountSyncFixture::profile("pb", remoteB)));
        if (open)
            f.storage().setActiveProfileScope(QStringLiteral("pb"));
        const PreferenceSyncState state(ProfileTarget(f.storage(), f.storage().forProfile("pb")));
        // Runs once before and once after the local change, so the second call has exactly that
        // change to find.
        QVERIFY(runTask(state.refreshPendingPreferenceChanges()).ok());
        QVERIFY(
            runTask(f.client->putPreferences(remoteB, preferenceOf("catalog_show_raw_iptv_sources", "false"))).ok());
        // Leaves a gap between the account's value and the local change. Without it both could
        // carry the same millisecond, and neither would count as newer.
        QTest::qWait(20);
        // A local change newer than the account's value.
        QVERIFY(runTask(f.storage().setCatalogShowRawIptvSources(true)).ok());
        QVERIFY(runTask(state.refreshPendingPreferenceChanges()).ok());
        f.account->clearLog();

        QVERIFY(runTask(f.sync->pullProfileState(*f.storage().getViewerProfile("pb"))).ok());
        QVERIFY(f.storage().getCatalogProfilePreferences().showRawIptvSources);
        const QString put = QStringLiteral("PUT /profiles/") + remoteB + QStringLiteral("/preferences");
        // One comparison serves both rows: the upload must be present for the open profile and
        // absent for the other.
        QCOMPARE(f.exchanges().contains(put), open);
    }

    // The merge before a push adds the account's favourites and removes none.
    void mergeKeepsLocalFavourites()
    {
        QVERIFY(runTask(f.client->putFavorites(kDemoProfile, favoritesOf("series", "5"))).ok());
        QVERIFY(
            runTask(FavoritesStore(f.storage()).addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 11})).ok());
        QVERIFY(runTask(f.sync->mergeProfileStateBeforePush(*f.storage().getViewerProfile("p1"))).ok());
        // "series_5" came from the account and "vod_11" was added locally; the merged list must
        // hold both.
        QCOMPARE(FavoritesStore(f.storage()).allFavorites(), QStringList({"series_5", "vod_11"}));
    }
};

// Runs with a QCoreApplication, which provides the event loop for timers and network traffic
// without needing a display. The moc file is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(RemoteSyncTest)
#include "tst_remote_sync.moc"
