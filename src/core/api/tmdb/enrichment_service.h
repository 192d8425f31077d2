#pragma once

// TMDB metadata of catalog movies and series: by TMDB id when the catalog knows one, else by
// the scored movie search or the show search. Every answer is kept for 45 days in the box
// `tmdb_enrichment_cache`: a found title as its content, a title TMDB does not know as a miss.
// A failed request (time-out, offline, no key, an error status) caches nothing, so the next
// lookup asks again. Nothing here fails: errors end in none.

#include "core/api/tmdb/tmdb_service.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;

enum class ContentType { movie, series };
QString contentTypeName(ContentType type);

struct EnrichedContent {
    QString title;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    std::optional<QString> synopsis;
    std::optional<double> rating;
    std::optional<std::int64_t> tmdbId;
    std::optional<QString> year;
    std::optional<QString> releaseDate;

    // The eight keys in this order, absent values as null.
    QByteArray toJson() const;
    // The same as a box value.
    QVariantMap toMap() const;
    static EnrichedContent fromMap(const QVariantMap &map);

    bool operator==(const EnrichedContent &) const = default;
};

// A fresh cache entry: its content, or none for a cached miss.
struct _CachedEnrichment {
    std::optional<EnrichedContent> content;
};

class EnrichmentService : public std::enable_shared_from_this<EnrichmentService> {
public:
    static constexpr qint64 kFreshSeconds = 45LL * 24 * 3600;
    static inline const QString kCacheVersion = QStringLiteral("v4");

    EnrichmentService(std::shared_ptr<const TmdbService> tmdb, LocalStorage &storage,
        std::optional<QString> labelLanguage, Clock &clock = Clock::system());

    QCoro::Task<std::optional<EnrichedContent>> enrichMovie(QString title,
        std::optional<QString> yearText = std::nullopt, std::optional<std::int64_t> tmdbId = std::nullopt);
    QCoro::Task<std::optional<EnrichedContent>> enrichSeries(
        QString title, std::optional<std::int64_t> tmdbId = std::nullopt);
    QCoro::Task<std::optional<EnrichedContent>> enrich(
        QString title, ContentType type, std::optional<QString> preferredYear = std::nullopt);
    QCoro::Task<std::optional<EnrichedContent>> enrichMovieByTmdbId(std::int64_t id);
    QCoro::Task<std::optional<EnrichedContent>> enrichSeriesByTmdbId(std::int64_t id);

    // Cache only: never a request, never a write.
    std::optional<EnrichedContent> cachedMovie(const QString &title, const std::optional<QString> &yearText = {}) const;
    std::optional<EnrichedContent> cachedSeries(const QString &title) const;
    std::optional<EnrichedContent> cachedMovieByTmdbId(std::int64_t id) const;
    std::optional<EnrichedContent> cachedSeriesByTmdbId(std::int64_t id) const;

    QString _cacheKey(const QString &title, ContentType type, const std::optional<QString> &preferredYear) const;
    QString _movieIdCacheKey(std::int64_t id) const;
    QString _seriesIdCacheKey(std::int64_t id) const;
    std::optional<QString> _searchLabelLanguage(const QString &tmdbLanguage) const;
    std::optional<_CachedEnrichment> _readCachedEntry(const QString &key) const;
    bool _cachePayloadIsFresh(const QVariantMap &payload) const;
    QVariantMap _cachePayload(const EnrichedContent &content) const;
    QVariantMap _missPayload() const;
    static EnrichedContent _movieToEnriched(const TmdbMovie &movie);
    static EnrichedContent _showToEnriched(const TmdbShow &show);
    static std::optional<QString> _yearFromDate(const std::optional<QString> &date);
    static bool _yearConflicts(const std::optional<QString> &contentYear, const std::optional<QString> &yearText);

    const std::shared_ptr<const TmdbService> &tmdb() const { return m_tmdb; }
    const std::optional<QString> &labelLanguage() const { return m_labelLanguage; }

private:
    QString tmdbLanguage() const;
    std::optional<EnrichedContent> _cached(const QString &key) const;
    QCoro::Task<> _saveContent(QString key, EnrichedContent content);
    QCoro::Task<> _saveMiss(QString key);
    QCoro::Task<std::optional<EnrichedContent>> byId(std::int64_t id, ContentType type);

    std::shared_ptr<const TmdbService> m_tmdb;
    // Watched: lookups still in flight finish after the storage closes, and then skip the cache.
    QPointer<LocalStorage> m_storage;
    std::optional<QString> m_labelLanguage;
    Clock *m_clock;
};

// --- providers ---

class Scope;

// Publishes the current EnrichmentService; rebuilt when the TMDB service or the catalog label
// language changes.
class EnrichmentServiceHolder : public QObject {
    Q_OBJECT

public:
    explicit EnrichmentServiceHolder(Scope &scope, QObject *parent = nullptr);
    std::shared_ptr<EnrichmentService> service() const { return m_service; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    Scope *m_scope;
    std::shared_ptr<EnrichmentService> m_service;
};

using EnrichmentProvider = ComputedProvider<std::optional<EnrichedContent>>;
using TmdbIdProvider = ComputedProvider<std::optional<std::int64_t>>;
using EpisodeMediaProvider = ComputedProvider<TmdbEpisodeMedia>;

EnrichmentServiceHolder *enrichmentServiceProvider(Scope &scope);
EnrichmentProvider *enrichMovieProvider(Scope &scope, const QString &title, const std::optional<QString> &year);
EnrichmentProvider *enrichSeriesProvider(Scope &scope, const QString &title);
TmdbIdProvider *seriesTmdbTvIdForEpisodesProvider(Scope &scope, const QString &seriesName);
EpisodeMediaProvider *episodeTmdbMediaProvider(Scope &scope, int episode, int season, std::int64_t tvId);

} // namespace orvanel
