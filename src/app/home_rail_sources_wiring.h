#pragma once

// The home rails other subsystems compute, read by the home page and warmed by its prefetch:
// the because-you-watched rows (`homeBecauseYouWatchedProvider`) and the six discovery rails.
// The genre rails (`homeGenreRecommendationRowsProvider`) plug in here once they exist.

namespace orvanel {

class Scope;

void installHomeRailSources(Scope &scope);

} // namespace orvanel
