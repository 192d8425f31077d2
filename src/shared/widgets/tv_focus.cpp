/*
 * Answers questions about focus and arrow keys, and lets an item find the nearest
 * CatalogPillsFocusScope holding it. A lookup goes from the asking item to that scope and then to
 * its stored node, giving null where either is absent. The grid functions give fixed answers: no
 * node, and no focus moved.
 */
#include "tv_focus.h"

#include "shared/platform/item_tree.h"

#include <QQuickWindow>

namespace orvanel {

bool tvFocusIsOrphan(const QQuickWindow *window)
{
    const QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
    // Focus on the content item belongs to no control, so it counts as none; a null window also
    // gives true.
    return !focus || focus == window->contentItem() || (focus->flags() & QQuickItem::ItemIsFocusScope);
}

bool tvLogicalKeyIsLeft(int key)
{
    return key == Qt::Key_Left;
}

bool tvLogicalKeyIsRight(int key)
{
    return key == Qt::Key_Right;
}

bool tvLogicalKeyIsUp(int key)
{
    return key == Qt::Key_Up;
}

bool tvLogicalKeyIsDown(int key)
{
    return key == Qt::Key_Down;
}

bool tvLogicalKeyIsVertical(int key)
{
    return tvLogicalKeyIsUp(key) || tvLogicalKeyIsDown(key);
}

void TvGridFocusItem::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

QQuickItem *TvGridFocusItem::focusNodeOf(const QQuickItem *)
{
    return nullptr;
}

void CatalogPillsFocusScope::setFocusNode(QQuickItem *node)
{
    if (m_focusNode == node)
        return;
    m_focusNode = node;
    Q_EMIT focusNodeChanged();
}

CatalogPillsFocusScope *CatalogPillsFocusScope::nearest(const QQuickItem *item)
{
    return nearestAncestorOf<CatalogPillsFocusScope>(item);
}

QQuickItem *CatalogPillsFocusScope::maybeOf(const QQuickItem *item)
{
    const CatalogPillsFocusScope *scope = nearest(item);
    return scope ? scope->focusNode() : nullptr;
}

bool TvFocus::focusGridFocusFirstItem(QQuickItem *) const
{
    return false;
}

} // namespace orvanel
