#pragma once

// Sizes of the series detail pane for a window, in the centred dialog and in the bottom sheet,
// and the test that picks between the two.

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

struct SeriesDetailMetrics {
    Q_GADGET
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double heroHeight MEMBER heroHeight)
    Q_PROPERTY(double headerTop MEMBER headerTop)
    Q_PROPERTY(double posterWidth MEMBER posterWidth)
    Q_PROPERTY(double posterHeight MEMBER posterHeight)
    Q_PROPERTY(double titleSize MEMBER titleSize)
    Q_PROPERTY(double horizontalPadding MEMBER horizontalPadding)
    Q_PROPERTY(double actionHeight MEMBER actionHeight)
    Q_PROPERTY(double posterGap MEMBER posterGap)
    Q_PROPERTY(double seasonColumnWidth MEMBER seasonColumnWidth)
    Q_PROPERTY(double episodeAreaHeight MEMBER episodeAreaHeight)
    Q_PROPERTY(double synopsisMaxWidth MEMBER synopsisMaxWidth)
    Q_PROPERTY(bool compact MEMBER compact)
    QML_VALUE_TYPE(seriesDetailMetrics)

public:
    double width = 0;
    double height = 0;
    double heroHeight = 0;
    double headerTop = 0;
    double posterWidth = 0;
    double posterHeight = 0;
    double titleSize = 0;
    double horizontalPadding = 0;
    double actionHeight = 0;
    double posterGap = 0;
    double seasonColumnWidth = 220;
    double episodeAreaHeight = 0;
    double synopsisMaxWidth = 0; // infinite in the sheet
    bool compact = false;
    // Not shown, kept for the tests and the layout: the banner and how far the header overlaps it.
    double banner = 0;
    double overlap = 0;

    // `maxWidth` / `maxHeight`: the pane's constraints (infinite or NaN: unbounded).
    static SeriesDetailMetrics forViewport(
        bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight);
};

// True exactly when the window's shorter side is below 700.
bool _useSeriesDetailBottomSheet(double windowWidth, double windowHeight);
// The sheet's box at the bottom centre: the window's width, 0.92 x its height clamped to
// 0.78 x and 1 x the height left under the top inset and an 18 px gap.
QSizeF _seriesDetailBottomSheetViewport(double windowWidth, double windowHeight, double topInset);

// The same rules for QML.
class SeriesDetailLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static orvanel::SeriesDetailMetrics metrics(
        bool bottomSheet, double maxWidth, double maxHeight, double windowWidth, double windowHeight);
    Q_INVOKABLE static bool useBottomSheet(double windowWidth, double windowHeight);
    Q_INVOKABLE static QSizeF bottomSheetViewport(double windowWidth, double windowHeight, double topInset);
    // A metadata chip's widest: the given width, else 0.48 x the window width within 96..220.
    Q_INVOKABLE static double chipMaxWidth(double windowWidth, double givenWidth);
    // The compact genre chip: 0.32 x the window width within 96..150.
    Q_INVOKABLE static double compactGenreChipWidth(double windowWidth);
};

} // namespace orvanel
