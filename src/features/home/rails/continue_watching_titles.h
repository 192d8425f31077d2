#pragma once

// What continue watching resolves its entries against: the open catalog's films and shows by id
// and by title key (HistoryTitleIndex), built on a catalog thread from the raw views' lists, read
// under the gate's pass for the open generation. A view of the application scope: it starts over
// with the profile, the generation and the raw views, and like every catalog view it lets go of
// the closed profile's index at a switch, so nothing of that profile's catalog is kept for the rail.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/history/history_title_index.h"

#include <memory>

namespace orvanel {

class Scope;

using ContinueWatchingTitles = std::shared_ptr<const HistoryTitleIndex>;
using ContinueWatchingTitlesProvider = CatalogViewProvider<ContinueWatchingTitles>;

inline const QString kContinueWatchingTitlesKey = QStringLiteral("continueWatchingTitlesProvider");

ContinueWatchingTitlesProvider *continueWatchingTitlesProvider(Scope &scope);

// The index when the provider holds one built under `generation`, else none.
const HistoryTitleIndex *continueWatchingTitlesUnder(
    ContinueWatchingTitlesProvider *provider, const QString &generation);

} // namespace orvanel
