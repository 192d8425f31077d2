/*
 * Lets an item find the active navigation branch by walking up its parents, and disables a wrapper
 * while its own branch is another one. The wrapper looks up its scopes once complete and again
 * when its parent changes, then listens to the source it found, so a new index, shell or branch
 * ends in update(), which sets the enabled state.
 */
#include "shell_scopes.h"

#include "app_router.h"
#include "shared/platform/item_tree.h"

namespace orvanel {

void ShellBranchActiveIndexScope::setActiveBranchIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT activeBranchIndexChanged();
}

ShellBranchActiveIndexScope *ShellBranchActiveIndexScope::nearest(const QQuickItem *item)
{
    return nearestAncestorOf<ShellBranchActiveIndexScope>(item);
}

std::optional<int> ShellBranchActiveIndexScope::maybeActiveBranchIndexOf(const QQuickItem *item)
{
    if (const auto *scope = nearest(item))
        return scope->activeBranchIndex();
    // Empty means no scope above, which callers can tell from a real index 0.
    return std::nullopt;
}

void ShellNavigationContext::setShell(AppRouter *shell)
{
    if (shell == m_shell)
        return;
    m_shell = shell;
    Q_EMIT shellChanged();
}

ShellNavigationContext *ShellNavigationContext::nearest(const QQuickItem *item)
{
    return nearestAncestorOf<ShellNavigationContext>(item);
}

AppRouter *ShellNavigationContext::maybeOf(const QQuickItem *item)
{
    const auto *context = nearest(item);
    return context ? context->shell() : nullptr;
}

void ShellBranchExcludeInactiveFocus::setBranchIndex(int index)
{
    if (index == m_branchIndex)
        return;
    m_branchIndex = index;
    Q_EMIT branchIndexChanged();
    // The scopes above are known once the item is complete.
    if (isComponentComplete())
        update();
}

void ShellBranchExcludeInactiveFocus::componentComplete()
{
    QQuickItem::componentComplete();
    resolveScopes();
}

void ShellBranchExcludeInactiveFocus::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Parent changes before completion are skipped, since componentComplete() resolves the scopes
    // anyway.
    if (change == ItemParentHasChanged && isComponentComplete())
        resolveScopes();
}

void ShellBranchExcludeInactiveFocus::resolveScopes()
{
    // The old connections go first, or a reparented item would still follow the scopes it has
    // left.
    disconnect(m_indexConnection);
    disconnect(m_shellConnection);
    disconnect(m_branchConnection);
    m_indexScope = ShellBranchActiveIndexScope::nearest(this);
    m_context = ShellNavigationContext::nearest(this);
    // An index scope wins even when a context is nearer.
    if (m_indexScope) {
        m_indexConnection = connect(m_indexScope, &ShellBranchActiveIndexScope::activeBranchIndexChanged, this,
            &ShellBranchExcludeInactiveFocus::update);
    } else if (m_context) {
        // Runs now and on each shellChanged(), moving the branch connection from the old shell to
        // the new one.
        const auto followShell = [this] {
            disconnect(m_branchConnection);
            if (AppRouter *shell = m_context ? m_context->shell() : nullptr) {
                m_branchConnection
                    = connect(shell, &AppRouter::branchChanged, this, &ShellBranchExcludeInactiveFocus::update);
            }
            update();
        };
        m_shellConnection = connect(m_context, &ShellNavigationContext::shellChanged, this, followShell);
        followShell();
        // followShell() has already called update().
        return;
    }
    update();
}

void ShellBranchExcludeInactiveFocus::update()
{
    std::optional<int> activeIndex;
    if (m_indexScope)
        activeIndex = m_indexScope->activeBranchIndex();
    else if (AppRouter *shell = m_context ? m_context->shell() : nullptr)
        activeIndex = shell->currentBranchIndex();
    // Without a source the item stays active; with active index 2, a wrapper for branch 1 is
    // disabled.
    const bool active = !activeIndex || *activeIndex == m_branchIndex;
    // A disabled subtree loses its focus and takes neither key presses nor focus traversal.
    setEnabled(active);
    if (active != m_active) {
        m_active = active;
        Q_EMIT activeChanged();
    }
}

} // namespace orvanel
