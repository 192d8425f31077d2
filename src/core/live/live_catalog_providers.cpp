/*
 * Supplies the live categories and channel lists as providers stored in the scope. The selection's
 * provider awaits the member for the selected category, and that member awaits a catalog view,
 * filters it and groups the result. Each run registers the notifiers it reads, so a change in one
 * makes the list be computed again. The coroutines hold the scope through a QPointer and test it
 * again before using it after a suspension. A new catalog generation resets the selection and
 * invalidates the category list.
 */
#include "core/live/live_catalog_providers.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/models/category_order.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvanel {

Q_LOGGING_CATEGORY(lcLiveCatalog, "orvanel.live", QtInfoMsg)

namespace {

// The id goes in untrimmed, so "5" and " 5 " are separate members, although streamsForCategory()
// trims both to the same category.
QString memberKey(const std::optional<QString> &categoryId)
{
    // Null and the empty text are different members that give the same list.
    return categoryId ? live_provider_keys::liveStreamsForCategory + QLatin1Char('|') + *categoryId
                      : live_provider_keys::liveStreamsForCategory;
}

// Must agree with the catalog choice in streamsForCategory(): retryLiveStreams() uses it to find
// the view that the failed member awaited.
bool usesRawCatalog(const std::optional<QString> &categoryId)
{
    return categoryId && !categoryId->trimmed().isEmpty();
}

QCoro::Task<QList<Category>> readCategories(QPointer<Scope> scope)
{
    if (!scope)
        co_return QList<Category> {};
    // Profile, order and read pass are all taken before the first suspension, so they describe the
    // same moment. The provider watches the notifiers for changes after that.
    const std::optional<QString> profileId = activeProfileIdProvider(*scope)->state();
    const QStringList order = liveCategoryOrderIdsProvider(*scope)->state();
    QList<Category> cached;
    const std::optional<QString> cacheProfile = catalogCacheProfileId(profileId);
    std::optional<CatalogReadPass> pass;
    // With no cache profile the pass stays empty, the read is skipped and the result is an empty
    // list.
    if (cacheProfile)
        pass = catalogReadPassFor(*localStorageProvider(*scope), *cacheProfile);
    try {
        if (pass) {
            CatalogCache cache(*localStorageProvider(*scope));
            auto read = cache.getCachedLiveCategories(*pass);
            cached = co_await std::move(read);
        }
    } catch (const std::exception &error) {
        // A failed read is logged and becomes an empty list, so readers of the provider see no
        // categories instead of an error.
        qCWarning(lcLiveCatalog) << "[LIVE] cached categories unreadable:" << error.what();
        cached.clear();
    }
    co_return orderCategoriesByIds(cached, order);
}

// Below this many channels grouping takes well under a frame.
constexpr qsizetype kInlineGroupingLimit = 1'000;

struct CategoryGrouping {
    QList<StreamItem> channels;
    CatalogProfilePreferences preferences;
};

// The request carries its own channels and preferences, so this can run on another thread without
// touching the scope or a notifier.
QList<StreamItem> groupCategory(CategoryGrouping request)
{
    return canonicalLiveStreams(request.channels, request.preferences);
}

QCoro::Task<QList<StreamItem>> streamsForCategory(QPointer<Scope> scope, std::optional<QString> categoryId, ViewRun run)
{
    if (!scope)
        co_return QList<StreamItem> {};
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    // Watched before the first suspension and before the early returns, so a run that ends with an
    // empty list still depends on the preferences.
    run.watch(preferences, &StateNotifier::changed);
    const QString key = categoryId ? categoryId->trimmed() : QString();
    // A blank key takes the selected view, which is returned below as it is. Other keys start from
    // the raw view, because their grouping happens here, after the filter.
    LiveListProvider *catalog
        = key.isEmpty() ? liveStreamsCatalogProvider(*scope) : liveStreamsCatalogRawProvider(*scope);
    auto awaited = watchProviderValue(run, catalog);
    QList<StreamItem> channels = co_await std::move(awaited);
    if (channels.isEmpty())
        co_return QList<StreamItem> {};
    // The scope may have been destroyed during the await; the favourites branch below dereferences
    // it.
    if (key.isEmpty() || !scope)
        co_return channels;

    QList<StreamItem> kept;
    if (key == kLiveFavoritesKey) {
        FavoritesNotifier *favorites = favoritesProvider(*scope);
        run.watch(favorites, &StateNotifier::changed);
        // The channels are the open playlist's: so are the favourites that name them.
        CredentialNotifier *credential = credentialProvider(*scope);
        run.watch(credential, &CredentialNotifier::changed);
        // The filter captures this set by value, so all channels are judged against the same
        // favourites even when it yields in between. A later change arrives through the watch
        // above.
        const QSet<QString> keys = favorites->state().keysOf(openPlaylistOf(*scope));
        std::function<bool(const StreamItem &)> isFavorite = [keys](const StreamItem &channel) {
            return keys.contains(FavoritesNotifier::favoriteKey(QStringLiteral("live"), channel.streamId));
        };
        auto filtered = _filterLiveStreamsCooperatively(std::move(channels), std::move(isFavorite));
        kept = co_await std::move(filtered);
    } else {
        // Channels without a category never match. The comparison is exact: the requested key was
        // trimmed, the channel's id is not.
        std::function<bool(const StreamItem &)> inCategory
            = [key](const StreamItem &channel) { return channel.categoryId && *channel.categoryId == key; };
        auto filtered = _filterLiveStreamsCooperatively(std::move(channels), std::move(inCategory));
        kept = co_await std::move(filtered);
    }
    // Without a scope there are no preferences to group by, so the filtered channels are returned
    // ungrouped.
    if (!scope)
        co_return kept;
    // Read after the awaits, not at the start, so grouping follows the preferences in force now.
    const CatalogProfilePreferences current = catalogProfilePreferencesProvider(*scope)->state();
    if (current.showRawIptvSources)
        co_return kept;
    // The size after filtering decides: 999 kept channels are grouped right here, 1000 go to the
    // background.
    if (kept.size() < kInlineGroupingLimit)
        co_return canonicalLiveStreams(kept, current);
    // A large category is grouped off the UI thread.
    auto grouping = computeInBackground(
        &groupCategory, CategoryGrouping {std::move(kept), current}, QStringLiteral("live-category-grouping"));
    co_return co_await std::move(grouping);
}

QCoro::Task<QList<StreamItem>> selectedStreams(QPointer<Scope> scope, ViewRun run)
{
    if (!scope)
        co_return QList<StreamItem> {};
    SelectedLiveCategoryNotifier *selected = selectedLiveCategoryProvider(*scope);
    run.watch(selected, &SelectedLiveCategoryNotifier::changed);
    // The selection is read once per run, after it is watched; a later change leads to a new run
    // that awaits another member.
    auto awaited = watchProviderValue(run, liveStreamsForCategoryProvider(*scope, selected->state()));
    co_return co_await std::move(awaited);
}

} // namespace

void SelectedLiveCategoryNotifier::set(std::optional<QString> selection)
{
    // An empty text differs from no selection, so going from one to the other does notify,
    // although both show the same list.
    if (m_state == selection)
        return;
    m_state = std::move(selection);
    Q_EMIT changed();
}

LiveCategoriesProvider *liveCategoriesProvider(Scope &scope)
{
    return scopedComputedProvider<LiveCategoriesProvider>(
        scope, live_provider_keys::liveCategories, [](Scope &owner) -> LiveCategoriesProvider * {
            QPointer<Scope> guarded(&owner);
            // The computation captures a guarded pointer, so a run that starts after the scope is
            // gone returns an empty list instead of dereferencing it.
            auto *provider = new LiveCategoriesProvider([guarded] { return readCategories(guarded); }, &owner);
            provider->watch(activeProfileIdProvider(owner), &ActiveProfileIdNotifier::changed);
            provider->watch(liveCategoryOrderIdsProvider(owner), &StateNotifier::changed);
            // The cached list is the open generation's only: a new playlist reads it again, and so
            // does the adoption of its catalog (until then the list reads as none).
            provider->watch(catalogGenerationProvider(owner), &CatalogGenerationNotifier::changed);
            provider->watch(
                &CatalogStampSignals::of(*localStorageProvider(owner)), &CatalogStampSignals::catalogAdopted);
            return provider;
        });
}

SelectedLiveCategoryNotifier *selectedLiveCategoryProvider(Scope &scope)
{
    return scope.get<SelectedLiveCategoryNotifier>(live_provider_keys::selectedLiveCategory, [](Scope &owner) {
        auto *selected = new SelectedLiveCategoryNotifier(&owner);
        // A category id names a category of one playlist only: another catalog starts on all.
        QObject::connect(catalogGenerationProvider(owner), &CatalogGenerationNotifier::changed, selected,
            [selected] { selected->set(std::nullopt); });
        return selected;
    });
}

LiveListProvider *liveStreamsForCategoryProvider(Scope &scope, const std::optional<QString> &categoryId)
{
    QPointer<Scope> guarded(&scope);
    // The closure keeps its own copy of the id, because the view can run again long after the
    // caller's reference has ended.
    return scopedView<QList<StreamItem>>(scope, memberKey(categoryId),
        [guarded, categoryId](ViewRun run) { return streamsForCategory(guarded, categoryId, run); });
}

LiveListProvider *liveStreamsProvider(Scope &scope)
{
    QPointer<Scope> guarded(&scope);
    return scopedView<QList<StreamItem>>(
        scope, live_provider_keys::liveStreams, [guarded](ViewRun run) { return selectedStreams(guarded, run); });
}

void retryLiveStreams(Scope &scope)
{
    const std::optional<QString> selection = selectedLiveCategoryProvider(scope)->state();
    LiveListProvider *member = liveStreamsForCategoryProvider(scope, selection);
    // The refreshes go from source to consumer. A member run again before its failed catalog was
    // refreshed could meet the same stored error. A member without an error keeps its value.
    if (member->hasError()) {
        LiveListProvider *catalog
            = usesRawCatalog(selection) ? liveStreamsCatalogRawProvider(scope) : liveStreamsCatalogProvider(scope);
        if (catalog->hasError())
            catalog->refresh();
        member->refresh();
    }
    // Done even when the member is fine, since the selection's provider holds its own result,
    // which may be a failure.
    liveStreamsProvider(scope)->refresh();
}

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid across
// the yields.
QCoro::Task<QList<StreamItem>> _filterLiveStreamsCooperatively(
    QList<StreamItem> channels, std::function<bool(const StreamItem &)> keep)
{
    QList<StreamItem> kept;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (keep(channels.at(i)))
            kept.append(channels.at(i));
        // Counts channels examined, not kept, so a filter that rejects everything still yields.
        // With 2000 channels it pauses after 750 and 1500.
        if ((i + 1) % kLiveFilterYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return kept;
}

} // namespace orvanel
