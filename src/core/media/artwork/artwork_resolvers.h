#pragma once

// Which artwork a movie or series card shows: the official TMDB artwork of the title's
// enrichment, the provider's own image (the catalog entry or its details), and the artwork of
// the other provider copies of the title. Nothing here requests anything synchronously; the
// official lookups and the movie details share the enrichment gate (two at once).

#include "core/api/tmdb/enrichment_service.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/title_identity.h"
#include "core/utils/provider.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// The cleaned title, the TMDB id and the year (from the name, else the movie's year unless
// blank or "0").
struct VodMovieArtworkKey {
    QString title;
    std::optional<std::int64_t> tmdbId;
    std::optional<QString> year;

    // The family key of the providers.
    QString toString() const;
    bool operator==(const VodMovieArtworkKey &) const = default;
};
VodMovieArtworkKey vodMovieArtworkKey(const Movie &movie);

// The cleaned title (the trimmed name when cleaning leaves nothing) and the TMDB id.
struct SeriesArtworkKey {
    QString title;
    std::optional<std::int64_t> tmdbId;

    QString toString() const;
    bool operator==(const SeriesArtworkKey &) const = default;
};
SeriesArtworkKey seriesArtworkKey(const Series &series);

class VodArtworkResolver {
public:
    using VodInfoLoader = std::function<QCoro::Task<std::optional<MovieInfo>>(TitleIdentity title)>;

    // A null enrichment service knows nothing (no TMDB). `playlist`: the playlist open when the
    // resolver was taken; the details it asks for are that playlist's titles.
    VodArtworkResolver(std::shared_ptr<EnrichmentService> enrichment, VodInfoLoader vodInfoLoader,
        std::optional<QString> playlist = std::nullopt);

    // The poster to show before anything loads: a provided TMDB poster, else the cached
    // official poster, the provided poster, the movie's own icon.
    std::optional<QString> initialPosterFor(
        const Movie &movie, const std::optional<QString> &providedPosterUrl = std::nullopt) const;
    // Cache only: by TMDB id when the movie has one above 0, else by title and year.
    std::optional<EnrichedContent> cachedOfficialFor(const Movie &movie) const;
    // The clean image of the provider's details, loaded inside the enrichment gate; a failure of
    // the details passes on after the slot is freed. The job carries the movie's identity, so one
    // let through after a change of playlist is dropped, not asked of the new one.
    QCoro::Task<std::optional<QString>> providerPosterFor(Movie movie) const;

    const std::shared_ptr<EnrichmentService> &enrichment() const { return m_enrichment; }

private:
    std::shared_ptr<EnrichmentService> m_enrichment;
    VodInfoLoader m_vodInfoLoader;
    std::optional<QString> m_playlist;
};

class SeriesArtworkResolver {
public:
    using SeriesInfoLoader = std::function<QCoro::Task<std::optional<SeriesInfo>>(TitleIdentity title)>;

    SeriesArtworkResolver(std::shared_ptr<EnrichmentService> enrichment, SeriesInfoLoader seriesInfoLoader,
        std::optional<QString> playlist = std::nullopt);

    std::optional<QString> initialCoverFor(
        const Series &series, const std::optional<QString> &providedCoverUrl = std::nullopt) const;
    std::optional<EnrichedContent> cachedOfficialFor(const Series &series) const;
    // The clean cover of the series details (not gated); a failure of the details passes on.
    QCoro::Task<std::optional<QString>> providerCoverFor(Series series) const;

    const std::shared_ptr<EnrichmentService> &enrichment() const { return m_enrichment; }

private:
    std::shared_ptr<EnrichmentService> m_enrichment;
    SeriesInfoLoader m_seriesInfoLoader;
    std::optional<QString> m_playlist;
};

// Over the current enrichment service, the installed detail sources (read at each call) and the
// open playlist.
// Watch `enrichmentServiceProvider(scope)` to learn when a new resolver should be taken.
VodArtworkResolver vodArtworkResolverProvider(Scope &scope);
SeriesArtworkResolver seriesArtworkResolverProvider(Scope &scope);

// The official artwork of a key, looked up inside the enrichment gate; never fails (none when
// TMDB has nothing or cannot be asked). Kept per key for the scope's life; recomputed when the
// enrichment service changes.
EnrichmentProvider *vodOfficialMovieArtworkProvider(Scope &scope, const VodMovieArtworkKey &key);
EnrichmentProvider *seriesOfficialArtworkProvider(Scope &scope, const SeriesArtworkKey &key);

struct VodVariantArtwork {
    std::optional<QString> poster;
    std::optional<QString> backdrop;
    bool operator==(const VodVariantArtwork &) const = default;
};
struct SeriesVariantArtwork {
    std::optional<QString> cover;
    std::optional<QString> backdrop;
    bool operator==(const SeriesVariantArtwork &) const = default;
};

// At most this many copies are asked for their official artwork, one after the other.
inline constexpr int kVariantOfficialArtworkCopies = 4;

using VodVariantArtworkProvider = ComputedProvider<VodVariantArtwork>;
using SeriesVariantArtworkProvider = ComputedProvider<SeriesVariantArtwork>;

// The artwork of the other provider copies: official artwork of the first copies first, else
// the copies' own images. Fails when the copies cannot be listed.
// Kept per title: a card of another playlist's title under the same id has its own.
VodVariantArtworkProvider *vodVariantArtworkProvider(
    Scope &scope, const TitleIdentity &title, std::optional<std::int64_t> tmdbId);
SeriesVariantArtworkProvider *seriesVariantArtworkProvider(Scope &scope, std::int64_t seriesId);

// The clean variant poster (cover) of the title, or none; passes a failure of the copies on.
QCoro::Task<std::optional<QString>> resolveVodVariantPosterFallback(Scope &scope, Movie movie);
QCoro::Task<std::optional<QString>> resolveSeriesVariantCoverFallback(Scope &scope, Series series);

} // namespace orvanel
