/*
 * Turns a width into a column count: 600 gives 4, negative widths give 3.
 */
#include "layout_helper.h"

#include <QtGlobal>

#include <cmath>

namespace orvanel {

int mobileCatalogGridColumns(double width)
{
    const double columns = std::floor(qMax(0.0, width) / 132.0);
    return static_cast<int>(qBound(3.0, columns, 7.0));
}

} // namespace orvanel
