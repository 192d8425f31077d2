/*
 * Turns the typed text into three searches, for movies, series and live channels, and merges what
 * they find into groups and one state for the view. Each search first asks the index through
 * `searchTopN` and matches fuzzily over the whole list when that gives no answer. `restart` owns
 * the searches of one trimmed text, and every change of a search leads to `rebuild`, which reads
 * all three again. Hits carry the catalog generation they were found in, so that a card opens only
 * while `cardMayOpen` accepts it.
 */
#include "home_search_results.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QUrl>

namespace orvanel {

namespace {

QString movieText(const Movie &movie)
{
    return titleForCatalogSearch(movie.name);
}

QString seriesText(const Series &series)
{
    return titleForCatalogSearch(series.name);
}

// A channel is matched by its name as it stands, while films and series are matched by what
// `titleForCatalogSearch` makes of theirs.
QString liveText(const StreamItem &item)
{
    return item.name;
}

// Keeps the order of the results and cuts the tail; fewer results than `limit` are all returned.
template<typename T> QList<T> itemsOf(const QList<SearchResult<T>> &results, qsizetype limit)
{
    QList<T> out;
    for (qsizetype i = 0; i < results.size() && i < limit; ++i)
        out.append(results.at(i).item);
    return out;
}

// The worker's rows decoded and scored n, n - 1, ... (a step of 1 keeps the worker's order
// through the language sort).
template<typename T> QList<SearchResult<T>> scoredRows(const QList<HomeSearchRow> &rows)
{
    QList<SearchResult<T>> out;
    const qsizetype n = rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<json::Document> document = json::parse(rows.at(i));
        // A row that does not parse to an object is left out and its score goes unused: of three
        // rows with a broken second one, the others keep the scores 3 and 1.
        if (document && document->IsObject())
            out.append({T::fromJson(*document), double(n - i)});
    }
    return out;
}

struct SearchInputs {
    QString trimmed;
    QStringList languages;
    // Empty while the preferences show the raw sources; `configGeneration` is then unstamped as
    // well.
    std::optional<HomeSearchConfig> config;
    // The generation the index configuration was read under.
    CardGeneration configGeneration;
};

// Steps 1 to 3 of every kind: none below two characters.
QCoro::Task<std::optional<SearchInputs>> searchInputs(QPointer<HomeServices> services, QString text, ProviderBase *self)
{
    SearchInputs inputs;
    inputs.trimmed = trimUnicode(text);
    // The size counts UTF-16 units after trimming, so " a " is too short, while a single character
    // outside the basic plane counts as two.
    if (inputs.trimmed.size() < kHomeSearchMinChars || !services)
        co_return std::nullopt;
    Scope &scope = services->scope();
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(scope);
    // The running search is itself the receiver, so a change of the preferences runs it again with
    // the new languages. Each run passes here once more, and the unique connection keeps one
    // change from causing several refreshes.
    QObject::connect(preferences, &StateNotifier::changed, self, &ProviderBase::refresh, Qt::UniqueConnection);
    const CatalogProfilePreferences values = preferences->state();
    inputs.languages = values.preferredLanguages;
    if (!values.showRawIptvSources) {
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(scope);
        QObject::connect(config, &ProviderBase::changed, self, &ProviderBase::refresh, Qt::UniqueConnection);
        auto task = awaitProviderValue(config);
        inputs.config = co_await std::move(task);
        // The services can be destroyed while the coroutine waits. The guarded pointer then reads
        // null, so it is tested again before `scope()` is used; the same holds after the other
        // waits below that go on to use the services.
        if (!services)
            co_return std::nullopt;
        // The index files named by the configuration are this generation's catalog.
        inputs.configGeneration = cardGenerationOf(services->scope(), config);
    }
    co_return inputs;
}

template<typename T> struct FoundIn {
    QList<SearchResult<T>> results;
    CardGeneration generation;
};

template<typename T, typename ListProvider, typename TextFn>
QCoro::Task<FoundIn<T>> fuzzyFallback(
    QPointer<HomeServices> services, ListProvider *list, ProviderBase *self, QString trimmed, TextFn textOf, int limit)
{
    // Connected before the wait, so a list that changes while it is being read, or at any time
    // later, also runs the search again.
    QObject::connect(list, &ProviderBase::changed, self, &ProviderBase::refresh, Qt::UniqueConnection);
    auto all = awaitProviderValue(list);
    QList<T> items = co_await std::move(all);
    FoundIn<T> found;
    if (!services)
        co_return found;
    // Read with the list: the titles are the catalog of the generation the list was built under.
    found.generation = cardGenerationOf(services->scope(), list);
    CatalogSearchWorker *worker = services->searchWorker;
    auto task = fuzzyFilterAsyncForLargeCatalog(std::move(trimmed), std::move(items), textOf, limit, worker);
    found.results = co_await std::move(task);
    co_return found;
}

// What films and series differ in: their kind on disk, their whole list, the text searched and the
// ranking by the viewer's languages.
template<typename T> struct TitleSearch;
// `searchTitles` is written once and takes from here what depends on the kind; another kind of
// title would need its own specialization with the same four members.
template<> struct TitleSearch<Movie> {
    static const QString &kind() { return catalog_kind::movies; }
    static auto *list(Scope &scope) { return allMoviesProvider(scope); }
    static QString text(const Movie &movie) { return movieText(movie); }
    static QList<SearchResult<Movie>> ranked(const QList<SearchResult<Movie>> &results, const QStringList &languages)
    {
        return prioritizeMovieSearchByPreferredLanguages(results, languages);
    }
};
template<> struct TitleSearch<Series> {
    static const QString &kind() { return catalog_kind::series; }
    static auto *list(Scope &scope) { return allSeriesProvider(scope); }
    static QString text(const Series &series) { return seriesText(series); }
    static QList<SearchResult<Series>> ranked(const QList<SearchResult<Series>> &results, const QStringList &languages)
    {
        return prioritizeSeriesSearchByPreferredLanguages(results, languages);
    }
};

// Finds films or series in three steps: the inputs, the candidates from the index or the fuzzy
// match, then the ranking by language and the cut. Destroyed services or a text that is too short
// give empty hits with an unstamped generation.
template<typename T>
QCoro::Task<HomeSearchHits<T>> searchTitles(QPointer<HomeServices> services, QString text, ProviderBase *self)
{
    auto prepare = searchInputs(services, text, self);
    const std::optional<SearchInputs> inputs = co_await std::move(prepare);
    HomeSearchHits<T> hits;
    if (!inputs || !services)
        co_return hits;
    auto ask = searchTopN(
        inputs->config, TitleSearch<T>::kind(), inputs->trimmed, kHomeSearchCandidates, services->homeSearch);
    const std::optional<QList<HomeSearchRow>> rows = co_await std::move(ask);
    QList<SearchResult<T>> results;
    // An answer without rows still counts as an answer: the index found nothing and the group
    // stays empty. Only a missing answer leads to the fuzzy match over the whole list.
    if (rows) {
        results = scoredRows<T>(*rows);
        hits.generation = inputs->configGeneration;
    } else {
        if (!services)
            co_return hits;
        auto fallback = fuzzyFallback<T>(services, TitleSearch<T>::list(services->scope()), self, inputs->trimmed,
            &TitleSearch<T>::text, kHomeSearchCandidates);
        FoundIn<T> found = co_await std::move(fallback);
        results = std::move(found.results);
        hits.generation = found.generation;
    }
    // The cut to the group's size has to follow the ranking. Cutting first would lose a title in a
    // preferred language that stands further down among the candidates and would have moved up.
    hits.items = itemsOf(TitleSearch<T>::ranked(results, inputs->languages), kHomeSearchGroupLimit);
    co_return hits;
}

QCoro::Task<HomeSearchHits<StreamItem>> searchLive(QPointer<HomeServices> services, QString text, ProviderBase *self)
{
    auto prepare = searchInputs(services, text, self);
    const std::optional<SearchInputs> inputs = co_await std::move(prepare);
    HomeSearchHits<StreamItem> hits;
    if (!inputs || !services)
        co_return hits;
    // Channels are not ranked by language, so no wider set of candidates is needed and the group's
    // limit is asked for at once.
    auto ask
        = searchTopN(inputs->config, catalog_kind::live, inputs->trimmed, kHomeSearchGroupLimit, services->homeSearch);
    const std::optional<QList<HomeSearchRow>> rows = co_await std::move(ask);
    if (rows) {
        hits.items = itemsOf(scoredRows<StreamItem>(*rows), kHomeSearchGroupLimit);
        hits.generation = inputs->configGeneration;
        co_return hits;
    }
    if (!services)
        co_return hits;
    auto fallback = fuzzyFallback<StreamItem>(
        services, allLiveStreamsProvider(services->scope()), self, inputs->trimmed, &liveText, kHomeSearchGroupLimit);
    FoundIn<StreamItem> found = co_await std::move(fallback);
    hits.items = itemsOf(found.results, kHomeSearchGroupLimit);
    hits.generation = found.generation;
    co_return hits;
}

// A provider whose run can watch further inputs through itself.
template<typename T, typename Search>
ComputedProvider<HomeSearchHits<T>> *makeSearch(
    HomeServices *services, const QString &text, QObject *parent, Search search)
{
    // The run needs the provider it belongs to, which does not exist yet when the lambda is built.
    // The shared slot is filled after construction, and its guarded pointer does not keep the
    // provider alive; `parent` owns it.
    auto self = std::make_shared<QPointer<ProviderBase>>();
    QPointer<HomeServices> guard(services);
    auto *provider = new ComputedProvider<HomeSearchHits<T>>(
        [self, guard, text, search]() -> QCoro::Task<HomeSearchHits<T>> { return search(guard, text, self->data()); },
        parent, Clock::system(), /*startNow=*/false);
    // A failure is shown as such; the next text or input change searches again.
    provider->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
    *self = provider;
    // The first run starts only here, because the provider was made with `startNow` false. Started
    // in the constructor, it would find the slot empty and pass a null `self` to the connections.
    provider->refresh();
    return provider;
}

} // namespace

HomeSearchMoviesProvider *_homeSearchMoviesProvider(HomeServices *services, const QString &text, QObject *parent)
{
    return makeSearch<Movie>(services, text, parent, &searchTitles<Movie>);
}

HomeSearchSeriesProvider *_homeSearchSeriesProvider(HomeServices *services, const QString &text, QObject *parent)
{
    return makeSearch<Series>(services, text, parent, &searchTitles<Series>);
}

HomeSearchLiveProvider *_homeSearchLiveProvider(HomeServices *services, const QString &text, QObject *parent)
{
    return makeSearch<StreamItem>(services, text, parent, &searchLive);
}

// --- HomeSearchResults ---

HomeSearchResults::HomeSearchResults(QObject *parent)
    : QObject(parent), m_movies(new HomeTitleList(this)), m_series(new HomeTitleList(this))
{
    // A new list counts as movies, so an empty set of series is given to make `isSeries` true
    // before the first result arrives.
    m_series->setSeries({});
}

HomeSearchResults::~HomeSearchResults() = default;

void HomeSearchResults::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    m_movies->setServices(services);
    m_series->setServices(services);
    Q_EMIT servicesChanged();
    // Without this, `restart` would see the same text as before and keep the searches that still
    // read from the former services.
    m_searchedText.clear();
    restart();
}

void HomeSearchResults::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // The raw text is compared above but the trimmed one in `restart`: going from "dune" to "dune
    // " signals the new query and leaves the running searches alone.
    restart();
}

QString HomeSearchResults::trimmedQuery() const
{
    return trimUnicode(m_query);
}

QString HomeSearchResults::noResultsMessage() const
{
    // English in every language, like the other search messages.
    return QStringLiteral("Nothing matched \"%1\". Try another title or channel.").arg(trimmedQuery());
}

// A new trimmed text drops the searches of the old one and starts three new ones.
void HomeSearchResults::restart()
{
    const QString trimmed = trimmedQuery();
    if (trimmed.size() < kHomeSearchMinChars || !m_services) {
        // Deleting the owner deletes the three providers with it, so their pointers are cleared
        // before `rebuild` reads them. It then empties every group and reports "keepTyping".
        m_searches.reset();
        m_moviesSearch = nullptr;
        m_seriesSearch = nullptr;
        m_liveSearch = nullptr;
        m_searchedText.clear();
        rebuild();
        return;
    }
    if (m_searches && trimmed == m_searchedText)
        return;
    m_searchedText = trimmed;
    // Replacing the owner destroys the searches of the old text, so a late result of theirs can no
    // longer reach `rebuild`. The three pointers are set anew directly below, before anything
    // reads them.
    m_searches = std::make_unique<QObject>();
    QObject *owner = m_searches.get();
    m_moviesSearch = _homeSearchMoviesProvider(m_services, trimmed, owner);
    m_seriesSearch = _homeSearchSeriesProvider(m_services, trimmed, owner);
    m_liveSearch = _homeSearchLiveProvider(m_services, trimmed, owner);
    m_searchesStarted += 3;
    for (ProviderBase *provider : {static_cast<ProviderBase *>(m_moviesSearch),
             static_cast<ProviderBase *>(m_seriesSearch), static_cast<ProviderBase *>(m_liveSearch)})
        connect(provider, &ProviderBase::changed, this, &HomeSearchResults::rebuild);
    // The searches were started before their signals were connected, so whatever they already hold
    // is picked up here; otherwise this shows that they are loading.
    rebuild();
}

namespace {

// An error hides a value the provider may still hold, so a failed search contributes an empty
// group.
template<typename T> HomeSearchHits<T> hitsOf(const ComputedProvider<HomeSearchHits<T>> *provider)
{
    if (!provider || provider->hasError() || !provider->hasValue())
        return {};
    return *provider->value();
}

bool loading(const ProviderBase *provider)
{
    return provider && provider->isLoading();
}

// A failed search that is running again counts as loading, not as failed.
bool failed(const ProviderBase *provider)
{
    return provider && provider->hasError() && !provider->isLoading();
}

} // namespace

void HomeSearchResults::rebuild()
{
    // Each group keeps the generation its titles were found in, also while a newer search runs
    // (a provider keeps its value while it reloads): results of a replaced playlist never open.
    const HomeSearchHits<Movie> movieHits = hitsOf(m_moviesSearch);
    const HomeSearchHits<Series> seriesHits = hitsOf(m_seriesSearch);
    const HomeSearchHits<StreamItem> liveHits = hitsOf(m_liveSearch);
    const QList<Movie> &movies = movieHits.items;
    const QList<Series> &series = seriesHits.items;
    const QList<StreamItem> &live = liveHits.items;
    m_movies->setMovies(movies, movieHits.generation);
    m_series->setSeries(series, seriesHits.generation);
    // Items and cards are replaced together and in the same order, since `playLive` and
    // `hoverLive` look up the item by the index of its card.
    m_liveItems = live;
    m_liveGeneration = liveHits.generation;
    QVariantList cards;
    for (const StreamItem &item : live) {
        const QString logo = item.streamIcon.value_or(QString());
        cards.append(QVariantMap {{QStringLiteral("logo"), logo}, {QStringLiteral("name"), item.name},
            {QStringLiteral("subtitle"), item.currentProgram.value_or(QString())},
            {QStringLiteral("menuTarget"),
                QVariantMap {{QStringLiteral("kind"), QStringLiteral("live")},
                    {QStringLiteral("id"), static_cast<qint64>(item.streamId)},
                    {QStringLiteral("containerExtension"), QString()}, {QStringLiteral("name"), item.name},
                    {QStringLiteral("poster"), logo}, {QStringLiteral("lastPositionMs"), 0},
                    {QStringLiteral("catalogKey"), m_liveGeneration.key()}}}});
    }
    m_live = cards;

    // The order of the tests matters. Any title found shows the groups, even while another search
    // runs or has failed. "unavailable" needs all three to have failed: if the movies fail while
    // series and channels finish empty, the state is "noResults".
    QString state;
    // `restart` sets and clears the three searches together, so testing one is enough; it is also
    // null while there are no services.
    if (trimmedQuery().size() < kHomeSearchMinChars || !m_moviesSearch)
        state = QStringLiteral("keepTyping");
    else if (!movies.isEmpty() || !series.isEmpty() || !live.isEmpty())
        state = QStringLiteral("groups");
    else if (loading(m_moviesSearch) || loading(m_seriesSearch) || loading(m_liveSearch))
        state = QStringLiteral("loading");
    else if (failed(m_moviesSearch) && failed(m_seriesSearch) && failed(m_liveSearch))
        state = QStringLiteral("unavailable");
    else
        state = QStringLiteral("noResults");
    m_state = state;
    Q_EMIT resultsChanged();
}

void HomeSearchResults::playLive(int index) const
{
    if (!m_services || !m_services->pushRoute || index < 0 || index >= m_liveItems.size())
        return;
    if (!cardMayOpen(&m_services->scope(), m_liveGeneration))
        return;
    const StreamItem &item = m_liveItems.at(index);
    // The name is percent-encoded so that its own characters cannot end the parameter: "News &
    // Weather" becomes "News%20%26%20Weather".
    m_services->pushRoute(QStringLiteral("/player/live/") + QString::number(item.streamId) + QStringLiteral("?title=")
        + QString::fromLatin1(QUrl::toPercentEncoding(item.name)));
}

void HomeSearchResults::hoverLive(int index) const
{
    // Unlike `playLive`, this does not check the generation, as it opens nothing and only passes
    // on the logo and name held here. A channel without a logo passes an empty string.
    if (!m_services || !m_services->activateShellAmbientFromLiveLogo || index < 0 || index >= m_liveItems.size())
        return;
    const StreamItem &item = m_liveItems.at(index);
    m_services->activateShellAmbientFromLiveLogo(item.streamIcon.value_or(QString()), item.name);
}

void HomeSearchResults::hoverExit() const
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

void HomeSearchResults::seeAll(const QString &route) const
{
    if (m_services && m_services->goRoute)
        m_services->goRoute(route);
}

} // namespace orvanel
