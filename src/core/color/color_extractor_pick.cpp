// The colour choice of ColorExtractor: pure functions over palettes, pixels and names.

#include "color_extractor.h"

#include "core/utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvanel {
namespace {

// Keeps each entry's HSL beside it, so it is converted once per pick. `entry` points into the
// palette's own list, so that palette must stay alive and unchanged while the measured list is in
// use.
struct Measured {
    const PaletteEntry *entry;
    Hsl hsl;
};

// Looser than isColorful: whatever passes there passes here too, so a colourful entry counts at
// least its own population as hue support.
bool isHueCandidate(const Hsl &hsl)
{
    return hsl.saturation >= 0.08 && hsl.lightness >= 0.05 && hsl.lightness <= 0.96;
}

bool isColorful(const Hsl &hsl)
{
    return hsl.saturation >= 0.12 && hsl.lightness >= 0.06 && hsl.lightness <= 0.96;
}

// The range wraps past 0°, from 340° through red to 38°. A grey has hue 0 and so counts as warm,
// which is why a saturation test has to go with this one.
bool isWarm(double hue)
{
    return hue <= 38 || hue >= 340;
}

// Goes the short way round the circle: 350° and 10° differ by 340, which becomes 20.
double _hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360);
    return d > 180 ? 360 - d : d;
}

// Full weight up to 22° apart, then a straight fall to nothing at 48°: 35° gives 13 / 26 = 0.5.
double hueWeight(double d)
{
    if (d <= 22)
        return 1;
    if (d <= 48)
        return (48 - d) / 26;
    return 0;
}

// Peaks at lightness 0.46 and reaches 0 at black and from 0.92 upward; 0.23 scores 0.5.
double _balancedLightnessScore(double lightness)
{
    return std::clamp(1 - std::abs(lightness - 0.46) / 0.46, 0.0, 1.0);
}

// Share of the whole population that lies near the entry's hue, the entry included. With a total
// of 1000, an entry of 200 at 20° and another of 300 at 55° (weight 0.5) give (200 + 150) / 1000 =
// 0.35. Greys add nothing to the sum but still count in `total`.
double _hueSupport(const Hsl &entry, const QList<Measured> &palette, double total)
{
    if (total < 1)
        return 0;
    double sum = 0;
    for (const Measured &m : palette) {
        if (isHueCandidate(m.hsl))
            sum += m.entry->population * hueWeight(_hueDistance(m.hsl.hue, entry.hue));
    }
    return std::clamp(sum / total, 0.0, 1.0);
}

double _strongestHueSupport(const QList<Measured> &palette, double total)
{
    double best = 0;
    for (const Measured &m : palette) {
        if (isHueCandidate(m.hsl))
            best = std::max(best, _hueSupport(m.hsl, palette, total));
    }
    return best;
}

double _colorfulPopulationShare(const QList<Measured> &palette, double total)
{
    if (total < 1)
        return 0;
    double sum = 0;
    for (const Measured &m : palette) {
        if (isColorful(m.hsl))
            sum += m.entry->population;
    }
    return std::clamp(sum / total, 0.0, 1.0);
}

// Detects a small warm spot in a mostly colourless picture. With a total of 1000 and a largest
// entry of 600, a lone orange of 100 has f = 0.1, r = 0.17 and support 0.1, so it is turned down.
bool _shouldAvoidLonelyWarmAccent(
    const Measured *best, const QList<Measured> &palette, double total, double largest, double colorfulShare)
{
    if (!best || total <= 0 || largest <= 0)
        return false;
    if (!isWarm(best->hsl.hue) || best->hsl.saturation < 0.2 || colorfulShare >= 0.22)
        return false;
    const double f = best->entry->population / total;
    const double r = best->entry->population / largest;
    return f < 0.14 && r < 0.36 && _hueSupport(best->hsl, palette, total) < 0.16;
}

// The most populous near-grey; a tie keeps the earlier entry. Lightness has a lower bound but no
// upper one, so white qualifies while near-black does not.
const Measured *_bestNeutralFallback(const QList<Measured> &palette)
{
    const Measured *best = nullptr;
    for (const Measured &m : palette) {
        if (m.hsl.saturation <= 0.14 && m.hsl.lightness >= 0.06
            && (!best || m.entry->population > best->entry->population))
            best = &m;
    }
    return best;
}

// Best colourful entry by a score that leans on hue support and colourfulness, or null if none
// passes. Divides by `total` and `largest`, so both must be positive; _pickRepresentativeColor
// returns early otherwise.
const Measured *_bestColorfulFallback(
    const QList<Measured> &palette, double total, double largest, double strongest, double colorfulShare)
{
    const Measured *best = nullptr;
    double bestScore = 0;
    for (const Measured &m : palette) {
        if (!isColorful(m.hsl))
            continue;
        const double c = ColorExtractor::_perceptualColorfulness(m.entry->color, m.hsl);
        const double sigma = _hueSupport(m.hsl, palette, total);
        const double g = m.entry->population / total;
        const double h = strongest > 0 ? std::clamp(sigma / strongest, 0.0, 1.0) : g;
        const double r = m.entry->population / largest;
        // Drops specks that are small by every measure, unless the picture as a whole is colourful
        // enough and the entry itself vivid.
        if (r < 0.07 && g < 0.035 && sigma < 0.075 && !(colorfulShare >= 0.14 && c >= 0.18))
            continue;
        // When one hue family clearly leads, a small entry with less than half of its support is
        // treated as an outsider.
        if (strongest >= 0.18 && h < 0.5 && g < 0.08 && r < 0.16 && !(colorfulShare >= 0.14 && c >= 0.22))
            continue;
        const double score = sigma * 0.36 + h * 0.14 + r * 0.15 + g * 0.11 + c * 0.24
            + _balancedLightnessScore(m.hsl.lightness) * 0.06;
        if (!best || score > bestScore) {
            best = &m;
            bestScore = score;
        }
    }
    return best;
}

// Decides whether the colourful fallback `f` replaces the first choice `k`. The vetoes come first,
// so a grey `k` does not let a stray accent through: with a total of 1000 and a largest entry of
// 700, a saturated blue of 100 replaces a grey, but an orange of 100 stops at the warm veto.
bool _shouldPreferColorfulFallback(
    const std::optional<QColor> &k, const Measured *f, const QList<Measured> &palette, double total, double largest)
{
    if (!k || !f)
        return false;
    const Hsl kHsl = toHsl(*k);
    const double ck = ColorExtractor::_perceptualColorfulness(*k, kHsl);
    const double cf = ColorExtractor::_perceptualColorfulness(f->entry->color, f->hsl);
    const double sigma = _hueSupport(f->hsl, palette, total);
    const double strongest = _strongestHueSupport(palette, total);
    const double q = _colorfulPopulationShare(palette, total);
    const double e = f->entry->population / total;
    const double r = f->entry->population / largest;
    const double rho = strongest > 0 ? std::clamp(sigma / strongest, 0.0, 1.0) : e;
    if (e < 0.05 && r < 0.1 && sigma < 0.12 && rho < 0.72)
        return false;
    if (strongest >= 0.18 && rho < 0.5 && e < 0.08)
        return false;
    if (isWarm(f->hsl.hue) && q < 0.22 && e < 0.14 && r < 0.36 && sigma < 0.16)
        return false;
    if (kHsl.saturation < 0.1 && f->hsl.saturation >= 0.14)
        return true;
    if ((kHsl.lightness < 0.12 || kHsl.lightness > 0.88) && f->hsl.saturation >= 0.16)
        return true;
    if (q >= 0.14 && ck < 0.16 && cf >= 0.18)
        return true;
    return q >= 0.2 && cf > ck + 0.08 && e >= 0.025;
}

bool _isUsefulLiveLogoColor(const QColor &color, const Hsl &hsl)
{
    if (rgbChroma(color) < 0.08)
        return false;
    return ColorExtractor::_liveLogoPaletteFilter(hsl);
}

// Adds one pixel to the bin of its hue, weighted by opacity, saturation and chroma. At full
// opacity and mid lightness, a pure red weighs 1.35 × 1.35 = 1.82, while saturation 0.2 with
// chroma 0.1 weighs 0.55 × 0.45 = 0.25, so vivid areas outweigh larger dull ones.
void _addLiveLogoColorToBins(LiveLogoHueBins &bins, const QColor &color)
{
    const double alpha = color.alphaF();
    if (alpha < 0.16)
        return;
    QColor opaque = color;
    opaque.setAlphaF(1.0f);
    const Hsl hsl = toHsl(opaque);
    if (!_isUsefulLiveLogoColor(opaque, hsl))
        return;
    const double chroma = rgbChroma(opaque);
    const double l = hsl.lightness;
    double lightnessFactor = 1;
    // Fades very dark and very light pixels without silencing them: lightness 0.09 or 0.92 halves
    // the weight, and the factor stops at 0.35.
    if (l < 0.18)
        lightnessFactor = std::clamp(l / 0.18, 0.35, 1.0);
    else if (l > 0.84)
        lightnessFactor = std::clamp((1 - l) / 0.16, 0.35, 1.0);
    // Bins are 10° wide: hue 275 falls in bin 27. The clamp keeps the index inside the array.
    const int index = std::clamp(static_cast<int>(std::floor(hsl.hue / 360 * 36)), 0, 35);
    bins[static_cast<size_t>(index)].add(opaque, alpha * (hsl.saturation + 0.35) * (chroma + 0.35) * lightnessFactor);
}

// The heaviest bin wins, the lower hue on a tie. Bins are not merged with their neighbours, so a
// colour that straddles a 10° edge splits its weight.
std::optional<QColor> _bestLiveLogoColor(const LiveLogoHueBins &bins)
{
    const _LiveLogoHueBin *best = nullptr;
    for (const _LiveLogoHueBin &bin : bins) {
        if (bin.weight > 0 && (!best || bin.weight > best->weight))
            best = &bin;
    }
    return best ? best->averageColor() : std::nullopt;
}

} // namespace

void _LiveLogoHueBin::add(const QColor &color, double w)
{
    weight += w;
    red += color.red() * w;
    green += color.green() * w;
    blue += color.blue() * w;
}

std::optional<QColor> _LiveLogoHueBin::averageColor() const
{
    if (weight <= 0)
        return std::nullopt;
    auto channel = [this](double sum) { return std::clamp(static_cast<int>(std::lround(sum / weight)), 0, 255); };
    return QColor(channel(red), channel(green), channel(blue));
}

// Saturation alone misleads near white: (250, 238, 238) has saturation 0.55 but a chroma of only
// 0.047, and fails here.
bool ColorExtractor::_hasVisibleChroma(const QColor &color, const Hsl &hsl)
{
    return hsl.saturation >= 0.12 && rgbChroma(color) >= 0.055 && hsl.lightness >= 0.04 && hsl.lightness <= 0.96;
}

// 0 without visible chroma, otherwise a blend of saturation and chroma, reduced near black and
// white. Lightness 0.1 halves it, and neither factor falls below 0.25.
double ColorExtractor::_perceptualColorfulness(const QColor &color, const Hsl &hsl)
{
    if (!_hasVisibleChroma(color, hsl))
        return 0;
    const double l = hsl.lightness;
    const double dark = l < 0.2 ? std::clamp(l / 0.2, 0.25, 1.0) : 1.0;
    const double light = l > 0.86 ? std::clamp((1 - l) / 0.14, 0.25, 1.0) : 1.0;
    return (hsl.saturation * 0.58 + rgbChroma(color) * 0.42) * dark * light;
}

// Scores each entry by population, hue support and colourfulness, then lets two corrections
// overrule the winner: a neutral for a lonely warm accent, and a colourful fallback for a dull
// choice. Without entries it falls back to the dominant, muted and vibrant colours in that order,
// which may be none.
std::optional<QColor> ColorExtractor::_pickRepresentativeColor(const Palette &palette)
{
    if (palette.entries.isEmpty()) {
        if (palette.dominant)
            return palette.dominant;
        if (palette.muted)
            return palette.muted;
        return palette.vibrant;
    }
    QList<Measured> measured;
    measured.reserve(palette.entries.size());
    double total = 0, largest = 0;
    for (const PaletteEntry &entry : palette.entries) {
        measured.append({&entry, toHsl(entry.color)});
        total += entry.population;
        largest = std::max<double>(largest, entry.population);
    }
    // The shares below divide by both numbers, so a palette without population leaves here.
    if (total < 1 || largest < 1)
        return palette.dominant ? palette.dominant : std::optional<QColor>(palette.entries.first().color);

    const double strongest = _strongestHueSupport(measured, total);
    const double colorfulShare = _colorfulPopulationShare(measured, total);
    // One well-represented hue candidate is enough to shut greys and extreme tones out of the
    // scoring; without one, all entries compete.
    bool strongColor = false;
    for (const Measured &m : measured) {
        if (isHueCandidate(m.hsl)
            && (m.entry->population / largest >= 0.14 || m.entry->population / total >= 0.08
                || _hueSupport(m.hsl, measured, total) >= 0.12)) {
            strongColor = true;
            break;
        }
    }

    const Measured *best = nullptr;
    double bestScore = 0;
    for (const Measured &m : measured) {
        const bool candidate = isHueCandidate(m.hsl);
        if (strongColor && !candidate)
            continue;
        const double s = m.hsl.saturation;
        const double l = m.hsl.lightness;
        const double c = _perceptualColorfulness(m.entry->color, m.hsl);
        const double f = m.entry->population / total;
        const double r = m.entry->population / largest;
        // A non-candidate has no meaningful hue, and a grey's hue of 0 would borrow support from
        // the reds, so its own share stands in.
        const double g = candidate ? _hueSupport(m.hsl, measured, total) : f;
        const double h = strongest > 0 ? std::clamp(g / strongest, 0.0, 1.0) : f;
        const bool prominent = f >= 0.1 || g >= 0.14 || (r >= 0.22 && g >= 0.075);
        const double t = std::clamp(strongest - g, 0.0, 1.0);
        // Extra penalty for a small entry far from the leading hue. With strongest = 0.5 and f = g
        // = 0.05, r = 0.1, t is 0.45, so u = 0.289 and p = 0.3575: together more than the
        // population terms can earn.
        const double u = (strongest >= 0.18 && h < 0.58 && f < 0.12 && r < 0.34) ? t * 0.42 + 0.1 : 0;
        const double v = s < 0.12 ? 0.16 : 0;
        const double w = l < 0.18 ? std::clamp((0.18 - l) * 0.58, 0.0, 0.1) : 0;
        const double p = prominent ? 0 : t * 0.35 + 0.2;
        const double score = (r * 0.58 + f * 0.42) * 0.34 + g * 0.3 + h * 0.13 + c * 0.18
            + _balancedLightnessScore(l) * 0.05 - p - u - v - w;
        // Scores can be negative, so the first entry scored is taken whatever its value; ties keep
        // the earlier one.
        if (!best || score > bestScore) {
            best = &m;
            bestScore = score;
        }
    }

    // Must follow the scoring, since it judges the winner. If no neutral qualifies, the warm
    // colour stays.
    if (_shouldAvoidLonelyWarmAccent(best, measured, total, largest, colorfulShare)) {
        if (const Measured *neutral = _bestNeutralFallback(measured))
            best = neutral;
    }
    const std::optional<QColor> k = best ? std::optional<QColor>(best->entry->color) : palette.dominant;
    const Measured *fallback = _bestColorfulFallback(measured, total, largest, strongest, colorfulShare);
    if (_shouldPreferColorfulFallback(k, fallback, measured, total, largest))
        return fallback->entry->color;
    if (k)
        return k;
    if (fallback)
        return fallback->entry->color;
    return palette.entries.first().color;
}

// Darkens the colour so that it can serve as a background. Saturation 0.5 and lightness 0.5 become
// 0.56 and 0.32; a near-grey keeps at most 0.1 saturation, so it does not gain a tint. Hue and
// alpha pass through.
QColor ColorExtractor::_ambientExtractedColor(const QColor &color)
{
    Hsl hsl = toHsl(color);
    if (_hasVisibleChroma(color, hsl)) {
        hsl.saturation = std::clamp(hsl.saturation * 1.12, 0.22, 0.88);
        const double d = hsl.lightness >= 0.3 ? 0.18 : 0.08;
        hsl.lightness = std::clamp(hsl.lightness - d, 0.18, 0.52);
    } else {
        hsl.saturation = std::clamp(hsl.saturation * 0.75, 0.0, 0.1);
        hsl.lightness = std::clamp(hsl.lightness - 0.18, 0.08, 0.46);
    }
    return fromHsl(hsl);
}

// Expects four bytes per pixel in the order red, green, blue, alpha, with no row padding. Answers
// none if no pixel is opaque and colourful enough.
std::optional<QColor> ColorExtractor::_pickLiveLogoColorFromRaw(const QByteArray &bytes, int width, int height)
{
    LiveLogoHueBins bins {};
    // Widened before multiplying so that large sizes do not overflow; negative sizes count as 0. A
    // buffer shorter than the size promises is read up to its last whole pixel.
    const qint64 wanted = static_cast<qint64>(std::max(width, 0)) * std::max(height, 0) * 4;
    const qint64 length = std::min<qint64>(wanted, bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qint64 i = 0; i + 4 <= length; i += 4) {
        const int a = data[i + 3];
        if (a < 40)
            continue;
        _addLiveLogoColorToBins(bins, QColor(data[i], data[i + 1], data[i + 2], a));
    }
    return _bestLiveLogoColor(bins);
}

// Weak saturation is accepted at middle lightness only: 0.12 passes at lightness 0.5 but not at
// 0.9.
bool ColorExtractor::_liveLogoPaletteFilter(const Hsl &hsl)
{
    if (hsl.lightness <= 0.06 || hsl.lightness >= 0.94)
        return false;
    if (hsl.saturation >= 0.18)
        return true;
    return hsl.saturation >= 0.1 && hsl.lightness > 0.16 && hsl.lightness < 0.84;
}

// The same name gives the same hue, and surrounding spaces do not matter. Fixed saturation and
// lightness keep all these colours equally strong.
QColor ColorExtractor::liveLogoFallbackColor(const QString &name)
{
    const std::uint32_t hash = fnv1a32(name.trimmed());
    return fromHsl(hash % 360, 0.62, 0.38);
}

} // namespace orvanel
