#pragma once

// How a hovered card tells the views inside it that it is active: a scope item around the
// card's content whose `active` is the card's hover or an enclosing scope's `active`, and a
// reader item that follows the nearest scope above it.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class CardInteractionScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ isHovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    explicit CardInteractionScope(QQuickItem *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isActive() const { return m_hovered || (m_enclosing && m_enclosing->isActive()); }

    // The nearest scope holding `item` (the item itself excluded), or null.
    static CardInteractionScope *nearest(const QQuickItem *item);
    // That scope's `active`; false outside any card.
    static bool activeOf(const QQuickItem *item);

Q_SIGNALS:
    void hoveredChanged();
    // Only when `active` changes.
    void activeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void findEnclosing();
    void update(bool wasActive);

    bool m_hovered = false;
    QPointer<CardInteractionScope> m_enclosing;
    QMetaObject::Connection m_enclosingConnection;
};

// Follows `active` of the nearest scope above it.
class CardInteractionReader : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    explicit CardInteractionReader(QQuickItem *parent = nullptr) : QQuickItem(parent) { }
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void activeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void follow();
    void refresh();

    bool m_active = false;
    QPointer<CardInteractionScope> m_scope;
    QMetaObject::Connection m_connection;
};

} // namespace orvanel
