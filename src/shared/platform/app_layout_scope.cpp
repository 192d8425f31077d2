/*
 * Answers which layout applies to an item by walking up its parents to the nearest scope.
 */
#include "app_layout_scope.h"

namespace orvanel {

void AppLayoutScope::setLayout(AppLayout layout)
{
    // An unchanged value emits nothing, so bindings on the layout are not evaluated again.
    if (layout == m_layout)
        return;
    m_layout = layout;
    Q_EMIT layoutChanged();
}

std::optional<AppLayout> AppLayoutScope::maybeOf(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (const auto *scope = qobject_cast<const AppLayoutScope *>(it))
            return scope->layout();
    }
    return std::nullopt;
}

AppLayout AppLayoutScope::layoutFor(const QQuickItem *item)
{
    return maybeOf(item).value_or(AppLayout::desktop);
}

} // namespace orvanel
