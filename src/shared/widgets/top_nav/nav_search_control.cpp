/*
 * Decides when the search field is open and when its text leaves it. Text from the shell enters
 * through setControllerText and is shown without being handed on, while the viewer's changes enter
 * through edited or clear and end in handOnNow. Both kinds pass setText, because text alone can
 * hold the field open.
 */
#include "nav_search_control.h"

namespace orvanel {

NavSearchControlModel::NavSearchControlModel(QObject *parent) : QObject(parent) { }

void NavSearchControlModel::setClock(Clock &clock)
{
    m_timer = std::make_unique<ClockTimer>(clock);
}

void NavSearchControlModel::setControllerText(const QString &text)
{
    if (!m_started) {
        m_started = true;
        if (m_lastHandedOn != text) {
            m_lastHandedOn = text;
            Q_EMIT lastHandedOnChanged();
        }
    }
    setText(text);
}

void NavSearchControlModel::edited(const QString &text)
{
    m_started = true;
    setText(text);
    const QString typed = text;
    // The comparison waits until the timer fires, so going from "cat" to "ca" and back to "cat"
    // hands nothing on if "cat" was the last text.
    m_timer->start(kHandOnDelay, [this, typed] {
        if (typed != m_lastHandedOn)
            handOnNow(typed);
    });
}

void NavSearchControlModel::clear()
{
    m_started = true;
    setText(QString());
    m_timer->stop();
    if (!m_lastHandedOn.isEmpty())
        handOnNow(QString());
}

void NavSearchControlModel::pointerEntered()
{
    setOpenState(true, m_focused, m_expanded);
}

void NavSearchControlModel::pointerExited()
{
    // With focus present the field stays expanded here, and focusChanged does the collapse when
    // the focus goes.
    setOpenState(false, m_focused, (!m_focused && m_text.isEmpty()) ? false : m_expanded);
}

void NavSearchControlModel::tapped()
{
    setOpenState(m_hovered, m_focused, true);
    if (!m_focused)
        Q_EMIT focusRequested();
}

void NavSearchControlModel::focusChanged(bool focused)
{
    const bool collapse = !focused && !m_hovered && m_text.isEmpty();
    setOpenState(m_hovered, focused, collapse ? false : m_expanded);
}

void NavSearchControlModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    // Must be read before m_text changes: going from empty to "a" without hover or focus widens
    // the control from 36 to 252.
    const bool wasOpen = isOpen();
    m_text = text;
    Q_EMIT textChanged();
    if (wasOpen != isOpen())
        Q_EMIT openChanged();
}

void NavSearchControlModel::setOpenState(bool hovered, bool focused, bool expanded)
{
    if (hovered == m_hovered && focused == m_focused && expanded == m_expanded)
        return;
    m_hovered = hovered;
    m_focused = focused;
    m_expanded = expanded;
    Q_EMIT openChanged();
}

void NavSearchControlModel::handOnNow(const QString &text)
{
    m_lastHandedOn = text;
    Q_EMIT lastHandedOnChanged();
    Q_EMIT handOn(text);
}

} // namespace orvanel
