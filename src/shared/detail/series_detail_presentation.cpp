/*
 * Turns the catalog entry and whatever the pane's sources have answered into the one value the
 * pane shows. _resolvePresentation first builds a display series holding the best cover and
 * backdrop, then passes that copy to the banner, fallback and ambient pickers, so a replaced cover
 * reaches all three. Blank text counts as absent throughout, and a picker that finds nothing
 * usable yields an empty result. The only state kept between builds is the tint image remembered
 * by SeriesPaletteAmbientSource.
 */
#include "series_detail_presentation.h"

#include "core/media/artwork/artwork_urls.h"
#include "core/utils/text.h"
#include "vod_detail_presentation.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

// The match is case-sensitive and starts at the first character, so callers trim before asking.
bool _isWeb(const QString &url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

std::optional<QString> _web(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString t = trimUnicode(*url);
    return _isWeb(t) ? std::optional<QString>(t) : std::nullopt;
}

std::optional<QString> _nonBlank(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString t = trimUnicode(*url);
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// A poster or cover as a banner: a TMDB image at its hero size, any other image as it is.
std::optional<QString> _posterAsBanner(const QString &poster)
{
    const std::optional<QString> candidate
        = isTmdbArtworkUrl(poster) ? tmdbBackdropHeroUrl(poster) : std::optional<QString>(poster);
    // When the resized address is not a web one, the poster's own address gets a second chance
    // below.
    if (auto web = _web(candidate))
        return web;
    return _web(poster);
}

} // namespace

// Blank entries are skipped like missing ones: none, "  ", " Drama " gives "Drama".
std::optional<QString> _firstNonEmpty(std::initializer_list<std::optional<QString>> entries)
{
    for (const auto &entry : entries) {
        if (auto t = _nonBlank(entry))
            return t;
    }
    return std::nullopt;
}

// A candidate that yields no http(s) address does not end the search; the next one is tried. The
// backdrop gets two tries, at the hero size and then as it came.
std::optional<QString> _seriesHeroBannerUrl(const std::optional<EnrichedContent> &official, const Series &series)
{
    if (const auto backdrop = _nonBlank(official ? official->backdropUrl : std::nullopt)) {
        if (auto hero = _web(tmdbBackdropHeroUrl(*backdrop)))
            return hero;
        if (auto web = _web(backdrop))
            return web;
    }
    if (const auto poster = _nonBlank(official ? official->posterUrl : std::nullopt)) {
        if (auto banner = _posterAsBanner(*poster))
            return banner;
    }
    if (const auto cover = _nonBlank(series.cover)) {
        if (auto banner = _posterAsBanner(*cover))
            return banner;
    }
    return std::nullopt;
}

std::optional<QString> _seriesHeroPosterFallbackUrl(
    const std::optional<EnrichedContent> &official, const Series &series)
{
    // A non-blank official poster settles the answer here; the cover is used only when that poster
    // is missing or blank.
    if (const auto poster = _nonBlank(official ? official->posterUrl : std::nullopt))
        return _web(tmdbBackdropHeroUrl(*poster));
    return _web(series.cover);
}

// The poster and cover come before the backdrop, the reverse of the banner's order. A candidate
// whose palette form is not a web address is passed over.
QString _seriesAmbientArtUrl(const std::optional<EnrichedContent> &official, const Series &series)
{
    const std::optional<QString> candidates[] = {
        official ? official->posterUrl : std::nullopt,
        series.cover,
        official ? official->backdropUrl : std::nullopt,
    };
    for (const auto &candidate : candidates) {
        const auto blank = _nonBlank(candidate);
        if (!blank)
            continue;
        const QString palette = trimUnicode(tmdbImagePaletteUrl(*blank));
        if (_isWeb(palette))
            return palette;
    }
    return {};
}

SeriesDetailPresentation _resolvePresentation(const Series &series, const SeriesDetailPaneSources &sources)
{
    SeriesDetailPresentation p;
    const std::optional<SeriesInfo> &info = sources.seriesInfo.value;
    const std::optional<Series> detailed = info ? std::optional<Series>(info->series) : std::nullopt;
    const std::optional<EnrichedContent> &official = sources.official;
    p.artworkKey = seriesArtworkKey(series);

    const auto officialPoster = cleanArtworkUrl(official ? official->posterUrl : std::nullopt);
    const auto officialBackdrop = cleanArtworkUrl(official ? official->backdropUrl : std::nullopt);
    // One missing official image is enough to bring in the other copies' artwork. With both
    // present the variant is ignored even if it has answered, so it cannot change the picture.
    p.needsVariantArtwork = !officialPoster || !officialBackdrop;
    const std::optional<SeriesVariantArtwork> variant
        = p.needsVariantArtwork ? sources.variant : std::optional<SeriesVariantArtwork>();

    p.displaySeries = series;
    const auto variantCover = cleanArtworkUrl(variant ? variant->cover : std::nullopt);
    const auto variantBackdrop = cleanArtworkUrl(variant ? variant->backdrop : std::nullopt);
    // A variant's image goes before the catalog's own.
    p.displaySeries.cover = variantCover ? variantCover : cleanArtworkUrl(series.cover);
    p.displaySeries.backdrop = variantBackdrop ? variantBackdrop : cleanArtworkUrl(series.backdrop);

    if (official && !official->title.trimmed().isEmpty())
        p.tmdbName = HistoryTmdbName {official->title, official->year};
    // The catalog's id wins, then the official one. The searched id is taken only once its lookup
    // has answered, and may still be none then.
    if (series.tmdbId)
        p.tmdbId = series.tmdbId;
    else if (official && official->tmdbId)
        p.tmdbId = official->tmdbId;
    else if (sources.searchedIdSettled)
        p.tmdbId = sources.searchedTmdbId;

    // Both pickers read the cover from displaySeries, so they must run after it has been filled in
    // above.
    const auto banner = _seriesHeroBannerUrl(official, p.displaySeries);
    const auto fallback = _seriesHeroPosterFallbackUrl(official, p.displaySeries);
    p.hasSeriesInfo = info.has_value();
    p.ambientCandidate = p.hasSeriesInfo ? _seriesAmbientArtUrl(official, p.displaySeries) : QString();

    p.trailerTitle = official && !trimUnicode(official->title).isEmpty() ? official->title : p.artworkKey.title;
    // Either a positive id or a non-blank title is enough: id 0 with the title "Dark" still asks,
    // id 0 with a blank title does not.
    p.wantsTrailer = (p.tmdbId && *p.tmdbId > 0) || !trimUnicode(p.trailerTitle).isEmpty();
    if (p.wantsTrailer && sources.trailer) {
        p.trailer = sources.trailer->value;
        p.trailerLoading = sources.trailer->loading;
    }

    p.artwork.posterUrl = officialPoster         ? officialPoster
        : cleanArtworkUrl(p.displaySeries.cover) ? cleanArtworkUrl(p.displaySeries.cover)
                                                 : cleanArtworkUrl(detailed ? detailed->cover : std::nullopt);
    p.artwork.bannerUrl = banner;
    // A fallback equal to the banner would only fail again. This happens when a TMDB poster stands
    // in for a missing backdrop: both are then its hero form.
    p.artwork.bannerFallbackUrl = fallback != banner ? fallback : std::nullopt;
    // True when the banner had to come from a poster or cover because no official backdrop was
    // given.
    p.artwork.bannerWithoutBackdrop = banner.has_value()
        && trimUnicode(official && official->backdropUrl ? *official->backdropUrl : QString()).isEmpty();

    p.copy.genre = _firstNonEmpty({detailed ? detailed->genre : std::nullopt, series.genre});
    p.copy.releaseDate = _firstNonEmpty({official ? official->releaseDate : std::nullopt,
        detailed ? detailed->releaseDate : std::nullopt, series.releaseDate});
    // The official rating is a number and is formatted, so 7.46 becomes "7.5 / 10"; the provider's
    // rating is text and is shown as it came, trimmed.
    if (official && official->rating)
        p.copy.rating = QString::number(*official->rating, 'f', 1) + QStringLiteral(" / 10");
    else
        p.copy.rating = _firstNonEmpty({detailed ? detailed->rating : std::nullopt, series.rating});
    p.copy.synopsis = _firstNonEmpty(
        {official ? official->synopsis : std::nullopt, detailed ? detailed->plot : std::nullopt, series.plot});
    return p;
}

// Traced over three candidates: a provider cover is taken first, a TMDB image then replaces it,
// and a second TMDB image is refused.
bool SeriesPaletteAmbientSource::_shouldUsePaletteAmbientCandidate(const QString &candidate) const
{
    if (m_source.isEmpty())
        return true;
    if (isTmdbArtworkUrl(m_source))
        return false;
    return isTmdbArtworkUrl(candidate);
}

QString SeriesPaletteAmbientSource::resolve(bool hasSeriesInfo, const QString &candidate)
{
    if (!hasSeriesInfo)
        return {};
    if (!candidate.isEmpty() && _shouldUsePaletteAmbientCandidate(candidate))
        m_source = candidate;
    // With nothing remembered the candidate is empty here too, since a non-empty one would just
    // have been taken.
    return m_source.isEmpty() ? candidate : m_source;
}

bool _isValidYoutubeVideoKey(const QString &key)
{
    // Being static, the pattern is built on the first call and reused afterwards.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(key).hasMatch();
}

} // namespace orvanel
