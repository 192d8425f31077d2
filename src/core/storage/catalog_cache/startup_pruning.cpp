/*
 * Asks the disk store, profile by profile, whether it holds the raw and the canonical lists, and
 * removes the box copies of just the kind it confirms. Both kinds go through deleteEntries, which
 * turns list names into box keys. The storage can be destroyed during a wait, so the loops hold a
 * QPointer to it and check that before going on.
 */
#include "core/storage/catalog_cache/startup_pruning.h"

#include "core/storage/local_storage.h"
#include "core/storage/storage_presence.h"

#include <exception>

namespace orvanel {

StartupPruning::StartupPruning(LocalStorage &storage, Clock &clock)
    : m_storage(&storage), m_cache(storage, clock), m_tmdb(storage, clock)
{
}

QCoro::Task<> StartupPruning::pruneStartupCaches()
{
    // A QCoro task starts running when it is called, so both prunes are under way before the first
    // wait.
    auto catalog = pruneDiskBackedPlaylistPayloadCache();
    auto tmdb = m_tmdb.pruneTmdbEnrichmentCache();
    std::exception_ptr failure;
    try {
        co_await std::move(catalog);
    } catch (...) {
        // The failure is held back so that the TMDB prune, which works on a member of this object,
        // is still waited for. If both fail, the catalog's failure is the one passed on.
        failure = std::current_exception();
    }
    try {
        co_await std::move(tmdb);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> StartupPruning::pruneDiskBackedPlaylistPayloadCache()
{
    const auto disk = m_cache._catalogDiskStore();
    if (!disk)
        co_return;
    const QPointer<LocalStorage> storage(m_storage);
    for (const ViewerProfile &profile : m_storage->getViewerProfiles()) {
        const bool raw = co_await disk->hasRawCatalog(profile.id);
        throwIfStorageGone(storage);
        if (raw)
            co_await deleteDiskBackedRawPlaylistCacheForProfile(profile.id);
        const bool canonical = co_await disk->hasCanonicalCatalog(profile.id);
        throwIfStorageGone(storage);
        if (canonical)
            co_await deleteDiskBackedCanonicalPlaylistCacheForProfile(profile.id);
    }
}

QCoro::Task<> StartupPruning::deleteEntries(QString profileId, QStringList names)
{
    Box *box = m_cache._playlistCatalogBox();
    if (!box || profileId.isEmpty())
        co_return;
    requireValidProfileId(profileId);
    const QPointer<LocalStorage> storage(m_storage);
    for (const QString &name : names) {
        // For a profile "p1" the first raw key is "p1|live_streams".
        co_await m_cache._deleteCatalogCacheEntry(*box, profileId + QLatin1Char('|') + name);
        co_await yieldToEventLoop();
        throwIfStorageGone(storage);
    }
}

namespace {
QStringList rawNames()
{
    return {catalog_cache_names::liveStreams, catalog_cache_names::vodMovies, catalog_cache_names::series};
}

QStringList canonicalNames()
{
    return {catalog_cache_names::liveCanonical, catalog_cache_names::vodCanonicalMovies,
        catalog_cache_names::vodCanonicalIds, catalog_cache_names::seriesCanonical};
}
} // namespace

QCoro::Task<> StartupPruning::deleteDiskBackedRawPlaylistCacheForProfile(QString profileId)
{
    co_await deleteEntries(std::move(profileId), rawNames());
}

QCoro::Task<> StartupPruning::deleteDiskBackedCanonicalPlaylistCacheForProfile(QString profileId)
{
    co_await deleteEntries(std::move(profileId), canonicalNames());
}

} // namespace orvanel
