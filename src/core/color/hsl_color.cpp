/*
 * Converts colours between RGB and HSL in double precision and blends them for the ambient tones.
 * toHsl and fromHsl are the two directions: callers convert, adjust or clamp the HSL values, and
 * convert back. The blending functions work on RGB channels directly, and cubicBezier supplies the
 * easing for gradients. Nothing here keeps state, and results are clamped to the range QColor
 * expects.
 */
#include "hsl_color.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

Hsl toHsl(const QColor &color)
{
    const double r = color.redF();
    const double g = color.greenF();
    const double b = color.blueF();
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    Hsl hsl;
    hsl.alpha = color.alphaF();
    hsl.lightness = (maxC + minC) / 2;
    // A grey keeps hue 0 and saturation 0; going on would divide by zero.
    if (delta <= 0)
        return hsl;
    hsl.saturation = hsl.lightness == 1.0 ? 0.0 : std::clamp(delta / (1 - std::abs(2 * hsl.lightness - 1)), 0.0, 1.0);
    double hue;
    // fmod keeps the sign, so reds leaning to magenta come out negative: (255, 0, 128) gives about
    // -30, which becomes 330 below.
    if (maxC == r)
        hue = 60 * std::fmod((g - b) / delta, 6);
    else if (maxC == g)
        hue = 60 * ((b - r) / delta + 2);
    else
        hue = 60 * ((r - g) / delta + 4);
    hsl.hue = hue < 0 ? hue + 360 : hue;
    // Adding 360 to a tiny negative hue can round to exactly 360, which would break the rule that
    // hue stays below 360.
    if (hsl.hue >= 360)
        hsl.hue -= 360;
    return hsl;
}

QColor fromHsl(const Hsl &hsl)
{
    return fromHsl(hsl.hue, hsl.saturation, hsl.lightness, hsl.alpha);
}

QColor fromHsl(double hue, double saturation, double lightness, double alpha)
{
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    // The double fmod wraps negative hues too: -30 becomes 330, then sector 5.5. Hue 30 at full
    // saturation and lightness 0.5 gives h = 0.5, secondary 0.5 and match 0, hence (1, 0.5, 0).
    const double h = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
    const double secondary = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
    const double match = lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = chroma, g = secondary;
    } else if (h < 2) {
        r = secondary, g = chroma;
    } else if (h < 3) {
        g = chroma, b = secondary;
    } else if (h < 4) {
        g = secondary, b = chroma;
    } else if (h < 5) {
        r = secondary, b = chroma;
    } else {
        r = chroma, b = secondary;
    }
    auto unit = [](double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(r + match), unit(g + match), unit(b + match), unit(alpha));
}

double rgbChroma(const QColor &color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    return (std::max({r, g, b}) - std::min({r, g, b})) / 255.0;
}

QColor compositeOver(const QColor &source, const QColor &base)
{
    const double a = source.alphaF();
    auto mix = [a](double s, double d) { return static_cast<float>(std::clamp(s * a + d * (1 - a), 0.0, 1.0)); };
    return QColor::fromRgbF(
        mix(source.redF(), base.redF()), mix(source.greenF(), base.greenF()), mix(source.blueF(), base.blueF()), 1.0f);
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Channels are mixed without premultiplying: halfway from transparent black to white is a
    // half-transparent mid grey.
    auto mix = [t](double x, double y) { return static_cast<float>(std::clamp(x + (y - x) * t, 0.0, 1.0)); };
    return QColor::fromRgbF(
        mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

// Bisects for the curve parameter whose x matches, then evaluates y there. Sixty halvings narrow
// the interval beyond double precision.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    auto curve = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) rises monotonically for control points inside the unit square: bisection is exact enough.
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (curve(x1, x2, mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    return curve(y1, y2, (lo + hi) / 2);
}

} // namespace orvanel
