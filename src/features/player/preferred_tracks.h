#pragma once

// The viewer's remembered audio and subtitle languages, per profile, and the language rules
// that apply them to an engine's tracks: aliases in several languages reduce to one
// two-letter code, and tracks are matched by that code or by their raw language text.

#include "core/storage/local_storage.h"
#include "features/player/engine/playback_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The record itself (audio, sub, subOff) is the stored form of the local storage.

// The state a stored value reads as. Tolerant: entries of the wrong type, and blank
// languages, read as none; subOff only for the boolean true.
PreferredPlaybackTracks preferredPlaybackTracksFromStored(const std::optional<QVariantMap> &stored);
bool samePreferredPlaybackTracks(const PreferredPlaybackTracks &a, const PreferredPlaybackTracks &b);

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

// Where a profile's preference is kept. Each call names the profile it works on.
class PreferredPlaybackTracksStore {
public:
    virtual ~PreferredPlaybackTracksStore() = default;
    // The stored object, or none when absent or not a JSON object.
    virtual std::optional<QVariantMap> readPreferredPlaybackTracks(const QString &profileId) const = 0;
    virtual QCoro::Task<> writePreferredPlaybackTracks(QString profileId, PreferredPlaybackTracks tracks) = 0;
};

// The application's store: `preferred_playback_tracks` of the profile in the app_preferences box.
class LocalPreferredPlaybackTracksStore : public PreferredPlaybackTracksStore {
public:
    explicit LocalPreferredPlaybackTracksStore(LocalStorage &storage) : m_storage(storage) { }
    std::optional<QVariantMap> readPreferredPlaybackTracks(const QString &profileId) const override;
    QCoro::Task<> writePreferredPlaybackTracks(QString profileId, PreferredPlaybackTracks tracks) override;

private:
    LocalStorage &m_storage;
};

// The open profile's preference. Rebuilt from the store whenever the open profile changes;
// every remember operation replaces the state and stores it at once (not awaited).
class PreferredPlaybackTracksNotifier : public QObject {
    Q_OBJECT

public:
    explicit PreferredPlaybackTracksNotifier(PreferredPlaybackTracksStore &store, QObject *parent = nullptr);
    // Owns its store.
    explicit PreferredPlaybackTracksNotifier(
        std::unique_ptr<PreferredPlaybackTracksStore> store, QObject *parent = nullptr);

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

    std::unique_ptr<PreferredPlaybackTracksStore> m_ownedStore;
    PreferredPlaybackTracksStore &m_store;
    std::optional<QString> m_profileId;
    PreferredPlaybackTracks m_state;
};

class Scope;

// The open profile's notifier of the scope, made on first use over the scope's storage and
// bound to its open profile id: a profile switch reads (and later stores) the new profile's
// preference without callers wiring it. It lives as long as the scope.
PreferredPlaybackTracksNotifier *preferredPlaybackTracksProvider(Scope &scope);

} // namespace orvanel
