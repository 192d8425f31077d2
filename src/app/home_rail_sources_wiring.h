#pragma once

// The home rails other subsystems compute, read by the home page and warmed by its prefetch:
// the because-you-watched rows (`homeBecauseYouWatchedProvider`), the genre rails
// (`homeGenreRecommendationRowsProvider`), each with its stored copy, and the six discovery
// rails.

namespace orvanel {

class Scope;
struct BecauseYouWatchedRow;
struct HomeTitleRow;

void installHomeRailSources(Scope &scope);

// A because-you-watched row as the home page shows it: the catalog titles, each with the
// recommendation's TMDB title and poster as its face.
HomeTitleRow _becauseYouWatchedTitleRow(const BecauseYouWatchedRow &row);

} // namespace orvanel
