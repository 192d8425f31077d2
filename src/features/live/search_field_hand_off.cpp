/*
 * Filters the key presses of the window this item sits in and moves the focus from the search
 * field to the target. The filter follows the item: entering a window installs it, and changing or
 * leaving the window removes it from the old one.
 */
#include "search_field_hand_off.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace orvanel {

SearchFieldHandOff::SearchFieldHandOff(QQuickItem *parent) : QQuickItem(parent) { }

void SearchFieldHandOff::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT targetChanged();
}

void SearchFieldHandOff::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window is null when the item leaves its scene, which makes watch only remove the filter.
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void SearchFieldHandOff::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool SearchFieldHandOff::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QQuickItem::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Returning false lets the key go on to the field, as with Shift+Down.
    if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_PageDown) || key->modifiers() != Qt::NoModifier)
        return false;
    if (!isEnabled() || !isVisible() || !m_target || !m_target->isVisible())
        return false;
    const QQuickItem *focused = m_window->activeFocusItem();
    if (!focused || focused->objectName() != kSearchFieldName)
        return false;
    m_target->forceActiveFocus(Qt::OtherFocusReason);
    // Consumes the press, so this first Down only moves the focus and does not also act in the
    // field.
    return true;
}

} // namespace orvanel
