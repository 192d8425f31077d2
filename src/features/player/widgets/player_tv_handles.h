#pragma once

// The hooks the player screen shares with its controls, and the item that publishes them to
// the player's subtree. The player's controls are written for a remote-driven layout too;
// this desktop system keeps only the hooks (the sheet-closed callback) and the hover.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orvanel {

class PlayerTvHandles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    // Registered by an icon button with autofocus; never set in the desktop layout.
    Q_PROPERTY(QQuickItem *playPauseFocusNode READ playPauseFocusNode WRITE setPlayPauseFocusNode NOTIFY changed)

public:
    using QObject::QObject;

    QQuickItem *playPauseFocusNode() const { return m_playPauseFocusNode; }
    void setPlayPauseFocusNode(QQuickItem *node);

    // Run by a player sheet after it closes; the screen sets it while it lives.
    std::function<void()> onSheetClosed;
    std::function<void()> dismissIssueOverlay;

    // A sheet closed: runs onSheetClosed when set.
    Q_INVOKABLE void sheetClosed() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<QQuickItem> m_playPauseFocusNode;
};

// Publishes `handles` to the items below it.
class PlayerTvHandlesScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerTvHandles *handles READ handles WRITE setHandles NOTIFY handlesChanged)

public:
    explicit PlayerTvHandlesScope(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    PlayerTvHandles *handles() const { return m_handles; }
    void setHandles(PlayerTvHandles *handles);

    // The handles of the nearest scope above `item`, or null.
    Q_INVOKABLE static orvanel::PlayerTvHandles *of(const QQuickItem *item);

Q_SIGNALS:
    void handlesChanged();

private:
    QPointer<PlayerTvHandles> m_handles;
};

} // namespace orvanel
