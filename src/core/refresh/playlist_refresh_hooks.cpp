/*
 * Finishes what a refresh leaves behind: a raw catalog file is completed on the calling thread and
 * then renamed on a background one, and a profile's category lists are saved one kind after
 * another, with the storage checked after each wait.
 */
#include "core/refresh/playlist_refresh_hooks.h"

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/storage_presence.h"
#include "core/utils/gated_catalog.h"

#include <utility>

namespace orvanel {

Q_LOGGING_CATEGORY(lcPlaylistRefresh, "orvanel.refresh", QtInfoMsg)

namespace {

void replaceInBackground(std::pair<QString, QString> paths)
{
    replaceFile(paths.first, paths.second);
}

} // namespace

QCoro::Task<> commitCatalogWriter(CatalogDiskWriter &writer)
{
    writer.finishTemporary();
    // The background job gets its own copies of the two paths, so it touches nothing of the writer
    // from the other thread.
    std::pair<QString, QString> paths(writer.temporaryPath(), writer.finalPath());
    co_await computeInBackground(&replaceInBackground, std::move(paths), QStringLiteral("catalog_commit"));
}

QCoro::Task<> saveCachedCategoryLists(
    LocalStorage &storage, QString profileId, QList<Category> live, QList<Category> vod, QList<Category> series)
{
    // A save that found the storage gone returns quietly; the next one must not start.
    const QPointer<LocalStorage> stored(&storage);
    CatalogCache cache(storage);
    co_await cache.saveCachedLiveCategories(std::move(live), profileId);
    throwIfStorageGone(stored);
    co_await cache.saveCachedVodCategories(std::move(vod), profileId);
    throwIfStorageGone(stored);
    co_await cache.saveCachedSeriesCategories(std::move(series), profileId);
    throwIfStorageGone(stored);
}

} // namespace orvanel
