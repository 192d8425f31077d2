/*
 * Gives an item one replaceable key handler, run from an event filter, and lets a text field put
 * its own there. The field works on focusNode, or on ownNode when that is null; changing either
 * leads to attach(), which leaves the former node and keeps the handler found on the new one, so
 * that keys are passed on to it. Losing focus or becoming locked ends editing.
 */
#include "tv_gated_text_input.h"

#include <QKeyEvent>

namespace orvanel {

FocusNodeKeyHandler::FocusNodeKeyHandler(QQuickItem *item) : QObject(item)
{
    item->installEventFilter(this);
}

FocusNodeKeyHandler &FocusNodeKeyHandler::of(QQuickItem *item)
{
    // Direct children only, so that the slot of a nested item is not taken for this item's own.
    if (auto *existing = item->findChild<FocusNodeKeyHandler *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new FocusNodeKeyHandler(item);
}

bool FocusNodeKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const std::shared_ptr<FocusKeyHandler> handler = m_handler; // it may replace itself
    if (!handler || !*handler)
        return false;
    const KeyEventResult result = (*handler)(static_cast<QKeyEvent *>(event));
    // Returning false lets the key go on to the item; both other results stop it here.
    if (result == KeyEventResult::ignored)
        return false;
    event->accept();
    return true;
}

TvGatedTextInput::TvGatedTextInput(QObject *parent) : QObject(parent)
{
    m_handler = std::make_shared<FocusKeyHandler>([this](QKeyEvent *event) { return handleKey(event); });
}

TvGatedTextInput::~TvGatedTextInput()
{
    // The node gets its former handler back, but nothing is signalled during destruction.
    detach(/*notify=*/false);
}

void TvGatedTextInput::setFocusNode(QQuickItem *node)
{
    if (m_focusNode == node)
        return;
    m_focusNode = node;
    Q_EMIT focusNodeChanged();
    attach();
}

void TvGatedTextInput::setOwnNode(QQuickItem *node)
{
    if (m_ownNode == node)
        return;
    m_ownNode = node;
    Q_EMIT ownNodeChanged();
    attach();
}

void TvGatedTextInput::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged();
    if (locked && m_editing)
        setEditing(false);
}

void TvGatedTextInput::attach()
{
    QQuickItem *node = m_focusNode ? m_focusNode.data() : m_ownNode.data();
    if (node == m_attached)
        return;
    // Must come before the new handler is read, since detach() resets m_previous.
    detach();
    if (!node)
        return;
    FocusNodeKeyHandler &slot = FocusNodeKeyHandler::of(node);
    m_previous = slot.handler();
    slot.setHandler(m_handler);
    m_attached = node;
    m_focusListener = connect(node, &QQuickItem::activeFocusChanged, this, &TvGatedTextInput::onFocusChange);
    Q_EMIT effectiveNodeChanged();
}

void TvGatedTextInput::detach(bool notify)
{
    disconnect(m_focusListener);
    if (m_attached) {
        FocusNodeKeyHandler &slot = FocusNodeKeyHandler::of(m_attached);
        // A handler that someone else installed after ours stays in place.
        if (slot.handler() == m_handler)
            slot.setHandler(m_previous);
    }
    // Read before m_attached is cleared. A node already destroyed has made the pointer null, so no
    // signal follows for it.
    const bool had = m_attached;
    m_attached = nullptr;
    m_previous.reset();
    if (had && notify)
        Q_EMIT effectiveNodeChanged();
}

KeyEventResult TvGatedTextInput::handleKey(QKeyEvent *event)
{
    // The desktop layout has no remote-control handling: every key goes on.
    if (m_previous && *m_previous)
        return (*m_previous)(event);
    return KeyEventResult::ignored;
}

void TvGatedTextInput::onFocusChange()
{
    if (m_attached && !m_attached->hasActiveFocus() && m_editing)
        setEditing(false);
}

void TvGatedTextInput::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT editingChanged();
}

} // namespace orvanel
