/*
 * Computes what the player's sheets show and which tracks an episode starts with. Apart from
 * _applyPreferredTracks, which sets tracks on the engine, the functions derive their result from
 * their arguments. Track lists arrive with automatic and off entries, so the counting functions
 * filter those out before deciding anything.
 */
#include "player_menu_rules.h"

#include "features/player/engine/playback_engine.h"
#include "features/player/preferred_tracks.h"

#include <algorithm>

namespace orvanel {

double _playerSheetHeight(
    double windowWidth, double windowHeight, double landscapeFactor, double maxHeight, double portraitFactor)
{
    // A square window takes the portrait factor. For the source sheet, 1280 × 720 gives 720 × 0.72
    // = 518.4, capped to 420, while 400 × 800 gives 800 × 0.52 = 416, under the cap.
    const double factor = windowWidth > windowHeight ? landscapeFactor : portraitFactor;
    return std::min(windowHeight * factor, maxHeight);
}

QString _sourceSummary(const PlaybackSourceOption &option)
{
    // The stream number is always there, so the summary is never empty and tells apart options
    // that otherwise read the same.
    const QStringList parts {option.quality, option.languageLabel, option.ext.toUpper(),
        option.isBackup ? QStringLiteral("Backup") : QString(), QStringLiteral("#") + QString::number(option.streamId)};
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(QStringLiteral(" - "));
}

int playingSourceIndex(const PlayerState &state)
{
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    if (options.isEmpty())
        return -1;
    // For a series the options carry series ids while the state's stream id is the episode's, so
    // the series id is compared. A series without an id skips both comparisons and ends at the
    // selected index.
    const std::optional<qint64> playing
        = state.type() == player_types::series ? state.seriesId() : std::optional<qint64>(state.streamId());
    // A stale index past the end falls back to the last option: 5 with three options becomes 2.
    const int selected = std::min(state.selectedSourceIndex(), int(options.size()) - 1);
    if (playing && options.at(selected).streamId == *playing)
        return selected;
    for (int i = 0; playing && i < options.size(); ++i) {
        if (options.at(i).streamId == *playing)
            return i;
    }
    return selected;
}

QString _playbackTrackLabel(const PlaybackTrack &track)
{
    if (track.title && !track.title->trimmed().isEmpty())
        return *track.title;
    if (const std::optional<QString> name = playbackLanguageDisplayName(track.language))
        return *name;
    if (track.language && !track.language->trimmed().isEmpty())
        return *track.language;
    return QStringLiteral("Track ") + track.id;
}

int realAudioTrackCount(const PlaybackTracks &tracks)
{
    return static_cast<int>(std::count_if(tracks.audio.cbegin(), tracks.audio.cend(),
        [](const PlaybackTrack &track) { return !track.isNone() && !track.isAuto(); }));
}

bool tracksButtonEnabled(const PlaybackTracks &tracks, bool casting)
{
    if (casting)
        return false;
    // One subtitle track is already a choice, since it can be on or off; audio needs a second
    // track.
    return !realSubtitleTracks(tracks).isEmpty() || realAudioTrackCount(tracks) > 1;
}

QList<PlaybackTrack> realSubtitleTracks(const PlaybackTracks &tracks)
{
    QList<PlaybackTrack> real;
    for (const PlaybackTrack &track : tracks.subtitle) {
        if (!track.isNone() && !track.isAuto())
            real.append(track);
    }
    return real;
}

int tracksSheetInitialTab(const PlaybackTracks &tracks)
{
    return realAudioTrackCount(tracks) > 1 ? 0 : 1;
}

QList<SeriesEpisodeQueueEntry> _buildSeriesQueueEntries(Scope &scope, const SeriesInfo &info)
{
    QList<SeriesEpisodeQueueEntry> entries;
    for (const EpisodeInSeason &item : orderedEpisodesWithSeasonFlat(info)) {
        entries.append(SeriesEpisodeQueueEntry::forCatalogEpisode(
            static_cast<int>(item.seasonNumber), item.episode, scope, nullptr, info.series.name, info.series.tmdbId));
    }
    return entries;
}

namespace {

QList<PlaybackTrack> withoutOff(const QList<PlaybackTrack> &tracks)
{
    QList<PlaybackTrack> kept;
    for (const PlaybackTrack &track : tracks) {
        if (!track.isNone())
            kept.append(track);
    }
    return kept;
}

} // namespace

void _applyPreferredTracks(PlaybackEngine &engine, const PlaybackTracks &tracks,
    const PreferredPlaybackTracks &preferred, const QStringList &baseCodes)
{
    const QList<PlaybackTrack> audio = withoutOff(tracks.audio);
    // A remembered language that matches no track does not fall back to `baseCodes`: the engine
    // keeps the audio it has.
    std::optional<PlaybackTrack> chosenAudio
        = preferred.audio ? matchTrackByLanguage(audio, preferred.audio) : pickPreferredAudioTrack(audio, baseCodes);
    if (chosenAudio)
        engine.setAudioTrack(*chosenAudio);

    const QList<PlaybackTrack> subtitles = withoutOff(tracks.subtitle);
    if (preferred.sub) {
        // Full subtitles are tried before forced ones, because a forced track in the same language
        // may cover only part of the dialogue. The second search accepts it when nothing else
        // matches.
        QList<PlaybackTrack> full;
        for (const PlaybackTrack &track : subtitles) {
            if (!track.forced)
                full.append(track);
        }
        std::optional<PlaybackTrack> chosen = matchTrackByLanguage(full, preferred.sub);
        if (!chosen)
            chosen = matchTrackByLanguage(subtitles, preferred.sub);
        if (chosen)
            engine.setSubtitleTrack(*chosen);
        // A remembered subtitle language ends the matter even without a match, so the forced-track
        // rule below never overrides it.
        return;
    }
    // The forced subtitle is picked to suit the audio: the track just chosen, or else the one the
    // engine has selected.
    const PlaybackTrack audioTrack = chosenAudio ? *chosenAudio : engine.selection().audio;
    engine.setSubtitleTrack(pickForcedSubtitleTrack(subtitles, playbackTrackLanguageKey(audioTrack), baseCodes));
}

} // namespace orvanel
