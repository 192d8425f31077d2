/*
 * Keeps one flag for the session: markDone and invalidate both change it through assign, and the
 * provider's factory makes a notifier whose QObject parent is the scope itself.
 */
#include "core/media/trending/home_hero_backdrop.h"

#include "core/utils/provider.h"

namespace orvanel {

bool HomeHeroSessionBackdropPrecached::markDone()
{
    assign(m_done, true);
    return true;
}

void HomeHeroSessionBackdropPrecached::invalidate()
{
    assign(m_done, false);
}

HomeHeroSessionBackdropPrecached *homeHeroSessionBackdropPrecachedProvider(Scope &scope)
{
    return scope.get<HomeHeroSessionBackdropPrecached>(provider_keys::homeHeroSessionBackdropPrecached,
        [](Scope &owner) { return new HomeHeroSessionBackdropPrecached(owner, &owner); });
}

} // namespace orvanel
