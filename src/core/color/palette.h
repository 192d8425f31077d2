#pragma once

// The palette of an image: its pixels quantised into at most N colours (a median cut over a
// 15-bit histogram), each with its population, largest first. Colours a filter rejects are
// left out before the cut, so they never pull an average towards them.

#include "core/color/hsl_color.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

namespace orvanel {

struct PaletteEntry {
    QColor color;
    int population = 0;
};

struct Palette {
    QList<PaletteEntry> entries; // falling population
    std::optional<QColor> dominant; // the first entry
    std::optional<QColor> muted;
    std::optional<QColor> vibrant;
};

using PaletteFilter = bool (*)(const Hsl &hsl);

// Drops near-white (lightness ≥ 0.95), near-black (≤ 0.05) and skin tones (hue 10–37° with
// saturation ≤ 0.82).
bool defaultPaletteFilter(const Hsl &hsl);

// Quantises the pixels of `image` inside `region` (clamped to the image; an empty region means
// the whole image). Transparent pixels (alpha < 128) are skipped.
Palette generatePalette(
    const QImage &image, int maxColors, QRect region = {}, PaletteFilter filter = defaultPaletteFilter);

} // namespace orvanel
