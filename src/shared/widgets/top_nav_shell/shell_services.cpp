/*
 * Connects three process-wide singletons to one scope: the search text follows its notifiers, the
 * card menu gets services built on it, and visual effects follow its setting.
 */
#include "shell_services.h"

#include "core/preferences/preference_notifiers.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "shared/widgets/cards/visual_effects.h"
#include "shared/widgets/top_nav_shell/app_search_query.h"

namespace orvanel {

void installShellServices(Scope &scope)
{
    AppSearchQuery::instance().install(scope);
    MediaCardMenu::instance().setServices(std::make_shared<ScopeMediaCardMenuServices>(scope));
    VisualEffects::instance().follow(visualEffectsEnabledProvider(scope));
}

} // namespace orvanel
