#pragma once

// Services of other subsystems the profile flows start. Each base does nothing (or answers
// at once), so the flows run before the owning subsystem plugs its implementation into the
// application scope; tests install recording ones under the same keys.

#include "core/utils/clock.h"
#include "core/values/viewer_profile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProfileFlowHost;
class Scope;

// Starts the open profile's background playlist refresh.
class PlaylistBackgroundRefreshStarter : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kDefaultInitialDelay {900};

    explicit PlaylistBackgroundRefreshStarter(QObject *parent = nullptr) : QObject(parent) { }
    // Not awaited by the flows.
    virtual void start(bool force, Millis initialDelay)
    {
        Q_UNUSED(force);
        Q_UNUSED(initialDelay);
    }
};

// Warms the home page's data before it opens.
class HomeWarmup : public QObject {
    Q_OBJECT

public:
    // (stage, total), reported after the end of a UI frame.
    using StageCallback = std::function<void(int stage, int total)>;

    explicit HomeWarmup(QObject *parent = nullptr) : QObject(parent) { }
    // False only when the warming itself failed.
    virtual QCoro::Task<bool> prefetchHomeBootstrapData(StageCallback onStage)
    {
        Q_UNUSED(onStage);
        co_return true;
    }
    // Loads the home hero backdrops into the image cache.
    virtual QCoro::Task<> precacheHomeHeroBackdrops() { co_return; }

    // The screen the warm-up runs for: its window paces the work, and its going away stops it.
    QPointer<QObject> context;
};

// The playlist dialog of a profile: opens it filled with the profile's stored playlist and
// completes when it closes (true when a playlist was saved). The base opens nothing.
class ProfilePlaylistDialog : public QObject {
    Q_OBJECT

public:
    explicit ProfilePlaylistDialog(QObject *parent = nullptr) : QObject(parent) { }
    virtual QCoro::Task<bool> showEditProviderDialog(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile)
    {
        Q_UNUSED(host);
        Q_UNUSED(profile);
        co_return false;
    }
};

inline const QString kPlaylistBackgroundRefreshStarterKey = QStringLiteral("playlistBackgroundRefreshStarter");
inline const QString kHomeWarmupKey = QStringLiteral("homeWarmup");
inline const QString kProfilePlaylistDialogKey = QStringLiteral("profilePlaylistDialog");

// The scope's installed implementation, else one that does nothing.
PlaylistBackgroundRefreshStarter *playlistBackgroundRefreshStarterProvider(Scope &scope);
HomeWarmup *homeWarmupProvider(Scope &scope);
ProfilePlaylistDialog *profilePlaylistDialogProvider(Scope &scope);

} // namespace orvanel
