#pragma once

namespace orvanel {

class Scope;

// The home rails a first catalog load waits for (the matched trending shows and movies, then
// the genre rails) and the personalisation's slots in the refresh's invalidation table.
void installHomePersonalisation(Scope &scope);

} // namespace orvanel
