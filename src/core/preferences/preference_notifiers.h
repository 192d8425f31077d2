#pragma once

// One notifier per setting: it reads the stored value once, holds it as its state, and every
// change stores the value, then publishes it, then (for the settings that travel with the
// account) starts a push of the open profile's preferences without waiting. A failed write
// ends the change before the state moves or a push starts.

#include "core/preferences/state_notifier.h"
#include "core/values/catalog_profile_preferences.h"
#include "core/values/preference_enums.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

class AppAppearanceModeNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeText NOTIFY changed)

public:
    explicit AppAppearanceModeNotifier(Scope &scope, QObject *parent = nullptr);
    AppAppearanceMode state() const { return m_state; }
    QString modeText() const { return app_appearance_mode::toStorage(m_state); }
    QCoro::Task<> setMode(AppAppearanceMode mode);
    void invalidate() override;

private:
    AppAppearanceMode m_state;
};

class AppLanguageModeNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeText NOTIFY changed)

public:
    explicit AppLanguageModeNotifier(Scope &scope, QObject *parent = nullptr);
    AppLanguageMode state() const { return m_state; }
    QString modeText() const { return app_language_mode::toStorage(m_state); }
    // The language is not sent to the account.
    QCoro::Task<> setMode(AppLanguageMode mode);
    void invalidate() override;

private:
    AppLanguageMode m_state;
};

// Also copies its value into the colour extractor's switch.
class AmbientBackgroundHoverNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ state NOTIFY changed)

public:
    explicit AmbientBackgroundHoverNotifier(Scope &scope, QObject *parent = nullptr);
    bool state() const { return m_state; }
    QCoro::Task<> setEnabled(bool enabled);
    void invalidate() override;

private:
    bool m_state;
};

class EpgVisibleForLiveNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ state NOTIFY changed)

public:
    explicit EpgVisibleForLiveNotifier(Scope &scope, QObject *parent = nullptr);
    bool state() const { return m_state; }
    QCoro::Task<> setEnabled(bool enabled);
    void invalidate() override;

private:
    bool m_state;
};

class DefaultLiveStreamExtNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString extension READ state NOTIFY changed)

public:
    explicit DefaultLiveStreamExtNotifier(Scope &scope, QObject *parent = nullptr);
    QString state() const { return m_state; }
    // The state is what the storage kept ("ts" for anything but "m3u8").
    QCoro::Task<> setExtension(QString extension);
    void invalidate() override;

private:
    QString m_state;
};

class PlaybackBufferMbNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(int megabytes READ state NOTIFY changed)

public:
    explicit PlaybackBufferMbNotifier(Scope &scope, QObject *parent = nullptr);
    int state() const { return m_state; }
    // The state is what the storage kept (48 for a size it does not allow).
    QCoro::Task<> setMegabytes(int megabytes);
    void invalidate() override;

private:
    int m_state;
};

class SkipDurationSecondsNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(int seconds READ state NOTIFY changed)

public:
    explicit SkipDurationSecondsNotifier(Scope &scope, QObject *parent = nullptr);
    int state() const { return m_state; }
    QCoro::Task<> setSeconds(int seconds);
    void invalidate() override;

private:
    int m_state;
};

class SubtitleSizeNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString size READ sizeText NOTIFY changed)

public:
    explicit SubtitleSizeNotifier(Scope &scope, QObject *parent = nullptr);
    SubtitleSize state() const { return m_state; }
    QString sizeText() const { return subtitle_size::toStorage(m_state); }
    QCoro::Task<> setSize(SubtitleSize size);
    void invalidate() override;

private:
    SubtitleSize m_state;
};

// None: the default download folder. A change rebuilds the download list.
class OfflineDownloadDirectoryNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString directory READ directoryText NOTIFY changed)

public:
    explicit OfflineDownloadDirectoryNotifier(Scope &scope, QObject *parent = nullptr);
    const std::optional<QString> &state() const { return m_state; }
    QString directoryText() const { return m_state.value_or(QString()); }
    QCoro::Task<> setDirectory(std::optional<QString> directory);
    void invalidate() override;

private:
    std::optional<QString> m_state;
};

// Rebuilds by itself when the open profile or the TMDB content language changes.
class CatalogProfilePreferencesNotifier : public StateNotifier {
    Q_OBJECT

public:
    explicit CatalogProfilePreferencesNotifier(Scope &scope, QObject *parent = nullptr);
    const CatalogProfilePreferences &state() const { return m_state; }
    QCoro::Task<> setPreferredLanguages(QStringList languages);
    QCoro::Task<> setAudioPreference(CatalogAudioPreference value);
    QCoro::Task<> setSubtitlePreference(CatalogSubtitlePreference value);
    QCoro::Task<> setQualityPreference(CatalogQualityPreference value);
    QCoro::Task<> setShowRawIptvSources(bool value);
    void invalidate() override;

private:
    void publishAndPush();
    CatalogProfilePreferences m_state;
};

// Follows the app language; it has no change of its own.
class TmdbContentLanguageNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QString language READ state NOTIFY changed)

public:
    explicit TmdbContentLanguageNotifier(Scope &scope, QObject *parent = nullptr);
    QString state() const { return m_state; }
    void invalidate() override;

private:
    QString m_state;
};

// False at every start; never stored.
class IncognitoModeNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ state WRITE set NOTIFY changed)

public:
    explicit IncognitoModeNotifier(Scope &scope, QObject *parent = nullptr) : StateNotifier(scope, parent) { }
    bool state() const { return m_state; }
    void set(bool enabled) { assign(m_state, enabled); }
    // Nothing stored to read again: the state stays.
    void invalidate() override { }

private:
    bool m_state = false;
};

// The skip duration as a duration.
class SkipDurationProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)

public:
    SkipDurationProvider(SkipDurationSecondsNotifier *source, QObject *parent = nullptr);
    std::chrono::seconds value() const { return std::chrono::seconds(m_source->state()); }
    int seconds() const { return m_source->state(); }

Q_SIGNALS:
    void changed();

private:
    SkipDurationSecondsNotifier *m_source;
};

// Off while the catalog cold window is open; otherwise the ambient hover setting.
class VisualEffectsEnabledProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ value NOTIFY changed)

public:
    explicit VisualEffectsEnabledProvider(Scope &scope, QObject *parent = nullptr);
    bool value() const { return m_value; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    Scope *m_scope;
    bool m_windowOpen = false;
    bool m_value = false;
};

AppAppearanceModeNotifier *appAppearanceModeProvider(Scope &scope);
AppLanguageModeNotifier *appLanguageModeProvider(Scope &scope);
AmbientBackgroundHoverNotifier *ambientBackgroundHoverEnabledProvider(Scope &scope);
EpgVisibleForLiveNotifier *epgVisibleForLiveProvider(Scope &scope);
DefaultLiveStreamExtNotifier *defaultLiveStreamExtProvider(Scope &scope);
PlaybackBufferMbNotifier *playbackBufferMbProvider(Scope &scope);
SkipDurationSecondsNotifier *skipDurationSecondsProvider(Scope &scope);
SubtitleSizeNotifier *subtitleSizeProvider(Scope &scope);
OfflineDownloadDirectoryNotifier *offlineDownloadDirectoryProvider(Scope &scope);
CatalogProfilePreferencesNotifier *catalogProfilePreferencesProvider(Scope &scope);
TmdbContentLanguageNotifier *tmdbContentLanguageProvider(Scope &scope);
IncognitoModeNotifier *incognitoModeProvider(Scope &scope);
SkipDurationProvider *skipDurationProvider(Scope &scope);
VisualEffectsEnabledProvider *visualEffectsEnabledProvider(Scope &scope);

} // namespace orvanel
