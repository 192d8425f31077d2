/*
 * Waits until a series engine reports a real audio track, applies the preferences to it once, then
 * stops listening to it. Attaching starts a watch on the given engine, and a player state change
 * that brings a different engine starts another. m_attached covers the whole episode, while
 * m_applied starts over with each watch. Nothing is applied until a player is set, since its scope
 * supplies the preferences.
 */
#include "preferred_tracks_monitor.h"

#include "core/preferences/preference_notifiers.h"
#include "core/values/catalog_profile_preferences.h"
#include "features/player/engine/playback_engine.h"
#include "features/player/menus/player_menu_rules.h"
#include "features/player/player_notifier.h"
#include "features/player/preferred_tracks.h"

namespace orvanel {

void PreferredTracksMonitor::setPlayer(PlayerNotifier *player)
{
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &PlayerNotifier::stateChanged, this, &PreferredTracksMonitor::followPlayerEngine);
}

void PreferredTracksMonitor::_attachPreferredTracksMonitor(PlaybackEngine *engine, const QString &routeType)
{
    // Detaching before the route check also ends the previous episode's watch when the new route
    // is no series.
    detach();
    // Live channels and movies keep the engine's own choice.
    if (!engine || routeType != player_types::series)
        return;
    m_attached = true;
    watch(engine);
}

void PreferredTracksMonitor::detach()
{
    m_attached = false;
    disconnect(m_subscription);
    m_subscription = {};
    m_engine = nullptr;
    m_applied = false;
}

void PreferredTracksMonitor::watch(PlaybackEngine *engine)
{
    disconnect(m_subscription);
    m_subscription = {};
    m_engine = engine;
    m_applied = false;
    // The engine may have its tracks already and signal no further change, so the present lists
    // are tried before subscribing.
    tryApply(engine->tracks());
    if (!m_applied && m_engine)
        m_subscription = connect(engine, &PlaybackEngine::tracksChanged, this, &PreferredTracksMonitor::tryApply);
}

void PreferredTracksMonitor::tryApply(const PlaybackTracks &tracks)
{
    if (m_applied || !m_engine || !m_player)
        return;
    // The automatic entry is there from the start: wait for a real track.
    if (realAudioTrackCount(tracks) == 0)
        return;
    // Marked and unsubscribed before applying, so a tracksChanged raised by the selection itself
    // cannot apply the preferences a second time.
    m_applied = true;
    disconnect(m_subscription);
    m_subscription = {};
    Scope &scope = m_player->scope();
    const PreferredPlaybackTracks preferred = preferredPlaybackTracksProvider(scope)->state();
    QStringList codes;
    for (const QString &language : catalogProfilePreferencesProvider(scope)->state().preferredLanguages) {
        const QString code = catalogLanguageBaseCode(language);
        if (!code.isEmpty())
            codes.append(code);
    }
    _applyPreferredTracks(*m_engine, tracks, preferred, codes);
}

// A recovery reopen replaces the engine: the new one starts on its own choice again.
void PreferredTracksMonitor::followPlayerEngine()
{
    if (!m_attached || !m_player || !m_player->state())
        return;
    PlaybackEngine *engine = m_player->state()->engine();
    // Player state changes that keep the same engine are ignored; watching it again would override
    // a track the viewer picked meanwhile.
    if (engine && engine != m_engine)
        watch(engine);
}

} // namespace orvanel
