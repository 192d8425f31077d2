#pragma once

// Upkeep after start-up: the box copies of raw and canonical lists that the on-disk catalog
// already holds are dropped, and the TMDB enrichment cache is trimmed. Runs beside the first
// screens, yielding after each cache entry.

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"

#include <qcoro/qcorotask.h>

namespace orvanel {

class StartupPruning {
public:
    explicit StartupPruning(LocalStorage &storage, Clock &clock = Clock::system());

    // Starts both prunes together; completes when both ended, then passes on a failure.
    QCoro::Task<> pruneStartupCaches();
    QCoro::Task<> pruneDiskBackedPlaylistPayloadCache();
    // "live_streams", "vod_movies" and "series" of the profile, with every chunk.
    QCoro::Task<> deleteDiskBackedRawPlaylistCacheForProfile(QString profileId);
    // "live_canonical", "vod_canonical_movies", "vod_canonical_ids" and "series_canonical".
    QCoro::Task<> deleteDiskBackedCanonicalPlaylistCacheForProfile(QString profileId);

private:
    QCoro::Task<> deleteEntries(QString profileId, QStringList names);

    LocalStorage *m_storage;
    CatalogCache m_cache;
    TmdbEnrichmentCache m_tmdb;
};

} // namespace orvanel
