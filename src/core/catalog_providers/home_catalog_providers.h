#pragma once

// Small catalog-derived views of the home and live screens: the 20 titles of the selected view
// that best suit the TMDB content language (ranked on a catalog job for 700 titles or more), the
// featured movie, the first 10 channels, and two previews that read only the beginning of a
// catalog file (whether any movie is visible, and the first 100 visible channels).

#include "core/catalog_providers/selected_catalog_providers.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

using FeaturedMovieProvider = CatalogViewProvider<std::optional<Movie>>;
using BoolViewProvider = CatalogViewProvider<bool>;

inline constexpr int kHomePickLimit = 20;
inline constexpr int kHomeLiveStreamCount = 10;
inline constexpr int kLiveCatalogPreviewCount = 100;

MovieListProvider *homeMoviesProvider(Scope &scope);
SeriesListProvider *homeSeriesProvider(Scope &scope);
FeaturedMovieProvider *featuredMovieProvider(Scope &scope);
LiveListProvider *homeLiveStreamsProvider(Scope &scope);
BoolViewProvider *homeHasMoviesProvider(Scope &scope);
LiveListProvider *liveCatalogPreviewProvider(Scope &scope);

// The background ranking of a large selected view: the first `limit` titles by language boost
// of their names (highest first, equal boosts by lowest id), ids below 1 never picked; each
// picked id gives the last title carrying it. Pure; runs on a catalog job.
QList<Movie> _pickTopMoviesInBackground(const QList<Movie> &movies, const QString &language, int limit);
QList<Series> _pickTopSeriesInBackground(const QList<Series> &series, const QString &language, int limit);

} // namespace orvanel
