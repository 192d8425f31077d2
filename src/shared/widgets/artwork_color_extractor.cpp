#include "artwork_color_extractor.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvanel {
namespace {

ArtworkColorExtractor *g_extractor = nullptr;

} // namespace

QColor channelNameColor(const QString &channelName)
{
    const std::uint32_t hash = fnv1a32(channelName.trimmed());
    return QColor::fromHslF(static_cast<float>(hash % 360) / 360.0f, 0.62f, 0.38f);
}

std::optional<QColor> glowAdjustedColor(const std::optional<QColor> &color)
{
    if (!color)
        return std::nullopt;
    const QColor hsl = color->toHsl();
    float hue = hsl.hslHueF();
    float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    lightness = lightness < 0.42f ? 0.48f : std::min(lightness, 0.62f);
    if (saturation >= 0.38f) {
        saturation = std::clamp(saturation, 0.38f, 0.86f);
    } else if (saturation >= 0.14f) {
        saturation = std::clamp(saturation * 1.45f, 0.24f, 0.38f);
    } else {
        hue = 220.0f / 360.0f;
        saturation = std::min(saturation * 0.65f, 0.08f);
    }
    if (hue < 0)
        hue = 0; // achromatic input
    return QColor::fromHslF(hue, saturation, lightness, color->alphaF());
}

ArtworkColorExtractor &artworkColorExtractor()
{
    static NoColorExtractor standIn;
    return g_extractor ? *g_extractor : standIn;
}

void setArtworkColorExtractor(ArtworkColorExtractor *extractor)
{
    g_extractor = extractor;
}

} // namespace orvanel
