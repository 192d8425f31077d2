/*
 * Passes a profile flow's navigation requests to the router while it still exists, and drops them
 * without a report once it is gone.
 */
#include "app_profile_flow_host.h"

#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"

#include <QQuickItem>

namespace orvanel {

AppProfileFlowHost::AppProfileFlowHost(
    QObject *page, AppRouter *router, Scope &scope, LanguageSource language, ProfileDialogs *dialogs)
    : m_page(page), m_router(router), m_scope(&scope), m_language(std::move(language)), m_dialogs(dialogs)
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

QQuickItem *AppProfileFlowHost::contextItem()
{
    // The cast gives null both for a destroyed page and for a page that is not a visual item.
    return qobject_cast<QQuickItem *>(m_page.data());
}

} // namespace orvanel
