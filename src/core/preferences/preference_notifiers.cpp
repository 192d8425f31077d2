/*
 * Publishes the app's settings as notifiers that load their value from the local storage when
 * built and read it again in invalidate(). Their setters share one order: await the write, stop if
 * the notifier has been destroyed, publish the state, then, for most settings, ask for a push to
 * the account. Some notifiers follow others: a language change reaches the TMDB content language
 * and from there the catalog preferences. Two derived providers write nothing: one relays the skip
 * duration, the other combines the ambient hover setting with the catalog cold window. The
 * functions at the end fetch each object from the scope.
 */
#include "core/preferences/preference_notifiers.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

namespace {
// The scope serves both as the source of the dependencies and as the QObject parent that deletes
// the object. T therefore needs a constructor taking a Scope and a parent; a type built from
// something else, such as SkipDurationProvider, has to call scope.get itself.
template<typename T> T *provide(Scope &scope, const QString &key)
{
    return scope.get<T>(key, [](Scope &owner) { return new T(owner, &owner); });
}
} // namespace

// --- Appearance ---

AppAppearanceModeNotifier::AppAppearanceModeNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getAppAppearanceMode())
{
}

QCoro::Task<> AppAppearanceModeNotifier::setMode(AppAppearanceMode mode)
{
    // Guards against the notifier being deleted during the await. The write is complete by the
    // time the guard is tested, so leaving early skips only the publishing and the push. The other
    // setters here rely on the same guard.
    QPointer<AppAppearanceModeNotifier> self(this);
    co_await storage().setAppAppearanceMode(mode);
    if (!self)
        co_return;
    assign(m_state, mode);
    pushActivePreferences(scope());
}

void AppAppearanceModeNotifier::invalidate()
{
    assign(m_state, storage().getAppAppearanceMode());
}

// --- Language ---

AppLanguageModeNotifier::AppLanguageModeNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getAppLanguageMode())
{
}

QCoro::Task<> AppLanguageModeNotifier::setMode(AppLanguageMode mode)
{
    QPointer<AppLanguageModeNotifier> self(this);
    co_await storage().setAppLanguageMode(mode);
    if (!self)
        co_return;
    // TmdbContentLanguageNotifier listens to this notifier's changed signal and reads the storage
    // again, so the write has to be finished before the state is published. No push is asked for
    // here.
    assign(m_state, mode);
}

void AppLanguageModeNotifier::invalidate()
{
    assign(m_state, storage().getAppLanguageMode());
}

// --- Ambient hover ---

AmbientBackgroundHoverNotifier::AmbientBackgroundHoverNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().isAmbientBackgroundHoverEnabled())
{
    // The switch is a process-wide flag that starts as true, so a stored "off" takes effect only
    // once this notifier has been built.
    ColorExtractorSwitch::setEnabled(m_state);
}

QCoro::Task<> AmbientBackgroundHoverNotifier::setEnabled(bool enabled)
{
    QPointer<AmbientBackgroundHoverNotifier> self(this);
    co_await storage().setAmbientBackgroundHoverEnabled(enabled);
    if (!self)
        co_return;
    assign(m_state, enabled);
    // The switch is separate from m_state and does not follow it by itself; each path that changes
    // the setting has to write both.
    ColorExtractorSwitch::setEnabled(enabled);
    pushActivePreferences(scope());
}

void AmbientBackgroundHoverNotifier::invalidate()
{
    const bool enabled = storage().isAmbientBackgroundHoverEnabled();
    // Set ahead of the publishing, so a listener that reacts to changed finds the extractor
    // already in its new state.
    ColorExtractorSwitch::setEnabled(enabled);
    assign(m_state, enabled);
}

// --- Programme guide on live ---

EpgVisibleForLiveNotifier::EpgVisibleForLiveNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().isEpgVisibleForLive())
{
}

QCoro::Task<> EpgVisibleForLiveNotifier::setEnabled(bool enabled)
{
    QPointer<EpgVisibleForLiveNotifier> self(this);
    co_await storage().setEpgVisibleForLive(enabled);
    if (!self)
        co_return;
    // The bool is published as given, with no second read, so the storage getter has to return the
    // same value for a later invalidate() to agree.
    assign(m_state, enabled);
    pushActivePreferences(scope());
}

void EpgVisibleForLiveNotifier::invalidate()
{
    assign(m_state, storage().isEpgVisibleForLive());
}

// --- Live stream extension ---

DefaultLiveStreamExtNotifier::DefaultLiveStreamExtNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getDefaultLiveStreamExt())
{
}

QCoro::Task<> DefaultLiveStreamExtNotifier::setExtension(QString extension)
{
    QPointer<DefaultLiveStreamExtNotifier> self(this);
    // The argument is moved into the setter and must not be used afterwards. The published value
    // is therefore read back from the storage, which also picks up any change made to it on the
    // way in.
    co_await storage().setDefaultLiveStreamExt(std::move(extension));
    if (!self)
        co_return;
    assign(m_state, storage().getDefaultLiveStreamExt());
    pushActivePreferences(scope());
}

void DefaultLiveStreamExtNotifier::invalidate()
{
    assign(m_state, storage().getDefaultLiveStreamExt());
}

// --- Playback buffer ---

PlaybackBufferMbNotifier::PlaybackBufferMbNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getPlaybackBufferMegabytes())
{
}

QCoro::Task<> PlaybackBufferMbNotifier::setMegabytes(int megabytes)
{
    QPointer<PlaybackBufferMbNotifier> self(this);
    co_await storage().setPlaybackBufferMegabytes(megabytes);
    if (!self)
        co_return;
    // Read back and not taken from the argument, so the state is what the storage reports even if
    // that differs from the requested number.
    assign(m_state, storage().getPlaybackBufferMegabytes());
    pushActivePreferences(scope());
}

void PlaybackBufferMbNotifier::invalidate()
{
    assign(m_state, storage().getPlaybackBufferMegabytes());
}

// --- Skip duration ---

SkipDurationSecondsNotifier::SkipDurationSecondsNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getSkipDurationSeconds())
{
}

QCoro::Task<> SkipDurationSecondsNotifier::setSeconds(int seconds)
{
    QPointer<SkipDurationSecondsNotifier> self(this);
    co_await storage().setSkipDurationSeconds(seconds);
    if (!self)
        co_return;
    // Publishing here also reaches SkipDurationProvider, which forwards the changed signal. As
    // with the language mode, no push follows.
    assign(m_state, storage().getSkipDurationSeconds());
}

void SkipDurationSecondsNotifier::invalidate()
{
    assign(m_state, storage().getSkipDurationSeconds());
}

// --- Subtitle size ---

SubtitleSizeNotifier::SubtitleSizeNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(subtitle_size::fromStorage(storage().getSubtitleSizeValue()))
{
}

// The storage holds its own form of the size, so writing goes through toStorage and reading
// through fromStorage. The enum value is published directly, which means the two conversions must
// undo each other, or the size would change at the next read. No push is asked for.
QCoro::Task<> SubtitleSizeNotifier::setSize(SubtitleSize size)
{
    QPointer<SubtitleSizeNotifier> self(this);
    co_await storage().setSubtitleSizeValue(subtitle_size::toStorage(size));
    if (!self)
        co_return;
    assign(m_state, size);
}

void SubtitleSizeNotifier::invalidate()
{
    assign(m_state, subtitle_size::fromStorage(storage().getSubtitleSizeValue()));
}

// --- Download folder ---

OfflineDownloadDirectoryNotifier::OfflineDownloadDirectoryNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getOfflineDownloadDirectory())
{
}

// An empty optional is passed on to the storage unchanged; what is published afterwards is
// whatever the storage then reports as the folder.
QCoro::Task<> OfflineDownloadDirectoryNotifier::setDirectory(std::optional<QString> directory)
{
    QPointer<OfflineDownloadDirectoryNotifier> self(this);
    co_await storage().setOfflineDownloadDirectory(std::move(directory));
    if (!self)
        co_return;
    // The folder is stored and published before the download list is invalidated, so that a
    // rebuild finds the new folder and not the previous one.
    assign(m_state, storage().getOfflineDownloadDirectory());
    // The download list is read from the folder: it rebuilds for the new one.
    invalidateProvider(scope(), provider_keys::offlineDownloads);
}

void OfflineDownloadDirectoryNotifier::invalidate()
{
    assign(m_state, storage().getOfflineDownloadDirectory());
}

// --- Catalog preferences ---

CatalogProfilePreferencesNotifier::CatalogProfilePreferencesNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getCatalogProfilePreferences())
{
    // The preferences are read again both for another profile and for another content language.
    // Asking for the language provider here also creates it if needed, and its constructor in turn
    // asks for the app language mode.
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this,
        &CatalogProfilePreferencesNotifier::invalidate);
    connect(tmdbContentLanguageProvider(scope), &TmdbContentLanguageNotifier::changed, this,
        &CatalogProfilePreferencesNotifier::invalidate);
}

// The common end of the five setters below. Each of them stores a single field, so the whole
// preference value is read again before it is published. It uses members and the scope, so callers
// must have checked their guard first.
void CatalogProfilePreferencesNotifier::publishAndPush()
{
    assign(m_state, storage().getCatalogProfilePreferences());
    pushActivePreferences(scope());
}

QCoro::Task<> CatalogProfilePreferencesNotifier::setPreferredLanguages(QStringList languages)
{
    QPointer<CatalogProfilePreferencesNotifier> self(this);
    co_await storage().setCatalogPreferredLanguages(std::move(languages));
    // If the notifier is gone, the languages stay stored but nothing is published or pushed.
    if (self)
        publishAndPush();
}

QCoro::Task<> CatalogProfilePreferencesNotifier::setAudioPreference(CatalogAudioPreference value)
{
    QPointer<CatalogProfilePreferencesNotifier> self(this);
    co_await storage().setCatalogAudioPreference(value);
    if (self)
        publishAndPush();
}

QCoro::Task<> CatalogProfilePreferencesNotifier::setSubtitlePreference(CatalogSubtitlePreference value)
{
    QPointer<CatalogProfilePreferencesNotifier> self(this);
    co_await storage().setCatalogSubtitlePreference(value);
    if (self)
        publishAndPush();
}

QCoro::Task<> CatalogProfilePreferencesNotifier::setQualityPreference(CatalogQualityPreference value)
{
    QPointer<CatalogProfilePreferencesNotifier> self(this);
    co_await storage().setCatalogQualityPreference(value);
    if (self)
        publishAndPush();
}

QCoro::Task<> CatalogProfilePreferencesNotifier::setShowRawIptvSources(bool value)
{
    QPointer<CatalogProfilePreferencesNotifier> self(this);
    co_await storage().setCatalogShowRawIptvSources(value);
    if (self)
        publishAndPush();
}

// Runs on a profile or content language change as well as on direct calls. It leaves out the push,
// because it only reads and has nothing new to send.
void CatalogProfilePreferencesNotifier::invalidate()
{
    assign(m_state, storage().getCatalogProfilePreferences());
}

// --- TMDB content language ---

TmdbContentLanguageNotifier::TmdbContentLanguageNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(storage().getTmdbContentLanguage())
{
    // The setting is read again when the app language changes, since that mode may decide the
    // content language. The mode's setter stores before it signals, so this read sees the new one.
    connect(appLanguageModeProvider(scope), &AppLanguageModeNotifier::changed, this,
        &TmdbContentLanguageNotifier::invalidate);
}

void TmdbContentLanguageNotifier::invalidate()
{
    assign(m_state, storage().getTmdbContentLanguage());
}

// --- Derived ---

SkipDurationProvider::SkipDurationProvider(SkipDurationSecondsNotifier *source, QObject *parent)
    : QObject(parent), m_source(source)
{
    // Signal to signal, with no value copied in between. The source is held as a plain pointer and
    // must live as long as this object; skipDurationProvider takes both from the same scope.
    connect(m_source, &SkipDurationSecondsNotifier::changed, this, &SkipDurationProvider::changed);
}

namespace {
// Whether the window is open for the open profile's first load under the profile's generation
// (another profile's load leaves the open one's effects on).
bool windowOpenForOpenProfile(Scope &scope)
{
    // With no open profile there is no load to wait for, so the window counts as closed and the
    // effects depend on the hover setting alone.
    const std::optional<QString> profileId = activeProfileIdProvider(scope)->state();
    if (!profileId)
        return false;
    // The generation key is worked out on each call, so the question is about the profile's
    // present generation and not one remembered from an earlier signal.
    const QString generation = catalogGenerationOf(*localStorageProvider(scope), *profileId).key();
    return catalogColdWindowProvider(scope)->isOpenFor(*profileId, generation);
}
} // namespace

VisualEffectsEnabledProvider::VisualEffectsEnabledProvider(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope)
{
    // Set before the connections are made, because follow compares against it to tell a real
    // change from a repeated one.
    m_windowOpen = windowOpenForOpenProfile(scope);
    // Only whether the window is open for the open profile matters, not each stage it goes
    // through.
    const auto follow = [this] {
        // When the window opens, false becomes true and recompute runs. Further stages find true
        // again and return at once, until closing turns it back to false and recompute runs a
        // second time.
        const bool open = windowOpenForOpenProfile(*m_scope);
        if (open == m_windowOpen)
            return;
        m_windowOpen = open;
        recompute();
    };
    connect(catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed, this, follow);
    // Whose load the open profile's is moves with the profile, its playlist and its stamp.
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, follow);
    connect(credentialProvider(scope), &CredentialNotifier::changed, this, follow);
    connect(&CatalogStampSignals::of(*localStorageProvider(scope)), &CatalogStampSignals::stampMoved, this, follow);
    // The hover setting has no bearing on the window, so its signal goes straight to recompute and
    // the stored m_windowOpen is reused.
    connect(ambientBackgroundHoverEnabledProvider(scope), &AmbientBackgroundHoverNotifier::changed, this,
        &VisualEffectsEnabledProvider::recompute);
    // Assigned directly and not through recompute, since nobody can be connected to changed while
    // the constructor is still running.
    m_value = !m_windowOpen && ambientBackgroundHoverEnabledProvider(scope)->state();
}

// Effects need a closed window and the hover setting on. With the setting off the result is false
// whether the window opens or closes, so listeners hear nothing; with it on, opening the window
// turns true into false and emits changed once.
void VisualEffectsEnabledProvider::recompute()
{
    const bool next = !m_windowOpen && ambientBackgroundHoverEnabledProvider(*m_scope)->state();
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT changed();
}

// --- Providers ---

AppAppearanceModeNotifier *appAppearanceModeProvider(Scope &scope)
{
    return provide<AppAppearanceModeNotifier>(scope, provider_keys::appAppearanceMode);
}

AppLanguageModeNotifier *appLanguageModeProvider(Scope &scope)
{
    return provide<AppLanguageModeNotifier>(scope, provider_keys::appLanguageMode);
}

// Creating this notifier has an effect beyond the scope: its constructor writes the stored setting
// into ColorExtractorSwitch.
AmbientBackgroundHoverNotifier *ambientBackgroundHoverEnabledProvider(Scope &scope)
{
    return provide<AmbientBackgroundHoverNotifier>(scope, provider_keys::ambientBackgroundHoverEnabled);
}

EpgVisibleForLiveNotifier *epgVisibleForLiveProvider(Scope &scope)
{
    return provide<EpgVisibleForLiveNotifier>(scope, provider_keys::epgVisibleForLive);
}

DefaultLiveStreamExtNotifier *defaultLiveStreamExtProvider(Scope &scope)
{
    return provide<DefaultLiveStreamExtNotifier>(scope, provider_keys::defaultLiveStreamExt);
}

PlaybackBufferMbNotifier *playbackBufferMbProvider(Scope &scope)
{
    return provide<PlaybackBufferMbNotifier>(scope, provider_keys::playbackBufferMb);
}

SkipDurationSecondsNotifier *skipDurationSecondsProvider(Scope &scope)
{
    return provide<SkipDurationSecondsNotifier>(scope, provider_keys::skipDurationSeconds);
}

SubtitleSizeNotifier *subtitleSizeProvider(Scope &scope)
{
    return provide<SubtitleSizeNotifier>(scope, provider_keys::subtitleSize);
}

OfflineDownloadDirectoryNotifier *offlineDownloadDirectoryProvider(Scope &scope)
{
    return provide<OfflineDownloadDirectoryNotifier>(scope, provider_keys::offlineDownloadDirectory);
}

// The first call can build a chain: this notifier asks for the TMDB content language, which asks
// for the app language mode. None of these may ask back for an earlier one while it is being
// built, or creation would never end.
CatalogProfilePreferencesNotifier *catalogProfilePreferencesProvider(Scope &scope)
{
    return provide<CatalogProfilePreferencesNotifier>(scope, provider_keys::catalogProfilePreferences);
}

TmdbContentLanguageNotifier *tmdbContentLanguageProvider(Scope &scope)
{
    return provide<TmdbContentLanguageNotifier>(scope, provider_keys::tmdbContentLanguage);
}

IncognitoModeNotifier *incognitoModeProvider(Scope &scope)
{
    return provide<IncognitoModeNotifier>(scope, provider_keys::incognitoMode);
}

SkipDurationProvider *skipDurationProvider(Scope &scope)
{
    // The seconds notifier is fetched from the same scope inside the factory, so it exists before
    // the object that relays it.
    return scope.get<SkipDurationProvider>(provider_keys::skipDuration,
        [](Scope &owner) { return new SkipDurationProvider(skipDurationSecondsProvider(owner), &owner); });
}

// The first call also asks for the active profile, cold window, credential and hover providers,
// because the constructor reads or connects to them.
VisualEffectsEnabledProvider *visualEffectsEnabledProvider(Scope &scope)
{
    return provide<VisualEffectsEnabledProvider>(scope, provider_keys::visualEffectsEnabled);
}

} // namespace orvanel
