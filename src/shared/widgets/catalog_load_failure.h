#pragma once

// A playlist whose first load failed shows that failure on each catalog screen, with a way to
// retry the load (never the lists of the playlist it replaced).

#include <QString>

namespace orvanel {

class Scope;

// The open playlist's first-load failure as the screens show it (localised); empty when none.
QString shownCatalogLoadFailure(Scope &scope);
// Starts the open playlist's load again when its first load failed; false when none failed.
bool retryFailedCatalogLoad(Scope &scope);

} // namespace orvanel
