/*
 * Supplies the entries of a dropdown and tracks which control's focus it reports. An entry raises
 * one signal for either field. Both node setters lead to attachFocus, which moves the listener,
 * and then to handleFocusChange, which publishes the result.
 */
#include "glass_dropdown.h"

namespace orvanel {

void GlassDropdownOption::setValue(const QVariant &value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT changed();
}

void GlassDropdownOption::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT changed();
}

GlassDropdownFocus::~GlassDropdownFocus()
{
    // Only the listener goes; the nodes belong to their owners.
    disconnect(m_listener);
}

void GlassDropdownFocus::setFocusNode(QQuickItem *node)
{
    if (m_focusNode == node)
        return;
    m_focusNode = node;
    Q_EMIT focusNodeChanged();
    attachFocus();
}

void GlassDropdownFocus::setInternalNode(QQuickItem *node)
{
    if (m_internalNode == node)
        return;
    m_internalNode = node;
    Q_EMIT internalNodeChanged();
    attachFocus();
}

void GlassDropdownFocus::attachFocus()
{
    QQuickItem *inUse = m_focusNode ? m_focusNode.data() : m_internalNode.data();
    // Setting the internal node while a focus node is given stops here, since the node in use
    // stays the same.
    if (inUse == m_listened)
        return;
    disconnect(m_listener);
    m_listened = inUse;
    if (inUse)
        m_listener = connect(inUse, &QQuickItem::activeFocusChanged, this, &GlassDropdownFocus::handleFocusChange);
    Q_EMIT effectiveNodeChanged();
    // Swapping nodes raises no activeFocusChanged, so the new node's present focus is read once by
    // hand.
    handleFocusChange();
}

void GlassDropdownFocus::handleFocusChange()
{
    const bool focused = m_listened && m_listened->hasActiveFocus();
    if (focused == m_focused)
        return;
    m_focused = focused;
    Q_EMIT focusedChanged();
}

} // namespace orvanel
