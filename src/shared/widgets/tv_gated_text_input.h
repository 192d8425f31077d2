#pragma once

// The text fields' shared state. A focus node (an item) carries at most one key handler that
// sees its keys before the item does. A field installs its own handler on its node and chains
// to the one it found there; it gives that one back when it is disposed or moves to another
// node. On the desktop layout the handler handles nothing, so the field behaves as a plain
// field and the previous handler still sees every key. The remote-control gate of the TV
// layout (read-only until activated) is not built: `editing` stays false.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QKeyEvent;

namespace orvanel {

enum class KeyEventResult { handled, ignored, skipRemainingHandlers };
using FocusKeyHandler = std::function<KeyEventResult(QKeyEvent *)>;

class FocusNodeKeyHandler : public QObject {
    Q_OBJECT

public:
    // The item's slot, made on first use (owned by the item).
    static FocusNodeKeyHandler &of(QQuickItem *item);

    std::shared_ptr<FocusKeyHandler> handler() const { return m_handler; }
    void setHandler(std::shared_ptr<FocusKeyHandler> handler) { m_handler = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusNodeKeyHandler(QQuickItem *item);
    std::shared_ptr<FocusKeyHandler> m_handler;
};

class TvGatedTextInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The node given by the component's user; null: the field's own.
    Q_PROPERTY(QQuickItem *focusNode READ focusNode WRITE setFocusNode NOTIFY focusNodeChanged)
    Q_PROPERTY(QQuickItem *ownNode READ ownNode WRITE setOwnNode NOTIFY ownNodeChanged)
    Q_PROPERTY(QQuickItem *effectiveNode READ effectiveNode NOTIFY effectiveNodeChanged)
    // Read-only (text field) or disabled (form field): closes editing.
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool editing READ isEditing NOTIFY editingChanged)

public:
    explicit TvGatedTextInput(QObject *parent = nullptr);
    ~TvGatedTextInput() override;

    QQuickItem *focusNode() const { return m_focusNode; }
    void setFocusNode(QQuickItem *node);
    QQuickItem *ownNode() const { return m_ownNode; }
    void setOwnNode(QQuickItem *node);
    QQuickItem *effectiveNode() const { return m_attached; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isEditing() const { return m_editing; }

Q_SIGNALS:
    void focusNodeChanged();
    void ownNodeChanged();
    void effectiveNodeChanged();
    void lockedChanged();
    void editingChanged();

private:
    void attach();
    void detach(bool notify = true);
    KeyEventResult handleKey(QKeyEvent *event);
    void onFocusChange();
    void setEditing(bool editing);

    QPointer<QQuickItem> m_focusNode;
    QPointer<QQuickItem> m_ownNode;
    QPointer<QQuickItem> m_attached;
    std::shared_ptr<FocusKeyHandler> m_previous;
    std::shared_ptr<FocusKeyHandler> m_handler;
    QMetaObject::Connection m_focusListener;
    bool m_locked = false;
    bool m_editing = false;
};

} // namespace orvanel
