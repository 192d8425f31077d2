#pragma once

// Reports how much of an item is on screen: the fraction of its area inside every clipping
// ancestor (a Flickable's viewport or any item with `clip`) and inside the window, 0 while the
// item or an ancestor is hidden. It follows scrolling, geometry and visibility changes of
// every ancestor and of the window, and reports only changes. Grids wrap each tile in one.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

// The share of `item` covered by `visibleArea`, 0 to 1 (0 for an empty item).
double visibleFractionOf(const QRectF &item, const QRectF &visibleArea);

class VisibilityDetector : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double visibleFraction READ visibleFraction NOTIFY visibleFractionChanged)

public:
    explicit VisibilityDetector(QQuickItem *parent = nullptr);

    double visibleFraction() const { return m_fraction; }
    // Measures again now (the signals of the tree call it).
    Q_INVOKABLE void remeasure();

Q_SIGNALS:
    void visibleFractionChanged(double fraction);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void reconnect();
    double measure() const;

    QList<QMetaObject::Connection> m_connections;
    double m_fraction = 0.0;
};

} // namespace orvanel
