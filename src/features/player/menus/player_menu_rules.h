#pragma once

// The rules of the player's sheets that need no widget: their heights, the labels of their
// rows, when the tracks button acts, the queue of a series variant, and the one application
// of the remembered track languages to an episode's tracks.

#include "core/models/series.h"
#include "core/storage/local_storage.h"
#include "features/player/engine/playback_types.h"
#include "features/player/player_state.h"
#include "shared/player/series_playback_queue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanel {

class PlaybackEngine;
class Scope;

// window height × (landscape factor when wider than tall, else portrait factor), capped.
double _playerSheetHeight(
    double windowWidth, double windowHeight, double landscapeFactor, double maxHeight, double portraitFactor);
inline double playerSourceSheetHeight(double width, double height)
{
    return _playerSheetHeight(width, height, 0.72, 420, 0.52);
}
inline double playerTracksSheetHeight(double width, double height)
{
    return _playerSheetHeight(width, height, 0.82, 430, 0.55);
}

// "FHD - FR - MKV - Backup - #812", blank parts left out.
QString _sourceSummary(const PlaybackSourceOption &option);
// The index of the option that plays: the state's selected index when that option is the
// playing stream (the series for a series), else the first option of that stream (copies may
// share it), else the selected index; -1 without options.
int playingSourceIndex(const PlayerState &state);

// Title, else the language's own name, else the raw language, else "Track <id>".
QString _playbackTrackLabel(const PlaybackTrack &track);
// Real audio tracks: neither the off entry nor the automatic one.
int realAudioTrackCount(const PlaybackTracks &tracks);
// The engine's lists always hold the automatic and off entries: an "empty" list holds only them.
QList<PlaybackTrack> realSubtitleTracks(const PlaybackTracks &tracks);
bool tracksButtonEnabled(const PlaybackTracks &tracks, bool casting);
// 0 (Audio) with two real audio tracks or more, else 1 (Subtitles).
int tracksSheetInitialTab(const PlaybackTracks &tracks);

// The variant's episodes in catalog order, as queue entries (the TMDB id read later is none).
QList<SeriesEpisodeQueueEntry> _buildSeriesQueueEntries(Scope &scope, const SeriesInfo &info);

// Selects on `engine` the remembered languages, else the catalog ones (`baseCodes`), once.
void _applyPreferredTracks(PlaybackEngine &engine, const PlaybackTracks &tracks,
    const PreferredPlaybackTracks &preferred, const QStringList &baseCodes);

} // namespace orvanel
