#pragma once

// Double-precision HSL (hue in degrees, 0 for a grey; saturation and lightness 0..1) and the
// few colour operations the ambient tones need. QColor's own HSL is float and gives greys a
// hue of -1, which shifts the thresholds the colour choice depends on.

#include <QColor>

namespace orvanel {

struct Hsl {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;
    double alpha = 1;
};

Hsl toHsl(const QColor &color);
QColor fromHsl(const Hsl &hsl);
QColor fromHsl(double hue, double saturation, double lightness, double alpha = 1);

// (largest − smallest 8-bit channel) ÷ 255.
double rgbChroma(const QColor &color);
// `source` drawn over an opaque `base`; the result is opaque.
QColor compositeOver(const QColor &source, const QColor &base);
// Every channel, alpha included, `t` of the way from `a` to `b`.
QColor lerpColor(const QColor &a, const QColor &b, double t);
// y of the cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2) at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x);

} // namespace orvanel
