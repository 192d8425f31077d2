#pragma once

// The one engine through which every profile's catalog reaches the disk. It decides whether
// the open profile's playlist is due, runs at most one refresh at a time and remembers at most
// one more, publishes a small progress state for the status pill, the playlist dialog and the
// subscription panel, and goes back to idle 4 s after a run ended. Before downloading it adopts
// a fresh catalog another profile with the same playlist holds; on a profile without any
// catalog it opens the cold window, so the screens show each kind as soon as it is on disk.
//
// The run's number (`generation`) is the only cancellation token: a run whose number is no
// longer the engine's, or whose engine was destroyed, is stale and touches nothing more.

#include "core/api/xtream_service.h"
#include "core/catalog/catalog_cold_window.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/refresh/m3u_refresh.h"
#include "core/refresh/xtream_refresh.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class FrameClock;
class Scope;
struct PlaylistRefreshWaitBreaker;

enum class PlaylistRefreshPhase { idle, refreshing, completed, failed };

struct PlaylistRefreshState {
    PlaylistRefreshPhase phase = PlaylistRefreshPhase::idle;
    double progress = 0.0; // 0..1
    QString label; // English; shown through localizedPlaylistRefreshLabel
    std::int64_t generation = 0;

    // (idle, 0.0, "", 0)
    static PlaylistRefreshState idle() { return {}; }
    bool operator==(const PlaylistRefreshState &) const = default;
};

namespace refresh_labels {
inline const QString refreshing = QStringLiteral("Refreshing playlist");
inline const QString updated = QStringLiteral("Playlist updated");
inline const QString failed = QStringLiteral("Playlist refresh failed");
inline const QString preparingHome = QStringLiteral("Preparing home...");
} // namespace refresh_labels

// What the screens and the playlist dialog say of a first load the viewer cancelled: the
// playlist is not loaded (an ErrorText entry, shown translated).
inline const QString kFirstLoadCancelledText = QStringLiteral("Playlist loading cancelled");

// The home rails a first load waits for before it reports success: 0 the matched trending
// shows, 1 the matched trending movies, 2 the genre recommendation rows. The base completes
// at once; the home and trending providers plug theirs in under `kPlaylistHomeRailsKey`.
class PlaylistHomeRails : public QObject {
    Q_OBJECT

public:
    explicit PlaylistHomeRails(QObject *parent = nullptr) : QObject(parent) { }
    virtual QCoro::Task<> awaitRail(int index)
    {
        Q_UNUSED(index);
        co_return;
    }
};
inline const QString kPlaylistHomeRailsKey = QStringLiteral("playlistHomeRails");
PlaylistHomeRails *playlistHomeRailsProvider(Scope &scope);

// What the engine calls outside itself; tests pass fakes. Empty members take the
// application's: the real refreshes, the three initial catalog views of the scope, the
// scope's home rails, the system clock, the next turn of the event loop for "after the next
// frame", and crash reporting.
struct PlaylistRefreshDependencies {
    std::function<QCoro::Task<QSet<QString>>(XtreamRefreshInputs)> refreshXtream;
    std::function<QCoro::Task<bool>(M3uRefreshInputs)> refreshM3u;
    // Completes once the initial catalog views have settled (errors are the caller's to ignore).
    std::function<QCoro::Task<>()> awaitInitialCatalog;
    std::function<QCoro::Task<>(int rail)> awaitHomeRail;
    Clock *clock = nullptr;
    FrameClock *frameClock = nullptr;
    std::function<void(std::exception_ptr error, const QString &context)> reportError;
};

// The hooks and inputs of one refresh run (`_refreshXtreamPlaylistFromRef`).
struct PlaylistRefreshRun {
    // Kinds whose canonical catalog reached the screens through the cold window.
    std::shared_ptr<QSet<QString>> coldDeliveredKinds = std::make_shared<QSet<QString>>();
    std::function<bool()> isCancelled;
    // Cold runs only.
    std::function<void(const QString &kind)> onCategoriesPublished;
    std::function<void(const QString &kind, ColdCatalogStage stage)> onColdStage;
    std::function<void(double progress, const QString &label)> onProgress;
    QString profileId;
    std::shared_ptr<const XtreamService> service;
    // The catalog generation the run downloads for (empty: not checked). A run whose
    // generation has gone by its end publishes nothing and leaves the replaced mark alone.
    CatalogGeneration generation;
};

class PlaylistBackgroundRefreshNotifier : public QObject {
    Q_OBJECT
    // PlaylistRefreshPhase as an integer: 0 idle, 1 refreshing, 2 completed, 3 failed.
    Q_PROPERTY(int phase READ phaseValue NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    Q_PROPERTY(qint64 generation READ generation NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY stateChanged)

public:
    static constexpr Millis kDefaultInitialDelay {900};
    static constexpr Millis kAutoHideDelay {4000};
    static constexpr Millis kHomeRailsBudget {90'000};
    static constexpr double kColdProgressShare = 0.8;
    static constexpr double kAdoptionProgress = 0.96;

    PlaylistBackgroundRefreshNotifier(
        Scope &scope, PlaylistRefreshDependencies dependencies = {}, QObject *parent = nullptr);
    ~PlaylistBackgroundRefreshNotifier() override;

    const PlaylistRefreshState &state() const { return m_state; }
    int phaseValue() const { return static_cast<int>(m_state.phase); }
    double progress() const { return m_state.progress; }
    QString label() const { return m_state.label; }
    qint64 generation() const { return m_state.generation; }
    bool isRefreshing() const { return m_state.phase == PlaylistRefreshPhase::refreshing; }
    // A run (current or stale but still unwinding) is in flight.
    bool isInFlight() const { return static_cast<bool>(m_inFlight); }

    // The idle state.
    static PlaylistRefreshState build() { return PlaylistRefreshState::idle(); }

    // Completes (never with an error) when the run in flight ends; at once when nothing is due.
    // A start while a run is in flight joins it, and queues one more run when it is for another
    // profile or forced. A run of the open profile whose catalog generation has gone (its
    // playlist was replaced) is superseded: it becomes stale at once, the replaced catalog is
    // hidden, and the caller waits for the run that follows it.
    QCoro::Task<> start(bool force = false, Millis initialDelay = kDefaultInitialDelay);
    // Not awaited (QML, the shell's timers).
    Q_INVOKABLE void startDetached(bool force, int initialDelayMs);
    // Stops the run in flight: it becomes stale, the queued run is dropped, the state is idle and
    // the callers of `start` are answered at once. A first load of the open profile whose catalog
    // is not on disk yet ends as not loaded (the cold window keeps kFirstLoadCancelledText, so the
    // screens offer Retry); otherwise the cold window just closes. Nothing happens when no run
    // is in flight.
    Q_INVOKABLE void cancel();

    // --- Steps, open for tests ---
    bool _shouldRefreshForProfile(const QString &profileId, const QDateTime &now) const;
    // One refresh of the profile's playlist (Xtream or M3U): the kinds whose catalog changed.
    QCoro::Task<QSet<QString>> _refreshXtreamPlaylistFromRef(PlaylistRefreshRun run);

Q_SIGNALS:
    void stateChanged();

private:
    friend struct PlaylistRefreshEngine;

    void setState(PlaylistRefreshState state);
    // Follows the open profile's catalog generation.
    void watchCatalogGeneration();
    void onCatalogGenerationChanged();
    // Makes the run in flight stale and queues a forced run after it; true when it did.
    bool supersedeIfGenerationGone();

    Scope *m_scope;
    std::shared_ptr<const PlaylistRefreshDependencies> m_deps;
    PlaylistRefreshState m_state;

    struct Flight;
    std::shared_ptr<Flight> m_inFlight;
    std::optional<QString> m_runningProfileId;
    CatalogGeneration m_runningGeneration;
    bool m_watchingGeneration = false;
    bool m_queued = false;
    bool m_queuedForce = false;
    std::int64_t m_generation = 0;
    // Ends the wait for the initial catalog on cancel and on destruction.
    std::shared_ptr<PlaylistRefreshWaitBreaker> m_waitBreaker;
};

inline const QString kPlaylistBackgroundRefreshKey = QStringLiteral("playlistBackgroundRefreshProvider");
// The application scope's engine, made on first read and never disposed while the scope lives.
PlaylistBackgroundRefreshNotifier *playlistBackgroundRefreshProvider(Scope &scope);

} // namespace orvanel
