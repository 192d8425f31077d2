#include "artwork_color_extractor.h"

#include "core/color/color_extractor.h"

namespace orvanel {
namespace {

// Nothing here deletes the installed object, so whoever installs it must keep it alive until
// another pointer or null is set. There is no locking around it.
ArtworkColorExtractor *g_extractor = nullptr;

} // namespace

QColor ArtworkColorExtractor::liveLogoFallbackColor(const QString &channelName)
{
    return ColorExtractor::liveLogoFallbackColor(channelName);
}

std::optional<QColor> ArtworkColorExtractor::visibleGlowColor(const std::optional<QColor> &color)
{
    return ColorExtractor::visibleGlowColor(color);
}

void PaletteColorExtractor::prefetch(const QString &url, bool liveLogo)
{
    if (liveLogo)
        ColorExtractor::prefetchLiveLogo(url);
    else
        ColorExtractor::prefetch(url);
}

std::optional<QColor> PaletteColorExtractor::peek(const QString &url, bool liveLogo)
{
    return liveLogo ? ColorExtractor::peekLiveLogo(url) : ColorExtractor::peek(url);
}

void PaletteColorExtractor::prioritize(const QString &url, bool liveLogo)
{
    if (liveLogo)
        ColorExtractor::prioritizeLiveLogo(url);
    else
        ColorExtractor::prioritize(url);
}

QCoro::Task<std::optional<QColor>> PaletteColorExtractor::fromUrlLowCost(QString url, bool liveLogo)
{
    return liveLogo ? ColorExtractor::fromLiveLogoUrlLowCost(std::move(url))
                    : ColorExtractor::fromUrlLowCost(std::move(url));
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
