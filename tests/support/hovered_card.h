#pragma once

// Whether a hovered card, grown past its slot, is drawn whole: its scaled frame lies inside
// every clipping item above it.

#include <QQuickItem>
#include <QString>

namespace orvanel::testing {

// The first item at or under `card` drawn larger than its size (the hover growth).
inline QQuickItem *grownItem(QQuickItem *card)
{
    QList<QQuickItem *> pending {card};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->scale() > 1.001)
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

// Empty when the grown card is whole; else what cuts it. Clipping items from `viewport` up are
// not asked: a scrolled body may hide any part of what it holds.
inline QString whatCutsGrownCard(QQuickItem *card, QQuickItem *viewport)
{
    QQuickItem *grown = grownItem(card);
    if (!grown)
        return QStringLiteral("the card did not grow");
    const QRectF drawn = grown->mapRectToScene(QRectF(0, 0, grown->width(), grown->height()));
    for (QQuickItem *above = card->parentItem(); above && above != viewport; above = above->parentItem()) {
        if (!above->clip())
            continue;
        const QRectF kept = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
        if (!kept.contains(drawn)) {
            return QStringLiteral("%1 (%2,%3 %4x%5) cuts the card (%6,%7 %8x%9)")
                .arg(above->objectName().isEmpty() ? QString::fromLatin1(above->metaObject()->className())
                                                   : above->objectName())
                .arg(kept.x())
                .arg(kept.y())
                .arg(kept.width())
                .arg(kept.height())
                .arg(drawn.x())
                .arg(drawn.y())
                .arg(drawn.width())
                .arg(drawn.height());
        }
    }
    return {};
}

} // namespace orvanel::testing
