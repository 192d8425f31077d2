#pragma once

// The viewer's remembered audio and subtitle languages, per profile, and the language rules
// that apply them to an engine's tracks: aliases in several languages reduce to one
// two-letter code, and tracks are matched by that code or by their raw language text.

#include "features/player/engine/playback_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct PreferredPlaybackTracks {
    std::optional<QString> audio; // remembered audio language key, or automatic
    std::optional<QString> sub; // remembered subtitle language key
    bool subOff = false; // the viewer turned subtitles off

    friend bool operator==(const PreferredPlaybackTracks &, const PreferredPlaybackTracks &) = default;

    // Tolerant: a text that is not a JSON object, or entries of the wrong type, read as none.
    static PreferredPlaybackTracks fromStoredText(const std::optional<QString> &text);
    // {"audio", "sub", "subOff"} in that order; absent languages are null.
    QString toStoredText() const;
};

// The two-letter code of a language tag or name ("en-US", "EN_us", "english", "VFF"), or none.
std::optional<QString> canonicalLanguageCode(const std::optional<QString> &text);
// The native name of the text's code ("Français"), or none.
std::optional<QString> playbackLanguageDisplayName(const std::optional<QString> &text);
// The code of the track's language, else of its title, else its raw language in lower case.
std::optional<QString> playbackTrackLanguageKey(const PlaybackTrack &track);
// The first track whose code equals the wanted code, or whose raw language equals the wanted text.
std::optional<PlaybackTrack> matchTrackByLanguage(
    const QList<PlaybackTrack> &tracks, const std::optional<QString> &wanted);
// The first match of the first preferred language that matches, leaving out the off entry.
std::optional<PlaybackTrack> pickPreferredAudioTrack(
    const QList<PlaybackTrack> &audioTracks, const QStringList &preferredLanguages);
// A forced subtitle track: the audio language's, else the first preferred language's.
std::optional<PlaybackTrack> pickForcedSubtitleTrack(const QList<PlaybackTrack> &subtitleTracks,
    const std::optional<QString> &audioLanguageKey, const QStringList &preferredLanguages);

// Where a profile's preference is kept (the app_preferences box in the application): the
// stored text of `preferred_playback_tracks` of one profile.
class PreferredPlaybackTracksStore {
public:
    virtual ~PreferredPlaybackTracksStore() = default;
    virtual std::optional<QString> readPreferredPlaybackTracks(const QString &profileId) const = 0;
    virtual QCoro::Task<> writePreferredPlaybackTracks(QString profileId, QString text) = 0;
};

// The open profile's preference. Rebuilt from the store whenever the open profile changes;
// every remember operation replaces the state and stores it at once (not awaited).
class PreferredPlaybackTracksNotifier : public QObject {
    Q_OBJECT

public:
    explicit PreferredPlaybackTracksNotifier(PreferredPlaybackTracksStore &store, QObject *parent = nullptr);

    const PreferredPlaybackTracks &state() const { return m_state; }
    const std::optional<QString> &profileId() const { return m_profileId; }

    // Follows the open profile; none when no profile is open.
    void setActiveProfileId(const std::optional<QString> &profileId);

    void rememberAudioLanguage(const std::optional<QString> &language);
    void rememberSubtitleLanguage(const std::optional<QString> &language);
    void rememberSubtitlesDisabled();

Q_SIGNALS:
    void stateChanged();

private:
    void build();
    void replace(const PreferredPlaybackTracks &state);
    void persist();

    PreferredPlaybackTracksStore &m_store;
    std::optional<QString> m_profileId;
    PreferredPlaybackTracks m_state;
};

} // namespace orvanel
