#pragma once

// One primary item per group of duplicate titles or channels. Each view prefers the canonical
// file that the catalog build wrote; without it a catalog under 700 items is grouped on the spot
// and a larger one on a catalog job behind the gate, whose result is kept in the box cache under
// the signature of its inputs so that a restart with the same inputs skips the grouping.
// `liveStreamsCatalogProvider` also serves the raw channels when the profile asks for raw
// sources or while the first download serves raw data: it is the selected view of channels.

#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/values/catalog_profile_preferences.h"

#include <QHash>
#include <QList>

#include <cstdint>

namespace orvanel {

class Scope;

// At and above this many raw items grouping never runs on the UI thread.
inline constexpr qsizetype kInlineGroupingLimit = 700;

MovieListProvider *vodMoviesCanonicalCatalogProvider(Scope &scope);
SeriesListProvider *vodSeriesCanonicalCatalogProvider(Scope &scope);
LiveListProvider *liveStreamsCatalogProvider(Scope &scope);

// The canonical list of a large raw list as the background grouping builds it: the primaries in
// group order, each the last raw item with the primary's id, carrying the primary's artwork and
// TMDB id when the primary has them. Pure; runs on a catalog job.
QList<Movie> _rebuiltCanonicalMovies(const QList<Movie> &raw, const CatalogProfilePreferences &preferences);
QList<Series> _rebuiltCanonicalSeries(const QList<Series> &raw, const CatalogProfilePreferences &preferences);
QList<StreamItem> _rebuiltCanonicalLive(const QList<StreamItem> &raw, const CatalogProfilePreferences &preferences);

// Position of the last item carrying each id: a later duplicate stands for the id.
QHash<std::int64_t, qsizetype> _lastIndexById(const QList<Movie> &movies);
QHash<std::int64_t, qsizetype> _lastIndexById(const QList<Series> &series);
QHash<std::int64_t, qsizetype> _lastIndexById(const QList<StreamItem> &channels);

} // namespace orvanel
