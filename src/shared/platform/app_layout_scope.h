#pragma once

// Publishes the window's layout family to everything below it. This system is always laid
// out for the desktop; outside any scope (the splash) the answer is the desktop as well.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class AppLayoutScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppLayout layout READ layout WRITE setLayout NOTIFY layoutChanged)

public:
    enum class AppLayout { desktop, mobile, tv };
    Q_ENUM(AppLayout)

    explicit AppLayoutScope(QQuickItem *parent = nullptr) : QQuickItem(parent) { }

    AppLayout layout() const { return m_layout; }
    // Set once when the scope is installed; the layout does not change while the application runs.
    void setLayout(AppLayout layout);

    // The layout of the nearest scope above `item` (the item itself included), or none.
    static std::optional<AppLayout> maybeOf(const QQuickItem *item);
    // That layout; the desktop without a scope.
    static AppLayout layoutFor(const QQuickItem *item);

Q_SIGNALS:
    void layoutChanged();

private:
    AppLayout m_layout = AppLayout::desktop;
};

using AppLayout = AppLayoutScope::AppLayout;

} // namespace orvanel
