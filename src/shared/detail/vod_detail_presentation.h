#pragma once

// What the movie detail pane shows, picked from the catalog record, the provider's details,
// the TMDB enrichment and the other provider copies by a fixed order of preference.

#include "core/api/tmdb/enrichment_service.h"
#include "core/color/tmdb_image_sizes.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/models/movie.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

// What the pane's watched sources hold at one build; a source loading or failed is absent.
struct VodDetailPaneSources {
    std::optional<EnrichedContent> enrichment;
    std::optional<MovieInfo> details;
    // The TMDB id search by title and year: `searchedIdSettled` once it has data.
    bool searchedIdSettled = false;
    std::optional<std::int64_t> searchedTmdbId;
    std::optional<VodVariantArtwork> variantArtwork;
};

struct VodDetailArtwork {
    std::optional<QString> posterUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> fallbackBannerUrl;
    bool bannerFromPoster = false;
    bool operator==(const VodDetailArtwork &) const = default;
};

struct VodDetailCopy {
    std::optional<QString> year;
    std::optional<QString> releaseDate;
    std::optional<QString> duration;
    std::optional<QString> genre;
    std::optional<QString> synopsis;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<double> rating;
    bool operator==(const VodDetailCopy &) const = default;
};

struct VodDetailPresentation {
    VodMovieArtworkKey artworkKey;
    std::optional<std::int64_t> effectiveTmdbId;
    // Only then are the other copies' artworks worth watching.
    bool needsVariantArtwork = false;
    // Whether a trailer can be looked up (an id above 0 or a title).
    bool wantsTrailer = false;
    std::optional<QString> backdropUrl;
    VodDetailArtwork artwork;
    VodDetailCopy copy;
    // The image whose colours would tint the pane, before the remembered-source rule.
    QString ambientCandidate;
};

VodDetailPresentation resolveVodDetailPresentation(const Movie &movie, const VodDetailPaneSources &sources);

// The poster when it is a web URL, else the backdrop when it is one, at the TMDB palette size.
QString vodPaletteAmbientArtUrl(const std::optional<QString> &backdropUrl, const std::optional<QString> &posterUrl);

// The pane's tint changes at most once: from provider artwork to TMDB artwork.
class VodAmbientSource {
public:
    QString resolve(const QString &candidate);
    const QString &remembered() const { return _remembered; }

private:
    QString _remembered;
};

// Rating with one decimal and " / 10"; empty without a rating.
QString vodDetailRatingLabel(const std::optional<double> &rating);

} // namespace orvanel
