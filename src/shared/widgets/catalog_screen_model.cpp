/*
 * Decides what a movie or series catalogue screen shows and fills its grid. A change in a watched
 * provider leads to rebuild(), which reads selection, query, preferences and playlist state afresh
 * and picks one body. When titles are to be shown, it calls the typed half, CatalogScreenItemsOf,
 * which either fills the grid at once or starts a detached filter, and reports back through
 * setBody and showGridBody. Inputs are connected only once a scope is set and the component is
 * complete, and the typed half must be in place by then, because rebuild uses it unchecked. Mode
 * changes that follow from provider data wait until after the next frame.
 */
#include "shared/widgets/catalog_screen_model.h"

#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/fuzzy_search.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/widgets/catalog_load_failure.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/series/series_grid_model.h"

namespace orvanel {

namespace {

// The two pills besides the categories, the same ids for both kinds.
const QString kFavoritesPill = QStringLiteral("__favorites__");
const QString kDownloadedPill = QStringLiteral("__downloaded__");

// The two overloads hide the grids' different setter names, so the template below can fill either
// one with the same call.
void showIn(MovieGridModel *grid, const QList<Movie> &movies, CardGeneration generation)
{
    grid->setMovies(movies);
    grid->setGeneration(generation);
}

void showIn(SeriesGridModel *grid, const QList<Series> &series, CardGeneration generation)
{
    grid->setSeries(series);
    grid->setGeneration(generation);
}

// The typed half of one kind: T the item, Grid its grid model.
template<typename T, typename Grid> class CatalogScreenItemsOf final : public CatalogScreenItems {
public:
    CatalogScreenItemsOf(CatalogScreenModel *screen, Grid *grid, const CatalogScreenSearch<T> &search)
        : m_screen(screen),
          m_grid(grid),
          m_search(search),
          m_memoizer(std::make_shared<FuzzySearchMemoizer<T>>(search.searchText))
    {
    }

    ProviderBase *listProvider(Scope &scope) const override { return m_search.list(scope); }
    bool listHasValue(Scope &scope) const override { return m_search.list(scope)->hasValue(); }
    int searchRuns() const override { return m_searchRuns; }

    // Dropping the key makes the next detached search count as new, even for the same list and
    // query.
    void clear(bool forget) override
    {
        showIn(m_grid, {}, {});
        m_searchKey.reset();
        if (!forget)
            return;
        // The memoizer is replaced, not emptied, because a running filter may still share the old
        // one.
        m_memoizer = std::make_shared<FuzzySearchMemoizer<T>>(m_search.searchText);
        // A filter still running now fails the generation check in run(), so its result from the
        // forgotten list is dropped.
        ++m_searchGeneration;
        m_searchResult = {};
    }

    // Without `wholeCatalog` the list must already hold a value, since it is dereferenced
    // unchecked; rebuild() asks showList first. An empty query shows the list as it is, a small
    // list is filtered inline, and the rest goes to a detached filter.
    void search(Scope &scope, bool wholeCatalog, const QString &query, const QStringList &languages,
        const std::optional<HomeSearchConfig> &config) override
    {
        // The whole catalogue is searched by the worker: the list is not loaded into the screen.
        const QList<T> items = wholeCatalog ? QList<T> {} : *m_search.list(scope)->value();
        // What is shown is read under the generation of what it came from: the list, or the
        // search index whose configuration the worker reads.
        m_shownGeneration = wholeCatalog ? cardGenerationOf(scope, homeSearchServiceConfigProvider(scope))
                                         : cardGenerationOf(scope, m_search.list(scope));
        if (query.isEmpty()) {
            m_searchKey.reset();
            showGrid(items);
            return;
        }
        // A configuration sends even a ten-item list to the detached filter. It also keeps a
        // whole-catalogue search off this path, where its empty `items` would find nothing.
        if (!config && items.size() < kLargeCatalogThreshold) {
            m_searchKey.reset();
            showGrid(m_search.memoized(*m_memoizer, items, query, languages));
            return;
        }
        // The very same list, text, configuration and languages keep the running or finished search.
        const SearchKey key {items.constData(), items.size(), query, config, languages};
        if (m_searchKey != key) {
            m_searchKey = key;
            // run() keeps this number and compares it when the filter ends: if search 4 starts
            // while 3 is still running, 3 finds 4 in the member and discards its result.
            const int generation = ++m_searchGeneration;
            ++m_searchRuns;
            // Set before the coroutine is called, because a QCoro task runs at once up to its
            // first suspension: a filter that never suspends has already stored its final state by
            // the check below.
            m_searchState = QStringLiteral("loading");
            runDetached(run(QPointer<CatalogScreenModel>(m_screen), this, generation, items, languages, config, query),
                m_screen->logTag() + QStringLiteral(" catalog screen search"));
        }
        // A rebuild with unchanged inputs lands here without filtering again: a finished result is
        // shown once more, otherwise the body repeats "loading" or "searchFailed". A failed search
        // is therefore not restarted until its key changes or is reset.
        if (m_searchState == QLatin1String("grid"))
            showGrid(m_searchResult);
        else
            m_screen->setBody(m_searchState);
    }

private:
    // What a detached search depends on. The list is compared by address and size instead of item
    // by item, which is cheap because an unchanged QList shares its data between copies. A
    // whole-catalogue search passes an empty list, so there only query, configuration and
    // languages tell two searches apart.
    struct SearchKey {
        const void *data = nullptr;
        qsizetype size = 0;
        QString query;
        std::optional<HomeSearchConfig> config;
        QStringList languages;
        bool operator==(const SearchKey &) const = default;
    };

    // Fills the grid before the body is switched, and leaves it to the screen to decide whether an
    // empty list means "grid" or "loading".
    void showGrid(const QList<T> &items)
    {
        showIn(m_grid, items, m_shownGeneration);
        m_screen->showGridBody(items.isEmpty());
    }

    // `self` lives as long as `screen`, which owns it.
    static QCoro::Task<> run(QPointer<CatalogScreenModel> screen, CatalogScreenItemsOf *self, int generation,
        QList<T> items, QStringList languages, std::optional<HomeSearchConfig> config, QString query)
    {
        // Copied before the wait, since the screen may be gone by the time the error is logged.
        const QString tag = screen->logTag();
        QList<T> result;
        bool failed = false;
        try {
            // The workers and the memoizer are read here, before any suspension, while the screen
            // is sure to exist. Making the call inside the try block lets a throw from it end as a
            // failed search too.
            auto task = self->m_search.filter(self->m_memoizer, std::move(items), std::move(languages),
                std::move(config), std::move(query), screen->searchWorker(), screen->homeSearch());
            result = co_await std::move(task);
        } catch (const std::exception &error) {
            qWarning().noquote() << tag << "search could not finish:" << error.what();
            failed = true;
        }
        // The screen must be tested first: it owns `self`, so once it is gone even reading the
        // generation would touch freed memory.
        if (!screen || self->m_searchGeneration != generation)
            co_return;
        // State and result are stored as well as shown, so that a later rebuild with the same key
        // can show them without a new run.
        self->m_searchState = failed ? QStringLiteral("searchFailed") : QStringLiteral("grid");
        self->m_searchResult = std::move(result);
        if (failed)
            screen->setBody(self->m_searchState);
        else
            self->showGrid(self->m_searchResult);
    }

    CatalogScreenModel *m_screen;
    Grid *m_grid;
    // Set by each search() before anything is shown, and read again when a detached filter
    // delivers its titles.
    CardGeneration m_shownGeneration;
    CatalogScreenSearch<T> m_search;
    // Shared with the running filter, which may end after the screen is gone.
    std::shared_ptr<FuzzySearchMemoizer<T>> m_memoizer;
    // Empty while the grid shows an unfiltered or inline-filtered list, or after clear().
    std::optional<SearchKey> m_searchKey;
    int m_searchGeneration = 0;
    int m_searchRuns = 0;
    QString m_searchState; // of the running or finished filtering
    QList<T> m_searchResult;
};

} // namespace

std::unique_ptr<CatalogScreenItems> makeCatalogScreenItems(
    CatalogScreenModel *screen, MovieGridModel *grid, const CatalogScreenSearch<Movie> &search)
{
    return std::make_unique<CatalogScreenItemsOf<Movie, MovieGridModel>>(screen, grid, search);
}

std::unique_ptr<CatalogScreenItems> makeCatalogScreenItems(
    CatalogScreenModel *screen, SeriesGridModel *grid, const CatalogScreenSearch<Series> &search)
{
    return std::make_unique<CatalogScreenItemsOf<Series, SeriesGridModel>>(screen, grid, search);
}

CatalogScreenModel::CatalogScreenModel(CatalogScreenKind kind, QQuickItem *parent)
    : QQuickItem(parent), m_kind(std::move(kind))
{
}

CatalogScreenModel::~CatalogScreenModel() = default;

// Before the component is complete only the pointer is kept, and componentComplete() connects it;
// afterwards a new scope is wired up at once.
void CatalogScreenModel::useScope(Scope *scope)
{
    m_scope = scope;
    if (isComponentComplete())
        connectInputs();
}

void CatalogScreenModel::componentComplete()
{
    QQuickItem::componentComplete();
    connectInputs();
}

// A clock given through setFrameClock wins over the one belonging to this item's window.
FrameClock &CatalogScreenModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

// Can be called repeatedly: the old connections go first, so a change of scope neither leaves the
// screen listening to the old providers nor runs rebuild twice per change.
void CatalogScreenModel::connectInputs()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The list's connection was among those just dropped, so rebuild() has to make it again when
    // it next needs the list.
    m_listConnected = false;
    if (!m_scope)
        return;
    Scope &scope = *m_scope;
    const auto watch = [this](auto *sender, auto signal) {
        m_connections.append(connect(sender, signal, this, &CatalogScreenModel::rebuild));
    };
    watch(m_kind.categories(scope), &ProviderBase::changed);
    m_connections.append(m_kind.watchSelection(scope, this, [this] { rebuild(); }));
    watch(debouncedCatalogSearchQueryProvider(scope), &DebouncedCatalogSearchQueryNotifier::changed);
    watch(m_kind.hidden(scope), &HiddenCategoriesNotifier::changed);
    watch(catalogProfilePreferencesProvider(scope), &CatalogProfilePreferencesNotifier::changed);
    watch(catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed);
    watch(homeSearchServiceConfigProvider(scope), &ProviderBase::changed);
    watch(credentialProvider(scope), &CredentialNotifier::changed);
    watch(playlistBackgroundRefreshProvider(scope), &PlaylistBackgroundRefreshNotifier::stateChanged);
    watch(catalogGenerationProvider(scope), &CatalogGenerationNotifier::changed);
    // Connected after the rebuild connection on the same signal. Qt calls slots in connection
    // order, so the pills have lost the hidden category before the selection is checked.
    m_connections.append(
        connect(m_kind.hidden(scope), &HiddenCategoriesNotifier::changed, this, &CatalogScreenModel::onHiddenChanged));
    // The signals report only later changes, so the present values need one pass of their own.
    rebuild();
}

std::optional<QString> CatalogScreenModel::selection() const
{
    return m_scope ? m_kind.selection(*m_scope) : std::nullopt;
}

bool CatalogScreenModel::isSpecialPill(const std::optional<QString> &selected) const
{
    return selected && (*selected == kFavoritesPill || *selected == kDownloadedPill);
}

// Catalog mode always counts; Discovery counts only with a query, and a query of spaces alone
// trims to nothing and leaves the rails on show.
bool CatalogScreenModel::showCatalog() const
{
    if (m_mode == CatalogScreenMode::catalog)
        return true;
    return m_scope && !trimUnicode(debouncedCatalogSearchQueryProvider(*m_scope)->state()).isEmpty();
}

bool CatalogScreenModel::favoritesSelected() const
{
    return m_mode == CatalogScreenMode::catalog && selection() == kFavoritesPill;
}

bool CatalogScreenModel::downloadsSelected() const
{
    return m_mode == CatalogScreenMode::catalog && selection() == kDownloadedPill;
}

// If the mode already is Discovery, no rebuild is made here, and one follows only if the selection
// watcher reports a change.
void CatalogScreenModel::enterDiscovery()
{
    if (!m_scope)
        return;
    if (m_mode != CatalogScreenMode::discovery) {
        m_mode = CatalogScreenMode::discovery;
        rebuild();
    }
    m_kind.select(*m_scope, std::nullopt);
}

void CatalogScreenModel::enterCatalog(const QString &id)
{
    if (!m_scope)
        return;
    if (m_mode != CatalogScreenMode::catalog) {
        m_mode = CatalogScreenMode::catalog;
        // This pass still sees the old selection, often none, and so may schedule
        // leaveVanishedSelection's check. By the time that runs the id below has been selected,
        // and a category that exists is kept.
        rebuild();
    }
    m_kind.select(*m_scope, id);
}

void CatalogScreenModel::retry()
{
    if (!m_scope)
        return;
    // A failed first load is retried by loading the playlist again, not by reading its lists.
    if (!retryFailedCatalogLoad(*m_scope))
        m_kind.retry(*m_scope);
}

// Shares bodyChanged with the body state, so a new reason reaches the screen even when the body
// stays "error".
void CatalogScreenModel::setLoadFailure(const QString &text)
{
    if (m_loadFailure == text)
        return;
    m_loadFailure = text;
    Q_EMIT bodyChanged();
}

void CatalogScreenModel::openPlaylistDialog()
{
    if (m_scope && m_kind.showPlaylistDialog)
        runDetached(m_kind.showPlaylistDialog(this, *m_scope), m_kind.logTag + QStringLiteral(" playlist dialog"));
}

// Leaves a category that has just been hidden. Having no selection, or one of the two special
// pills, is unaffected, as neither is a category that can be hidden.
void CatalogScreenModel::onHiddenChanged()
{
    if (!m_scope)
        return;
    const std::optional<QString> selected = selection();
    if (!selected || isSpecialPill(selected))
        return;
    if (!m_kind.hidden(*m_scope)->isHidden(*selected))
        return;
    frameClock().afterNextFrame([self = QPointer<CatalogScreenModel>(this)] {
        if (self)
            self->enterDiscovery();
    });
}

void CatalogScreenModel::rebuild()
{
    // Reading or clearing things below can signal back into this method; such nested calls are
    // dropped, not queued.
    if (!m_scope || m_inRebuild)
        return;
    m_inRebuild = true;
    Scope &scope = *m_scope;

    CatalogViewProvider<QList<Category>> *categories = m_kind.categories(scope);
    // Only settled categories are judged. While they load or have failed the pills are empty, and
    // neither the cold landing nor the vanished-selection check runs, so a reload does not throw
    // the user out of a category.
    if (categories->hasValue() && !categories->isLoading() && !categories->hasError()) {
        const QSet<QString> hidden = m_kind.hidden(scope)->stateSet();
        QList<Category> visible;
        for (const Category &category : *categories->value()) {
            if (!hidden.contains(category.categoryId))
                visible.append(category);
        }
        rebuildPills(visible);
        applyColdLandingIfNeeded(visible);
        // Gets all categories, not just the visible ones: a hidden category has not vanished, and
        // onHiddenChanged deals with it.
        leaveVanishedSelection(*categories->value());
    } else {
        rebuildPills({});
    }

    const std::optional<QString> selected = selection();
    const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(scope)->state();
    const QString trimmed = trimUnicode(debouncedCatalogSearchQueryProvider(scope)->state());
    std::optional<HomeSearchConfig> searchConfig;
    // The home search index serves only searches across everything, so a selected pill or raw
    // sources leave the configuration empty and the query filters the list instead.
    if (!selected && !preferences.showRawIptvSources) {
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(scope);
        if (config->hasValue())
            searchConfig = *config->value();
    }

    // The playlist's first load failed: that failure, never another playlist's titles.
    setLoadFailure(shownCatalogLoadFailure(scope));

    // Downloaded titles play from their files: their pill needs no playlist.
    if (!credentialProvider(scope)->hasCredential() && !downloadsSelected()) {
        // Nothing to load or search without a playlist: the way to add one instead.
        m_items->clear(false);
        setBody(QStringLiteral("noPlaylist"));
    } else if (!m_loadFailure.isEmpty() && !downloadsSelected()) {
        // Forgets the list as well, so no result or running filter from the replaced playlist can
        // come back.
        m_items->clear(true);
        setBody(QStringLiteral("error"));
    } else if (!showCatalog()) {
        // Discovery without a query: the rails body reads its own providers.
        m_items->clear(false);
        setBody(QStringLiteral("discovery"));
    } else if (!trimmed.isEmpty() && searchConfig) {
        m_items->search(scope, true, trimmed, preferences.preferredLanguages, searchConfig);
    } else {
        ProviderBase *list = m_items->listProvider(scope);
        // Connected at the first need and once per wiring, so a screen that only shows rails or
        // searches the whole index does not follow the list.
        if (!m_listConnected) {
            m_listConnected = true;
            m_connections.append(connect(list, &ProviderBase::changed, this, &CatalogScreenModel::rebuild));
        }
        if (showList(list, m_items->listHasValue(scope)))
            m_items->search(scope, false, trimmed, preferences.preferredLanguages, searchConfig);
    }
    // Sent on every pass, because mode and selection are read live and not compared with earlier
    // values. The guard is still up, so a handler that answers at once cannot start a nested
    // rebuild.
    Q_EMIT stateChanged();
    m_inRebuild = false;
}

// Loading or failed lists show their state; true when the list has data for the caller.
bool CatalogScreenModel::showList(const ProviderBase *provider, bool hasValue)
{
    // Loading is tested before failure, and a list with neither value nor error counts as loading
    // too. A reload that still holds its old value shows "loading" but keeps the grid's titles.
    if (provider->isLoading() || (!provider->hasError() && !hasValue)) {
        setBody(QStringLiteral("loading"));
        // The list was forgotten (a profile switch): the grid and the searches let go of it too.
        if (!hasValue)
            m_items->clear(true);
        return false;
    }
    if (provider->hasError()) {
        setBody(QStringLiteral("error"));
        return false;
    }
    return true;
}

void CatalogScreenModel::setBody(const QString &state)
{
    if (m_bodyState == state)
        return;
    m_bodyState = state;
    Q_EMIT bodyChanged();
}

void CatalogScreenModel::showGridBody(bool empty)
{
    // An empty list while the catalog is still arriving is not "nothing found".
    if (empty && m_scope && catalogArriving()) {
        setBody(QStringLiteral("loading"));
        return;
    }
    setBody(QStringLiteral("grid"));
}

// The caller must have checked the scope. With a query the answer is no, so a search without hits
// shows an empty grid even during a refresh.
bool CatalogScreenModel::catalogArriving() const
{
    Scope &scope = *m_scope;
    if (!trimUnicode(debouncedCatalogSearchQueryProvider(scope)->state()).isEmpty())
        return false;
    return playlistBackgroundRefreshProvider(scope)->isRefreshing() || coldWindowOpenForOpenGeneration(scope);
}

// Having no selection in Catalog mode is treated like a vanished category. The flag keeps repeated
// rebuilds within one frame down to a single check.
void CatalogScreenModel::leaveVanishedSelection(const QList<Category> &categories)
{
    if (m_mode != CatalogScreenMode::catalog || m_leaveScheduled)
        return;
    const std::optional<QString> selected = selection();
    if (isSpecialPill(selected))
        return;
    if (selected) {
        for (const Category &category : categories) {
            if (category.categoryId == *selected)
                return;
        }
    }
    // A pill switch sets the mode before the selection: look again once the frame is drawn.
    m_leaveScheduled = true;
    frameClock().afterNextFrame([self = QPointer<CatalogScreenModel>(this)] {
        if (!self)
            return;
        // Cleared before the early returns, so that a later rebuild can schedule another check if
        // this one decides nothing.
        self->m_leaveScheduled = false;
        if (self->m_mode != CatalogScreenMode::catalog || !self->m_scope)
            return;
        CatalogViewProvider<QList<Category>> *now = self->m_kind.categories(*self->m_scope);
        // The categories may have begun to reload since the check was scheduled; the decision is
        // then left to the rebuild that follows their arrival.
        if (!now->hasValue() || now->isLoading() || now->hasError())
            return;
        const std::optional<QString> selected = self->selection();
        if (self->isSpecialPill(selected))
            return;
        if (selected) {
            for (const Category &category : *now->value()) {
                if (category.categoryId == *selected)
                    return;
            }
        }
        self->enterDiscovery();
    });
}

// A pill is marked selected only in Catalog mode, so a selection that outlasts a switch to
// Discovery lights none. The signal goes out only when the finished list differs from the last
// one.
void CatalogScreenModel::rebuildPills(const QList<Category> &visible)
{
    const std::optional<QString> selected = selection();
    QVariantList pills;
    pills.reserve(visible.size());
    for (const Category &category : visible) {
        pills.append(
            QVariantMap {{QStringLiteral("id"), category.categoryId}, {QStringLiteral("name"), category.categoryName},
                {QStringLiteral("selected"), m_mode == CatalogScreenMode::catalog && selected == category.categoryId}});
    }
    if (pills == m_categoryPills)
        return;
    m_categoryPills = std::move(pills);
    Q_EMIT categoryPillsChanged();
}

// During a first load, moves the screen from Discovery to the first visible category. The flag is
// not reset here, so this happens at most once per screen.
void CatalogScreenModel::applyColdLandingIfNeeded(const QList<Category> &visible)
{
    if (m_coldLandingScheduled || visible.isEmpty())
        return;
    // Only the open profile's own first load under its open generation lands anywhere.
    const CatalogGeneration &open = catalogGenerationProvider(*m_scope)->state();
    const std::optional<ColdCatalogStage> stage
        = catalogColdWindowProvider(*m_scope)->state().stageFor(open.profileId, open.key(), m_kind.catalogKind);
    // No stage means no first load is recorded for this profile, generation and kind;
    // canonicalReady is already too late to land.
    if (!stage || *stage == ColdCatalogStage::canonicalReady)
        return;
    if (m_mode != CatalogScreenMode::discovery || selection())
        return;
    m_coldLandingScheduled = true;
    // Copied because `visible` belongs to the running rebuild and is gone when the frame callback
    // fires.
    const QString first = visible.first().categoryId;
    frameClock().afterNextFrame([self = QPointer<CatalogScreenModel>(this), first] {
        if (self)
            self->enterCatalog(first);
    });
}

} // namespace orvanel
