#include "app_profile_flow_host.h"

#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"

namespace orvanel {

AppProfileFlowHost::AppProfileFlowHost(QObject *page, AppRouter *router, Scope &scope, LanguageSource language)
    : m_page(page), m_router(router), m_scope(&scope), m_language(std::move(language))
{
}

void AppProfileFlowHost::go(const QString &location)
{
    if (m_router)
        m_router->go(location);
}

void AppProfileFlowHost::push(const QString &location)
{
    if (m_router)
        m_router->push(location);
}

AppSnackHost *AppProfileFlowHost::snackHost()
{
    return &AppSnackHost::instance();
}

} // namespace orvanel
