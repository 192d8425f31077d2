/*
 * Holds back follow until the item is complete and has services, whichever comes last, by sending
 * both setServices and componentComplete through initState.
 */
#include "shell_services_item.h"

namespace orvanel {

ShellServicesItem::~ShellServicesItem()
{
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

void ShellServicesItem::setServices(TopNavShellServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    if (m_complete)
        initState();
}

void ShellServicesItem::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    initState();
}

void ShellServicesItem::initState()
{
    if (m_started || !m_services)
        return;
    // Set before follow, so a call to initState from within it cannot connect everything twice.
    m_started = true;
    follow(*m_services);
}

} // namespace orvanel
