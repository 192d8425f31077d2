// The box cache's upkeep over the real on-disk catalog store of the application-support folder.

#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_cache/startup_pruning.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/profile_data_removal.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// The store and the id are taken by value, since a coroutine keeps its own copies across the waits
// while a reference could outlive its object. A kind is committed before the next writer is
// opened.
QCoro::Task<> writeRawFiles(CatalogDiskStore store, QString profileId)
{
    for (const QString &kind : {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("live")}) {
        auto writer = co_await store.openWriter(profileId, kind);
        writer->addJson("{\"stream_id\":1}");
        co_await writer->commit();
    }
}

ViewerProfile profile(const QString &id)
{
    ViewerProfile p;
    p.id = id;
    return p;
}

// Lists folders as well as files, sorted by name, so that a leftover of any kind makes the exact
// comparisons in the tests fail.
QStringList catalogFiles()
{
    const QString folder = QDir(*LocalStorage::applicationSupportPath()).filePath(QStringLiteral("catalog"));
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class TestCatalogCacheDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signOutKeepsOnlyTheArchiveOnDisk();
    void startupPruneAndRemovalUseTheFiles();
};

void TestCatalogCacheDisk::signOutKeepsOnlyTheArchiveOnDisk()
{
    TempLocalStorage storage;
    QVERIFY(storage.ok());
    const CatalogDiskStore store(*LocalStorage::applicationSupportPath());
    QVERIFY(runTask(storage->saveViewerProfiles({profile("p1"), profile("p2")})).ok());
    QVERIFY(runTask(
        storage->saveCredential(Credential::m3uList(QStringLiteral("http://host.test/list.m3u")), QStringLiteral("p1")))
                .ok());
    QVERIFY(runTask(writeRawFiles(store, QStringLiteral("p1"))).ok());
    QVERIFY(runTask(writeRawFiles(store, QStringLiteral("p2"))).ok());
    PlaylistState state(*storage);
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
        // Empty lists are enough, because a save writes a header for them too. Both profiles thus
        // have category entries in the box beside their raw files.
        QVERIFY(runTask(state.cache().saveCachedLiveCategories({}, id)).ok());
        QVERIFY(runTask(state.cache().saveCachedVodCategories({}, id)).ok());
        QVERIFY(runTask(state.cache().saveCachedSeriesCategories({}, id)).ok());
    }
    storage->setActiveProfileScope(QStringLiteral("p1"));

    QVERIFY(runTask(state.invalidatePlaylistCatalogCacheAfterAccountLogout(), 20000).ok());
    // A file is named by profile id, "__" and kind. The archive's id has underscores at both ends,
    // hence "__playlist_archive__" + "__" + "live.jsonl". The files of p2 are gone although they
    // were as complete as those of p1, the open profile.
    QCOMPARE(catalogFiles(),
        QStringList(
            {QStringLiteral("__playlist_archive____live.jsonl"), QStringLiteral("__playlist_archive____movies.jsonl"),
                QStringLiteral("__playlist_archive____series.jsonl")}));
    QCOMPARE(*runTask(state.hasProfilePlaylistCatalog(kPlaylistArchiveProfileId)).value, true);

    // Another profile with the same playlist adopts it.
    QVERIFY(state.playlistArchiveMatchesCredential(Credential::m3uList(QStringLiteral("http://host.test/list.m3u"))));
    // The sign-out removed p2's own files, so its catalog found afterwards can only have come from
    // the archive.
    QCOMPARE(*runTask(state.adoptArchivedPlaylistForProfile(QStringLiteral("p2"))).value, true);
    QCOMPARE(*runTask(state.hasProfilePlaylistCatalog(QStringLiteral("p2"))).value, true);
}

void TestCatalogCacheDisk::startupPruneAndRemovalUseTheFiles()
{
    TempLocalStorage storage;
    const CatalogDiskStore store(*LocalStorage::applicationSupportPath());
    // "p1" is the start of "p10": work on p1 that matched names without their separator would hit
    // p10 too.
    QVERIFY(runTask(storage->saveViewerProfiles({profile("p1"), profile("p10")})).ok());
    CatalogCache cache(*storage);
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p10")}) {
        QVERIFY(runTask(writeRawFiles(store, id)).ok());
        QVERIFY(runTask(cache.saveCachedVodMovies({}, id)).ok());
        QVERIFY(runTask(cache.saveCachedVodCategories({}, id)).ok());
    }
    QVERIFY(runTask(StartupPruning(*storage).pruneStartupCaches(), 20000).ok());
    // The movie list also exists as a raw file, so its box entry is pruned. The category list has
    // no file in this setup and its entry stays.
    QVERIFY(!storage.box(box_names::playlistCatalogCache).contains(QStringLiteral("p1|vod_movies")));
    QVERIFY(storage.box(box_names::playlistCatalogCache).contains(QStringLiteral("p1|vod_categories")));

    QCOMPARE(*runTask(ProfileDataRemoval(*storage).removeViewerProfile(QStringLiteral("p1")), 20000).value, true);
    QCOMPARE(catalogFiles(),
        QStringList({QStringLiteral("p10__live.jsonl"), QStringLiteral("p10__movies.jsonl"),
            QStringLiteral("p10__series.jsonl")}));
}

QTEST_GUILESS_MAIN(TestCatalogCacheDisk)
#include "tst_catalog_cache_disk.moc"
