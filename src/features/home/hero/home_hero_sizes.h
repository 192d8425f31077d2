#pragma once

// The hero's sizes for QML, from the window's size and pixel ratio (see home_hero_layout.h).

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class HomeHeroSizes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HomeHeroSizes(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE double bannerHeight(double windowHeight) const;
    Q_INVOKABLE double horizontalPadding(double windowWidth) const;
    Q_INVOKABLE double maxWidth(double windowWidth) const;
    Q_INVOKABLE double cardRadius(double windowWidth) const;
    // {compact, copyWidth, titleSize, synopsisSize, synopsisLines, chipsGap, synopsisGap,
    //  actionsGap, maxHeight, left, top, right, bottom} for a slide card.
    Q_INVOKABLE QVariantMap slideLayout(double slideWidth, double slideHeight, double windowWidth) const;
    Q_INVOKABLE double copyScale(double contentHeight, double maxHeight) const;
    // A width that is 0 or below stands for "fills the hero".
    Q_INVOKABLE int cacheWidth(double width, double devicePixelRatio, double windowWidth) const;
    Q_INVOKABLE double actionHeight(double windowWidth) const;
    Q_INVOKABLE double infoIconSize(double buttonWidth) const;
};

} // namespace orvanel
