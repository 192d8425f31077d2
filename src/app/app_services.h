#pragma once

// The services of other subsystems that start-up drives. Each is a small interface whose
// base does nothing, so the application runs before the real service exists and tests
// record the calls; the owning subsystem plugs its implementation in.

#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppForegroundGate;

// The account session ping: one ping at once, then on a period; start is a no-op while it runs.
class SessionPingService {
public:
    virtual ~SessionPingService() = default;
    virtual void start() { }
    virtual void stop() { }
};

// The account service keep-alive: a health request at once and on a period, for the life of the process.
class BackendKeepAlive {
public:
    virtual ~BackendKeepAlive() = default;
    virtual void start() { }
};

// The remote presence heartbeat, alive as long as the application.
class RemotePresenceController {
public:
    virtual ~RemotePresenceController() = default;
    virtual void start() { }
};

// The TMDB key holder's refresh from the account service.
class TmdbKeyRefresher {
public:
    virtual ~TmdbKeyRefresher() = default;
    virtual QCoro::Task<> refreshFromBackend() { co_return; }
};

// Rebuilds the local profile list from the account's profiles.
class RemoteProfileSync {
public:
    virtual ~RemoteProfileSync() = default;
    virtual QCoro::Task<> hydrateRemoteProfiles() { co_return; }
};

// The playlist health monitor, told when the application comes back to the foreground.
class PlaylistHealthMonitor {
public:
    virtual ~PlaylistHealthMonitor() = default;
    virtual void onAppResumed() { }
};

// Start-up cache pruning of the local storage, started after the first frame.
class StartupCachePruner {
public:
    virtual ~StartupCachePruner() = default;
    virtual QCoro::Task<> pruneStartupCaches() { co_return; }
};

struct AppBootstrapServices {
    std::shared_ptr<SessionPingService> sessionPing = std::make_shared<SessionPingService>();
    std::shared_ptr<BackendKeepAlive> keepAlive = std::make_shared<BackendKeepAlive>();
    std::shared_ptr<RemotePresenceController> remotePresence = std::make_shared<RemotePresenceController>();
    std::shared_ptr<TmdbKeyRefresher> tmdbKey = std::make_shared<TmdbKeyRefresher>();
    std::shared_ptr<RemoteProfileSync> profileSync = std::make_shared<RemoteProfileSync>();
    std::shared_ptr<PlaylistHealthMonitor> healthMonitor = std::make_shared<PlaylistHealthMonitor>();
    std::shared_ptr<StartupCachePruner> cachePruner = std::make_shared<StartupCachePruner>();
    // Told when the application goes to the background and comes back; null: none.
    AppForegroundGate *foregroundGate = nullptr;
    // Sends a failure to crash reporting under a context, without waiting.
    std::function<void(std::exception_ptr, const QString &context)> reportError;
};

} // namespace orvanel
