#pragma once

// What the artwork glow asks of the colour extractor. The application installs
// `PaletteColorExtractor` (core/color's ColorExtractor); until then the stand-in finds no
// colour in any picture, yet still gives the channel-name colour and the glow tone.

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
    virtual QColor liveLogoFallbackColor(const QString &channelName);
    virtual std::optional<QColor> visibleGlowColor(const std::optional<QColor> &color);
};

// The stand-in: no picture yields a colour.
class NoColorExtractor final : public ArtworkColorExtractor {
public:
    void prefetch(const QString &, bool) override { }
    std::optional<QColor> peek(const QString &, bool) override { return std::nullopt; }
    void prioritize(const QString &, bool) override { }
    QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString, bool) override { co_return std::nullopt; }
};

// The real one: ColorExtractor's caches, decode gate and requests.
class PaletteColorExtractor final : public ArtworkColorExtractor {
public:
    void prefetch(const QString &url, bool liveLogo) override;
    std::optional<QColor> peek(const QString &url, bool liveLogo) override;
    void prioritize(const QString &url, bool liveLogo) override;
    QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString url, bool liveLogo) override;
};

// The process's extractor (the stand-in until another is installed). Never null.
ArtworkColorExtractor &artworkColorExtractor();
void setArtworkColorExtractor(ArtworkColorExtractor *extractor);

} // namespace orvanel
