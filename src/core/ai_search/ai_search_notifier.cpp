/*
 * Runs an assistant search from prompt to catalog titles and publishes its progress as a state. A
 * search settles the prompt language, asks the account service for suggestions while recent
 * releases are gathered, looks each suggestion up in the catalog, and retries the misses under
 * other titles from TMDB. Coroutines can resume after the notifier is gone or the search was
 * replaced, so they check a shared alive flag and a generation number after waiting. The provider
 * at the end wires the abstract backend callbacks to the application's services.
 */
#include "core/ai_search/ai_search_notifier.h"

#include "core/ai_search/ai_recent_completion.h"
#include "core/ai_search/ai_tmdb_title_resolver.h"
#include "core/api/tmdb/tmdb_providers.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/observability/external_api_alert.h"
#include "core/observability/stack_trace.h"
#include "core/preferences/preference_notifiers.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/async.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

namespace {

const QString kContextUnavailable = QStringLiteral("ai_suggestions_unavailable");
const QString kContextFailed = QStringLiteral("ai_suggestions_failed");

// Rows that do not parse or are not JSON objects are dropped and the rest keep their ranking
// order, so positions in the result need not match positions in `rows`.
template<typename T> QList<T> decodeRows(const QList<QByteArray> &rows)
{
    QList<T> out;
    out.reserve(rows.size());
    for (const QByteArray &row : rows) {
        const std::optional<json::Document> document = json::parse(row);
        if (document && document->IsObject())
            out.append(T::fromJson(*document));
    }
    return out;
}

} // namespace

// The catalog key is read through m_backend while the members are being initialised, so m_backend
// has to be declared before m_catalogKey in the class.
AiSearchNotifier::AiSearchNotifier(AiSearchBackend backend, Clock &clock, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)), m_clock(&clock), m_catalogKey(openCatalogKey())
{
}

QString AiSearchNotifier::openCatalogKey() const
{
    return m_backend.catalogGeneration ? m_backend.catalogGeneration() : QString();
}

// More than a comparison: it first catches up with the catalog, which may raise the generation and
// reset the state to idle. Since it touches members, coroutines must test the alive flag before
// calling it.
bool AiSearchNotifier::current(int generation)
{
    followCatalogGeneration();
    return m_generation == generation;
}

// Does nothing while the catalog key is unchanged. A search started as generation 4 is outdated
// once a key change raises the counter to 5, even if no new search begins.
void AiSearchNotifier::followCatalogGeneration()
{
    QString open = openCatalogKey();
    if (open == m_catalogKey)
        return;
    // The key and the counter are updated before the state is emitted, because a listener may call
    // back into this object and must find both already moved.
    m_catalogKey = std::move(open);
    // Every step of a running search drops its result.
    ++m_generation;
    if (!std::holds_alternative<AiSearchIdle>(m_state))
        setState(AiSearchIdle {});
}

// Suspended coroutines hold their own reference to this flag, so they can still read it after the
// members are gone.
AiSearchNotifier::~AiSearchNotifier()
{
    *m_alive = false;
}

void AiSearchNotifier::setState(AiSearchState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// A failure of a replaced or cancelled search is dropped, so it cannot overwrite the newer state.
void AiSearchNotifier::fail(int generation, AiSearchFailure failure)
{
    if (current(generation))
        setState(std::move(failure));
}

// Acts only on a running search; results or a failure already on screen stay. Requests under way
// are not stopped, but the raised generation makes their answers useless.
void AiSearchNotifier::cancel()
{
    if (!std::holds_alternative<AiSearchLoading>(m_state))
        return;
    ++m_generation;
    setState(AiSearchIdle {});
}

// Starts a new search, which replaces any running one. A blank prompt is ignored and leaves the
// current state and search as they are.
QCoro::Task<> AiSearchNotifier::search(QString prompt)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // A move not told yet ends what belongs to the closed generation first.
    followCatalogGeneration();
    // Taken after the catalog check. Otherwise the first call to current() would notice the
    // pending catalog change and discard this new search.
    const int generation = ++m_generation;
    setState(AiSearchLoading {AiSearchPhase::understanding});

    // Any failure outside the request itself (locale, crossing, search worker, row decoding)
    // still ends the search, so the screen never stays loading.
    const auto failGeneric = [&](std::exception_ptr error) {
        if (m_backend.report)
            m_backend.report(error, kContextFailed);
        fail(generation, AiSearchFailure {AiSearchFailureKind::generic, std::nullopt, std::nullopt});
    };

    QString locale;
    try {
        auto task = m_backend.promptLocale();
        locale = co_await std::move(task);
    } catch (...) {
        if (*alive)
            failGeneric(std::current_exception());
        co_return;
    }
    // The flag comes first in this test because current() reads members that no longer exist once
    // the flag is false.
    if (!*alive || !current(generation))
        co_return;

    // The completion runs while the account service answers.
    const int year = m_clock->now().toLocalTime().date().year();
    // Left empty when the prompt asks for nothing recent or no completion is configured. Its
    // result is awaited only after the account service has answered successfully.
    std::optional<QCoro::Task<QList<AiSuggestion>>> completion;
    if (m_backend.recentReleases) {
        if (std::optional<AiPromptRecency> intent = readRecencyIntent(trimmed, year))
            completion.emplace(m_backend.recentReleases(*intent));
    }

    QList<AiSuggestion> reply;
    try {
        auto task = m_backend.fetchSuggestions(locale, m_previousKept, m_previousReturned, trimmed);
        reply = co_await std::move(task);
    } catch (const AiUnavailableException &) {
        // Caught ahead of the general handler to give the screen its own failure kind, and
        // reported under a separate context.
        if (!*alive)
            co_return;
        if (m_backend.report)
            m_backend.report(std::current_exception(), kContextUnavailable);
        fail(generation, AiSearchFailure {AiSearchFailureKind::unavailable, std::nullopt, std::nullopt});
        co_return;
    } catch (const AiQuotaExceededException &quota) {
        // A used-up quota is not reported; its scope and waiting time are handed to the screen
        // instead.
        if (!*alive)
            co_return;
        fail(generation, AiSearchFailure {AiSearchFailureKind::quota, quota.scope(), quota.retryAfterSeconds()});
        co_return;
    } catch (...) {
        if (*alive)
            failGeneric(std::current_exception());
        co_return;
    }
    if (!*alive)
        co_return;

    // These counts went out with the request just answered, so they are cleared even if this
    // search has since been replaced. A failed request returns earlier and leaves them for the
    // next one.
    m_previousKept.reset();
    m_previousReturned.reset();
    // Counted before the list is moved from and before releases are appended: indexes below this
    // number are the assistant's titles, the rest come from the completion.
    const qsizetype modelCount = reply.size();
    QList<AiSuggestion> suggestions = std::move(reply);
    if (completion) {
        try {
            const QList<AiSuggestion> recent = co_await std::move(*completion);
            suggestions.append(recent);
        } catch (...) {
            // The completion contributes nothing when it fails.
        }
        if (!*alive)
            co_return;
    }
    if (!current(generation))
        co_return;
    setState(AiSearchLoading {AiSearchPhase::matching});

    AiCrossingResult result;
    try {
        auto task = crossWithCatalog(suggestions, locale, modelCount, generation);
        result = co_await std::move(task);
    } catch (...) {
        if (*alive)
            failGeneric(std::current_exception());
        co_return;
    }
    if (!*alive || !current(generation))
        co_return;
    // Sent with the next request. If the assistant returned 10 titles and 6 gave distinct hits,
    // the next call carries 6 kept and 10 returned; hits from recent releases are in neither
    // number.
    m_previousReturned = static_cast<int>(modelCount);
    m_previousKept = result.keptFromModel;
    setState(AiSearchData {result.hits});
}

// Looks up all suggestions one after another, then retries the misses. Without suggestions or an
// available catalog the result is empty. An outdated search may also return early with an empty or
// partial result, which search() discards through its own check.
QCoro::Task<AiCrossingResult> AiSearchNotifier::crossWithCatalog(
    QList<AiSuggestion> suggestions, QString locale, qsizetype modelCount, int generation)
{
    if (suggestions.isEmpty() || !m_backend.catalogSearch)
        co_return AiCrossingResult {};
    const std::shared_ptr<bool> alive = m_alive;
    auto catalogTask = m_backend.catalogSearch();
    const std::optional<AiCatalogSearch> catalog = co_await std::move(catalogTask);
    if (!catalog || !*alive)
        co_return AiCrossingResult {};

    // Keyed by suggestion index so a late hit returns to its place: if 0 and 2 match at once and 1
    // only in the retry, the order is still 0, 1, 2.
    QMap<qsizetype, AiSearchHit> hits;
    QList<qsizetype> misses;
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        if (!*alive || !current(generation))
            co_return AiCrossingResult {};
        auto task = lookup(*catalog, suggestions[i]);
        std::optional<AiSearchHit> hit = co_await std::move(task);
        if (hit)
            hits.insert(i, std::move(*hit));
        else
            misses.append(i);
    }
    if (!*alive)
        co_return AiCrossingResult {};
    if (!misses.isEmpty() && current(generation) && m_backend.extraTitles) {
        setState(AiSearchLoading {AiSearchPhase::refining});
        auto retry = retryThroughTmdb(*catalog, generation, hits, locale, suggestions, misses);
        co_await std::move(retry);
        if (!*alive)
            co_return AiCrossingResult {};
    }
    co_return orderedAiSearchHits(suggestions.size(), hits, modelCount);
}

// Searches the catalog of the suggestion's kind, title key first and original title key second,
// and stops at the first accepted match. Both arguments are references that the caller must keep
// alive until the task ends.
QCoro::Task<std::optional<AiSearchHit>> AiSearchNotifier::lookup(
    const AiCatalogSearch &catalog, const AiSuggestion &suggestion)
{
    const bool movie = suggestion.kind == AiSuggestionKind::movie;
    const QString kind = movie ? catalog_kind::movies : catalog_kind::series;
    const QStringList keys = aiSuggestionLookupKeys(suggestion);
    for (const QString &key : keys) {
        auto task = catalog.search(kind, key, kRowsPerKey);
        const std::optional<QList<QByteArray>> rows = co_await std::move(task);
        // No answer and no rows are treated alike: the next key gets its turn.
        if (!rows || rows->isEmpty())
            continue;
        // Every key of the suggestion takes part, not only the one searched.
        if (movie) {
            if (std::optional<Movie> found
                = matchAiSuggestion(suggestion, decodeRows<Movie>(*rows), catalog.preferredLanguages))
                co_return AiSearchHit {AiMovieHit {*found}};
        } else if (std::optional<Series> found
            = matchAiSuggestion(suggestion, decodeRows<Series>(*rows), catalog.preferredLanguages)) {
            co_return AiSearchHit {AiSeriesHit {*found}};
        }
    }
    co_return std::nullopt;
}

// Works through the misses in groups, which limits how many title requests run at once, and adds
// what it finds to the caller's `hits`. The generation is checked before each group, so an
// outdated search finishes at most the group it has begun.
QCoro::Task<> AiSearchNotifier::retryThroughTmdb(const AiCatalogSearch &catalog, int generation,
    QMap<qsizetype, AiSearchHit> &hits, QString locale, const QList<AiSuggestion> &suggestions, QList<qsizetype> misses)
{
    const std::shared_ptr<bool> alive = m_alive;
    for (qsizetype start = 0; start < misses.size(); start += kRetryGroupSize) {
        if (!*alive || !current(generation))
            co_return;
        const QList<qsizetype> group = misses.mid(start, kRetryGroupSize);
        // The group's requests run together; their answers are then used in order.
        std::vector<QCoro::Task<QStringList>> requests;
        requests.reserve(group.size());
        for (const qsizetype index : group)
            requests.push_back(m_backend.extraTitles(suggestions[index], locale));
        QList<QStringList> titles;
        for (auto &request : requests) {
            QStringList answer;
            try {
                answer = co_await std::move(request);
            } catch (...) {
                // A failed lookup gives no other titles.
            }
            if (!*alive)
                co_return;
            // Appended even when the request failed, as an empty list, because titles[k] must
            // belong to group[k] below.
            titles.append(answer);
        }
        for (qsizetype k = 0; k < group.size(); ++k) {
            const AiSuggestion &missed = suggestions[group[k]];
            for (const QString &title : titles[k]) {
                // Kind and year carry over, so the matcher applies the same conditions as on the
                // first attempt. The alternative title fills both title fields, giving a single
                // lookup key, and the first title that matches ends the search for this miss.
                const AiSuggestion other {missed.kind, title, title, missed.year};
                auto task = lookup(catalog, other);
                std::optional<AiSearchHit> hit = co_await std::move(task);
                if (!*alive)
                    co_return;
                if (hit) {
                    hits.insert(group[k], std::move(*hit));
                    break;
                }
            }
        }
    }
}

// Builds the notifier with callbacks that hold only a guarded pointer to the scope. It turns null
// when the scope is destroyed, and each callback tests it before reading a provider.
AiSearchNotifier *aiSearchProvider(Scope &scope)
{
    return scope.get<AiSearchNotifier>(QStringLiteral("aiSearchProvider"), [](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        AiSearchBackend backend;
        backend.promptLocale = [scopePtr]() -> QCoro::Task<QString> {
            if (!scopePtr)
                throw OperationCancelled();
            std::optional<QString> label;
            try {
                auto task = awaitProviderValue(catalogLabelLanguageProvider(*scopePtr));
                label = co_await std::move(task);
            } catch (const OperationCancelled &) {
                throw;
            } catch (...) {
                // No dominant label language: the profile's languages decide.
            }
            if (!scopePtr)
                throw OperationCancelled();
            if (label && !label->trimmed().isEmpty())
                co_return *label;
            // The first non-blank profile language is used when the catalog gives no label
            // language, and the TMDB content language is the last resort.
            for (const QString &language : catalogProfilePreferencesProvider(*scopePtr)->state().preferredLanguages) {
                if (!language.trimmed().isEmpty())
                    co_return language.trimmed();
            }
            co_return tmdbContentLanguageProvider(*scopePtr)->state();
        };
        backend.fetchSuggestions = [scopePtr](QString locale, std::optional<int> kept, std::optional<int> returned,
                                       QString prompt) -> QCoro::Task<QList<AiSuggestion>> {
            if (!scopePtr)
                throw OperationCancelled();
            return orvanelBackendClientProvider(*scopePtr)->fetchAiSuggestions(locale, kept, returned, prompt);
        };
        backend.catalogSearch = [scopePtr]() -> QCoro::Task<std::optional<AiCatalogSearch>> {
            if (!scopePtr)
                throw OperationCancelled();
            const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(*scopePtr)->state();
            // No catalog search is offered in this mode, so every suggestion stays without a hit
            // and the search ends with an empty result.
            if (preferences.showRawIptvSources)
                co_return std::nullopt;
            auto task = awaitProviderValue(homeSearchServiceConfigProvider(*scopePtr));
            const std::optional<HomeSearchConfig> config = co_await std::move(task);
            if (!config)
                co_return std::nullopt;
            AiCatalogSearch catalog;
            catalog.preferredLanguages = preferences.preferredLanguages;
            // The configuration is captured by value, so all lookups of one search use the same
            // one even if the provider changes meanwhile.
            catalog.search
                = [config](QString kind, QString key, int limit) { return searchTopN(config, kind, key, limit); };
            co_return catalog;
        };
        // A new TMDB service (key or language) starts with an empty memo.
        struct ResolverSlot {
            std::shared_ptr<const TmdbService> service;
            std::unique_ptr<AiTmdbTitleResolver> resolver;
        };
        auto slot = std::make_shared<ResolverSlot>();
        backend.extraTitles = [scopePtr, slot](AiSuggestion suggestion, QString locale) -> QCoro::Task<QStringList> {
            if (!scopePtr)
                throw OperationCancelled();
            std::shared_ptr<const TmdbService> service = tmdbServiceProvider(*scopePtr)->service();
            // Gives a task that yields an empty list. The inner lambda takes the list as a
            // parameter, which the coroutine keeps in its own frame, instead of capturing it in a
            // temporary closure.
            if (!service)
                return [](QStringList none) -> QCoro::Task<QStringList> { co_return none; }({});
            // The resolver is kept between calls while the service object stays the same; a
            // different one replaces both together.
            if (!slot->resolver || slot->service != service) {
                slot->service = service;
                slot->resolver = std::make_unique<AiTmdbTitleResolver>(AiTmdbTitleSearch::over(service));
            }
            return slot->resolver->extraTitles(std::move(suggestion), std::move(locale));
        };
        struct CompletionSlot {
            std::shared_ptr<const TmdbService> service;
            std::unique_ptr<AiRecentCompletion> completion;
        };
        auto completionSlot = std::make_shared<CompletionSlot>();
        backend.recentReleases
            = [scopePtr, completionSlot](AiPromptRecency intent) -> QCoro::Task<QList<AiSuggestion>> {
            // A vanished scope gives an empty list here rather than an exception, because search()
            // calls this function outside its try blocks.
            std::shared_ptr<const TmdbService> service
                = scopePtr ? tmdbServiceProvider(*scopePtr)->service() : std::shared_ptr<const TmdbService>();
            if (!service)
                return [](QList<AiSuggestion> none) -> QCoro::Task<QList<AiSuggestion>> { co_return none; }({});
            // Reusing the completion keeps its fetched genre lists. Replacing it does not disturb
            // a completion still running, which holds its own reference to the earlier state.
            if (!completionSlot->completion || completionSlot->service != service) {
                completionSlot->service = service;
                completionSlot->completion = std::make_unique<AiRecentCompletion>(AiRecentReleaseSearch::over(service));
            }
            return completionSlot->completion->releases(std::move(intent));
        };
        // Runs detached because the callers are synchronous and the search does not wait for the
        // report to be sent.
        backend.report = [](std::exception_ptr error, QString context) {
            runDetached(reportExternalApiFailure(ExternalApi::aiSuggestions, error, currentStackTrace(), context),
                QStringLiteral("ai_search.alert"));
        };
        CatalogGenerationNotifier *catalogGeneration = catalogGenerationProvider(owner);
        backend.catalogGeneration
            = [scopePtr]() { return scopePtr ? catalogGenerationProvider(*scopePtr)->key() : QString(); };
        // The scope is the Qt parent, so the notifier is destroyed with it at the latest.
        auto *notifier = new AiSearchNotifier(std::move(backend), Clock::system(), &owner);
        // At once: the screen must not show the closed generation's hits for a turn.
        QObject::connect(catalogGeneration, &CatalogGenerationNotifier::changed, notifier,
            &AiSearchNotifier::followCatalogGeneration);
        return notifier;
    });
}

} // namespace orvanel
