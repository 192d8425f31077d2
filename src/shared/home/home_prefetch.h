#pragma once

// Warming the home page while the session preparation screen shows its bar: the providers home
// reads first, in three stages with time limits (a slow provider is only not waited for, its
// computation goes on), then the first hero backdrops and, later from home itself, the genre
// rails' posters, one image per frame.

#include "core/utils/clock.h"
#include "shared/profiles/profile_flow_services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProviderBase;
class Scope;

// Loads one image into the cache QML images read. The base asks the network access manager of
// the context's QML engine (its disk cache is the images'); no engine: nothing is loaded.
class HomeImagePrecacher : public QObject {
    Q_OBJECT

public:
    explicit HomeImagePrecacher(QObject *parent = nullptr) : QObject(parent) { }
    // True when the image loaded; never throws.
    virtual QCoro::Task<bool> precache(QPointer<QQuickItem> context, QString url);
};

inline const QString kHomeImagePrecacherKey = QStringLiteral("homeImagePrecacher");
HomeImagePrecacher *homeImagePrecacherProvider(Scope &scope);

// Time limits of the stages.
namespace home_prefetch_limits {
inline constexpr Millis trending {8000};
inline constexpr Millis cachedMatchedMovies {2000};
inline constexpr Millis seriesCatalog {10000};
inline constexpr Millis matchedShows {10000};
inline constexpr Millis liveStreams {8000};
inline constexpr Millis matchedMovies {8000};
inline constexpr Millis watchHistory {4000};
inline constexpr Millis genreRows {8000};
inline constexpr Millis discoveryRail {6000};
inline constexpr Millis becauseYouWatched {10000};
} // namespace home_prefetch_limits

inline constexpr int kHomePrefetchStages = 3;
inline constexpr int kHeroBackdropsLoaded = 2;
inline constexpr int kHeroBackdropsConsidered = 5;
inline constexpr int kRailPostersPerKind = 6;

// Completes after the end of the current UI frame, or a frame's time when none is in progress:
// it makes room for the interface without redrawing a still window.
QCoro::Task<> yieldUiFrame(FrameClock &frames);

// Waits until `provider` has settled (data or error), at most `limit`; a provider destroyed
// meanwhile ends the wait. Never throws.
QCoro::Task<> _warmHomeFuture(QPointer<ProviderBase> provider, Millis limit, Clock &clock);

// The window's frame clock, or null once the window has gone.
using FrameClockSource = std::function<FrameClock *()>;

// The three stages; `onProgress(stage, 3)` after each, one frame later. True at once without a
// playlist service (no stage reported); false when an error escaped the steps or the window
// went during them.
QCoro::Task<bool> prefetchHomeBootstrapData(
    Scope &scope, std::function<void(int, int)> onProgress, FrameClockSource frames, Clock &clock = Clock::system());

// The hero backdrop addresses of the first five matched trending movies, else of the first five
// trending movies: absent ones dropped, trimmed, blank ones dropped.
QStringList _heroBackdropUrlsFromMatched(Scope &scope, bool *hadMatches = nullptr);
QStringList _heroBackdropUrlsFromTrending(Scope &scope);

// The first two backdrops, one per frame, then the session flag, unless the context went away.
QCoro::Task<> precacheHomeHeroBackdrops(QPointer<QQuickItem> context, Scope &scope, FrameClock &frames);

// Six movie posters then six series posters of the genre rails, resolved two at a time and
// loaded one per frame. An error of the rows or of a look-up reaches the caller.
QCoro::Task<> precacheHomeRailPosterImages(QPointer<QQuickItem> context, Scope &scope, FrameClock &frames);

// The warm-up the session preparation screen runs (installed under kHomeWarmupKey).
class HomePrefetchWarmup final : public HomeWarmup {
    Q_OBJECT

public:
    explicit HomePrefetchWarmup(Scope &scope, QObject *parent = nullptr);
    QCoro::Task<bool> prefetchHomeBootstrapData(StageCallback onStage) override;
    QCoro::Task<> precacheHomeHeroBackdrops() override;

private:
    FrameClock &frames() const;
    Scope *m_scope;
};

// Installs the home prefetch as the scope's warm-up.
void installHomePrefetch(Scope &scope);

} // namespace orvanel
