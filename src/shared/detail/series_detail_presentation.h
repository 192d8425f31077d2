#pragma once

// What the series detail pane shows, picked from the catalog entry, the provider's details,
// TMDB's official artwork and the other provider copies of the show by a fixed order of
// preference; rebuilt whenever one of them answers.

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/history/history_title_match.h"
#include "core/models/series.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanel {

// The state of the series details: loading, failed (with the error's text) or loaded.
struct SeriesInfoState {
    std::optional<SeriesInfo> value;
    std::optional<QString> error; // wins over a value kept from before
    bool loading = false;
};

// A trailer that can be played: its video key and the page that plays it.
struct ResolvedSeriesTrailer {
    QString videoKey;
    QUrl youtubeUri;
    bool operator==(const ResolvedSeriesTrailer &) const = default;
};

struct SeriesTrailerState {
    std::optional<ResolvedSeriesTrailer> value;
    bool loading = false;
};

// What the pane's watched sources hold at one build; loading or failed sources are absent.
struct SeriesDetailPaneSources {
    SeriesInfoState seriesInfo;
    std::optional<EnrichedContent> official;
    std::optional<SeriesVariantArtwork> variant;
    // The TMDB id looked up by title: `searchedIdSettled` once it has answered.
    bool searchedIdSettled = false;
    std::optional<std::int64_t> searchedTmdbId;
    // Absent while nothing is looked up.
    std::optional<SeriesTrailerState> trailer;
};

struct SeriesDetailArtwork {
    std::optional<QString> posterUrl;
    std::optional<QString> bannerUrl;
    std::optional<QString> bannerFallbackUrl; // never equal to the banner
    bool bannerWithoutBackdrop = false;
    bool operator==(const SeriesDetailArtwork &) const = default;
};

struct SeriesDetailCopy {
    std::optional<QString> genre;
    std::optional<QString> releaseDate;
    std::optional<QString> rating;
    std::optional<QString> synopsis;
    bool operator==(const SeriesDetailCopy &) const = default;
};

struct SeriesDetailPresentation {
    SeriesArtworkKey artworkKey;
    // Only then are the other copies' artworks worth watching.
    bool needsVariantArtwork = false;
    // The series with the best cover and backdrop known.
    Series displaySeries;
    SeriesDetailArtwork artwork;
    SeriesDetailCopy copy;
    bool hasSeriesInfo = false;
    std::optional<std::int64_t> tmdbId;
    // The show's TMDB name and year, by which the history may name it (a card sent or cast).
    std::optional<HistoryTmdbName> tmdbName;
    // What the trailer is looked up by; `wantsTrailer` false: no lookup at all.
    bool wantsTrailer = false;
    QString trailerTitle;
    std::optional<ResolvedSeriesTrailer> trailer;
    bool trailerLoading = false;
    // The image whose colour would tint the pane, before the sticky rule; empty without details.
    QString ambientCandidate;
};

SeriesDetailPresentation _resolvePresentation(const Series &series, const SeriesDetailPaneSources &sources);

// The wide image at the top: the official backdrop, else the official poster, else the cover
// (TMDB images at their w1280 size); never the series' own backdrop.
std::optional<QString> _seriesHeroBannerUrl(const std::optional<EnrichedContent> &official, const Series &series);
// Shown when the banner fails: the official poster's w1280 form, else the cover.
std::optional<QString> _seriesHeroPosterFallbackUrl(
    const std::optional<EnrichedContent> &official, const Series &series);
// The official poster, the cover or the official backdrop at the palette size; empty without.
QString _seriesAmbientArtUrl(const std::optional<EnrichedContent> &official, const Series &series);
// The first entry non-empty after trimming, trimmed.
std::optional<QString> _firstNonEmpty(std::initializer_list<std::optional<QString>> entries);

// The source of the pane's tint: the first usable image, replaced once by a TMDB image, which
// then stays for the life of the pane.
class SeriesPaletteAmbientSource {
public:
    // While the details have not loaded: empty, nothing remembered.
    QString resolve(bool hasSeriesInfo, const QString &candidate);
    bool _shouldUsePaletteAmbientCandidate(const QString &candidate) const;
    const QString &remembered() const { return m_source; }

private:
    QString m_source;
};

// An eleven-character video key of letters, digits, "-" and "_".
bool _isValidYoutubeVideoKey(const QString &key);

} // namespace orvanel
