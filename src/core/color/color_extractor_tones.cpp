// The tones painted from one ambient colour: the detail dialogs' background, fade and play
// button, the shell's wash and the artwork glow. Pure; none maps to fixed tones.

#include "color_extractor.h"

#include <algorithm>

namespace orvanel {
namespace {

const QColor kDialogBase = QColor::fromRgba(0xFF0D0D0D);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Lays a limited tone over the dialog base, so the result is opaque and dark whatever comes in. A
// colourful input covers 82% of the base; a near-grey becomes a faint blue at 52%, letting more of
// the base through.
QColor _ambientFadeBase(const QColor &c)
{
    const Hsl hsl = toHsl(c);
    if (hsl.saturation >= 0.12) {
        const QColor tone = fromHsl(
            hsl.hue, std::clamp(hsl.saturation * 1.14, 0.24, 0.86), std::clamp(hsl.lightness, 0.24, 0.4), 0.82);
        return compositeOver(tone, kDialogBase);
    }
    const QColor tone
        = fromHsl(220, std::clamp(hsl.saturation * 0.55, 0.0, 0.06), std::clamp(hsl.lightness, 0.16, 0.26), 0.52);
    return compositeOver(tone, kDialogBase);
}

// Gradients run straight between stops, so 33 of them trace the easing curve. It starts slowly: at
// position 0.58 only about 22% of the target has been reached.
QGradientStops _backdropFadeOverlayTo(const QColor &target)
{
    QGradientStops stops;
    stops.reserve(33);
    const QColor clear = QColor::fromRgbF(0, 0, 0, 0);
    for (int i = 0; i <= 32; ++i) {
        const double position = i / 32.0;
        const double eased = cubicBezier(0.55, 0.055, 0.675, 0.19, position);
        // The last stop is the target itself, so the fade ends on the dialog background without
        // rounding differences.
        stops.append({position, i == 32 ? target : lerpColor(clear, target, eased)});
    }
    return stops;
}

} // namespace

QColor ColorExtractor::ambientModalScaffoldColor(const std::optional<QColor> &color)
{
    return color ? _ambientFadeBase(*color) : kDialogBase;
}

QGradientStops ColorExtractor::backdropFadeOverlayForAmbient(const std::optional<QColor> &color)
{
    return _backdropFadeOverlayTo(ambientModalScaffoldColor(color));
}

// The fill comes first in the pair, then a near-white tinted 14% towards the ambient colour. The
// fill keeps the input's alpha, while the second colour's alpha is set outright.
std::pair<QColor, QColor> ColorExtractor::playButtonForAmbient(const std::optional<QColor> &color)
{
    if (!color)
        return {QColor::fromRgba(0xFF2C2C2C), withAlpha(Qt::white, 0.92)};
    const Hsl hsl = toHsl(*color);
    if (hsl.saturation < 0.12)
        return {QColor::fromRgba(0xFF30343A), withAlpha(Qt::white, 0.94)};
    const QColor fill = fromHsl(
        hsl.hue, std::clamp(hsl.saturation * 0.78, 0.18, 0.88), std::clamp(hsl.lightness, 0.22, 0.44), hsl.alpha);
    return {fill, withAlpha(lerpColor(Qt::white, *color, 0.14), 0.96)};
}

QColor ColorExtractor::shellAmbientWash(const QColor &color)
{
    const Hsl hsl = toHsl(color);
    if (hsl.saturation >= 0.14)
        return fromHsl(
            hsl.hue, std::clamp(hsl.saturation * 0.76, 0.14, 0.82), std::clamp(hsl.lightness, 0.16, 0.34), hsl.alpha);
    // Near-greys take a fixed blue hue, since their own is unreliable, and come out opaque.
    return fromHsl(220, std::clamp(hsl.saturation * 0.55, 0.0, 0.07), std::clamp(hsl.lightness, 0.16, 0.3));
}

std::optional<QColor> ColorExtractor::visibleGlowColor(const std::optional<QColor> &color)
{
    if (!color)
        return std::nullopt;
    const Hsl hsl = toHsl(*color);
    // Dark colours are lifted to a fixed level and light ones capped: 0.2 becomes 0.48, 0.45 stays
    // and 0.8 becomes 0.62.
    const double glow = hsl.lightness >= 0.42 ? std::clamp(hsl.lightness, 0.42, 0.62) : 0.48;
    if (hsl.saturation >= 0.14) {
        // Weak saturation is boosted but stops where the strong range starts: 0.2 becomes 0.29,
        // and 0.3 is held at 0.38.
        const double saturation = hsl.saturation >= 0.38 ? std::clamp(hsl.saturation, 0.38, 0.86)
                                                         : std::clamp(hsl.saturation * 1.45, 0.24, 0.38);
        return fromHsl(hsl.hue, saturation, glow, hsl.alpha);
    }
    return fromHsl(220, std::clamp(hsl.saturation * 0.65, 0.0, 0.08), glow);
}

} // namespace orvanel
