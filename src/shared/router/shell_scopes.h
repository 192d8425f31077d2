#pragma once

// The scopes the navigation shell puts around its branch container, and the wrapper that
// keeps keyboard focus out of the branches that are not active. QML has no inherited
// widgets: a scope is an item, and the pages below it find it by walking up their parents.

#include "app_router.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

// The branch index that counts as active for the pages below.
class ShellBranchActiveIndexScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activeBranchIndex READ activeBranchIndex WRITE setActiveBranchIndex NOTIFY activeBranchIndexChanged)

public:
    explicit ShellBranchActiveIndexScope(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    int activeBranchIndex() const { return m_index; }
    void setActiveBranchIndex(int index);

    static ShellBranchActiveIndexScope *nearest(const QQuickItem *item);
    static std::optional<int> maybeActiveBranchIndexOf(const QQuickItem *item);

Q_SIGNALS:
    void activeBranchIndexChanged();

private:
    int m_index = 0;
};

// Makes the navigation shell (the router: its current branch and its switch) reachable from
// any page below.
class ShellNavigationContext : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::AppRouter *shell READ shell WRITE setShell NOTIFY shellChanged)

public:
    explicit ShellNavigationContext(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    AppRouter *shell() const { return m_shell; }
    void setShell(AppRouter *shell);

    static ShellNavigationContext *nearest(const QQuickItem *item);
    static AppRouter *maybeOf(const QQuickItem *item);

Q_SIGNALS:
    void shellChanged();

private:
    QPointer<AppRouter> m_shell;
};

// Disabled (no key presses, no focus) while its branch is not the active one. The active
// index comes from the nearest ShellBranchActiveIndexScope, else from the shell of the nearest
// ShellNavigationContext; with neither, nothing is excluded.
class ShellBranchExcludeInactiveFocus : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int branchIndex READ branchIndex WRITE setBranchIndex NOTIFY branchIndexChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    explicit ShellBranchExcludeInactiveFocus(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    int branchIndex() const { return m_branchIndex; }
    void setBranchIndex(int index);
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void branchIndexChanged();
    void activeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void resolveScopes();
    void update();

    int m_branchIndex = 0;
    bool m_active = true;
    QPointer<ShellBranchActiveIndexScope> m_indexScope;
    QPointer<ShellNavigationContext> m_context;
    QMetaObject::Connection m_indexConnection;
    QMetaObject::Connection m_shellConnection;
    QMetaObject::Connection m_branchConnection;
};

} // namespace orvanel
