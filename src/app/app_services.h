#pragma once

// The services of other subsystems that start-up drives. Each is a small interface whose
// base does nothing, so the application runs before the real service exists and tests
// record the calls; the owning subsystem plugs its implementation in.

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppForegroundGate;

// The account session ping: one ping at once, then on a period; start is a no-op while it runs.
class StartupSessionPing {
public:
    virtual ~StartupSessionPing() = default;
    virtual void start() { }
    virtual void stop() { }
};

// The account service keep-alive: a health request at once and on a period, for the life of the process.
class StartupKeepAlive {
public:
    virtual ~StartupKeepAlive() = default;
    virtual void start() { }
};

// The remote presence heartbeat, alive as long as the application, and the requests of other
// devices to play here (route locations; on this system none ever comes).
class StartupRemotePresence {
public:
    virtual ~StartupRemotePresence() = default;
    virtual void start() { }
    virtual QCoro::Task<QList<QString>> incomingPlay() { co_return {}; }
};

// The TMDB key holder's refresh from the account service.
class StartupTmdbKey {
public:
    virtual ~StartupTmdbKey() = default;
    virtual QCoro::Task<> refreshFromBackend() { co_return; }
};

// Rebuilds the local profile list from the account's profiles.
class StartupProfileSync {
public:
    virtual ~StartupProfileSync() = default;
    virtual QCoro::Task<> hydrateRemoteProfiles() { co_return; }
};

// The playlist health monitor, told when the application comes back to the foreground.
class StartupHealthMonitor {
public:
    virtual ~StartupHealthMonitor() = default;
    virtual void onAppResumed() { }
};

// Start-up cache pruning of the local storage, started after the first frame.
class StartupCachePruner {
public:
    virtual ~StartupCachePruner() = default;
    virtual QCoro::Task<> pruneStartupCaches() { co_return; }
};

struct AppBootstrapServices {
    std::shared_ptr<StartupSessionPing> sessionPing = std::make_shared<StartupSessionPing>();
    std::shared_ptr<StartupKeepAlive> keepAlive = std::make_shared<StartupKeepAlive>();
    std::shared_ptr<StartupRemotePresence> remotePresence = std::make_shared<StartupRemotePresence>();
    std::shared_ptr<StartupTmdbKey> tmdbKey = std::make_shared<StartupTmdbKey>();
    std::shared_ptr<StartupProfileSync> profileSync = std::make_shared<StartupProfileSync>();
    std::shared_ptr<StartupHealthMonitor> healthMonitor = std::make_shared<StartupHealthMonitor>();
    std::shared_ptr<StartupCachePruner> cachePruner = std::make_shared<StartupCachePruner>();
    // Told when the application goes to the background and comes back; null: none.
    AppForegroundGate *foregroundGate = nullptr;
    // Sends a failure to crash reporting under a context, without waiting.
    std::function<void(std::exception_ptr, const QString &context)> reportError;
};

} // namespace orvanel
