/*
 * Finds the TMDB id of a catalog title, loads the titles TMDB recommends for an id, and pairs
 * those with entries of the user's catalog. Matching works on small rows copied from the full
 * records: a CatalogIndex built inside the catalog job turns them into id pairs, and the async
 * functions join the pairs back to the full records through hashes by id. The raw providers get a
 * stored or freshly fetched list, and the matched providers feed that list and the canonical
 * catalog into the matching. Coroutines hold the scope through a QPointer and test it before use,
 * since the scope can be gone by the time they run or resume.
 */
#include "core/media/recommendations/detail_recommendations.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/api/tmdb/tmdb_providers.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QHash>
#include <QSet>

namespace orvanel {

namespace {

// Catalog loops outside the job hand control back to the event loop after this many rows, so a
// large catalog does not block it in one stretch.
constexpr int kYieldEvery = 500;
// The limit is inclusive: with 600 word candidates the year bucket still adds entries, with 601 it
// filters them.
constexpr qsizetype kYearWideningLimit = 600;

// French and English filler words that would put unrelated titles in one bucket. Index building
// and lookup both drop them through significantWords, so the two sides stay in step.
const QSet<QString> kStopWords = {
    QStringLiteral("the"),
    QStringLiteral("le"),
    QStringLiteral("la"),
    QStringLiteral("les"),
    QStringLiteral("un"),
    QStringLiteral("une"),
    QStringLiteral("des"),
    QStringLiteral("de"),
    QStringLiteral("du"),
    QStringLiteral("d"),
    QStringLiteral("l"),
    QStringLiteral("a"),
    QStringLiteral("an"),
    QStringLiteral("and"),
    QStringLiteral("or"),
    QStringLiteral("of"),
    QStringLiteral("in"),
    QStringLiteral("on"),
    QStringLiteral("at"),
    QStringLiteral("to"),
    QStringLiteral("for"),
};

// Takes the first four characters of the trimmed date without checking that they are digits:
// "2019-05-01" gives "2019", while "201" gives no year.
std::optional<QString> _year4(const std::optional<QString> &date)
{
    if (!date)
        return std::nullopt;
    const QString trimmed = trimUnicode(*date);
    if (trimmed.size() < 4)
        return std::nullopt;
    return trimmed.left(4);
}

// Splits a comparison key into the words worth indexing: "the lord of the rings" gives "lord" and
// "rings". A key made only of stop words or single characters gives an empty list, so such a title
// is reachable by exact key, by year or by the full pass, not by word.
QStringList significantWords(const QString &key)
{
    QStringList out;
    for (const auto &word : key.split(u' ')) {
        if (word.size() >= 2 && !kStopWords.contains(word))
            out.append(word);
    }
    return out;
}

// One catalog title as the matcher sees it. The year is kept as it came, not cut to four
// characters, because titlesRepresentSameFilm receives it whole.
struct IndexEntry {
    QString key;
    std::int64_t id = 0;
    std::optional<QString> year;
};

// Lookup tables over the catalog rows, built once in the constructor and read through a const
// method afterwards. The tables hold positions in m_all rather than pointers, so they stay valid
// while that list grows. Entries handed out point into m_all and must not outlive the index.
class CatalogIndex {
public:
    explicit CatalogIndex(const QList<RecommendationCatalogRow> &rows)
    {
        m_all.reserve(rows.size());
        for (const auto &row : rows) {
            const NormalizedTitle normalized = normalizeVodTitle(row.name);
            const QString key = normalizeForComparison(normalized.title);
            // A name that normalizes to nothing is left out of every table, so no lookup can
            // return it.
            if (key.isEmpty())
                continue;
            // A year found in the name itself wins over the row's own year field.
            const std::optional<QString> year = normalized.year ? normalized.year : row.year;
            const int at = int(m_all.size());
            m_all.append({key, row.id, year});
            // The first row with a key owns the exact slot. Later rows with the same key still
            // enter m_all and the year and word tables.
            if (!m_exact.contains(key))
                m_exact.insert(key, at);
            // The bucket uses the same four-character form that _year4 gives for TMDB dates;
            // otherwise the lookup by yearKey would miss.
            if (year) {
                const QString trimmed = trimUnicode(*year);
                if (trimmed.size() >= 4)
                    m_byYear[trimmed.left(4)].append(at);
            }
            // A word that occurs twice in a key adds the same position twice; the id set in
            // findMatch absorbs the repeat.
            for (const auto &word : significantWords(key))
                m_byWord[word].append(at);
        }
    }

    // Returns the first entry accepted, not the best of several, so the order of the passes
    // decides: exact key, then word and year candidates, then the rest of the catalog. Returns
    // null for an empty key or when no pass accepts an entry.
    const IndexEntry *findMatch(const QString &key, const std::optional<QString> &yearKey) const
    {
        if (key.isEmpty())
            return nullptr;
        // An equal key settles the match at once; the years are not compared on this path.
        if (const auto it = m_exact.constFind(key); it != m_exact.constEnd())
            return &m_all.at(*it);

        // Insertion-ordered by catalog id; an id keeps its first place.
        QList<int> candidates;
        QSet<std::int64_t> ids;
        const auto add = [&](int at) {
            if (!ids.contains(m_all.at(at).id)) {
                ids.insert(m_all.at(at).id);
                candidates.append(at);
            }
        };
        // One shared significant word is enough to become a candidate; titlesRepresentSameFilm
        // makes the real decision later.
        for (const auto &word : significantWords(key)) {
            for (int at : m_byWord.value(word))
                add(at);
        }
        // The year widens a small candidate set and narrows a large one. With yearKey "1999", 40
        // word candidates gain every 1999 entry, while 2000 word candidates are cut to those whose
        // id is also in the 1999 bucket. Without a bucket for that year the candidates stay as
        // they are.
        if (yearKey) {
            const auto sameYear = m_byYear.constFind(*yearKey);
            if (sameYear != m_byYear.constEnd() && !sameYear->isEmpty()) {
                if (candidates.size() <= kYearWideningLimit) {
                    for (int at : *sameYear)
                        add(at);
                } else {
                    QSet<std::int64_t> yearIds;
                    for (int at : *sameYear)
                        yearIds.insert(m_all.at(at).id);
                    QList<int> narrowed;
                    QSet<std::int64_t> narrowedIds;
                    // Walking the candidates rather than the year bucket keeps their order, which
                    // matters because the first accepted one wins.
                    for (int at : std::as_const(candidates)) {
                        if (yearIds.contains(m_all.at(at).id)) {
                            narrowed.append(at);
                            narrowedIds.insert(m_all.at(at).id);
                        }
                    }
                    // Both are replaced together. The last pass skips whatever is in ids, so
                    // keeping the old set would leave the candidates dropped here untested.
                    candidates = std::move(narrowed);
                    ids = std::move(narrowedIds);
                }
            }
        }
        for (int at : std::as_const(candidates)) {
            const IndexEntry &entry = m_all.at(at);
            if (titlesRepresentSameFilm(key, entry.key, yearKey, entry.year))
                return &entry;
        }
        // Last resort: compares the entries whose ids were not candidates. A title the catalog
        // does not hold goes through this whole list, which makes it the costliest case.
        for (const IndexEntry &entry : m_all) {
            if (ids.contains(entry.id))
                continue;
            if (titlesRepresentSameFilm(key, entry.key, yearKey, entry.year))
                return &entry;
        }
        return nullptr;
    }

private:
    // Owns the entries in catalog order; the three tables below store positions in it.
    QList<IndexEntry> m_all;
    // Comparison key to the first position that has it.
    QHash<QString, int> m_exact;
    QHash<QString, QList<int>> m_byYear;
    // Positions are appended in catalog order, so the candidates from one word come out in that
    // order too.
    QHash<QString, QList<int>> m_byWord;
};

// The earlier copy of an id wins and order is kept: ids 1, 2 merged with 2, 0, 3 give 1, 2, 3.
// Repeats within one list are dropped as well.
template<typename T> QList<T> mergeDedupe(const QList<T> &first, const QList<T> &second)
{
    QList<T> out;
    QSet<std::int64_t> seen;
    for (const QList<T> *list : {&first, &second}) {
        for (const T &item : *list) {
            if (item.id == 0 || seen.contains(item.id))
                continue;
            seen.insert(item.id);
            out.append(item);
        }
    }
    return out;
}

// Goes through each record's own JSON text, so the stored form is the one T::fromJson reads back
// in mapsToRecords. A record whose text does not parse is left out.
template<typename T> QList<QVariantMap> recordsToMaps(const QList<T> &records)
{
    QList<QVariantMap> out;
    for (const T &record : records) {
        if (auto doc = json::parse(record.toJson()))
            out.append(json::toVariant(*doc).toMap());
    }
    return out;
}

// Throws the record's parse error for a stored map it rejects.
template<typename T> QList<T> mapsToRecords(const QList<QVariantMap> &maps)
{
    QList<T> out;
    for (const QVariantMap &map : maps) {
        json::Document doc;
        json::fromVariant(map, doc, doc.GetAllocator());
        out.append(T::fromJson(doc));
    }
    return out;
}

// Shared body of the movie and show loaders. A null storage turns off both reading and saving, and
// the clock is dereferenced only when there is storage.
template<typename T, typename Fetch>
QCoro::Task<QList<T>> rawRecommendations(std::shared_ptr<const TmdbService> tmdb, LocalStorage *storage, Clock *clock,
    std::int64_t tmdbId, QString kind, Fetch fetch)
{
    if (tmdbId < 1)
        co_return QList<T> {};
    // A stored list ends the call here, before TMDB is asked for anything.
    if (storage) {
        if (const auto stored = TmdbEnrichmentCache(*storage, *clock).getCachedTmdbRawRecs(kind, tmdbId))
            co_return mapsToRecords<T>(*stored);
    }
    // Both tasks exist before the first is awaited, so neither request waits for the other's
    // result. If either await throws, the function leaves before the save, and a half-complete
    // list is never stored.
    auto [recommended, similar] = fetch(tmdb, tmdbId);
    const QList<T> first = co_await std::move(recommended);
    const QList<T> second = co_await std::move(similar);
    const QList<T> merged = mergeDedupe(first, second);
    // An empty result is not stored, so the next call asks TMDB again instead of reading back an
    // empty list.
    if (merged.isEmpty() || !storage)
        co_return merged;
    co_await TmdbEnrichmentCache(*storage, *clock).saveCachedTmdbRawRecs(kind, tmdbId, recordsToMaps(merged));
    co_return merged;
}

} // namespace

// Gives callers of the header access to the template, which is private to this source.
QList<TmdbMovie> mergeTmdbMoviesDedupe(const QList<TmdbMovie> &first, const QList<TmdbMovie> &second)
{
    return mergeDedupe(first, second);
}

QList<TmdbShow> mergeTmdbShowsDedupe(const QList<TmdbShow> &first, const QList<TmdbShow> &second)
{
    return mergeDedupe(first, second);
}

// Produces at most one pair per TMDB movie, in input order. Nothing marks a catalog entry as
// taken, so two TMDB movies can be paired with the same one.
QList<RecommendationPair> _matchMovieRecommendationsCompute(const RecommendationMatchInput &input)
{
    const CatalogIndex index(input.catalog);
    QList<RecommendationPair> pairs;
    for (const auto &movie : input.tmdb) {
        const QString key = normalizeForComparison(movie.title);
        const QString original = movie.originalTitle ? trimUnicode(*movie.originalTitle) : QString();
        // A missing or blank original title leaves this empty, which switches off the second
        // attempt below.
        const QString secondKey = original.isEmpty() ? QString() : normalizeForComparison(original);
        const auto yearKey = _year4(movie.date);
        const IndexEntry *found = index.findMatch(key, yearKey);
        // The second attempt runs only for a different key; repeating the same one would walk the
        // whole catalog again for the same answer.
        if (!found && !secondKey.isEmpty() && secondKey != key)
            found = index.findMatch(secondKey, yearKey);
        if (found)
            pairs.append({found->id, movie.id});
    }
    return pairs;
}

// Works like the movie version but searches by the show's title alone, with no second key.
QList<RecommendationPair> _matchShowRecommendationsCompute(const RecommendationMatchInput &input)
{
    const CatalogIndex index(input.catalog);
    QList<RecommendationPair> pairs;
    for (const auto &show : input.tmdb) {
        if (const IndexEntry *found = index.findMatch(normalizeForComparison(show.title), _year4(show.date)))
            pairs.append({found->id, show.id});
    }
    return pairs;
}

// The lists are taken by value because the coroutine suspends: its frame then owns them, and the
// positions stored in the hashes below stay valid across each wait.
QCoro::Task<QList<MatchedRecommendedMovie>> matchTmdbMoviesToCatalogAsync(QList<TmdbMovie> tmdb, QList<Movie> catalog)
{
    QList<MatchedRecommendedMovie> out;
    if (tmdb.isEmpty() || catalog.isEmpty())
        co_return out;
    RecommendationMatchInput input;
    input.catalog.reserve(catalog.size());
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const Movie &m = catalog.at(i);
        input.catalog.append({m.name, m.streamId, m.year});
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    // The fields are filled by position. The original title and the date have the same type, so
    // swapping them would still compile and would break the year comparison.
    for (const TmdbMovie &m : std::as_const(tmdb))
        input.tmdb.append({m.id, m.originalTitle, m.releaseDate, m.title});
    // The job receives names, ids and years rather than the full Movie records, and answers with
    // ids alone.
    auto matching
        = gatedCatalogCompute(&_matchMovieRecommendationsCompute, std::move(input), QStringLiteral("reco_movies"));
    const QList<RecommendationPair> pairs = co_await std::move(matching);
    // The hashes map ids to positions, so joining takes one lookup per side for each pair instead
    // of a scan. QHash::insert replaces, so for a repeated id the last record is the one joined.
    QHash<std::int64_t, qsizetype> tmdbById;
    for (qsizetype i = 0; i < tmdb.size(); ++i)
        tmdbById.insert(tmdb.at(i).id, i);
    QHash<std::int64_t, qsizetype> movieById;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        movieById.insert(catalog.at(i).streamId, i);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    for (const auto &pair : pairs) {
        const auto t = tmdbById.constFind(pair.tmdbId);
        const auto m = movieById.constFind(pair.iptvId);
        // A pair is emitted only when both ids are found again.
        if (t != tmdbById.constEnd() && m != movieById.constEnd())
            out.append({tmdb.at(*t), catalog.at(*m)});
    }
    co_return out;
}

// The same steps as for movies, with seriesId as the catalog id and the first-air date as the year
// source.
QCoro::Task<QList<MatchedRecommendedShow>> matchTmdbShowsToCatalogAsync(QList<TmdbShow> tmdb, QList<Series> catalog)
{
    QList<MatchedRecommendedShow> out;
    if (tmdb.isEmpty() || catalog.isEmpty())
        co_return out;
    RecommendationMatchInput input;
    input.catalog.reserve(catalog.size());
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const Series &s = catalog.at(i);
        input.catalog.append({s.name, s.seriesId, s.year});
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    // The original title stays null because the show matching does not read it.
    for (const TmdbShow &s : std::as_const(tmdb))
        input.tmdb.append({s.id, std::nullopt, s.firstAirDate, s.name});
    auto matching
        = gatedCatalogCompute(&_matchShowRecommendationsCompute, std::move(input), QStringLiteral("reco_shows"));
    const QList<RecommendationPair> pairs = co_await std::move(matching);
    QHash<std::int64_t, qsizetype> tmdbById;
    for (qsizetype i = 0; i < tmdb.size(); ++i)
        tmdbById.insert(tmdb.at(i).id, i);
    QHash<std::int64_t, qsizetype> seriesById;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        seriesById.insert(catalog.at(i).seriesId, i);
        if ((i + 1) % 750 == 0)
            co_await yieldToEventLoop();
    }
    for (const auto &pair : pairs) {
        const auto t = tmdbById.constFind(pair.tmdbId);
        const auto s = seriesById.constFind(pair.iptvId);
        if (t != tmdbById.constEnd() && s != seriesById.constEnd())
            out.append({tmdb.at(*t), catalog.at(*s)});
    }
    co_return out;
}

// Binds the shared loader to movies. The kind "movie" is part of the cache lookup, which keeps
// movies and shows apart: TMDB numbers them separately, so one id can name both a movie and a
// show.
QCoro::Task<QList<TmdbMovie>> _rawMovieRecommendations(
    std::shared_ptr<const TmdbService> tmdb, LocalStorage *storage, Clock *clock, std::int64_t tmdbId)
{
    auto list = rawRecommendations<TmdbMovie>(tmdb, storage, clock, tmdbId, QStringLiteral("movie"),
        [](const std::shared_ptr<const TmdbService> &service, std::int64_t id) {
            // Both requests start together.
            return std::make_pair(service->getMovieRecommendations(id), service->getMovieSimilar(id));
        });
    co_return co_await std::move(list);
}

// The show counterpart, cached under the kind "show".
QCoro::Task<QList<TmdbShow>> _rawShowRecommendations(
    std::shared_ptr<const TmdbService> tmdb, LocalStorage *storage, Clock *clock, std::int64_t tmdbId)
{
    auto list = rawRecommendations<TmdbShow>(tmdb, storage, clock, tmdbId, QStringLiteral("show"),
        [](const std::shared_ptr<const TmdbService> &service, std::int64_t id) {
            return std::make_pair(service->getTvRecommendations(id), service->getTvSimilar(id));
        });
    co_return co_await std::move(list);
}

// ---------------------------------------------------------------------------------------------
// Providers

namespace {

// An enrichment's TMDB id: awaited while it loads, else read as it stands.
QCoro::Task<std::optional<std::int64_t>> enrichedTmdbId(EnrichmentProvider *enrichment, ProviderBase *owner)
{
    if (!enrichment)
        co_return std::nullopt;
    std::optional<EnrichedContent> content;
    if (enrichment->isLoading()) {
        // The watch is placed only when the enrichment is still loading; one that has settled is
        // read below without it.
        owner->watch(enrichment);
        try {
            auto waiting = awaitProviderValue(enrichment);
            content = co_await std::move(waiting);
        } catch (const OperationCancelled &) {
            // Cancellation has to reach the caller. Any other failure leaves content empty, so the
            // function answers with no id and the caller goes on to its own search.
            throw;
        } catch (...) {
        }
    } else if (enrichment->value()) {
        content = *enrichment->value();
    }
    // An id below 1 counts as no id.
    if (content && content->tmdbId && *content->tmdbId >= 1)
        co_return content->tmdbId;
    co_return std::nullopt;
}

} // namespace

namespace {

// A computed provider whose computation may watch further inputs of its own.
template<typename P, typename Make> P *selfAwareProvider(Scope &owner, Make make)
{
    // The computation needs a pointer to its provider, which does not exist until the constructor
    // returns. The shared box is therefore captured empty and filled right after. The refresh must
    // come after that: a run that found the box empty would answer with no id.
    auto self = std::make_shared<QPointer<ProviderBase>>();
    auto *provider = new P(make(self), &owner, Clock::system(), false);
    *self = provider;
    provider->refresh();
    return provider;
}

// The prefix keeps a missing text apart from an empty one or a literal dash: no value gives "-",
// an empty string gives "=", and "-" gives "=-".
QString optionalPart(const std::optional<QString> &text)
{
    return text ? u'=' + *text : QStringLiteral("-");
}

} // namespace

ResolvedTmdbIdProvider *resolvedMovieTmdbIdProvider(
    Scope &scope, const QString &title, const std::optional<QString> &year)
{
    // "Heat" with year 1995 gives "resolvedMovieTmdbIdProvider|=1995|Heat". The title comes last,
    // so a separator inside it does not shift the parts before it.
    const QString key = QStringLiteral("resolvedMovieTmdbIdProvider|") + optionalPart(year) + u'|' + title;
    return scopedComputedProvider<ResolvedTmdbIdProvider>(scope, key, [title, year](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        return selfAwareProvider<ResolvedTmdbIdProvider>(owner, [scopePtr, title, year](auto self) {
            return [scopePtr, self, title, year]() -> QCoro::Task<std::optional<std::int64_t>> {
                // Both the scope and the provider can be gone when a run begins, and both are
                // dereferenced below.
                if (!scopePtr || !*self)
                    co_return std::nullopt;
                // The enrichment's id is preferred; TMDB is searched only when it yields none.
                auto fromEnrichment = enrichedTmdbId(enrichMovieProvider(*scopePtr, title, year), *self);
                if (const auto id = co_await std::move(fromEnrichment))
                    co_return id;
                // The scope may have been destroyed during the wait, so it is tested again before
                // the service is reached through it.
                if (!scopePtr)
                    co_return std::nullopt;
                // A search that throws ends the same way as one that finds nothing: no id, not a
                // failed provider.
                try {
                    const auto tmdb = tmdbServiceProvider(*scopePtr)->service();
                    auto searching = tmdb->searchMovie(title, year);
                    const std::optional<TmdbMovie> found = co_await std::move(searching);
                    if (found && found->id >= 1)
                        co_return found->id;
                } catch (...) {
                }
                co_return std::nullopt;
            };
        });
    });
}

// Follows the movie resolver, with no year in either the key or the search.
ResolvedTmdbIdProvider *resolvedSeriesTmdbIdProvider(Scope &scope, const QString &name)
{
    const QString key = QStringLiteral("resolvedSeriesTmdbIdProvider|") + name;
    return scopedComputedProvider<ResolvedTmdbIdProvider>(scope, key, [name](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        return selfAwareProvider<ResolvedTmdbIdProvider>(owner, [scopePtr, name](auto self) {
            return [scopePtr, self, name]() -> QCoro::Task<std::optional<std::int64_t>> {
                if (!scopePtr || !*self)
                    co_return std::nullopt;
                auto fromEnrichment = enrichedTmdbId(enrichSeriesProvider(*scopePtr, name), *self);
                if (const auto id = co_await std::move(fromEnrichment))
                    co_return id;
                // The enrichment is looked up by the raw name, but the search uses the cleaned
                // title. If cleaning leaves nothing, the trimmed raw name is searched instead.
                QString text = trimUnicode(normalizeVodTitle(name).title);
                if (text.isEmpty())
                    text = trimUnicode(name);
                if (text.isEmpty() || !scopePtr)
                    co_return std::nullopt;
                try {
                    const auto tmdb = tmdbServiceProvider(*scopePtr)->service();
                    auto searching = tmdb->searchShow(text);
                    const std::optional<TmdbShow> found = co_await std::move(searching);
                    if (found && found->id >= 1)
                        co_return found->id;
                } catch (...) {
                }
                co_return std::nullopt;
            };
        });
    });
}

namespace {

// The stored-or-fetched TMDB list of one title; computed again when the TMDB service changes.
template<typename T>
ComputedProvider<QList<T>> *rawRecommendationsProvider(Scope &scope, const QString &name, std::int64_t tmdbId,
    QCoro::Task<QList<T>> (*fetch)(std::shared_ptr<const TmdbService>, LocalStorage *, Clock *, std::int64_t))
{
    // The name is part of the key because the movie and show families can share a scope and the
    // same numeric id.
    const QString key = name + u'|' + QString::number(tmdbId);
    return scopedComputedProvider<ComputedProvider<QList<T>>>(scope, key, [tmdbId, fetch](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        auto *provider = new ComputedProvider<QList<T>>(
            [scopePtr, tmdbId, fetch]() -> QCoro::Task<QList<T>> {
                if (!scopePtr || tmdbId < 1)
                    co_return QList<T> {};
                // The service is read inside the computation, not captured, so a run after a
                // service change uses the new one.
                auto list = fetch(tmdbServiceProvider(*scopePtr)->service(), localStorageProvider(*scopePtr),
                    &Clock::system(), tmdbId);
                co_return co_await std::move(list);
            },
            &owner, Clock::system(), false);
        // Below 1 the result is an empty list whatever the service, so there is nothing to follow.
        if (tmdbId >= 1)
            provider->watch(tmdbServiceProvider(owner), &TmdbServiceHolder::changed);
        // The first run starts after the watch is in place.
        provider->refresh();
        return provider;
    });
}

// That list matched to the catalog; computed again when either changes.
template<typename Matched, typename T, typename Item>
CatalogViewProvider<QList<Matched>> *matchedRecommendationsProvider(Scope &scope, const QString &name,
    std::int64_t tmdbId, ComputedProvider<QList<T>> *(*raw)(Scope &, std::int64_t),
    CatalogViewProvider<QList<Item>> *(*catalog)(Scope &), QCoro::Task<QList<Matched>> (*match)(QList<T>, QList<Item>))
{
    const QString key = name + u'|' + QString::number(tmdbId);
    QPointer<Scope> scopePtr(&scope);
    return scopedView<QList<Matched>>(
        scope, key, [scopePtr, tmdbId, raw, catalog, match](ViewRun run) -> QCoro::Task<QList<Matched>> {
            if (!scopePtr || tmdbId < 1)
                co_return QList<Matched> {};
            // The TMDB list is awaited first, so the catalog is not asked for until that list has
            // arrived. If loading it throws, the run ends here.
            auto waitingRaw = watchProviderValue(run, raw(*scopePtr, tmdbId));
            QList<T> tmdb = co_await std::move(waitingRaw);
            // Thrown rather than returning an empty list, which would read as a finished run with
            // no recommendations.
            if (!scopePtr)
                throw OperationCancelled();
            auto waitingCatalog = watchProviderValue<QList<Item>>(run, catalog(*scopePtr));
            QList<Item> items = co_await std::move(waitingCatalog);
            auto matching = match(std::move(tmdb), std::move(items));
            co_return co_await std::move(matching);
        });
}

} // namespace

RawMovieRecommendationsProvider *rawMovieRecommendationsProvider(Scope &scope, std::int64_t tmdbId)
{
    return rawRecommendationsProvider(
        scope, QStringLiteral("rawMovieRecommendationsProvider"), tmdbId, &_rawMovieRecommendations);
}

RawShowRecommendationsProvider *rawShowRecommendationsProvider(Scope &scope, std::int64_t tmdbId)
{
    return rawRecommendationsProvider(
        scope, QStringLiteral("rawShowRecommendationsProvider"), tmdbId, &_rawShowRecommendations);
}

// Reads the TMDB list through rawMovieRecommendationsProvider on the same scope and id, so the raw
// list has its own provider, separate from the matching.
MatchedMovieRecommendationsProvider *matchedMovieRecommendationsProvider(Scope &scope, std::int64_t tmdbId)
{
    return matchedRecommendationsProvider(scope, QStringLiteral("matchedMovieRecommendationsProvider"), tmdbId,
        &rawMovieRecommendationsProvider, &vodMoviesCanonicalCatalogProvider, &matchTmdbMoviesToCatalogAsync);
}

// The show family: the same wiring with the show list, the series catalog and the show matcher.
// The three functions passed must agree on their record types, or the template arguments cannot be
// deduced.
MatchedShowRecommendationsProvider *matchedShowRecommendationsProvider(Scope &scope, std::int64_t tmdbId)
{
    return matchedRecommendationsProvider(scope, QStringLiteral("matchedShowRecommendationsProvider"), tmdbId,
        &rawShowRecommendationsProvider, &vodSeriesCanonicalCatalogProvider, &matchTmdbShowsToCatalogAsync);
}

} // namespace orvanel
