/*
 * Holds the screen's shared hooks and lets an item find them through its nearest enclosing scope.
 */
#include "player_tv_handles.h"

#include "shared/platform/item_tree.h"

namespace orvanel {

void PlayerTvHandles::setPlayPauseFocusNode(QQuickItem *node)
{
    if (node == m_playPauseFocusNode)
        return;
    m_playPauseFocusNode = node;
    Q_EMIT changed();
}

void PlayerTvHandles::sheetClosed() const
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (onSheetClosed)
        onSheetClosed();
}

void PlayerTvHandlesScope::setHandles(PlayerTvHandles *handles)
{
    // Dependants hear only of another handles object.
    if (handles == m_handles)
        return;
    m_handles = handles;
    Q_EMIT handlesChanged();
}

PlayerTvHandles *PlayerTvHandlesScope::of(const QQuickItem *item)
{
    // The search stops at the nearest scope even if its handles are null; an outer scope is not
    // tried.
    const PlayerTvHandlesScope *scope = nearestAncestorOf<PlayerTvHandlesScope>(item);
    return scope ? scope->handles() : nullptr;
}

} // namespace orvanel
