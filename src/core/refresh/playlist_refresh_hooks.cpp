#include "core/refresh/playlist_refresh_hooks.h"

#include "core/storage/catalog_cache.h"

namespace orvanel {

Q_LOGGING_CATEGORY(lcPlaylistRefresh, "orvanel.refresh", QtInfoMsg)

QCoro::Task<> saveCachedCategoryLists(
    LocalStorage &storage, QString profileId, QList<Category> live, QList<Category> vod, QList<Category> series)
{
    CatalogCache cache(storage);
    co_await cache.saveCachedLiveCategories(std::move(live), profileId);
    co_await cache.saveCachedVodCategories(std::move(vod), profileId);
    co_await cache.saveCachedSeriesCategories(std::move(series), profileId);
}

} // namespace orvanel
