#pragma once

// What the profile pages read: the application scope and how to make a flow host for a page
// (the application's router and snack host; fakes in tests).

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvanel {

class ProfileDialogs;
class ProfileFlowHost;
class Scope;

class ProfileScreenServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

public:
    // `page` is gone when the screen is; `dialogs` belongs to the page.
    using HostFactory = std::function<std::shared_ptr<ProfileFlowHost>(QObject *page, ProfileDialogs *dialogs)>;

    ProfileScreenServices(Scope &scope, HostFactory makeHost, QObject *parent = nullptr)
        : QObject(parent), m_scope(&scope), m_makeHost(std::move(makeHost))
    {
    }

    Scope &scope() const { return *m_scope; }
    std::shared_ptr<ProfileFlowHost> hostFor(QObject *page, ProfileDialogs *dialogs) const
    {
        return m_makeHost(page, dialogs);
    }

private:
    Scope *m_scope;
    HostFactory m_makeHost;
};

} // namespace orvanel
