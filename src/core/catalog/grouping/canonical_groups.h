#pragma once

// A provider lists one film, series or channel several times (languages, qualities, backup
// servers, several categories). These entry points turn such a list into canonical items: one
// group per title, its copies best first for the profile, and the record shown for it. They
// are synchronous pure functions; large lists are grouped off the UI thread by the caller.
// Groups come out in the input order of their earliest member.

#include "core/catalog/grouping/canonical_catalog_group.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/utils/text.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

QList<CanonicalCatalogGroup<Movie>> canonicalMovieGroups(
    const QList<Movie> &movies, const CatalogProfilePreferences &preferences);
QList<Movie> canonicalMovies(const QList<Movie> &movies, const CatalogProfilePreferences &preferences);

QList<CanonicalCatalogGroup<Series>> canonicalSeriesGroups(
    const QList<Series> &series, const CatalogProfilePreferences &preferences);
QList<Series> canonicalSeries(const QList<Series> &series, const CatalogProfilePreferences &preferences);

QList<CanonicalCatalogGroup<StreamItem>> canonicalLiveGroups(
    const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences);
QList<StreamItem> canonicalLiveStreams(const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences);

// The first value, in variant order, that is not blank and not the word "null", trimmed.
template<typename T> std::optional<QString> firstNonEmpty(const QList<T> &variants, std::optional<QString> T::*field)
{
    for (const T &variant : variants) {
        if (!(variant.*field))
            continue;
        QString value = trimUnicode(*(variant.*field));
        if (!value.isEmpty() && value.toLower() != QLatin1String("null"))
            return value;
    }
    return std::nullopt;
}

// The primary with a blank poster or backdrop and a missing TMDB id (below 1) filled in from the
// variants; every other field is the primary's.
Movie _movieWithBestArtwork(const Movie &primary, const QList<Movie> &variants);
Series _seriesWithBestArtwork(const Series &primary, const QList<Series> &variants);

} // namespace orvanel
