#pragma once

// Fixed paddings, gaps and grid columns of the catalog screens (desktop values).

#include <QMarginsF>

namespace orvanel {

// 28 left, `top`, 28 right, 28 bottom.
inline QMarginsF catalogOuterPaddingFor(double top)
{
    return QMarginsF(28, top, 28, 28);
}

// The space above a catalog screen's sticky header, under the floating top bar.
inline constexpr double catalogStickyHeaderTopGap = 76;

// The top inset of a catalog's scrolling content under its sticky header.
inline constexpr double catalogStickyScrollTopInsetFor = 76 + 8 + 36 + 18 + 38 + 18;

// The width divided by 132, rounded down, clamped to 3..7.
int mobileCatalogGridColumns(double width);

// The inset of detail dialogs from the window edges: 20 horizontal, 24 vertical.
inline QMarginsF catalogDetailDialogInsetPadding()
{
    return QMarginsF(20, 24, 20, 24);
}

} // namespace orvanel
