#pragma once

// What the artwork glow asks of the colour extractor. Until the extractor is built, the
// installed one is a stand-in that finds no colour in any picture; it still derives the
// channel-name colour and the glow adjustment, which need no picture.

#include <QColor>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ArtworkColorExtractor {
public:
    virtual ~ArtworkColorExtractor() = default;
    // `liveLogo` picks the channel-logo variant of each operation.
    virtual void prefetch(const QString &url, bool liveLogo) = 0;
    virtual std::optional<QColor> peek(const QString &url, bool liveLogo) = 0;
    virtual void prioritize(const QString &url, bool liveLogo) = 0;
    virtual QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString url, bool liveLogo) = 0;
    virtual QColor liveLogoFallbackColor(const QString &channelName) = 0;
    virtual std::optional<QColor> visibleGlowColor(const std::optional<QColor> &color) = 0;
};

// An opaque colour from a channel name: hue from the FNV-1a hash of the trimmed name's UTF-16
// units modulo 360, saturation 0.62, lightness 0.38.
QColor channelNameColor(const QString &channelName);
// The colour made to show as a glow: lightness kept within 0.42..0.62, saturation lifted or
// kept in range, near-greys turned to a faint blue.
std::optional<QColor> glowAdjustedColor(const std::optional<QColor> &color);

// The stand-in: no picture yields a colour.
class NoColorExtractor final : public ArtworkColorExtractor {
public:
    void prefetch(const QString &, bool) override { }
    std::optional<QColor> peek(const QString &, bool) override { return std::nullopt; }
    void prioritize(const QString &, bool) override { }
    QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString, bool) override { co_return std::nullopt; }
    QColor liveLogoFallbackColor(const QString &channelName) override { return channelNameColor(channelName); }
    std::optional<QColor> visibleGlowColor(const std::optional<QColor> &color) override
    {
        return glowAdjustedColor(color);
    }
};

// The process's extractor (the stand-in until another is installed). Never null.
ArtworkColorExtractor &artworkColorExtractor();
void setArtworkColorExtractor(ArtworkColorExtractor *extractor);

} // namespace orvanel
