#pragma once

// The base of the setting notifiers: a QObject that holds one value read from storage,
// publishes it through `changed`, and changes it only through its own operations.
// `invalidate` reads the stored value again, as a first read would (after a profile switch
// or an account pull); the application-scope object stays the same, so bindings keep it.

#include <QObject>
#include <QString>

#include <utility>

namespace orvanel {

class LocalStorage;
class Scope;

// The names under which the providers live in the application scope.
namespace provider_keys {
inline const QString appAppearanceMode = QStringLiteral("appAppearanceModeProvider");
inline const QString appLanguageMode = QStringLiteral("appLanguageModeProvider");
inline const QString ambientBackgroundHoverEnabled = QStringLiteral("ambientBackgroundHoverEnabledProvider");
inline const QString epgVisibleForLive = QStringLiteral("epgVisibleForLiveProvider");
inline const QString defaultLiveStreamExt = QStringLiteral("defaultLiveStreamExtProvider");
inline const QString playbackBufferMb = QStringLiteral("playbackBufferMbProvider");
inline const QString skipDurationSeconds = QStringLiteral("skipDurationSecondsProvider");
inline const QString skipDuration = QStringLiteral("skipDurationProvider");
inline const QString subtitleSize = QStringLiteral("subtitleSizeProvider");
inline const QString offlineDownloadDirectory = QStringLiteral("offlineDownloadDirectoryProvider");
inline const QString catalogProfilePreferences = QStringLiteral("catalogProfilePreferencesProvider");
inline const QString tmdbContentLanguage = QStringLiteral("tmdbContentLanguageProvider");
inline const QString incognitoMode = QStringLiteral("incognitoModeProvider");
inline const QString visualEffectsEnabled = QStringLiteral("visualEffectsEnabledProvider");
inline const QString hiddenVodCategoryIds = QStringLiteral("hiddenVodCategoryIdsProvider");
inline const QString hiddenSeriesCategoryIds = QStringLiteral("hiddenSeriesCategoryIdsProvider");
inline const QString hiddenLiveCategoryIds = QStringLiteral("hiddenLiveCategoryIdsProvider");
inline const QString vodCategoryOrderIds = QStringLiteral("vodCategoryOrderIdsProvider");
inline const QString seriesCategoryOrderIds = QStringLiteral("seriesCategoryOrderIdsProvider");
inline const QString liveCategoryOrderIds = QStringLiteral("liveCategoryOrderIdsProvider");
inline const QString favorites = QStringLiteral("favoritesProvider");
// Built by other subsystems; the profile switch invalidates them when they exist.
inline const QString watchHistory = QStringLiteral("watchHistoryProvider");
inline const QString offlineDownloads = QStringLiteral("offlineDownloadsProvider");
inline const QString homeHeroSessionBackdropPrecached = QStringLiteral("homeHeroSessionBackdropPrecachedProvider");
} // namespace provider_keys

class StateNotifier : public QObject {
    Q_OBJECT

public:
    explicit StateNotifier(Scope &scope, QObject *parent = nullptr) : QObject(parent), m_scope(&scope) { }

    // Reads the stored value again.
    Q_INVOKABLE virtual void invalidate() = 0;

Q_SIGNALS:
    void changed();

protected:
    Scope &scope() const { return *m_scope; }
    // The application's storage service (read, not watched).
    LocalStorage &storage() const;

    // Replaces `field` and notifies when the value differs.
    template<typename T, typename U> void assign(T &field, U &&value)
    {
        if (field == value)
            return;
        field = std::forward<U>(value);
        Q_EMIT changed();
    }

private:
    Scope *m_scope;
};

// Invalidates the object under `key` when the scope holds one: a notifier reads its
// storage again, a computed provider recomputes, any other object with an invokable
// `invalidate()` is asked to. An object not built yet is left alone: its first read builds
// it fresh.
void invalidateProvider(Scope &scope, const QString &key);

} // namespace orvanel
