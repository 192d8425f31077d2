/*
 * Builds the movie and series lists that follow the profile's raw-or-canonical setting, the alias
 * views over them, and the variant indexes read from disk. Each view function gives scopedView a
 * key and a builder, and the builder receives a ViewRun through which it watches its inputs. The
 * selected lists wait for the raw view first and ask for the canonical one only when the raw list
 * will not do. The indexes depend on the active profile instead, whose read pass leads to the
 * file. The invalidate calls reach an index by the key it was built under.
 */
#include "core/catalog_providers/selected_catalog_providers.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/state_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"

namespace orvanel {

namespace {

// The raw provider arrives ready made but the canonical one as a function, so it is not looked up
// unless this run needs it. With 5 raw items, the raw setting off and the flag false, the
// canonical list is returned; with 1 raw item the raw list is returned at once.
template<typename T>
QCoro::Task<QList<T>> buildSelected(Scope *scope, ViewRun run, const QString &kind,
    CatalogViewProvider<QList<T>> *rawProvider, CatalogViewProvider<QList<T>> *(*canonicalProvider)(Scope &))
{
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    // Watched before the first wait, so a settings change while the raw list loads is not missed.
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    auto rawTask = watchProviderValue(run, rawProvider);
    QList<T> raw = co_await std::move(rawTask);
    if (!preferences->state().showRawIptvSources && raw.size() > 1) {
        // Only this case looks at the stage and the canonical view, so only it watches them.
        ColdWindowFlag *servesRaw = coldWindowServesRaw(*scope, kind);
        run.watch(servesRaw, &ColdWindowFlag::changed);
        if (!servesRaw->value()) {
            auto canonicalTask = watchProviderValue(run, canonicalProvider(*scope));
            QList<T> canonical = co_await std::move(canonicalTask);
            run.setSource(catalog_view_sources::canonical);
            co_return canonical;
        }
    }
    run.setSource(catalog_view_sources::raw);
    co_return raw;
}

// Passes on the source's own task, with no filter or copy step in between. The source is looked up
// when the builder runs, not when the alias is made.
template<typename T>
CatalogViewProvider<QList<T>> *aliasOf(
    Scope &scope, const QString &key, CatalogViewProvider<QList<T>> *(*source)(Scope &))
{
    // The builder keeps only this pointer, so it must not run once the scope is gone.
    Scope *scopePtr = &scope;
    return scopedView<QList<T>>(
        scope, key, [scopePtr, source](ViewRun run) { return watchProviderValue(run, source(*scopePtr)); });
}

// Only a successful read names a source; the other ways out return none. The kind is taken by
// value so that the coroutine owns it across the wait.
QCoro::Task<SourceVariantIndex> buildVariantIndex(Scope *scope, ViewRun run, QString kind)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    // Both watches are set before the first early return, so a run that ends in none is still tied
    // to the profile and to catalog adoption.
    watchCatalogAdoption(run, *scope);
    const std::optional<QString> profileId = profile->state();
    if (!profileId || profileId->isEmpty())
        co_return std::nullopt;
    // Another playlist's index still on disk reads as none: the gate gives no pass for it.
    const std::optional<CatalogReadPass> pass = catalogReadPassFor(*localStorageProvider(*scope), *profileId);
    if (!pass)
        co_return std::nullopt;
    const std::optional<CatalogFile> existing = CatalogReadPass::existing(pass->variantIndexPath(kind));
    if (!existing)
        co_return std::nullopt;
    const CatalogFile path = *existing;
    try {
        auto task = computeInBackground(&readCatalogVariantIndex, path, QStringLiteral("read_variant_index"));
        QHash<std::int64_t, CatalogVariantGroup> index = co_await std::move(task);
        run.setSource(catalog_view_sources::file);
        co_return index;
    } catch (const std::exception &error) {
        // A failed read is logged and falls through to none, so watchers see a missing index and
        // not an error.
        qCDebug(lcCatalogViews) << "[CATALOG] variant index of" << kind << "unreadable:" << error.what();
    }
    co_return std::nullopt;
}

SourceVariantIndexProvider *variantIndexProvider(Scope &scope, const QString &key, const QString &kind)
{
    Scope *scopePtr = &scope;
    return scopedView<SourceVariantIndex>(
        scope, key, [scopePtr, kind](ViewRun run) { return buildVariantIndex(scopePtr, std::move(run), kind); });
}

} // namespace

MovieListProvider *vodMoviesCatalogProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Movie>>(scope, catalog_view_keys::vodMoviesCatalog, [scopePtr](ViewRun run) {
        return buildSelected<Movie>(scopePtr, std::move(run), catalog_kind::movies,
            vodMoviesCatalogRawProvider(*scopePtr), &vodMoviesCanonicalCatalogProvider);
    });
}

SeriesListProvider *vodSeriesCatalogProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Series>>(scope, catalog_view_keys::vodSeriesCatalog, [scopePtr](ViewRun run) {
        return buildSelected<Series>(scopePtr, std::move(run), catalog_kind::series,
            vodSeriesCatalogRawProvider(*scopePtr), &vodSeriesCanonicalCatalogProvider);
    });
}

// Follows the selected list rather than the raw one, so the profile's setting applies here too.
MovieListProvider *allMoviesProvider(Scope &scope)
{
    return aliasOf<Movie>(scope, catalog_view_keys::allMovies, &vodMoviesCatalogProvider);
}

SeriesListProvider *allSeriesProvider(Scope &scope)
{
    return aliasOf<Series>(scope, catalog_view_keys::allSeries, &vodSeriesCatalogProvider);
}

LiveListProvider *allLiveStreamsProvider(Scope &scope)
{
    return aliasOf<StreamItem>(scope, catalog_view_keys::allLiveStreams, &liveStreamsCatalogProvider);
}

SourceVariantIndexProvider *movieSourceVariantIndexProvider(Scope &scope)
{
    return variantIndexProvider(scope, catalog_view_keys::movieSourceVariantIndex, catalog_kind::movies);
}

SourceVariantIndexProvider *seriesSourceVariantIndexProvider(Scope &scope)
{
    return variantIndexProvider(scope, catalog_view_keys::seriesSourceVariantIndex, catalog_kind::series);
}

// Works by key alone, so this key must stay the one movieSourceVariantIndexProvider builds under.
void invalidateMovieSourceVariantIndex(Scope &scope)
{
    invalidateProvider(scope, catalog_view_keys::movieSourceVariantIndex);
}

void invalidateSeriesSourceVariantIndex(Scope &scope)
{
    invalidateProvider(scope, catalog_view_keys::seriesSourceVariantIndex);
}

void invalidateMovieSourceVariantIndexForWidget(Scope &scope)
{
    invalidateMovieSourceVariantIndex(scope);
}

void invalidateSeriesSourceVariantIndexForWidget(Scope &scope)
{
    invalidateSeriesSourceVariantIndex(scope);
}

} // namespace orvanel
