#pragma once

// One ambient colour per poster, backdrop or channel logo, and the tones painted from it.
//
// The colour choice is pure: from a quantised palette (`_pickRepresentativeColor`, then
// `_ambientExtractedColor`), from a logo's raw pixels by weighted hue bins, or from a channel's
// name. Around it sit two caches (96 colours in memory, least recently used first; at most 512 in
// the `palette_color_cache` box), one decode per cache key, and a decode gate of 1 slot (2 above
// three processors) that serves priority keys first and stops queuing prefetches once 24 wait.
// Gate and caches live on the UI thread; download, decode and quantisation do not block it.

#include "core/color/hsl_color.h"
#include "core/color/palette.h"
#include "core/color/tmdb_image_sizes.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace orvanel {

class Box;

// One bin of the channel-logo hue histogram (36 bins of 10°).
struct _LiveLogoHueBin {
    double weight = 0;
    double red = 0;
    double green = 0;
    double blue = 0;

    void add(const QColor &color, double w);
    std::optional<QColor> averageColor() const;
};
using LiveLogoHueBins = std::array<_LiveLogoHueBin, 36>;

class ColorExtractor {
public:
    // Decode settings of one request kind.
    struct Variant {
        int decodeWidth;
        int paletteSize;
        int regionSize;
        bool priority;
        Millis timeLimit;
    };
    static const Variant kFull;
    static const Variant kLowCost;
    static const Variant kLiveLogoFull;
    static const Variant kLiveLogoLowCost;
    static const Variant kPrefetch;
    static const Variant kLiveLogoPrefetch;

    static constexpr int kMemoryEntries = 96;
    static constexpr int kPersistentEntries = 512;
    static constexpr int kMaxQueuedPrefetches = 24;

    // --- Requests (UI thread). Every failure answers none; nothing failed is cached. ---
    static QString normalizeUrl(const QString &url);
    static QCoro::Task<std::optional<QColor>> fromUrl(QString url);
    static QCoro::Task<std::optional<QColor>> fromUrlLowCost(QString url);
    static QCoro::Task<std::optional<QColor>> fromLiveLogoUrl(QString url);
    static QCoro::Task<std::optional<QColor>> fromLiveLogoUrlLowCost(QString url);
    static std::optional<QColor> peek(const QString &url);
    static std::optional<QColor> peekLiveLogo(const QString &url);
    static void prioritize(const QString &url);
    static void prioritizeLiveLogo(const QString &url);
    static void prefetch(const std::optional<QString> &url);
    static void prefetchLiveLogo(const std::optional<QString> &url);
    static void prefetchAll(const QList<std::optional<QString>> &urls);

    // --- Set-up. ---
    // The box of persisted colours (none: memory only). Not owned.
    static void setPersistentBox(Box *box);
    // Where images come from (the application's cached manager). Not owned; none: a private one.
    static void setNetworkAccessManager(QNetworkAccessManager *manager);
    // The clock of the time limits (tests).
    static void setClock(Clock *clock);
    // Starts no more decodes, waits for those running off the UI thread and ends the downloads
    // in flight. Called before the application object goes: decoding a vector image reaches the
    // font database, which dies with it, and a download left waiting would never end.
    static void closeDecodes();
    // Tests: forget every cached colour, flight and waiter; `maxJobs` 0 restores the processor rule.
    static void resetForTesting(int maxJobs = 0);
    static int activeJobs();
    static int waitingJobs();
    static int decodeCount(); // decodes started since the last reset

    // --- Colour choice (pure). ---
    static QColor liveLogoFallbackColor(const QString &name);
    static std::optional<QColor> _pickRepresentativeColor(const Palette &palette);
    static QColor _ambientExtractedColor(const QColor &color);
    static std::optional<QColor> _pickLiveLogoColorFromRaw(const QByteArray &bytes, int width, int height);
    static bool _liveLogoPaletteFilter(const Hsl &hsl);
    static bool _hasVisibleChroma(const QColor &color, const Hsl &hsl);
    static double _perceptualColorfulness(const QColor &color, const Hsl &hsl);

    // --- Tones derived from an ambient colour (pure). ---
    static QColor ambientModalScaffoldColor(const std::optional<QColor> &color);
    static QGradientStops backdropFadeOverlayForAmbient(const std::optional<QColor> &color);
    static std::pair<QColor, QColor> playButtonForAmbient(const std::optional<QColor> &color);
    static QColor shellAmbientWash(const QColor &color);
    static std::optional<QColor> visibleGlowColor(const std::optional<QColor> &color);

    // The work of one decode, off the UI thread: downscale `encoded` to the variant's width, then
    // the poster palette of its top-left square (clamped to the image) or the logo's colour.
    static std::optional<QColor> decodePoster(const QByteArray &encoded, const Variant &variant);
    static std::optional<QColor> decodeLiveLogo(const QByteArray &encoded, const Variant &variant);
    static QImage decodeSmall(const QByteArray &encoded, int decodeWidth);
};

} // namespace orvanel
