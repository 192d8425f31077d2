#pragma once

// Finding the inherited scopes items publish to the items below them.

#include <QQuickItem>

namespace orvanel {

// The nearest item of type T above `item` (the item itself excluded), or null.
template<typename T> T *nearestAncestorOf(const QQuickItem *item)
{
    for (QQuickItem *it = item ? item->parentItem() : nullptr; it; it = it->parentItem()) {
        if (auto *found = qobject_cast<T *>(it))
            return found;
    }
    return nullptr;
}

} // namespace orvanel
