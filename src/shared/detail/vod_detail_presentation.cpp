/*
 * Turns a catalog movie and whatever the pane's sources currently hold into one
 * VodDetailPresentation. resolveVodDetailPresentation settles the TMDB id first, then one poster
 * and one backdrop, and derives the banner, its fallback and the ambient candidate from that pair;
 * the text fields are chosen independently of each other. A source that is absent simply yields no
 * candidates, so the same call serves a half-loaded pane and a complete one. Only VodAmbientSource
 * keeps state between calls, holding on to a tint image while later resolves offer others.
 */
#include "vod_detail_presentation.h"

#include "core/media/artwork/artwork_urls.h"

#include <QRegularExpression>

#include <initializer_list>

namespace orvanel {

namespace {

std::optional<QString> _webUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString t = url->trimmed();
    if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
        return t;
    return std::nullopt;
}

// Only absence is skipped: a candidate holding an empty string would win here, unlike in
// _firstNonEmpty.
std::optional<QString> _firstPresent(std::initializer_list<std::optional<QString>> candidates)
{
    for (const auto &c : candidates) {
        if (c)
            return c;
    }
    return std::nullopt;
}

// The first candidate that is not blank, trimmed.
std::optional<QString> _firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const auto &c : candidates) {
        if (c && !c->trimmed().isEmpty())
            return c->trimmed();
    }
    return std::nullopt;
}

// A web backdrop wins outright. A TMDB poster standing in is first turned into its hero-size
// backdrop URL, and the last check still drops a poster that is not a web URL.
std::optional<QString> _bannerUrl(const std::optional<QString> &backdrop, const std::optional<QString> &poster)
{
    if (auto web = _webUrl(backdrop))
        return web;
    if (!poster)
        return std::nullopt;
    const QString trimmed = poster->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return _webUrl(isTmdbArtworkUrl(trimmed) ? tmdbBackdropHeroUrl(trimmed) : std::optional<QString>(trimmed));
}

template<typename T> std::optional<T> _field(const std::optional<MovieInfo> &details, std::optional<T> MovieInfo::*f)
{
    return details ? (*details).*f : std::nullopt;
}

template<typename T>
std::optional<T> _field(const std::optional<EnrichedContent> &enrichment, std::optional<T> EnrichedContent::*f)
{
    return enrichment ? (*enrichment).*f : std::nullopt;
}

} // namespace

VodDetailPresentation resolveVodDetailPresentation(const Movie &movie, const VodDetailPaneSources &sources)
{
    VodDetailPresentation p;
    p.artworkKey = vodMovieArtworkKey(movie);
    const auto &enrichment = sources.enrichment;
    const auto &details = sources.details;
    const auto enrichmentPoster = cleanArtworkUrl(_field(enrichment, &EnrichedContent::posterUrl));
    const auto enrichmentBackdrop = cleanArtworkUrl(_field(enrichment, &EnrichedContent::backdropUrl));

    // An id on the movie or the enrichment always beats the searched one, even an id of 0: the
    // search result is then ignored and wantsTrailer depends on the title alone.
    const auto ownId = movie.tmdbId ? movie.tmdbId : _field(enrichment, &EnrichedContent::tmdbId);
    p.effectiveTmdbId = sources.searchedIdSettled && !ownId ? sources.searchedTmdbId : ownId;
    p.wantsTrailer = (p.effectiveTmdbId && *p.effectiveTmdbId > 0) || !p.artworkKey.title.trimmed().isEmpty();

    // One missing image of the pair is enough to need the variants. With both present, variant
    // artwork is left out even if the sources hold some.
    p.needsVariantArtwork = !enrichmentPoster || !enrichmentBackdrop;
    const VodVariantArtwork variant
        = p.needsVariantArtwork ? sources.variantArtwork.value_or(VodVariantArtwork {}) : VodVariantArtwork {};

    const auto poster = _firstPresent({enrichmentPoster, variant.poster,
        cleanArtworkUrl(_field(details, &MovieInfo::image)), cleanArtworkUrl(movie.streamIcon)});
    auto backdrop = _firstPresent({enrichmentBackdrop, variant.backdrop,
        cleanArtworkUrl(_field(details, &MovieInfo::backdrop)), cleanArtworkUrl(movie.backdrop)});
    if (isTmdbArtworkUrl(backdrop))
        backdrop = tmdbBackdropHeroUrl(backdrop);
    p.backdropUrl = backdrop;
    p.ambientCandidate = vodPaletteAmbientArtUrl(backdrop, poster);

    p.artwork.posterUrl = poster;
    p.artwork.bannerUrl = _bannerUrl(backdrop, poster);
    const auto posterBanner = _bannerUrl(std::nullopt, poster);
    // Set only when it differs from the banner: if the poster already became the banner, there is
    // no second image to fall back to.
    if (posterBanner && posterBanner != p.artwork.bannerUrl)
        p.artwork.fallbackBannerUrl = posterBanner;
    p.artwork.bannerFromPoster = !_webUrl(backdrop) && p.artwork.bannerUrl;

    VodDetailCopy &c = p.copy;
    c.year = _firstNonEmpty({movie.year, _field(details, &MovieInfo::year)});
    c.releaseDate = _firstNonEmpty({_field(enrichment, &EnrichedContent::releaseDate),
        _field(details, &MovieInfo::releaseDate), movie.releaseDate});
    c.duration = _firstNonEmpty({movie.duration, _field(details, &MovieInfo::duration)});
    c.genre = _firstNonEmpty({_field(details, &MovieInfo::genre), movie.genre});
    c.synopsis = _firstNonEmpty(
        {_field(enrichment, &EnrichedContent::synopsis), _field(details, &MovieInfo::plot), movie.plot});
    c.cast = _firstNonEmpty({_field(details, &MovieInfo::cast), movie.cast});
    c.director = _firstNonEmpty({_field(details, &MovieInfo::director), movie.director});
    // A rating of 0 counts as present and stops the search.
    if (auto r = _field(enrichment, &EnrichedContent::rating))
        c.rating = r;
    else if (auto d = _field(details, &MovieInfo::rating))
        c.rating = d;
    else
        c.rating = movie.rating;
    return p;
}

QString vodPaletteAmbientArtUrl(const std::optional<QString> &backdropUrl, const std::optional<QString> &posterUrl)
{
    const auto chosen = _webUrl(posterUrl) ? _webUrl(posterUrl) : _webUrl(backdropUrl);
    return chosen ? tmdbImagePaletteUrl(*chosen) : QString();
}

QString VodAmbientSource::resolve(const QString &candidate)
{
    // The first non-empty candidate is kept, and only a TMDB one may replace a kept non-TMDB one.
    // Fed provider A, TMDB B, then TMDB C, the calls return A, B and B.
    if (!candidate.isEmpty()
        && (_remembered.isEmpty() || (!isTmdbArtworkUrl(_remembered) && isTmdbArtworkUrl(candidate))))
        _remembered = candidate;
    return _remembered.isEmpty() ? candidate : _remembered;
}

QString vodDetailRatingLabel(const std::optional<double> &rating)
{
    if (!rating)
        return {};
    return QString::number(*rating, 'f', 1) + QStringLiteral(" / 10");
}

} // namespace orvanel
