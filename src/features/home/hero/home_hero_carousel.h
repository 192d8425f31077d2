#pragma once

// The hero carousel's decisions ("Don't miss"): which card is expanded, when a new list keeps
// it, the sizes and scroll offset QML animates to, and the shell's ambient colour (the active
// title as the base, a hovered poster as a tint). It never advances on its own.

#include "features/home/home_services.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class HomeHeroCarousel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The item whose window paces the after-frame steps.
    Q_PROPERTY(QQuickItem *context READ context WRITE setContext NOTIFY contextChanged)
    // The banner's slides ({id, paletteUrl, ...}).
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY activeIndexChanged)

public:
    explicit HomeHeroCarousel(QObject *parent = nullptr) : QObject(parent) { }
    ~HomeHeroCarousel() override;

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);
    QQuickItem *context() const { return m_context; }
    void setContext(QQuickItem *context);
    QVariantList items() const { return m_items; }
    // Other ids (or another order or length) make the first card active again and, after the
    // next frame, jump the row to its start; the same ids keep the active card.
    void setItems(const QVariantList &items);
    int activeIndex() const { return m_activeIndex; }

    // A click on a poster card; an index outside the list is ignored.
    Q_INVOKABLE void selectIndex(int index);
    // Card `index` was made, or its artwork changed: its palette is decoded ahead, once per
    // address while the list keeps the same ids.
    Q_INVOKABLE void prefetchPalette(int index, const QString &paletteUrl);
    Q_INVOKABLE void hoverEnter(int index) const;
    Q_INVOKABLE void hoverExit() const;
    // {activeWidth, activeHeight, posterWidth, posterHeight, gap} for a row `rowWidth` wide.
    Q_INVOKABLE QVariantMap metrics(double rowWidth, double height) const;
    // The offset that puts the active card at the row's 0.42 alignment.
    Q_INVOKABLE double scrollOffsetFor(int index, double rowWidth, double height) const;

Q_SIGNALS:
    void servicesChanged();
    void contextChanged();
    void itemsChanged();
    void activeIndexChanged();
    // After the next frame: animate the row so card `index` is in view (360 ms).
    void scrollToIndexRequested(int index);
    // After the next frame: the row jumps to its start without animation.
    void jumpToStartRequested();

private:
    QString paletteUrl(int index) const;
    void activateAmbientForIndex(int index);
    void afterNextFrame(std::function<void()> fn);

    QPointer<HomeServices> m_services;
    QPointer<QQuickItem> m_context;
    QVariantList m_items;
    int m_activeIndex = 0;
    // The palette each card last asked for; the cards are made again for every new list.
    QHash<int, QString> m_cardPalettes;
    bool m_started = false;
};

} // namespace orvanel
