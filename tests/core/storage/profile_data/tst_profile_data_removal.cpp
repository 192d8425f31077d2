/*
 * Checks that removing a profile deletes what is stored under its id, spares its neighbours and
 * picks a new last active profile. A fixture joins a temporary storage with in-memory fakes for
 * catalog files and download records, fills a profile with entries in each place, and counts what
 * remains after the removal. The profile leaves the list only once its data is gone, so a removal
 * that fails halfway can be run again. The last test checks that deleting history waits for the
 * history lock.
 */
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/profile_data_removal.h"
#include "fake_catalog_disk_files.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
ViewerProfile profile(const QString &id)
{
    ViewerProfile p;
    p.id = id;
    return p;
}

QStringList ids(const QList<ViewerProfile> &profiles)
{
    QStringList out;
    for (const auto &p : profiles)
        out.append(p.id);
    return out;
}

// Keeps download records in memory. Deleting them here touches no file, so when a file is gone
// after a removal, it was the removal that deleted it.
class FakeDownloads final : public ProfileDownloads {
public:
    // A path may be nullopt, for a record that names no file.
    QMap<QString, QList<std::optional<QString>>> records;
    bool failDelete = false;
    // The id is taken by value, so the coroutine has its own copy and does not depend on the
    // caller's string while it is suspended.
    QCoro::Task<QList<std::optional<QString>>> localPathsForProfile(QString profileId) override
    {
        co_return records.value(profileId);
    }
    QCoro::Task<> deleteAllForProfile(QString profileId) override
    {
        // Thrown before the records are touched, so they all stay. The task holds the exception
        // and throws it again where it is awaited.
        if (failDelete)
            throw StorageException(QStringLiteral("download records locked"));
        records.remove(profileId);
        co_return;
    }
};

// One byte is enough, as the tests only ask whether the file exists. QFile closes when the
// function returns, so the file is complete before its path is used.
QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

struct Fixture {
    TempLocalStorage storage;
    std::shared_ptr<FakeCatalogDiskFiles> disk = std::make_shared<FakeCatalogDiskFiles>();
    std::shared_ptr<FakeDownloads> downloads = std::make_shared<FakeDownloads>();
    Fixture()
    {
        // The factory holds its own shared pointer instead of the fixture's this. Caches made for
        // this storage thus get the same fake that the tests inspect, and it lives as long as the
        // factory does.
        auto files = disk;
        CatalogCache::setDiskFilesFactory(*storage, [files] { return files; });
    }
    Box &box(const QString &name) { return storage.box(name); }

    // Everything a profile can own, for `id`.
    void fill(const QString &id)
    {
        // A failed QVERIFY returns from fill only. The calling test is marked as failed but still
        // runs on with a partly filled profile.
        QVERIFY(runTask(storage->saveCredential(Credential::fromXtreamInput(QStringLiteral("http://provider.test"),
                                                    QStringLiteral("u"), QStringLiteral("secret")),
                            id))
                    .ok());
        QVERIFY(runTask(CatalogCache(*storage).saveCachedLiveCategories(
                            {Category {QStringLiteral("1"), QStringLiteral("News"), std::nullopt}}, id))
                    .ok());
        disk->addRaw(id);
        QVERIFY(runTask(PlaylistState(*storage).setPlaylistContentSignature(QStringLiteral("sig"), id)).ok());
        QVERIFY(runTask(box(box_names::favorites).put(id + QStringLiteral("|vod_5"), QStringLiteral("vod_5"))).ok());
        QVERIFY(runTask(
            box(box_names::watchHistory).put(id + QStringLiteral("|movie_3"), QVariantMap {{QStringLiteral("id"), 3}}))
                    .ok());
        QVERIFY(
            runTask(box(box_names::appPreferences)
                        .put(QStringLiteral("profile:") + id + QStringLiteral(":genre_affinity"), QStringLiteral("{}")))
                .ok());
    }
    // Adds up six places: four boxes, the credential and the catalog files on disk. The character
    // after the id keeps p10 out of p1's count, and preferences use "profile:<id>:" where the
    // other boxes use "<id>|". Download records are not counted, so tests check them on their own.
    int ownedKeys(const QString &id)
    {
        const QString scoped = id + QLatin1Char('|');
        return int(box(box_names::favorites).keysWithPrefix(scoped).size()
            + box(box_names::watchHistory).keysWithPrefix(scoped).size()
            + box(box_names::playlistCatalogCache).keysWithPrefix(scoped).size()
            + box(box_names::appPreferences).keysWithPrefix(QStringLiteral("profile:") + id + QLatin1Char(':')).size()
            + (storage->getCredential(id) ? 1 : 0) + (disk->files.contains(id) ? 1 : 0));
    }
};

// Starts a deletion while holding the history lock and notes whether the history entry is still
// there. The arguments are references, so the caller must keep them alive until the task ends;
// runTask waits for it within the same statement.
QCoro::Task<> deleteWhileHistoryLocked(LocalStorage &storage, ProfileDataRemoval &removal, bool &historyWasKept)
{
    auto guard = co_await storage.historyLock().lock();
    auto removing = removal.deleteAllDataForProfile(QStringLiteral("p1"));
    // Gives the deletion many turns to run as far as it can. If it ignored the lock, the entry
    // would have had time to disappear.
    for (int i = 0; i < 50; ++i)
        co_await yieldToEventLoop();
    historyWasKept
        = testing::CatalogFixtureFiles::box(storage, box_names::watchHistory)->contains(QStringLiteral("p1|movie_3"));
    // The lock must be released before the deletion is awaited; otherwise each would wait for the
    // other and the task would never end.
    guard.release();
    co_await std::move(removing);
}
} // namespace

class TestProfileDataRemoval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unknownProfileChangesNothing();
    void lastActiveMovesToTheFirstLeft_data();
    void lastActiveMovesToTheFirstLeft();
    void removesEverythingOfTheProfileOnly();
    void failureKeepsTheProfileListed();
    void historyStepWaitsForTheHistoryLock();
};

// p2 owns data but is not in the profile list. The removal answers false, which is not an error,
// and leaves that data as it was.
void TestProfileDataRemoval::unknownProfileChangesNothing()
{
    Fixture f;
    QVERIFY(f.storage.ok());
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1")})).ok());
    f.fill(QStringLiteral("p2"));
    const int before = f.ownedKeys(QStringLiteral("p2"));
    ProfileDataRemoval removal(*f.storage, f.downloads);
    QCOMPARE(*runTask(removal.removeViewerProfile(QStringLiteral("p2"))).value, false);
    QCOMPARE(f.ownedKeys(QStringLiteral("p2")), before);
    QCOMPARE(ids(f.storage->getViewerProfiles()), QStringList {QStringLiteral("p1")});
}

// Removing A while it is last active moves the mark to B, the first one left. Removing A while C
// is active leaves C. Removing the only profile leaves no last active id, which the test reads as
// empty text.
void TestProfileDataRemoval::lastActiveMovesToTheFirstLeft_data()
{
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QString>("lastActive");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("last active removed") << QStringList {"A", "B", "C"} << "A"
                                         << "A"
                                         << "B";
    QTest::newRow("another removed") << QStringList {"A", "B", "C"} << "C"
                                     << "A"
                                     << "C";
    QTest::newRow("the only one") << QStringList {"A"} << "A"
                                  << "A"
                                  << "";
}

void TestProfileDataRemoval::lastActiveMovesToTheFirstLeft()
{
    QFETCH(QStringList, profiles);
    QFETCH(QString, lastActive);
    QFETCH(QString, removed);
    QFETCH(QString, expected);
    Fixture f;
    QList<ViewerProfile> list;
    for (const QString &id : profiles)
        list.append(profile(id));
    QVERIFY(runTask(f.storage->saveViewerProfiles(list)).ok());
    QVERIFY(runTask(f.storage->setLastActiveProfileId(lastActive)).ok());
    // No downloads object is given here, and the removal must work without one. The temporary
    // lives to the end of the statement, by which time runTask has finished with it.
    QCOMPARE(*runTask(ProfileDataRemoval(*f.storage).removeViewerProfile(removed)).value, true);
    QVERIFY(!ids(f.storage->getViewerProfiles()).contains(removed));
    QCOMPARE(f.storage->getLastActiveProfileId().value_or(QString()), expected);
}

void TestProfileDataRemoval::removesEverythingOfTheProfileOnly()
{
    Fixture f;
    QTemporaryDir files;
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1"), profile("p10")})).ok());
    f.fill(QStringLiteral("p1"));
    f.fill(QStringLiteral("p10"));
    const QString mine = writeFile(files, QStringLiteral("mine.mkv"));
    const QString theirs = writeFile(files, QStringLiteral("theirs.mkv"));
    // The records cover a file that exists, no path, an empty path and a path with no file behind
    // it. None of the last three may stop the removal.
    f.downloads->records.insert(QStringLiteral("p1"), {mine, std::nullopt, QString(), files.filePath("gone.mkv")});
    f.downloads->records.insert(QStringLiteral("p10"), {theirs});
    // Counted before the removal, so the check afterwards compares p10 with what it really had.
    const int othersBefore = f.ownedKeys(QStringLiteral("p10"));

    ProfileDataRemoval removal(*f.storage, f.downloads);
    QCOMPARE(*runTask(removal.removeViewerProfile(QStringLiteral("p1")), 20000).value, true);

    QCOMPARE(f.ownedKeys(QStringLiteral("p1")), 0);
    QVERIFY(!QFile::exists(mine));
    QVERIFY(!f.downloads->records.contains(QStringLiteral("p1")));
    // The separator after the id is part of every prefix: p10 keeps all it had.
    QCOMPARE(f.ownedKeys(QStringLiteral("p10")), othersBefore);
    QVERIFY(QFile::exists(theirs));
    QVERIFY(f.box(box_names::favorites).contains(QStringLiteral("p10|vod_5")));
    QVERIFY(f.box(box_names::appPreferences).contains(QStringLiteral("profile:p10:genre_affinity")));
    QCOMPARE(ids(f.storage->getViewerProfiles()), QStringList {QStringLiteral("p10")});
}

// The download step is made to throw, and the error must reach the caller instead of being
// swallowed.
void TestProfileDataRemoval::failureKeepsTheProfileListed()
{
    Fixture f;
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1"), profile("p2")})).ok());
    f.fill(QStringLiteral("p1"));
    f.downloads->failDelete = true;
    ProfileDataRemoval removal(*f.storage, f.downloads);
    const auto failed = runTask(removal.removeViewerProfile(QStringLiteral("p1")));
    QVERIFY(failed.error);
    // The profile is still listed, so its stored password is not left without an owner and
    // the removal can be asked again.
    QCOMPARE(ids(f.storage->getViewerProfiles()), QStringList({QStringLiteral("p1"), QStringLiteral("p2")}));
    QVERIFY(f.storage->getCredential(QStringLiteral("p1")));

    // The second run may meet data that the first has already partly deleted. It must cope with
    // the gaps and still leave nothing behind.
    f.downloads->failDelete = false;
    QCOMPARE(*runTask(removal.removeViewerProfile(QStringLiteral("p1")), 20000).value, true);
    QCOMPARE(f.ownedKeys(QStringLiteral("p1")), 0);
    QCOMPARE(ids(f.storage->getViewerProfiles()), QStringList {QStringLiteral("p2")});
}

// Calls the data deletion directly, without a saved profile list, since only the history step
// matters here. The flag starts false, so only the look taken under the lock can set it, and the
// final count shows that the deletion went on to finish once the lock was free.
void TestProfileDataRemoval::historyStepWaitsForTheHistoryLock()
{
    Fixture f;
    f.fill(QStringLiteral("p1"));
    ProfileDataRemoval removal(*f.storage, f.downloads);
    bool historyWasKept = false;
    QVERIFY(runTask(deleteWhileHistoryLocked(*f.storage, removal, historyWasKept), 20000).ok());
    QVERIFY(historyWasKept);
    QCOMPARE(f.ownedKeys(QStringLiteral("p1")), 0);
}

QTEST_GUILESS_MAIN(TestProfileDataRemoval)
#include "tst_profile_data_removal.moc"
