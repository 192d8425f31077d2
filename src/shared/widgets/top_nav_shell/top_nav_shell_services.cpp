/*
 * Builds the shell's service holder and replaces its playlist refresh, signalling each
 * replacement.
 */
#include "top_nav_shell_services.h"

#include "shared/router/app_router.h"

namespace orvanel {

TopNavShellServices::TopNavShellServices(Scope &scope, AppRouter *router, QObject *parent)
    : QObject(parent), m_scope(&scope), m_router(router)
{
}

void TopNavShellServices::setRefresh(std::shared_ptr<ShellPlaylistRefresh> refresh)
{
    // Null becomes a base object, because refresh() dereferences m_refresh unchecked.
    m_refresh = refresh ? std::move(refresh) : std::make_shared<ShellPlaylistRefresh>();
    Q_EMIT refreshChanged();
}

} // namespace orvanel
