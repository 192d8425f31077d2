#pragma once

// The view of movies and series that the profile's settings select: the canonical view, or the
// raw one when the profile asks for raw sources, when there is at most one item, or while the
// first download has raw data ready and canonical data not yet. The aliases are the very lists
// of the views they follow. The variant indexes map each source id to the group of sources the
// catalog build found to be the same title (groups of two or more), or are none.

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QHash>

#include <cstdint>
#include <optional>

namespace orvanel {

class Scope;

using SourceVariantIndex = std::optional<QHash<std::int64_t, CatalogVariantGroup>>;
using SourceVariantIndexProvider = CatalogViewProvider<SourceVariantIndex>;

MovieListProvider *vodMoviesCatalogProvider(Scope &scope);
SeriesListProvider *vodSeriesCatalogProvider(Scope &scope);
MovieListProvider *allMoviesProvider(Scope &scope);
SeriesListProvider *allSeriesProvider(Scope &scope);
LiveListProvider *allLiveStreamsProvider(Scope &scope);

SourceVariantIndexProvider *movieSourceVariantIndexProvider(Scope &scope);
SourceVariantIndexProvider *seriesSourceVariantIndexProvider(Scope &scope);

// Reads the kind's index again for its watchers (after a refresh rewrote the file). The widget
// forms are the same call from a screen; none of them builds a provider that nobody read yet.
void invalidateMovieSourceVariantIndex(Scope &scope);
void invalidateSeriesSourceVariantIndex(Scope &scope);
void invalidateMovieSourceVariantIndexForWidget(Scope &scope);
void invalidateSeriesSourceVariantIndexForWidget(Scope &scope);

} // namespace orvanel
