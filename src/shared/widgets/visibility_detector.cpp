/*
 * Tracks what share of an item shows inside its window, from 0 to 1, and signals when it changes.
 * reconnect() listens to the ancestors and the window, and is run again when that chain changes;
 * their signals and the item's own changes lead to remeasure(). There measure() narrows the
 * window's area by the clipping ancestors and hands the result to visibleFractionOf(). Items drawn
 * on top of this one are not taken into account.
 */
#include "visibility_detector.h"

#include <QQuickWindow>

#include <algorithm>

namespace orvanel {

double visibleFractionOf(const QRectF &item, const QRectF &visibleArea)
{
    const double area = item.width() * item.height();
    // Written as a negation so that a NaN area also gives 0 instead of reaching the division.
    if (!(area > 0.0))
        return 0.0;
    const QRectF inside = item.intersected(visibleArea);
    if (inside.isEmpty())
        return 0.0;
    // A 200 by 100 item with a 200 by 25 strip inside gives 5000 / 20000 = 0.25. The clamp removes
    // any rounding past 1.
    return std::clamp(inside.width() * inside.height() / area, 0.0, 1.0);
}

VisibilityDetector::VisibilityDetector(QQuickItem *parent) : QQuickItem(parent) { }

void VisibilityDetector::componentComplete()
{
    QQuickItem::componentComplete();
    reconnect();
}

void VisibilityDetector::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged || change == ItemSceneChange)
        reconnect();
    else if (change == ItemVisibleHasChanged)
        remeasure();
}

void VisibilityDetector::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    remeasure();
}

void VisibilityDetector::reconnect()
{
    // Without this a former ancestor would still trigger measuring, and a remaining one would do
    // so twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Every ancestor's move, resize, visibility or clip change can change what shows of us;
    // a Flickable's scroll moves its content item, an ancestor, so it is covered too.
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        m_connections.append(connect(item, &QQuickItem::xChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(item, &QQuickItem::yChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(item, &QQuickItem::widthChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(item, &QQuickItem::heightChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(item, &QQuickItem::visibleChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(item, &QQuickItem::clipChanged, this, &VisibilityDetector::remeasure));
        // A new parent higher up alters the chain itself, so this signal rebuilds the connections
        // instead of only measuring.
        m_connections.append(connect(item, &QQuickItem::parentChanged, this, &VisibilityDetector::reconnect));
    }
    if (QQuickWindow *win = window()) {
        m_connections.append(connect(win, &QWindow::widthChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(win, &QWindow::heightChanged, this, &VisibilityDetector::remeasure));
        m_connections.append(connect(win, &QWindow::visibleChanged, this, &VisibilityDetector::remeasure));
    }
    remeasure();
}

double VisibilityDetector::measure() const
{
    QQuickWindow *win = window();
    if (!win || !win->isVisible() || !isVisible() || width() <= 0 || height() <= 0)
        return 0.0;
    // Scene coordinates are common to the item, its ancestors and the window, so their rectangles
    // can be intersected.
    const QRectF mine = mapRectToScene(QRectF(0, 0, width(), height()));
    QRectF area(0, 0, win->width(), win->height());
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (!item->isVisible())
            return 0.0;
        // A Flickable narrows the area even with clip off, so content scrolled out of its bounds
        // counts as hidden.
        if (item->clip() || item->inherits("QQuickFlickable"))
            area = area.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
        if (area.isEmpty())
            return 0.0;
    }
    return visibleFractionOf(mine, area);
}

void VisibilityDetector::remeasure()
{
    const double fraction = measure();
    // qFuzzyCompare is relative and hardly tolerates any difference when one value is 0; adding 1
    // to both makes a tiny step away from 0 count as no change.
    if (qFuzzyCompare(fraction + 1.0, m_fraction + 1.0))
        return;
    m_fraction = fraction;
    Q_EMIT visibleFractionChanged(fraction);
}

} // namespace orvanel
