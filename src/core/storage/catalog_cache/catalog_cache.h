#pragma once

// Decoded catalog lists of each viewer profile in the `playlist_catalog_cache` box, under
// "<profile id>|<cache name>". Lists are stored in chunks of 250 items under a generation
// prefix; a save writes a complete new generation, switches the header to it in one write,
// then deletes the old one. Canonical lists are one entry with the signature they were built
// for. The last four decoded lists are kept in memory (the decoded-catalog memo) and answered
// again while their header is unchanged.
//
// Saves and reads of one cache key take that key's lock, so a read never answers a list that
// a save cut short underneath it, and two saves never leave an unreferenced generation.

#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Box;
class LocalStorage;
class CatalogCacheState;

Q_DECLARE_LOGGING_CATEGORY(lcCatalogCache)

namespace catalog_cache_names {
inline const QString liveStreams = QStringLiteral("live_streams");
inline const QString vodMovies = QStringLiteral("vod_movies");
inline const QString series = QStringLiteral("series");
inline const QString liveCategories = QStringLiteral("live_categories");
inline const QString vodCategories = QStringLiteral("vod_categories");
inline const QString seriesCategories = QStringLiteral("series_categories");
inline const QString homeHeroTrendingMovies = QStringLiteral("home_hero_trending_movies");
inline const QString homeHeroTrendingShows = QStringLiteral("home_hero_trending_shows");
inline const QString homeBecauseYouWatched = QStringLiteral("home_because_you_watched");
inline const QString homeGenreRows = QStringLiteral("home_genre_rows");
inline const QString liveCanonical = QStringLiteral("live_canonical");
inline const QString vodCanonicalMovies = QStringLiteral("vod_canonical_movies");
inline const QString vodCanonicalIds = QStringLiteral("vod_canonical_ids");
inline const QString seriesCanonical = QStringLiteral("series_canonical");
} // namespace catalog_cache_names

// The per-profile catalog files on disk, as far as the box cache's upkeep needs them.
// Profile ids are passed as given; implementations trim them.
class CatalogDiskFiles {
public:
    virtual ~CatalogDiskFiles() = default;
    // All three raw files exist.
    virtual QCoro::Task<bool> hasRawCatalog(QString profileId) = 0;
    // All three canonical files exist.
    virtual QCoro::Task<bool> hasCanonicalCatalog(QString profileId) = 0;
    // Any kind has its raw or canonical file.
    virtual QCoro::Task<bool> hasAnyCatalogFile(QString profileId) = 0;
    // Removes every catalog file and folder of the profile.
    virtual QCoro::Task<> deleteProfile(QString profileId) = 0;
    // Removes the files of every profile but `keepProfileId`.
    virtual QCoro::Task<> deleteAllExcept(QString keepProfileId) = 0;
    // Replaces the target's files with copies of the source's; true when anything was copied.
    virtual QCoro::Task<bool> copyProfile(QString sourceProfileId, QString targetProfileId) = 0;
};

// Answers the disk files of the application-support folder, or null while that is unknown.
using CatalogDiskFilesFactory = std::function<std::shared_ptr<CatalogDiskFiles>()>;

struct CachedCanonicalLiveStreams {
    QString signature;
    QList<StreamItem> streams;
};
struct CachedCanonicalVodMovies {
    QList<Movie> movies;
    QString signature;
};
struct CachedCanonicalSeries {
    QList<Series> series;
    QString signature;
};

// A handle on the box cache of one LocalStorage; handles of the same storage share the memo,
// the locks and the disk files. Every profile id argument falls back to the open profile; an
// explicit id must be a valid profile id (InvalidProfileIdError otherwise). A catalog list is
// read only with the gate's read pass, and answers nothing once the pass no longer holds (its
// generation has gone or no longer holds the catalog) or for a pass of a first load.
class CatalogCache {
public:
    static constexpr int kChunkSize = 250;
    static constexpr int kMemoCapacity = 4;
    static constexpr int kDeleteYieldEvery = 20;

    explicit CatalogCache(LocalStorage &storage, Clock &clock = Clock::system());

    LocalStorage &storage() const { return *m_storage; }
    Clock &clock() const { return *m_clock; }

    // Where the disk files come from for this storage (null factory: none).
    static void setDiskFilesFactory(LocalStorage &storage, CatalogDiskFilesFactory factory);

    // --- Chunked lists ---
    QCoro::Task<> saveCachedLiveStreams(QList<StreamItem> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<StreamItem>> getCachedLiveStreams(CatalogReadPass pass);
    std::optional<qint64> getCachedLiveStreamsVersion(const CatalogReadPass &pass) const;
    QCoro::Task<> saveCachedVodMovies(QList<Movie> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<Movie>> getCachedVodMovies(CatalogReadPass pass);
    std::optional<qint64> getCachedVodMoviesVersion(const CatalogReadPass &pass) const;
    QCoro::Task<> saveCachedSeries(QList<Series> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<Series>> getCachedSeries(CatalogReadPass pass);
    std::optional<qint64> getCachedSeriesVersion(const CatalogReadPass &pass) const;

    QCoro::Task<> saveCachedLiveCategories(QList<Category> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<Category>> getCachedLiveCategories(CatalogReadPass pass);
    QCoro::Task<> saveCachedVodCategories(QList<Category> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<Category>> getCachedVodCategories(CatalogReadPass pass);
    QCoro::Task<> saveCachedSeriesCategories(QList<Category> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<QList<Category>> getCachedSeriesCategories(CatalogReadPass pass);

    // The four home lists are built from the catalog: a save records the catalog generation
    // it was built under (its key), and a read answers an empty list for a list of any other
    // generation than its pass's (or of none).
    QCoro::Task<> saveCachedHomeHeroTrendingMovies(QList<QVariantMap> items,
        std::optional<QString> profileId = std::nullopt, std::optional<QString> generation = std::nullopt);
    QCoro::Task<QList<QVariantMap>> getCachedHomeHeroTrendingMovies(CatalogReadPass pass);
    QCoro::Task<> saveCachedHomeHeroTrendingShows(QList<QVariantMap> items,
        std::optional<QString> profileId = std::nullopt, std::optional<QString> generation = std::nullopt);
    QCoro::Task<QList<QVariantMap>> getCachedHomeHeroTrendingShows(CatalogReadPass pass);
    QCoro::Task<> saveCachedHomeBecauseYouWatched(QList<QVariantMap> items,
        std::optional<QString> profileId = std::nullopt, std::optional<QString> generation = std::nullopt);
    QCoro::Task<QList<QVariantMap>> getCachedHomeBecauseYouWatched(CatalogReadPass pass);
    QCoro::Task<> saveCachedHomeGenreRows(QList<QVariantMap> items, std::optional<QString> profileId = std::nullopt,
        std::optional<QString> generation = std::nullopt);
    QCoro::Task<QList<QVariantMap>> getCachedHomeGenreRows(CatalogReadPass pass);

    // --- Canonical lists (failures of a save are dropped) ---
    QCoro::Task<> saveCachedCanonicalLiveStreams(
        QString signature, QList<StreamItem> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<std::optional<CachedCanonicalLiveStreams>> getCachedCanonicalLiveStreams(CatalogReadPass pass);
    QCoro::Task<> saveCachedCanonicalVodMovies(
        QString signature, QList<Movie> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<std::optional<CachedCanonicalVodMovies>> getCachedCanonicalVodMovies(CatalogReadPass pass);
    QCoro::Task<> saveCachedCanonicalSeries(
        QString signature, QList<Series> items, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<std::optional<CachedCanonicalSeries>> getCachedCanonicalSeries(CatalogReadPass pass);

    // --- Home computation signatures (in app_preferences, "sig|" + cache key) ---
    QCoro::Task<> setHomeComputeSignature(
        QString name, QString signature, std::optional<QString> profileId = std::nullopt);
    std::optional<QString> getHomeComputeSignature(
        const QString &name, const std::optional<QString> &profileId = std::nullopt) const;

    // --- Shared with the playlist state and the pruning ---
    Box *_playlistCatalogBox() const;
    std::shared_ptr<CatalogDiskFiles> _catalogDiskStore() const;
    std::optional<QString> _catalogCacheKey(
        const QString &cacheName, const std::optional<QString> &profileId = std::nullopt) const;
    // The header's chunk prefix (non-empty text) and chunk count (integer or decimal text).
    static std::optional<QString> _readChunkPrefix(const std::optional<QVariant> &header);
    static std::optional<qint64> _readChunkCount(const std::optional<QVariant> &header);
    // Deletes prefix|chunk:0..count-1, or every key under prefix|chunk: without a count.
    QCoro::Task<> _deleteCatalogChunkPrefix(Box &box, QString prefix, std::optional<qint64> count);
    // Deletes the header, its generation, every chunk under the key, and the key's memo.
    QCoro::Task<> _deleteCatalogCacheEntry(Box &box, QString cacheKey);
    QCoro::Task<> _deleteCatalogChunksForCacheKey(Box &box, QString cacheKey);
    // The lock that serialises saves, reads and deletions of one cache key, made on first use.
    // Shared: a frame that waits holds it, as the storage and its locks may go meanwhile.
    std::shared_ptr<AsyncMutex> _cacheKeyLock(const QString &cacheKey);
    // Microseconds since the epoch, strictly increasing within this storage.
    qint64 _nextGenerationMicros();

    // --- Memo ---
    void _forgetCatalogDeserializeMemo(const QString &cacheKey);
    void _clearCatalogDeserializeMemo();
    void _clearCatalogDeserializeMemoForProfile(const QString &profileId);
    // The keys in the memo, least recently used first (tests).
    QStringList _memoKeys() const;

    CatalogCacheState &state() const { return *m_state; }

private:
    // The profile's lists are read only under the generation that adopted them.
    bool readableFor(const CatalogReadPass &pass) const;
    template<typename T>
    QCoro::Task<> saveChunked(QString name, QList<T> items, std::optional<QString> profileId,
        std::optional<QString> generation = std::nullopt);
    template<typename T>
    QCoro::Task<QList<T>> readChunked(
        QString name, CatalogReadPass pass, std::optional<QString> generation = std::nullopt);
    template<typename T>
    QCoro::Task<> saveCanonical(QString name, QString signature, QList<T> items, std::optional<QString> profileId);
    template<typename T>
    QCoro::Task<std::optional<std::pair<QList<T>, QString>>> readCanonical(QString name, CatalogReadPass pass);
    std::optional<qint64> _readCachedCatalogVersion(const QString &name, const CatalogReadPass &pass) const;

    LocalStorage *m_storage;
    CatalogCacheState *m_state;
    Clock *m_clock;
};

} // namespace orvanel
