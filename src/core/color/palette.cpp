/*
 * Reduces an image to a few representative colours by median cut. Pixels are counted in a
 * histogram with 5 bits per channel, filtered bins are dropped, and the occupied bins are split
 * into boxes until there are enough. Each box then yields the average of its original pixel
 * values, so the coarse bins steer the grouping but not the final precision. Entries end up sorted
 * by population, and the dominant, vibrant and muted colours are picked from them. The result can
 * hold fewer colours than asked for, or none.
 */
#include "palette.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvanel {
namespace {

constexpr int kBins = 1 << 15;

// Drops the low three bits of each channel and packs red, green and blue from the top: (200, 100,
// 50) gives 25, 12, 6 and bin 25990.
int quantize(int r8, int g8, int b8)
{
    return ((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3);
}

int component(int bin, int channel)
{
    return (bin >> (10 - 5 * channel)) & 31;
}

// The colour a 5-bit bin stands for, at the middle of its range.
QColor binColor(int bin)
{
    // Repeats the top bits in the low ones so that the full range is covered: 0 stays 0, 16
    // becomes 132 and 31 becomes 255.
    auto expand = [](int v) { return (v << 3) | (v >> 2); };
    return QColor(expand(component(bin, 0)), expand(component(bin, 1)), expand(component(bin, 2)));
}

// A range of the shared bin list with its channel bounds. Splitting reorders bins inside the box's
// own range, so the other boxes stay valid. Population and bounds hold no real values until fit
// has run.
struct Box {
    int begin; // into the sorted list of occupied bins
    int end; // exclusive
    int population = 0;
    std::array<int, 3> minC {31, 31, 31};
    std::array<int, 3> maxC {0, 0, 0};

    int longestChannel() const
    {
        int best = 0;
        for (int c = 1; c < 3; ++c) {
            if (maxC[c] - minC[c] > maxC[best] - minC[best])
                best = c;
        }
        return best;
    }
    // Bounds are inclusive, hence the + 1: a box with a single bin has volume 1.
    int volume() const { return (maxC[0] - minC[0] + 1) * (maxC[1] - minC[1] + 1) * (maxC[2] - minC[2] + 1); }
    bool canSplit() const { return end - begin > 1; }
};

void fit(Box &box, const std::vector<int> &bins, const std::vector<int> &histogram)
{
    box.population = 0;
    box.minC = {31, 31, 31};
    box.maxC = {0, 0, 0};
    for (int i = box.begin; i < box.end; ++i) {
        const int bin = bins[static_cast<size_t>(i)];
        box.population += histogram[static_cast<size_t>(bin)];
        for (int c = 0; c < 3; ++c) {
            box.minC[c] = std::min(box.minC[c], component(bin, c));
            box.maxC[c] = std::max(box.maxC[c], component(bin, c));
        }
    }
}

} // namespace

// Rejects near-black, near-white and the less saturated oranges and browns: hue 25 fails at
// saturation 0.6 and passes at 0.9. Greys have hue 0 and pass.
bool defaultPaletteFilter(const Hsl &hsl)
{
    if (hsl.lightness >= 0.95 || hsl.lightness <= 0.05)
        return false;
    return !(hsl.hue >= 10 && hsl.hue <= 37 && hsl.saturation <= 0.82);
}

Palette generatePalette(const QImage &source, int maxColors, QRect region, PaletteFilter filter)
{
    Palette palette;
    if (source.isNull() || maxColors < 1)
        return palette;
    // An empty region means the whole image; one that lies entirely outside it gives an empty
    // palette.
    const QRect area = region.isEmpty() ? source.rect() : region.intersected(source.rect());
    if (area.isEmpty())
        return palette;
    // The loop below reads rows as QRgb with plain alpha, so other formats are converted first.
    const QImage image
        = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);

    std::vector<int> histogram(kBins, 0);
    std::vector<qint64> sums(static_cast<size_t>(kBins) * 3, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb px = line[x];
            // Pixels less than about half opaque have no say in the palette.
            if (qAlpha(px) < 128)
                continue;
            const int bin = quantize(qRed(px), qGreen(px), qBlue(px));
            ++histogram[static_cast<size_t>(bin)];
            sums[static_cast<size_t>(bin) * 3] += qRed(px);
            sums[static_cast<size_t>(bin) * 3 + 1] += qGreen(px);
            sums[static_cast<size_t>(bin) * 3 + 2] += qBlue(px);
        }
    }
    std::vector<int> bins;
    for (int bin = 0; bin < kBins; ++bin) {
        if (histogram[static_cast<size_t>(bin)] == 0)
            continue;
        if (filter && !filter(toHsl(binColor(bin)))) {
            histogram[static_cast<size_t>(bin)] = 0;
            continue;
        }
        bins.push_back(bin);
    }
    if (bins.empty())
        return palette;

    // Median cut: always split the box with the largest volume that can still be split.
    std::vector<Box> boxes;
    boxes.push_back(Box {0, static_cast<int>(bins.size())});
    fit(boxes.back(), bins, histogram);
    while (static_cast<int>(boxes.size()) < maxColors) {
        // A box that cannot be split counts as -1 and loses to one that can, so meeting one here
        // means that none is left to split.
        auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) {
            return (a.canSplit() ? a.volume() : -1) < (b.canSplit() ? b.volume() : -1);
        });
        if (it == boxes.end() || !it->canSplit())
            break;
        Box box = *it;
        const int channel = box.longestChannel();
        std::sort(bins.begin() + box.begin, bins.begin() + box.end,
            [channel](int a, int b) { return component(a, channel) < component(b, channel); });
        // Split where half the population lies below.
        int split = box.begin;
        int below = 0;
        // Stops short of the last bin so that both halves get at least one. Populations 10, 50, 40
        // split after the second bin (60 × 2 ≥ 100); 5, 5, 90 split before the third.
        for (int i = box.begin; i < box.end - 1; ++i) {
            below += histogram[static_cast<size_t>(bins[static_cast<size_t>(i)])];
            split = i + 1;
            if (below * 2 >= box.population)
                break;
        }
        Box low {box.begin, split};
        Box high {split, box.end};
        fit(low, bins, histogram);
        fit(high, bins, histogram);
        *it = low;
        // Comes after the write through `it`, because growing the vector may invalidate that
        // iterator.
        boxes.push_back(high);
    }

    for (const Box &box : boxes) {
        qint64 r = 0, g = 0, b = 0;
        for (int i = box.begin; i < box.end; ++i) {
            const auto bin = static_cast<size_t>(bins[static_cast<size_t>(i)]);
            r += sums[bin * 3];
            g += sums[bin * 3 + 1];
            b += sums[bin * 3 + 2];
        }
        if (box.population <= 0)
            continue;
        // Adding half the population rounds to nearest: a sum of 7 over 2 pixels gives 4.
        const QColor average(static_cast<int>((r + box.population / 2) / box.population),
            static_cast<int>((g + box.population / 2) / box.population),
            static_cast<int>((b + box.population / 2) / box.population));
        // The averaged colour must pass the filter too.
        if (filter && !filter(toHsl(average)))
            continue;
        palette.entries.append({average, box.population});
    }
    // Stable, so equally populous colours keep their box order and the result is repeatable.
    std::stable_sort(palette.entries.begin(), palette.entries.end(),
        [](const PaletteEntry &a, const PaletteEntry &b) { return a.population > b.population; });
    if (palette.entries.isEmpty())
        return palette;
    palette.dominant = palette.entries.first().color;
    // Vibrant: saturated mid tones; muted: quiet mid tones; the more populous wins.
    int vibrantPop = 0, mutedPop = 0;
    // Entries are in descending order, so the first match of each kind wins; a kind without a
    // match stays unset.
    for (const PaletteEntry &entry : palette.entries) {
        const Hsl hsl = toHsl(entry.color);
        const bool midTone = hsl.lightness >= 0.3 && hsl.lightness <= 0.7;
        if (midTone && hsl.saturation >= 0.35 && entry.population > vibrantPop) {
            vibrantPop = entry.population;
            palette.vibrant = entry.color;
        } else if (midTone && hsl.saturation < 0.35 && entry.population > mutedPop) {
            mutedPop = entry.population;
            palette.muted = entry.color;
        }
    }
    return palette;
}

} // namespace orvanel
