#pragma once

// The home rails other subsystems compute, read by the home page and warmed by its prefetch:
// the because-you-watched rows (`homeBecauseYouWatchedProvider`), the genre rails
// (`homeGenreRecommendationRowsProvider`), each with its stored copy, and the six discovery
// rails.

namespace orvanel {

class Scope;

void installHomeRailSources(Scope &scope);

} // namespace orvanel
