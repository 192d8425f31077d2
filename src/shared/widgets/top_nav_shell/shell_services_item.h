#pragma once

// The base of the shell's decision items: they take the shell's services from QML and start
// following them once, when the item is complete and the services are known (tests call
// initState themselves). Connections made while following end with the item.

#include "shared/widgets/top_nav_shell/top_nav_shell_services.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class ShellServicesItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(orvanel::TopNavShellServices *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    explicit ShellServicesItem(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    ~ShellServicesItem() override;

    TopNavShellServices *services() const { return m_services; }
    void setServices(TopNavShellServices *services);
    // Starts following the services (once).
    void initState();

Q_SIGNALS:
    void servicesChanged();

protected:
    void componentComplete() override;
    // Called once by initState with services present.
    virtual void follow(TopNavShellServices &services) = 0;
    void track(QMetaObject::Connection connection) { m_connections.append(connection); }

private:
    QPointer<TopNavShellServices> m_services;
    QList<QMetaObject::Connection> m_connections;
    bool m_started = false;
    bool m_complete = false;
};

} // namespace orvanel
