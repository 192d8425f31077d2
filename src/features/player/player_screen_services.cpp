/*
 * Binds the player screen to the application's cast notifier and playlist health monitor. The
 * factory passes owning pointers to a subclass whose base keeps plain pointers to the same
 * objects. Playback events go through the reporter, which looks the monitor up in the scope for
 * each one.
 */
#include "player_screen_services.h"

#include "cast_notifier_player_link.h"
#include "core/api/playlist_health.h"
#include "core/cast/cast_notifier.h"

namespace orvanel {

QCoro::Task<> NoPlayerCastLink::disconnectDevice()
{
    co_return;
}

PlaylistHealthMonitor &MonitorPlaybackHealthReporter::monitor() const
{
    return *playlistHealthMonitorProvider(m_scope);
}

void MonitorPlaybackHealthReporter::onPlaybackStarted()
{
    monitor().onPlaybackStarted();
}

void MonitorPlaybackHealthReporter::onPlaybackEnded()
{
    monitor().onPlaybackEnded();
}

void MonitorPlaybackHealthReporter::onPlaybackFailed()
{
    monitor().onPlaybackFailed();
}

PlayerScreenServices::PlayerScreenServices(
    Scope &scope, PlayerCastLink &cast, PlaybackHealthReporter &health, QObject *parent)
    : QObject(parent), m_scope(&scope), m_cast(&cast), m_health(&health)
{
}

namespace {

// Owns what the application's services borrow.
class AppPlayerScreenServices final : public PlayerScreenServices {
public:
    // The base is initialised before the members, so `*cast` and `*health` are read while the
    // parameters still own the objects; the later moves change the owner, not the address.
    AppPlayerScreenServices(Scope &scope, std::unique_ptr<PlayerCastLink> cast,
        std::unique_ptr<PlaybackHealthReporter> health, QObject *parent)
        : PlayerScreenServices(scope, *cast, *health, parent), m_cast(std::move(cast)), m_health(std::move(health))
    {
    }

private:
    std::unique_ptr<PlayerCastLink> m_cast;
    std::unique_ptr<PlaybackHealthReporter> m_health;
};

} // namespace

PlayerScreenServices *createPlayerScreenServices(Scope &scope, QObject *parent)
{
    // The cast notifier is looked up once, here, unlike the health monitor.
    return new AppPlayerScreenServices(scope, std::make_unique<CastNotifierPlayerLink>(*castProvider(scope)),
        std::make_unique<MonitorPlaybackHealthReporter>(scope), parent);
}

} // namespace orvanel
