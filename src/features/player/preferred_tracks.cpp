/*
 * Keeps a profile's preferred audio and subtitle languages and matches languages against the
 * tracks of a title. Free-form tags and titles are reduced to short codes through an alias table,
 * and the matching and picking functions compare those codes, falling back to the raw tag for
 * unknown languages. The notifier loads the stored choice whenever the active profile is set; each
 * remember method updates the state in memory first, signals a real change, and then starts a
 * write that nobody waits for.
 */
#include "features/player/preferred_tracks.h"

#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "core/utils/text.h"

#include <QHash>

#include <initializer_list>

namespace orvanel {

namespace {

// Aliases have to be lower case because the lookup lowers its text and then compares exactly.
struct LanguageEntry {
    const char *code;
    const char *displayName; // UTF-8
    std::initializer_list<const char *> aliases; // lower case, UTF-8
};

// Every code is also listed among its own aliases, so a code already reduced maps to itself. An
// alias must belong to one language only, as a later row would overwrite it. Accents are not
// stripped in a lookup, hence both "francais" and "français".
const LanguageEntry kLanguages[] = {
    {"en", "English", {"en", "eng", "english", "anglais"}},
    {"fr", "Français", {"fr", "fre", "fra", "french", "francais", "français", "vf", "vff"}},
    {"es", "Español", {"es", "spa", "spanish", "espagnol", "espanol", "español", "castellano"}},
    {"de", "Deutsch", {"de", "ger", "deu", "german", "allemand", "deutsch"}},
    {"it", "Italiano", {"it", "ita", "italian", "italien", "italiano"}},
    {"pt", "Português", {"pt", "por", "portuguese", "portugais", "portugues", "português"}},
    {"nl", "Nederlands", {"nl", "dut", "nld", "dutch", "neerlandais", "néerlandais", "nederlands"}},
    {"pl", "Polski", {"pl", "pol", "polish", "polonais", "polski"}},
    {"ja", "日本語", {"ja", "jpn", "japanese", "japonais"}},
    {"ko", "한국어", {"ko", "kor", "korean", "coreen", "coréen"}},
    {"zh", "中文", {"zh", "chi", "zho", "chinese", "chinois", "mandarin"}},
    {"ru", "Русский", {"ru", "rus", "russian", "russe"}},
    {"tr", "Türkçe", {"tr", "tur", "turkish", "turc"}},
    {"ar", "العربية", {"ar", "ara", "arabic", "arabe"}},
    {"hi", "हिन्दी", {"hi", "hin", "hindi"}},
    {"sv", "Svenska", {"sv", "swe"}},
    {"no", "Norsk", {"no", "nor"}},
    {"da", "Dansk", {"da", "dan"}},
    {"fi", "Suomi", {"fi", "fin"}},
    {"el", "Ελληνικά", {"el", "gre", "ell"}},
    {"he", "עברית", {"he", "heb"}},
    {"th", "ไทย", {"th", "tha"}},
    {"vi", "Tiếng Việt", {"vi", "vie"}},
    {"id", "Bahasa Indonesia", {"id", "ind"}},
    {"hu", "Magyar", {"hu", "hun"}},
    {"cs", "Čeština", {"cs", "cze", "ces"}},
    {"ro", "Română", {"ro", "rum", "ron"}},
    {"uk", "Українська", {"uk", "ukr"}},
};

const QHash<QString, QString> &aliasToCode()
{
    // Built once, on the first call; the language makes this initialization thread-safe.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const auto &entry : kLanguages) {
            for (const char *alias : entry.aliases)
                t.insert(QString::fromUtf8(alias), QString::fromLatin1(entry.code));
        }
        return t;
    }();
    return table;
}

const QHash<QString, QString> &codeToDisplayName()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const auto &entry : kLanguages)
            t.insert(QString::fromLatin1(entry.code), QString::fromUtf8(entry.displayName));
        return t;
    }();
    return table;
}

QString trimmedLower(const std::optional<QString> &text)
{
    return text ? trimUnicode(*text).toLower() : QString();
}

// The language tag has priority and the title helps only when the tag is not recognised: tag "und"
// with title "French" gives "fr".
std::optional<QString> codeOfTrack(const PlaybackTrack &track)
{
    if (auto code = canonicalLanguageCode(track.language))
        return code;
    return canonicalLanguageCode(track.title);
}

// A language worth remembering: any text that is not blank, kept as given.
std::optional<QString> cleanLanguage(const std::optional<QString> &language)
{
    if (!language || trimUnicode(*language).isEmpty())
        return std::nullopt;
    return language;
}

} // namespace

PreferredPlaybackTracks preferredPlaybackTracksFromStored(const std::optional<QVariantMap> &stored)
{
    PreferredPlaybackTracks tracks;
    if (!stored)
        return tracks;
    // A value that is not a string counts as absent and is not converted, so a stored number 5
    // gives none.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant v = stored->value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return cleanLanguage(v.toString());
    };
    tracks.audio = text("audio");
    tracks.sub = text("sub");
    const QVariant subOff = stored->value(QStringLiteral("subOff"));
    // Only a real boolean true disables subtitles; the string "true" does not.
    tracks.subOff = subOff.typeId() == QMetaType::Bool && subOff.toBool();
    return tracks;
}

bool samePreferredPlaybackTracks(const PreferredPlaybackTracks &a, const PreferredPlaybackTracks &b)
{
    return a.audio == b.audio && a.sub == b.sub && a.subOff == b.subOff;
}

std::optional<QVariantMap> LocalPreferredPlaybackTracksStore::readPreferredPlaybackTracks(
    const QString &profileId) const
{
    return ProfileStorage(m_storage, profileId).getPreferredPlaybackTracks();
}

QCoro::Task<> LocalPreferredPlaybackTracksStore::writePreferredPlaybackTracks(
    QString profileId, PreferredPlaybackTracks tracks)
{
    // The temporary ProfileStorage lives until the whole co_await expression is finished, so it
    // outlasts the suspended write.
    co_await ProfileStorage(m_storage, profileId).setPreferredPlaybackTracks(std::move(tracks));
}

std::optional<QString> canonicalLanguageCode(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // "pt_BR" becomes "pt-br". The full text is looked up first, and after that misses, the part
    // before the hyphen, "pt", is found.
    const QString normal = trimUnicode(*text).toLower().replace(u'_', u'-');
    if (normal.isEmpty())
        return std::nullopt;
    const auto &table = aliasToCode();
    if (const auto it = table.constFind(normal); it != table.constEnd())
        return *it;
    // Without a hyphen indexOf gives -1 and left(-1) returns the whole text, so the second lookup
    // simply misses again.
    const QString base = trimUnicode(QStringView(normal).left(normal.indexOf(u'-')));
    if (const auto it = table.constFind(base); it != table.constEnd())
        return *it;
    return std::nullopt;
}

std::optional<QString> playbackLanguageDisplayName(const std::optional<QString> &text)
{
    const auto code = canonicalLanguageCode(text);
    if (!code)
        return std::nullopt;
    return codeToDisplayName().value(*code);
}

// An unknown tag is kept in lower case, so "QAA" gives "qaa" and can still be matched later. An
// unrecognised title is not used as a key.
std::optional<QString> playbackTrackLanguageKey(const PlaybackTrack &track)
{
    if (auto code = codeOfTrack(track))
        return code;
    const QString raw = trimmedLower(track.language);
    if (!raw.isEmpty())
        return raw;
    return std::nullopt;
}

std::optional<PlaybackTrack> matchTrackByLanguage(
    const QList<PlaybackTrack> &tracks, const std::optional<QString> &wanted)
{
    const auto wantedCode = canonicalLanguageCode(wanted);
    const QString wantedRaw = trimmedLower(wanted);
    // A blank wish stops here; otherwise its empty text would equal that of tracks without a
    // language.
    if (!wantedCode && wantedRaw.isEmpty())
        return std::nullopt;
    // The first track in list order that passes either test wins; a match by code is not preferred
    // over a later-tested match by raw tag.
    for (const PlaybackTrack &track : tracks) {
        const auto code = codeOfTrack(track);
        if (code && wantedCode && *code == *wantedCode)
            return track;
        if (!wantedRaw.isEmpty() && trimmedLower(track.language) == wantedRaw)
            return track;
    }
    return std::nullopt;
}

std::optional<PlaybackTrack> pickPreferredAudioTrack(
    const QList<PlaybackTrack> &audioTracks, const QStringList &preferredLanguages)
{
    QList<PlaybackTrack> candidates;
    for (const PlaybackTrack &track : audioTracks) {
        if (!track.isNone())
            candidates.append(track);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Preference order outranks track order: with preferences "fr", "en" and tracks en, fr, the
    // French track is picked. No match gives none and not the first track.
    for (const QString &language : preferredLanguages) {
        if (auto match = matchTrackByLanguage(candidates, language))
            return match;
    }
    return std::nullopt;
}

std::optional<PlaybackTrack> pickForcedSubtitleTrack(const QList<PlaybackTrack> &subtitleTracks,
    const std::optional<QString> &audioLanguageKey, const QStringList &preferredLanguages)
{
    QList<PlaybackTrack> forced;
    for (const PlaybackTrack &track : subtitleTracks) {
        if (track.forced && !track.isNone())
            forced.append(track);
    }
    if (forced.isEmpty())
        return std::nullopt;
    // A forced track in the language being heard comes before one in a preferred language. Tracks
    // not marked as forced are never returned.
    if (audioLanguageKey) {
        if (auto match = matchTrackByLanguage(forced, audioLanguageKey))
            return match;
    }
    for (const QString &language : preferredLanguages) {
        if (auto match = matchTrackByLanguage(forced, language))
            return match;
    }
    return std::nullopt;
}

// The store is only referenced here, so the caller must keep it alive as long as the notifier.
PreferredPlaybackTracksNotifier::PreferredPlaybackTracksNotifier(PreferredPlaybackTracksStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
}

// Takes ownership of the store, which must not be null. The reference is bound through
// m_ownedStore, so that member has to be initialized before m_store.
PreferredPlaybackTracksNotifier::PreferredPlaybackTracksNotifier(
    std::unique_ptr<PreferredPlaybackTracksStore> store, QObject *parent)
    : QObject(parent), m_ownedStore(std::move(store)), m_store(*m_ownedStore)
{
}

void PreferredPlaybackTracksNotifier::setActiveProfileId(const std::optional<QString> &profileId)
{
    // An empty id means no profile, for which build() falls back to the defaults and persist()
    // writes nothing.
    m_profileId = profileId && !profileId->isEmpty() ? profileId : std::nullopt;
    build();
}

void PreferredPlaybackTracksNotifier::build()
{
    const auto stored = m_profileId ? m_store.readPreferredPlaybackTracks(*m_profileId) : std::nullopt;
    replace(preferredPlaybackTracksFromStored(stored));
}

void PreferredPlaybackTracksNotifier::rememberAudioLanguage(const std::optional<QString> &language)
{
    // The subtitle choice is carried over unchanged; a blank language clears the audio preference.
    replace(PreferredPlaybackTracks {cleanLanguage(language), m_state.sub, m_state.subOff});
    persist();
}

void PreferredPlaybackTracksNotifier::rememberSubtitleLanguage(const std::optional<QString> &language)
{
    // Choosing a subtitle track also turns subtitles back on, even when its language is blank and
    // nothing can be remembered.
    replace(PreferredPlaybackTracks {m_state.audio, cleanLanguage(language), false});
    persist();
}

void PreferredPlaybackTracksNotifier::rememberSubtitlesDisabled()
{
    // The old subtitle language is dropped, so the state never holds both a language and the off
    // flag after this call.
    replace(PreferredPlaybackTracks {m_state.audio, std::nullopt, true});
    persist();
}

void PreferredPlaybackTracksNotifier::replace(const PreferredPlaybackTracks &state)
{
    if (samePreferredPlaybackTracks(state, m_state))
        return;
    // Stored before the signal, so listeners that read the state see the new value.
    m_state = state;
    Q_EMIT stateChanged();
}

void PreferredPlaybackTracksNotifier::persist()
{
    // The profile is captured now: a later switch never redirects this write.
    if (!m_profileId)
        return;
    runDetached(
        m_store.writePreferredPlaybackTracks(*m_profileId, m_state), QStringLiteral("preferred playback tracks"));
}

PreferredPlaybackTracksNotifier *preferredPlaybackTracksProvider(Scope &scope)
{
    return scope.get<PreferredPlaybackTracksNotifier>(
        QStringLiteral("preferredPlaybackTracksProvider"), [](Scope &owner) {
            auto *notifier = new PreferredPlaybackTracksNotifier(
                std::make_unique<LocalPreferredPlaybackTracksStore>(*localStorageProvider(owner)), &owner);
            ActiveProfileIdNotifier *active = activeProfileIdProvider(owner);
            // The notifier is the context object, so the connection ends with it and the lambda
            // cannot run on a destroyed notifier.
            QObject::connect(active, &ActiveProfileIdNotifier::changed, notifier,
                [notifier, active] { notifier->setActiveProfileId(active->state()); });
            // The connection reports later changes only, so the current profile has to be loaded
            // explicitly.
            notifier->setActiveProfileId(active->state());
            return notifier;
        });
}

} // namespace orvanel
