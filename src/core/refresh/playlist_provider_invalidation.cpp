#include "core/refresh/playlist_provider_invalidation.h"

#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog_providers/catalog_memos.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/live/live_catalog_providers.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/category.h"
#include "core/preferences/state_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/clock.h"
#include "core/utils/memory_release.h"
#include "core/utils/provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvanel {

namespace playlist_kinds {
const QSet<QString> &all()
{
    static const QSet<QString> kinds {live, movies, series};
    return kinds;
}
} // namespace playlist_kinds

namespace {

namespace steps {
// Function steps (provider keys are the catalog view keys and the screens' provider names).
const QString movieVariantIndex = QStringLiteral("invalidateMovieSourceVariantIndex");
const QString seriesVariantIndex = QStringLiteral("invalidateSeriesSourceVariantIndex");
const QString homeSearchIndex = QStringLiteral("invalidateHomeSearchIndex");
const QString vodDiscovery = QStringLiteral("invalidateVodDiscoveryDiskResult");
const QString seriesDiscovery = QStringLiteral("invalidateSeriesDiscoveryDiskResult");
const QString homeGenre = QStringLiteral("invalidateHomeGenreDiskResult");
const QString homeTrending = QStringLiteral("invalidateHomeTrendingDiskResults");
const QString homeBecauseYouWatched = QStringLiteral("invalidateHomeBecauseYouWatched");
const QString widget = QStringLiteral("ForWidget");
} // namespace steps

const QStringList &liveProviderSteps()
{
    static const QStringList keys {
        QStringLiteral("liveCategoriesProvider"),
        catalog_view_keys::liveStreamsCatalogRaw,
        QStringLiteral("liveStreamsProvider"),
        catalog_view_keys::liveStreamsCatalog,
        catalog_view_keys::liveCatalogPreview,
        catalog_view_keys::homeLiveStreams,
    };
    return keys;
}

const QStringList &movieProviderSteps()
{
    static const QStringList keys {
        QStringLiteral("vodCategoriesProvider"),
        catalog_view_keys::vodMoviesCatalogRaw,
        catalog_view_keys::vodMoviesCanonicalCatalog,
        QStringLiteral("vodStreamsProvider"),
        QStringLiteral("allVodStreamsProvider"),
        catalog_view_keys::vodMoviesCatalog,
        catalog_view_keys::allMovies,
        catalog_view_keys::homeMovies,
        catalog_view_keys::homeHasMovies,
        catalog_view_keys::featuredMovie,
    };
    return keys;
}

const QStringList &seriesProviderSteps()
{
    static const QStringList keys {
        QStringLiteral("seriesCategoriesProvider"),
        catalog_view_keys::vodSeriesCatalogRaw,
        catalog_view_keys::vodSeriesCanonicalCatalog,
        QStringLiteral("seriesListProvider"),
        QStringLiteral("allSeriesListProvider"),
        catalog_view_keys::vodSeriesCatalog,
        catalog_view_keys::allSeries,
        catalog_view_keys::homeSeries,
    };
    return keys;
}

using BuiltIn = void (*)(Scope &);

// The steps this layer can run itself; every other function step waits for its slot.
const QHash<QString, BuiltIn> &builtInSteps()
{
    static const QHash<QString, BuiltIn> table {
        {steps::movieVariantIndex, &invalidateMovieSourceVariantIndex},
        {steps::seriesVariantIndex, &invalidateSeriesSourceVariantIndex},
        {steps::homeSearchIndex, &invalidateHomeSearchIndex},
        {steps::movieVariantIndex + steps::widget, &invalidateMovieSourceVariantIndexForWidget},
        {steps::seriesVariantIndex + steps::widget, &invalidateSeriesSourceVariantIndexForWidget},
        {steps::homeSearchIndex + steps::widget, &invalidateHomeSearchIndexForWidget},
        {steps::homeTrending, &invalidateHomeTrendingDiskResults},
        {steps::homeTrending + steps::widget, &invalidateHomeTrendingDiskResultsForWidget},
    };
    return table;
}

QHash<QString, PlaylistInvalidationSlot> &installedSlots()
{
    static QHash<QString, PlaylistInvalidationSlot> slots;
    return slots;
}

bool isFunctionStep(const QString &step)
{
    return step.startsWith(u"invalidate");
}

} // namespace

QStringList _playlistInvalidationSteps(const QSet<QString> &kinds, const QSet<QString> &coldDeliveredKinds)
{
    QStringList out;
    if (kinds.isEmpty())
        return out;
    const bool movies = kinds.contains(playlist_kinds::movies);
    const bool series = kinds.contains(playlist_kinds::series);
    if (movies)
        out << steps::movieVariantIndex;
    if (series)
        out << steps::seriesVariantIndex;
    out << steps::homeSearchIndex;
    if (movies || series)
        out << provider_keys::watchHistory;

    const QSet<QString> rest = kinds - coldDeliveredKinds;
    if (rest.isEmpty())
        return out;
    if (rest.contains(playlist_kinds::live))
        out << liveProviderSteps();
    if (rest.contains(playlist_kinds::movies))
        out << movieProviderSteps() << steps::vodDiscovery;
    if (rest.contains(playlist_kinds::series))
        out << seriesProviderSteps() << steps::seriesDiscovery;
    if (rest.contains(playlist_kinds::movies) || rest.contains(playlist_kinds::series))
        out << steps::homeGenre << steps::homeTrending << steps::homeBecauseYouWatched;
    return out;
}

QStringList _playlistWidgetInvalidationSteps()
{
    QStringList out;
    out << liveProviderSteps();
    out << movieProviderSteps() << steps::vodDiscovery + steps::widget << steps::movieVariantIndex + steps::widget;
    out << seriesProviderSteps() << steps::seriesDiscovery + steps::widget << steps::seriesVariantIndex + steps::widget;
    out << steps::homeGenre + steps::widget << steps::homeTrending + steps::widget
        << steps::homeBecauseYouWatched + steps::widget << provider_keys::watchHistory;
    out << steps::homeSearchIndex + steps::widget;
    return out;
}

void setPlaylistInvalidationSlot(const QString &step, PlaylistInvalidationSlot slot)
{
    if (slot)
        installedSlots().insert(step, std::move(slot));
    else
        installedSlots().remove(step);
}

void runPlaylistInvalidationStep(Scope &scope, const QString &step)
{
    if (const auto it = installedSlots().constFind(step); it != installedSlots().constEnd()) {
        it.value()(scope);
        return;
    }
    if (const auto it = builtInSteps().constFind(step); it != builtInSteps().constEnd()) {
        it.value()(scope);
        return;
    }
    if (!isFunctionStep(step))
        invalidateProvider(scope, step);
}

void _invalidateXtreamPlaylistProviders(
    Scope &scope, const QSet<QString> &kinds, const QSet<QString> &coldDeliveredKinds)
{
    for (const QString &step : _playlistInvalidationSteps(kinds, coldDeliveredKinds))
        runPlaylistInvalidationStep(scope, step);
}

void _invalidateXtreamPlaylistProvidersAfterFrame(
    Scope &scope, FrameClock &frameClock, const QObject *owner, QSet<QString> kinds, QSet<QString> coldDeliveredKinds)
{
    if (kinds.isEmpty())
        return;
    QPointer<Scope> target(&scope);
    QPointer<const QObject> alive(owner);
    frameClock.afterNextFrame([target, alive, kinds = std::move(kinds), cold = std::move(coldDeliveredKinds)] {
        if (!target || !alive)
            return;
        _invalidateXtreamPlaylistProviders(*target, kinds, cold);
    });
}

void invalidateXtreamPlaylistWidgetProviders(Scope &scope)
{
    for (const QString &step : _playlistWidgetInvalidationSteps())
        runPlaylistInvalidationStep(scope, step);
}

namespace {
template<typename T> std::shared_ptr<void> takeWhileLoading(ComputedProvider<T> *provider)
{
    if (!provider->isLoading() || !provider->hasValue())
        return nullptr;
    // A provider keeps its value while it reloads; here the run under way is another profile's,
    // so the old value must not wait for it. The stored value is not const, only its getter.
    auto &stored = const_cast<std::optional<T> &>(provider->value());
    auto taken = std::make_shared<T>(std::move(*stored));
    stored.reset();
    Q_EMIT provider->changed();
    return taken;
}
} // namespace

std::shared_ptr<void> _takeStaleCatalogValue(ProviderBase *provider)
{
    if (auto *live = dynamic_cast<ComputedProvider<QList<StreamItem>> *>(provider))
        return takeWhileLoading(live);
    if (auto *movies = dynamic_cast<ComputedProvider<QList<Movie>> *>(provider))
        return takeWhileLoading(movies);
    if (auto *series = dynamic_cast<ComputedProvider<QList<Series>> *>(provider))
        return takeWhileLoading(series);
    if (auto *categories = dynamic_cast<ComputedProvider<QList<Category>> *>(provider))
        return takeWhileLoading(categories);
    if (auto *variants = dynamic_cast<ComputedProvider<SourceVariantIndex> *>(provider))
        return takeWhileLoading(variants);
    return nullptr;
}

namespace {
constexpr Millis kLateRelease {15'000};
constexpr Millis kUnusedSweep {180'000};

// The scope keys of the providers that hold a catalog list: the views and the screens'
// providers of every kind, and the Live category members the viewer opened (one per category
// of the closed profile, favourites, the selection).
QStringList catalogDataKeys(Scope &scope)
{
    static const QStringList fixed = [] {
        QStringList out {catalog_view_keys::allLiveStreams, catalog_view_keys::movieSourceVariantIndex,
            catalog_view_keys::seriesSourceVariantIndex};
        out << liveProviderSteps() << movieProviderSteps() << seriesProviderSteps();
        return out;
    }();
    QStringList keys = fixed;
    const QString member = live_provider_keys::liveStreamsForCategory + QLatin1Char('|');
    keys << live_provider_keys::liveStreamsForCategory << member << member + kLiveFavoritesKey;
    if (const auto *selection
        = qobject_cast<SelectedLiveCategoryNotifier *>(scope.find(live_provider_keys::selectedLiveCategory));
        selection && selection->state())
        keys << member + *selection->state();
    if (const auto *categories
        = dynamic_cast<ComputedProvider<QList<Category>> *>(scope.find(live_provider_keys::liveCategories));
        categories && categories->hasValue()) {
        for (const Category &category : *categories->value())
            keys << member + category.categoryId;
    }
    return keys;
}

// The rebuilds put off while the closed profile's values go (UI thread only).
struct PutOffRebuild {
    QPointer<QObject> model;
    std::function<void()> rebuild;
    std::function<void()> dropNow;
};

struct PutOffRebuilds {
    int depth = 0;
    QList<PutOffRebuild> pending;
};

PutOffRebuilds &putOffRebuilds()
{
    static PutOffRebuilds state;
    return state;
}

// One model a turn, so the heartbeat of the event loop runs between two of them.
void rebuildOnePerTurn(QList<PutOffRebuild> later)
{
    if (later.isEmpty())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [later = std::move(later)]() mutable {
            const PutOffRebuild next = later.takeFirst();
            if (next.model)
                next.rebuild();
            rebuildOnePerTurn(std::move(later));
        },
        Qt::QueuedConnection);
}

// Lets go of values as the switch does: `forget` runs with the rebuilds put off, which run once
// it returns (those with `dropNow` in the turns after).
void withRebuildsPutOff(const std::function<void()> &forget)
{
    PutOffRebuilds &state = putOffRebuilds();
    {
        struct Held {
            int &depth;
            explicit Held(int &held) : depth(++held) { }
            ~Held() { --depth; }
        } held(state.depth);
        forget();
    }
    if (state.depth > 0)
        return;
    // Taken first: a rebuild that lets a value go or asks again rebuilds at once.
    const QList<PutOffRebuild> pending = std::exchange(state.pending, {});
    QList<PutOffRebuild> later;
    for (const PutOffRebuild &next : pending) {
        if (!next.model)
            continue;
        if (next.dropNow) {
            next.dropNow();
            later.append(next);
        } else {
            next.rebuild();
        }
    }
    rebuildOnePerTurn(std::move(later));
}

// The catalog views restarted for the open profile: the closed profile's values they still
// show while loading go now, so the screens let go of them too and both catalogs are never
// held together.
QList<std::shared_ptr<void>> forgetClosedProfileCatalogValues(Scope &scope)
{
    QElapsedTimer timer;
    timer.start();
    QList<std::shared_ptr<void>> taken;
    withRebuildsPutOff([&scope, &taken] {
        // Read before the categories' own value goes.
        const QStringList keys = catalogDataKeys(scope);
        for (const QString &key : keys) {
            if (auto *provider = qobject_cast<ProviderBase *>(scope.find(key))) {
                if (std::shared_ptr<void> value = _takeStaleCatalogValue(provider))
                    taken.append(std::move(value));
            }
        }
        // Every other provider reloading now was started over by the switch (the discovery and
        // home rails, the trending and recommendation rows): what it still shows is the closed
        // profile's, and a card made from it would open that profile's title.
        for (ProviderBase *provider : scope.findChildren<ProviderBase *>(Qt::FindDirectChildrenOnly))
            provider->forgetValue();
    });
    qCDebug(lcCatalogViews).nospace() << "[CATALOG] profile switch: " << taken.size() << " views let go in "
                                      << timer.elapsed() << " ms";
    return taken;
}

} // namespace

bool putOffRebuildWhileClosedValuesGo(QObject *model, std::function<void()> rebuild, std::function<void()> dropNow)
{
    PutOffRebuilds &state = putOffRebuilds();
    if (state.depth == 0)
        return false;
    const bool kept = std::any_of(
        state.pending.cbegin(), state.pending.cend(), [model](const PutOffRebuild &p) { return p.model == model; });
    if (!kept)
        state.pending.append(PutOffRebuild {model, std::move(rebuild), std::move(dropNow)});
    return true;
}

namespace {

void forgetUnusedCatalogLists()
{
    if (CatalogSearchWorker *worker = CatalogSearchWorker::existingInstance())
        worker->forgetUnused();
    releaseFreedMemorySoon();
}

// A list replaced by a refresh stays with the search worker until its next search; while the
// viewer searches nothing, the sweep lets it go (and only then hands memory back).
void sweepUnusedCatalogLists(QPointer<Scope> guard, Clock *clock)
{
    clock->schedule(kUnusedSweep, [guard, clock] {
        if (!guard)
            return;
        if (CatalogSearchWorker *worker = CatalogSearchWorker::existingInstance()) {
            const qsizetype before = worker->lru().size();
            worker->forgetUnused();
            if (worker->lru().size() < before)
                releaseFreedMemorySoon();
        }
        sweepUnusedCatalogLists(guard, clock);
    });
}
} // namespace

void releaseCatalogListsOnProfileSwitch(Scope &scope, Clock &clock)
{
    QPointer<Scope> guard(&scope);
    Clock *clockPtr = &clock;
    ActiveProfileIdNotifier *active = activeProfileIdProvider(scope);
    auto lastProfile = std::make_shared<std::optional<QString>>(active->state());
    // Queued: every provider watching the profile has started over by then.
    QObject::connect(
        active, &ActiveProfileIdNotifier::changed, &scope,
        [guard, clockPtr, lastProfile] {
            if (!guard)
                return;
            const std::optional<QString> open = activeProfileIdProvider(*guard)->state();
            if (open == *lastProfile)
                return;
            // The closed profile's decoded lists kept beside the views go with it.
            QList<std::shared_ptr<void>> taken = forgetClosedProfileCatalogValues(*guard);
            forgetFilteredCatalogMemo();
            if (*lastProfile) {
                if (LocalStorage *storage = localStorageProvider(*guard))
                    CatalogCache(*storage)._clearCatalogDeserializeMemoForProfile(**lastProfile);
            }
            *lastProfile = open;
            // Freeing a medium catalog's lists took the UI thread about 60 ms. The search
            // worker's copies are its own only once the views' ones are gone.
            freeOffTheUiThread(std::move(taken), [guard] {
                if (guard)
                    forgetUnusedCatalogLists();
            });
            clockPtr->schedule(kLateRelease, [guard] {
                if (guard)
                    forgetUnusedCatalogLists();
            });
        },
        Qt::QueuedConnection);
    sweepUnusedCatalogLists(guard, clockPtr);
}

void releaseCatalogListsOnProfileSwitch(Scope &scope)
{
    releaseCatalogListsOnProfileSwitch(scope, Clock::system());
}

} // namespace orvanel
