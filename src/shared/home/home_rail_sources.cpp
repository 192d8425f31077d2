/*
 * Looks up the scope's HomeRailSources by key, with a factory that parents the plain base to the
 * scope.
 */
#include "home_rail_sources.h"

#include "core/utils/provider.h"

namespace orvanel {

HomeRailSources *homeRailSourcesProvider(Scope &scope)
{
    return scope.get<HomeRailSources>(kHomeRailSourcesKey, [](Scope &owner) { return new HomeRailSources(&owner); });
}

} // namespace orvanel
