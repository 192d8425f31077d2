/*
 * Turns the engine's track lists and current selection into rows for the two tabs, and a tapped
 * row index back into a track. Nothing is cached: rows and picks each rebuild their candidate list
 * from the engine, so an index counts against the list as it stands at the pick. Engine and cast
 * signals are both passed on as tracksChanged, the notify signal of the button and row properties.
 * A pick goes to the engine first, then to the preferred-tracks notifier found through the
 * services' scope.
 */
#include "player_tracks_menu.h"

#include "features/player/engine/playback_engine.h"
#include "features/player/menus/player_menu_rules.h"
#include "features/player/player_screen_services.h"
#include "features/player/preferred_tracks.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

QVariantMap rowOf(const QString &label, bool selected, bool autofocus)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("selected"), selected},
        {QStringLiteral("autofocus"), autofocus}};
}

} // namespace

PlayerTracksMenu::PlayerTracksMenu(QObject *parent) : QObject(parent) { }

void PlayerTracksMenu::setServices(PlayerScreenServices *services)
{
    if (services == m_services)
        return;
    // Disconnecting must come before the pointer changes, or the old cast link would go on
    // triggering tracksChanged here.
    if (m_services)
        disconnect(&m_services->cast(), nullptr, this, nullptr);
    m_services = services;
    if (m_services)
        connect(&m_services->cast(), &PlayerCastLink::castStateChanged, this, &PlayerTracksMenu::tracksChanged);
    Q_EMIT servicesChanged();
    Q_EMIT tracksChanged();
}

void PlayerTracksMenu::setEngine(PlaybackEngine *engine)
{
    if (engine == m_engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (m_engine) {
        connect(m_engine, &PlaybackEngine::tracksChanged, this, &PlayerTracksMenu::tracksChanged);
        connect(m_engine, &PlaybackEngine::selectionChanged, this, &PlayerTracksMenu::tracksChanged);
    }
    Q_EMIT engineChanged();
    Q_EMIT tracksChanged();
}

PlaybackTracks PlayerTracksMenu::tracks() const
{
    // A missing or disposed engine reads as empty lists, so callers can ask at any time.
    return m_engine && !m_engine->isDisposed() ? m_engine->tracks() : PlaybackTracks {};
}

PlaybackTrackSelection PlayerTracksMenu::selection() const
{
    return m_engine && !m_engine->isDisposed() ? m_engine->selection() : PlaybackTrackSelection {};
}

bool PlayerTracksMenu::buttonEnabled() const
{
    const bool casting = m_services && m_services->cast().castState().casting;
    return m_engine && tracksButtonEnabled(tracks(), casting);
}

int PlayerTracksMenu::initialTab() const
{
    return tracksSheetInitialTab(tracks());
}

// Drops the "none" entry but keeps the automatic one. audioRows and pickAudio both index into this
// list, so they must share one filter and order.
QList<PlaybackTrack> PlayerTracksMenu::audioCandidates() const
{
    QList<PlaybackTrack> candidates;
    for (const PlaybackTrack &track : tracks().audio) {
        if (!track.isNone())
            candidates.append(track);
    }
    return candidates;
}

QVariantList PlayerTracksMenu::audioRows() const
{
    const QList<PlaybackTrack> candidates = audioCandidates();
    // The automatic entry is a candidate but not a real track: automatic plus one language gives
    // no rows, automatic plus two gives three.
    if (realAudioTrackCount(tracks()) <= 1)
        return {};
    const PlaybackTrack selected = selection().audio;
    // When the selected id matches no candidate, the first row takes the focus without being
    // marked selected.
    const bool anySelected = std::any_of(
        candidates.cbegin(), candidates.cend(), [&](const PlaybackTrack &track) { return track.id == selected.id; });
    QVariantList rows;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const PlaybackTrack &track = candidates.at(i);
        const bool isSelected = track.id == selected.id;
        rows.append(rowOf(track.isAuto() ? QStringLiteral("Automatic") : _playbackTrackLabel(track), isSelected,
            isSelected || (!anySelected && i == 0)));
    }
    return rows;
}

QVariantList PlayerTracksMenu::subtitleRows() const
{
    const QList<PlaybackTrack> candidates = realSubtitleTracks(tracks());
    if (candidates.isEmpty())
        return {};
    const QString current = selection().subtitle.id;
    // The id "no" means subtitles are off. Any other id that matches no track leaves every row
    // unselected and without autofocus.
    const bool off = current == QLatin1String("no");
    QVariantList rows {rowOf(QCoreApplication::translate("PlayerTracksMenu", "Disabled"), off, off)};
    for (const PlaybackTrack &track : candidates) {
        const bool isSelected = track.id == current;
        rows.append(rowOf(_playbackTrackLabel(track), isSelected, isSelected));
    }
    return rows;
}

void PlayerTracksMenu::pickAudio(int row)
{
    const QList<PlaybackTrack> candidates = audioCandidates();
    // The list may have shrunk since the rows were drawn. A disposed engine gives no candidates,
    // so every row is refused here.
    if (!m_engine || !m_services || row < 0 || row >= candidates.size())
        return;
    const PlaybackTrack track = candidates.at(row);
    m_engine->setAudioTrack(track);
    preferredPlaybackTracksProvider(m_services->scope())
        ->rememberAudioLanguage(track.isAuto() ? std::nullopt : playbackTrackLanguageKey(track));
}

void PlayerTracksMenu::pickSubtitle(int row)
{
    const QList<PlaybackTrack> candidates = realSubtitleTracks(tracks());
    // Row 0 is "Disabled", so a row equal to the size is valid: with three tracks, row 3 picks
    // candidates.at(2).
    if (!m_engine || !m_services || row < 0 || row > candidates.size())
        return;
    PreferredPlaybackTracksNotifier *preferred = preferredPlaybackTracksProvider(m_services->scope());
    if (row == 0) {
        m_engine->setSubtitleTrack(std::nullopt);
        preferred->rememberSubtitlesDisabled();
        return;
    }
    const PlaybackTrack track = candidates.at(row - 1);
    m_engine->setSubtitleTrack(track);
    preferred->rememberSubtitleLanguage(playbackTrackLanguageKey(track));
}

double PlayerTracksMenu::sheetHeight(double windowWidth, double windowHeight)
{
    return playerTracksSheetHeight(windowWidth, windowHeight);
}

} // namespace orvanel
