#pragma once

// Sizes of the movie detail pane for a window, in the centred dialog and in the bottom sheet.

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

struct VodDetailMetrics {
    Q_GADGET
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double bannerBase MEMBER bannerBase)
    Q_PROPERTY(double overlap MEMBER overlap)
    Q_PROPERTY(double bannerHeight MEMBER bannerHeight)
    Q_PROPERTY(double headerTop MEMBER headerTop)
    Q_PROPERTY(double posterWidth MEMBER posterWidth)
    Q_PROPERTY(double posterHeight MEMBER posterHeight)
    Q_PROPERTY(double titleSize MEMBER titleSize)
    Q_PROPERTY(double sideInset MEMBER sideInset)
    Q_PROPERTY(double actionHeight MEMBER actionHeight)
    Q_PROPERTY(double posterGap MEMBER posterGap)
    Q_PROPERTY(double synopsisMaxWidth MEMBER synopsisMaxWidth)
    Q_PROPERTY(bool bottomSheet MEMBER bottomSheet)
    QML_VALUE_TYPE(vodDetailMetrics)

public:
    double width = 0;
    double height = 0;
    double bannerBase = 0;
    double overlap = 0;
    double bannerHeight = 0;
    double headerTop = 0;
    double posterWidth = 0;
    double posterHeight = 0;
    double titleSize = 0;
    double sideInset = 0;
    double actionHeight = 0;
    double posterGap = 0;
    double synopsisMaxWidth = 0; // infinite in the sheet
    bool bottomSheet = false;

    // `maxWidth` / `maxHeight`: the constraints the pane receives (infinite or NaN: unbounded).
    static VodDetailMetrics forViewport(
        bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight);
};

// Where the detail opens: a bottom sheet when the window's shortest side is under 700.
struct VodDetailDialogForm {
    static constexpr double kInsetHorizontal = 20;
    static constexpr double kInsetVertical = 24;
    static constexpr double kBarrierOpacity = 0.42;

    static bool useBottomSheet(double windowWidth, double windowHeight);
    // The sheet's size, aligned to the bottom centre of the window.
    static QSizeF bottomSheetViewport(double windowWidth, double windowHeight, double topInset);
};

// The same functions for QML.
class VodDetailLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static orvanel::VodDetailMetrics metrics(
        bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight);
    Q_INVOKABLE static bool useBottomSheet(double windowWidth, double windowHeight);
    Q_INVOKABLE static QSizeF bottomSheetViewport(double windowWidth, double windowHeight, double topInset);
    Q_INVOKABLE static int previewBackgroundDecodeWidth(double pageWidth, double devicePixelRatio);
    Q_INVOKABLE static int previewPosterDecodeWidth(double devicePixelRatio);
    // Below 280 px the Play button and the quick actions stack.
    Q_INVOKABLE static bool compactActions(double availableWidth);
};

} // namespace orvanel
