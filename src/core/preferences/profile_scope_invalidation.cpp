/*
 * Walks one ordered key list of profile-dependent providers and hands each key to a callback; the
 * scope variant passes invalidateProvider as that callback, so keys with no object in the scope
 * are skipped there.
 */
#include "core/preferences/profile_scope_invalidation.h"

#include "core/preferences/state_notifier.h"

namespace orvanel {

const QStringList &profileScopedProviderKeys()
{
    // Filled on the first call, so a call made after start-up copies key strings that are already
    // constructed. Later calls return the same list by reference.
    static const QStringList keys {
        provider_keys::appAppearanceMode,
        provider_keys::ambientBackgroundHoverEnabled,
        provider_keys::playbackBufferMb,
        provider_keys::epgVisibleForLive,
        provider_keys::tmdbContentLanguage,
        provider_keys::catalogProfilePreferences,
        provider_keys::hiddenVodCategoryIds,
        provider_keys::hiddenSeriesCategoryIds,
        provider_keys::hiddenLiveCategoryIds,
        provider_keys::vodCategoryOrderIds,
        provider_keys::seriesCategoryOrderIds,
        provider_keys::liveCategoryOrderIds,
        provider_keys::watchHistory,
        provider_keys::favorites,
        provider_keys::offlineDownloads,
        provider_keys::homeHeroSessionBackdropPrecached,
    };
    return keys;
}

void _invalidateProfileScopedContent(const std::function<void(const QString &key)> &invalidate)
{
    for (const QString &key : profileScopedProviderKeys())
        invalidate(key);
}

void invalidateProfileScopedContentIn(Scope &scope)
{
    _invalidateProfileScopedContent([&scope](const QString &key) { invalidateProvider(scope, key); });
}

} // namespace orvanel
