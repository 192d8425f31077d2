/*
 * Computes poster decode widths, marquee positions and download labels, and offers them to QML
 * through one shared object. The marquee is a pure function of overflow and elapsed time, so no
 * animation state is kept here.
 */
#include "card_metrics.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace orvanel {

int contentCardCacheWidth(double width, double devicePixelRatio)
{
    const double physical = width * devicePixelRatio;
    // Casting infinity or NaN to int is undefined, so they are settled first: positive infinity
    // gives 4096, while NaN and negative infinity give 1.
    if (!std::isfinite(physical))
        return physical > 0 ? 4096 : 1;
    return static_cast<int>(std::clamp(std::round(physical), 1.0, 4096.0));
}

MarqueeTiming MarqueeTiming::compute(double overflow)
{
    MarqueeTiming timing;
    timing.overflow = std::max(0.0, overflow);
    // An overflow of 84 px takes 84 / 42 * 1000 = 2000 ms each way, and the cycle 2 * 2000 + 2 *
    // 700 = 5400 ms.
    timing.travelMs = timing.overflow / kSpeedPxPerSecond * 1000.0;
    timing.totalMs = 2 * timing.travelMs + 2 * kRestMs;
    return timing;
}

double MarqueeTiming::offset(double tMs) const
{
    if (travelMs <= 0)
        return 0;
    if (tMs < kRestMs)
        return 0;
    if (tMs < kRestMs + travelMs)
        return -overflow * (tMs - kRestMs) / travelMs;
    if (tMs < 2 * kRestMs + travelMs)
        return -overflow;
    // With 84 px at 4400 ms, back is (4400 - 1400 - 2000) / 2000 = 0.5 and the offset -42. Past
    // the cycle's end it stays at 0; the time is not wrapped.
    const double back = (tMs - 2 * kRestMs - travelMs) / travelMs;
    return -overflow * (1.0 - std::min(1.0, back));
}

QString downloadProgressBadgeLabel(double progress)
{
    if (progress > 0) {
        const int percent = static_cast<int>(std::round(std::clamp(progress, 0.0, 1.0) * 100.0));
        return QString::number(percent) + QLatin1Char('%');
    }
    return QCoreApplication::translate("DownloadProgressBadge", "Downloading…");
}

CardMetrics *CardMetrics::create(QQmlEngine *, QJSEngine *)
{
    static CardMetrics *instance = new CardMetrics;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

int CardMetrics::marqueeCycleMs(double overflow)
{
    return static_cast<int>(std::round(MarqueeTiming::compute(overflow).totalMs));
}

double CardMetrics::marqueeOffset(double overflow, double tMs)
{
    return MarqueeTiming::compute(overflow).offset(tMs);
}

double CardMetrics::clampedProgress(double progress)
{
    return std::clamp(progress, 0.0, 1.0);
}

QString CardMetrics::downloadBadgeLabel(double progress, const QString &)
{
    return downloadProgressBadgeLabel(progress);
}

QUrl CardMetrics::localFileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace orvanel
