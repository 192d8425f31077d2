#pragma once

// The dropdown's entries and its focus tracking: the node in use is the given focus node, else
// the dropdown's own; when the node in use changes the listener moves with it and `focused`
// takes over the new node's focus. A node given by the caller stays the caller's.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class GlassDropdownOption : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)

public:
    explicit GlassDropdownOption(QObject *parent = nullptr) : QObject(parent) { }

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QString label() const { return m_label; }
    void setLabel(const QString &label);

Q_SIGNALS:
    void changed();

private:
    QVariant m_value;
    QString m_label;
};

class GlassDropdownFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Given by the caller (may be null).
    Q_PROPERTY(QQuickItem *focusNode READ focusNode WRITE setFocusNode NOTIFY focusNodeChanged)
    // The dropdown's own control, used when no node is given.
    Q_PROPERTY(QQuickItem *internalNode READ internalNode WRITE setInternalNode NOTIFY internalNodeChanged)
    Q_PROPERTY(QQuickItem *effectiveNode READ effectiveNode NOTIFY effectiveNodeChanged)
    Q_PROPERTY(bool focused READ isFocused NOTIFY focusedChanged)

public:
    explicit GlassDropdownFocus(QObject *parent = nullptr) : QObject(parent) { }
    ~GlassDropdownFocus() override;

    QQuickItem *focusNode() const { return m_focusNode; }
    void setFocusNode(QQuickItem *node);
    QQuickItem *internalNode() const { return m_internalNode; }
    void setInternalNode(QQuickItem *node);
    QQuickItem *effectiveNode() const { return m_listened; }
    bool isFocused() const { return m_focused; }

Q_SIGNALS:
    void focusNodeChanged();
    void internalNodeChanged();
    void effectiveNodeChanged();
    void focusedChanged();

private:
    void attachFocus();
    void handleFocusChange();

    QPointer<QQuickItem> m_focusNode;
    QPointer<QQuickItem> m_internalNode;
    QPointer<QQuickItem> m_listened;
    QMetaObject::Connection m_listener;
    bool m_focused = false;
};

} // namespace orvanel
