#pragma once

// The numbers behind the poster cards: the width posters are decoded at, the title marquee's
// timing and offset, the strip and badge fractions and the download badge's label.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

// Posters are decoded at the displayed width in physical pixels, within 1..4096.
int contentCardCacheWidth(double width, double devicePixelRatio);

// The marquee of a title `overflow` px wider than its space: rests 700 ms, scrolls left at
// 42 px/s until its end shows, rests 700 ms, scrolls back at the same speed, starts over.
struct MarqueeTiming {
    static constexpr double kSpeedPxPerSecond = 42.0;
    static constexpr double kRestMs = 700.0;
    // Overflows up to this are not worth scrolling.
    static constexpr double kMinOverflow = 0.5;

    double overflow = 0;
    double travelMs = 0;
    double totalMs = 0;

    static MarqueeTiming compute(double overflow);
    // The horizontal offset (0 or below) at `tMs` into the cycle.
    double offset(double tMs) const;
};

// "Downloading…" while the progress is unknown (0 or below), else the rounded percentage.
QString downloadProgressBadgeLabel(double progress);

class CardMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CardMetrics *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static int cacheWidth(double width, double devicePixelRatio)
    {
        return contentCardCacheWidth(width, devicePixelRatio);
    }
    Q_INVOKABLE static bool marqueeScrolls(double overflow) { return overflow > MarqueeTiming::kMinOverflow; }
    // The whole cycle in milliseconds, rounded.
    Q_INVOKABLE static int marqueeCycleMs(double overflow);
    Q_INVOKABLE static double marqueeOffset(double overflow, double tMs);
    // clamp(progress, 0, 1).
    Q_INVOKABLE static double clampedProgress(double progress);
    // `language` only re-evaluates the binding on a language change.
    Q_INVOKABLE static QString downloadBadgeLabel(double progress, const QString &language = {});
    // A local file path as an image address.
    Q_INVOKABLE static QUrl localFileUrl(const QString &path);

private:
    explicit CardMetrics(QObject *parent = nullptr) : QObject(parent) { }
};

} // namespace orvanel
