/*
 * Passes a card's hover state down the item tree. A scope is active through its own hover or
 * through the nearest scope above it, and relays that scope's changes, so activity travels through
 * nested cards. Readers cache the state of their nearest scope; both kinds search again when their
 * own parent changes.
 */
#include "card_interaction_scope.h"

#include "shared/platform/item_tree.h"

namespace orvanel {

CardInteractionScope::CardInteractionScope(QQuickItem *parent) : QQuickItem(parent) { }

CardInteractionScope *CardInteractionScope::nearest(const QQuickItem *item)
{
    return nearestAncestorOf<CardInteractionScope>(item);
}

bool CardInteractionScope::activeOf(const QQuickItem *item)
{
    const CardInteractionScope *scope = nearest(item);
    return scope && scope->isActive();
}

void CardInteractionScope::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // isActive() is computed, not stored, so the old result must be taken before the hover changes
    // for update() to compare.
    const bool wasActive = isActive();
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
    update(wasActive);
}

void CardInteractionScope::update(bool wasActive)
{
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
}

void CardInteractionScope::findEnclosing()
{
    const bool wasActive = isActive();
    // After a move to another parent, the scope of the old place must no longer drive this one.
    disconnect(m_enclosingConnection);
    m_enclosing = nearest(this);
    if (m_enclosing) {
        m_enclosingConnection = connect(m_enclosing, &CardInteractionScope::activeChanged, this, [this] {
            // The enclosing scope changed; this one changes only when its own hover does not decide.
            if (!m_hovered)
                Q_EMIT activeChanged();
        });
    }
    update(wasActive);
}

void CardInteractionScope::componentComplete()
{
    QQuickItem::componentComplete();
    findEnclosing();
}

void CardInteractionScope::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Parent changes during construction are skipped; componentComplete does the first search.
    if (change == ItemParentHasChanged && isComponentComplete())
        findEnclosing();
}

void CardInteractionReader::follow()
{
    disconnect(m_connection);
    m_scope = CardInteractionScope::nearest(this);
    if (m_scope)
        m_connection = connect(m_scope, &CardInteractionScope::activeChanged, this, &CardInteractionReader::refresh);
    refresh();
}

void CardInteractionReader::refresh()
{
    // No scope reads as inactive. Moving between two active scopes leaves the cached value alone
    // and emits nothing.
    const bool active = m_scope && m_scope->isActive();
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void CardInteractionReader::componentComplete()
{
    QQuickItem::componentComplete();
    follow();
}

void CardInteractionReader::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged && isComponentComplete())
        follow();
}

} // namespace orvanel
