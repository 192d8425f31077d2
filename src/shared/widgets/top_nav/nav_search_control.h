#pragma once

// The decisions of the top bar's search control: whether it shows its open form (hovered,
// focused, opened by a tap, or holding text), and when typed text is handed on — 220 ms after
// the last change, only when it differs from the last text handed on; the clear icon hands
// the empty text on at once.

#include "core/utils/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvanel {

class NavSearchControlModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The field's text (the shell's controller).
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool hovered READ isHovered NOTIFY openChanged)
    Q_PROPERTY(bool focused READ isFocused NOTIFY openChanged)
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY openChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int width READ width NOTIFY openChanged)
    Q_PROPERTY(int closedWidth READ closedWidth CONSTANT)
    Q_PROPERTY(QString lastHandedOn READ lastHandedOn NOTIFY lastHandedOnChanged)

public:
    static constexpr Millis kHandOnDelay {220};
    static constexpr int kClosedWidth = 36;
    static constexpr int kOpenWidth = 252;

    explicit NavSearchControlModel(QObject *parent = nullptr);

    // Tests drive time by hand.
    void setClock(Clock &clock);

    QString text() const { return m_text; }
    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }
    bool isExpanded() const { return m_expanded; }
    // `_isOpen`.
    bool isOpen() const { return m_expanded || m_hovered || m_focused || !m_text.isEmpty(); }
    int width() const { return isOpen() ? kOpenWidth : kClosedWidth; }
    int closedWidth() const { return kClosedWidth; }
    QString lastHandedOn() const { return m_lastHandedOn; }
    bool hasPendingHandOn() const { return m_timer->isActive(); }

    // The shell puts a text into the field (not handed on; the last text handed on stays).
    // When the control starts, the first text given is also the last text handed on.
    Q_INVOKABLE void setControllerText(const QString &text);
    // `_emit`: a change made by the viewer.
    Q_INVOKABLE void edited(const QString &text);
    // The close icon.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    // `_openAndFocus`: a tap anywhere on the control; asks QML for the focus when missing.
    Q_INVOKABLE void tapped();
    // `_onFocusChanged`.
    Q_INVOKABLE void focusChanged(bool focused);

Q_SIGNALS:
    void textChanged();
    void openChanged();
    void lastHandedOnChanged();
    // A text handed on to the app-wide search text.
    void handOn(const QString &text);
    void focusRequested();

private:
    void setText(const QString &text);
    void setOpenState(bool hovered, bool focused, bool expanded);
    void handOnNow(const QString &text);

    QString m_text;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_expanded = false;
    bool m_started = false;
    QString m_lastHandedOn;
    std::unique_ptr<ClockTimer> m_timer = std::make_unique<ClockTimer>();
};

} // namespace orvanel
