/*
 * Finds the catalog movies and series that a person is credited in on TMDB. The provider at the
 * end asks for the credits, waits for both catalog lists and passes everything to the matching
 * coroutine. That coroutine reduces each title to a normalized key, an id and a year, has the
 * comparison done through the catalog gate, and turns the matched ids back into full titles.
 * Movies and series are matched apart, and an id taken by one credit is not given to a later one
 * of the same kind.
 */
#include "core/media/person/person_catalog.h"

#include "core/api/tmdb/tmdb_providers.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/text.h"

#include <QHash>
#include <QMetaType>
#include <QSet>

namespace orvanel {

namespace {

constexpr int kYieldEvery = 500;
// A first-word bucket with more entries than this is skipped, and the scan of the whole list
// decides instead.
constexpr qsizetype kFirstWordBucketLimit = 600;

// Tested against the first token only, never stripped from a title: "the matrix" yields "the" and
// so gets no first-word bucket, rather than one under "matrix".
const QSet<QString> kStopWords = {QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an"),
    QStringLiteral("le"), QStringLiteral("la"), QStringLiteral("les"), QStringLiteral("un"), QStringLiteral("une"),
    QStringLiteral("des"), QStringLiteral("de"), QStringLiteral("el"), QStringLiteral("los"), QStringLiteral("las"),
    QStringLiteral("der"), QStringLiteral("die"), QStringLiteral("das")};

// Gives the first word of two or more characters, so "x men" yields "men"; empty when the key has
// no such word.
QString _firstSignificantToken(const QString &key)
{
    for (const auto &word : key.split(u' ')) {
        if (word.size() >= 2)
            return word;
    }
    return {};
}

// A missing key and a value that is not a string both give an empty string; numbers are not
// converted.
QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Looks up entries by whole key and by first word. It holds positions into a list it does not own,
// so that list must outlive the index and stay unchanged. With a null list, nothing matches.
struct EntryIndex {
    const QList<PersonCatalogEntry> *all = nullptr;
    QHash<QString, QList<int>> byKey;
    QHash<QString, QList<int>> byFirstWord;

    explicit EntryIndex(const QList<PersonCatalogEntry> *entries) : all(entries)
    {
        if (!all)
            return;
        for (int i = 0; i < all->size(); ++i) {
            const QString &k = all->at(i).k;
            if (k.isEmpty())
                continue;
            // Positions are appended in list order, so among entries with the same key the earlier
            // one is tried first.
            byKey[k].append(i);
            const QString first = _firstSignificantToken(k);
            if (!first.isEmpty() && !kStopWords.contains(first))
                byFirstWord[first].append(i);
        }
    }

    // The first candidate not taken yet that is the same film.
    std::optional<std::int64_t> tryCandidates(const QList<int> &candidates, const QString &key,
        const std::optional<QString> &year, QSet<std::int64_t> &taken) const
    {
        for (int i : candidates) {
            const PersonCatalogEntry &e = all->at(i);
            // Copies of one film under different ids can each be taken once: if entries 10 and 11
            // both fit, the first credit gets 10 and a second credit for the same title gets 11.
            if (taken.contains(e.id))
                continue;
            if (titlesRepresentSameFilm(key, e.k, year, e.year)) {
                taken.insert(e.id);
                return e.id;
            }
        }
        return std::nullopt;
    }

    // Tries the narrowest candidates first: equal key, then same first word, then the whole list.
    // A step whose candidates are all taken or rejected falls through to the next.
    std::optional<std::int64_t> match(
        const QString &key, const std::optional<QString> &year, QSet<std::int64_t> &taken) const
    {
        if (!all)
            return std::nullopt;
        if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
            if (auto id = tryCandidates(*it, key, year, taken))
                return id;
        }
        // This must stay the same test as in the constructor, which makes no bucket for stop
        // words.
        const QString first = _firstSignificantToken(key);
        if (!first.isEmpty() && !kStopWords.contains(first)) {
            const auto bucket = byFirstWord.constFind(first);
            if (bucket != byFirstWord.constEnd() && !bucket->isEmpty() && bucket->size() <= kFirstWordBucketLimit) {
                if (auto id = tryCandidates(*bucket, key, year, taken))
                    return id;
            }
        }
        // Reaches entries whose first word differs from the credit's. A credit that matches
        // nothing pays for a pass over the whole list.
        QList<int> every;
        every.reserve(all->size());
        for (int i = 0; i < all->size(); ++i) {
            if (!all->at(i).k.isEmpty())
                every.append(i);
        }
        return tryCandidates(every, key, year, taken);
    }
};

// Takes the list by value because the coroutine suspends between batches and must keep its items
// alive meanwhile.
template<typename T, typename Key> QCoro::Task<QList<PersonCatalogEntry>> entriesOf(QList<T> items, Key idOf)
{
    QList<PersonCatalogEntry> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const T &item = items.at(i);
        const NormalizedTitle normalized = normalizeVodTitle(item.name);
        // A year found in the name wins over the item's own field: with 1999 from the name and
        // 2000 in the field, the entry gets 1999.
        out.append(
            {normalizeForComparison(normalized.title), idOf(item), normalized.year ? normalized.year : item.year});
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

} // namespace

// Credits are served in the order given, so an earlier credit has first claim on an entry, and the
// ids come out in credit order.
PersonCatalogMatchIds matchCreditsToStreamIds(const PersonCatalogMatchInput &input)
{
    PersonCatalogMatchIds out;
    const EntryIndex movies(input.movies.get());
    const EntryIndex series(input.series.get());
    // Kept apart because a movie and a series may carry the same number as id.
    QSet<std::int64_t> takenMovies;
    QSet<std::int64_t> takenSeries;
    for (const QVariantMap &credit : input.credits) {
        const QString type = textOf(credit, "media_type");
        QString title = trimUnicode(textOf(credit, "title"));
        if (title.isEmpty())
            title = trimUnicode(textOf(credit, "name"));
        if (title.isEmpty())
            continue;
        // A release date too short to hold a year gives way to the first air date; "1999-03-31"
        // becomes "1999". With neither, the match runs without a year.
        QString date = textOf(credit, "release_date");
        if (date.size() < 4)
            date = textOf(credit, "first_air_date");
        const std::optional<QString> year = date.size() >= 4 ? std::optional<QString>(date.left(4)) : std::nullopt;
        const QString key = normalizeForComparison(title);
        // Credits of any other media type are dropped.
        if (type == u"movie") {
            if (const auto id = movies.match(key, year, takenMovies))
                out.movieStreamIds.append(*id);
        } else if (type == u"tv") {
            if (const auto id = series.match(key, year, takenSeries))
                out.seriesStreamIds.append(*id);
        }
    }
    return out;
}

PersonCatalogMatchIds personCatalogMatchCompute(const PersonCatalogMatchInput &input)
{
    return matchCreditsToStreamIds(input);
}

QCoro::Task<QList<PersonCatalogEntry>> catalogMovieEntriesAsync(QList<Movie> movies)
{
    auto building = entriesOf(std::move(movies), [](const Movie &m) { return m.streamId; });
    co_return co_await std::move(building);
}

QCoro::Task<QList<PersonCatalogEntry>> catalogSeriesEntriesAsync(QList<Series> series)
{
    auto building = entriesOf(std::move(series), [](const Series &s) { return s.seriesId; });
    co_return co_await std::move(building);
}

QCoro::Task<PersonCatalogMatches> matchCatalogToPersonCreditsAsync(
    QList<Movie> movies, QList<Series> series, QList<QVariantMap> credits)
{
    // The lists are copied, not moved, because they are read again below to turn ids into titles.
    auto movieEntries = catalogMovieEntriesAsync(movies);
    auto movieList = co_await std::move(movieEntries);
    auto seriesEntries = catalogSeriesEntriesAsync(series);
    auto seriesList = co_await std::move(seriesEntries);
    PersonCatalogMatchInput input {std::move(credits),
        std::make_shared<const QList<PersonCatalogEntry>>(std::move(movieList)),
        std::make_shared<const QList<PersonCatalogEntry>>(std::move(seriesList))};
    auto matching = gatedCatalogCompute(&personCatalogMatchCompute, std::move(input), QStringLiteral("person_match"));
    const PersonCatalogMatchIds ids = co_await std::move(matching);
    QHash<std::int64_t, qsizetype> movieAt;
    for (qsizetype i = 0; i < movies.size(); ++i) {
        // If an id occurs twice, the later position replaces the earlier one.
        movieAt.insert(movies.at(i).streamId, i);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    QHash<std::int64_t, qsizetype> seriesAt;
    for (qsizetype i = 0; i < series.size(); ++i) {
        seriesAt.insert(series.at(i).seriesId, i);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    PersonCatalogMatches out;
    // Walks the ids rather than the catalog, so the result keeps the order of the credits.
    for (const std::int64_t id : ids.movieStreamIds) {
        if (const auto it = movieAt.constFind(id); it != movieAt.constEnd())
            out.movies.append(movies.at(*it));
    }
    for (const std::int64_t id : ids.seriesStreamIds) {
        if (const auto it = seriesAt.constFind(id); it != seriesAt.constEnd())
            out.series.append(series.at(*it));
    }
    co_return out;
}

PersonCatalogMatchesProvider *personCatalogMatchesProvider(Scope &scope, std::int64_t personId, const QString &name)
{
    // The credits are requested by id alone; the name only enters the key.
    const QString key = QStringLiteral("personCatalogMatchesProvider|") + QString::number(personId) + u'|' + name;
    return scopedComputedProvider<PersonCatalogMatchesProvider>(scope, key, [personId](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        auto *provider = new PersonCatalogMatchesProvider(
            [scopePtr, personId]() -> QCoro::Task<PersonCatalogMatches> {
                // The scope may be destroyed while the loader is suspended, so the guarded pointer
                // is tested here and again after the credits arrive. A scope gone by then gives an
                // empty result, as do empty credits, without reading the catalog.
                if (!scopePtr)
                    throw OperationCancelled();
                auto asking = tmdbServiceProvider(*scopePtr)->service()->getPersonCombinedCredits(personId);
                QList<QVariantMap> credits = co_await std::move(asking);
                if (credits.isEmpty() || !scopePtr)
                    co_return PersonCatalogMatches {};
                // Read, not watched: the page keeps its matches while the catalog changes.
                auto moviesWait = awaitProviderValue<QList<Movie>>(allMoviesProvider(*scopePtr));
                // Both waits are created before either is awaited, so the scope is not touched
                // again after the last test.
                auto seriesWait = awaitProviderValue<QList<Series>>(allSeriesProvider(*scopePtr));
                QList<Movie> movies = co_await std::move(moviesWait);
                QList<Series> series = co_await std::move(seriesWait);
                auto matching
                    = matchCatalogToPersonCreditsAsync(std::move(movies), std::move(series), std::move(credits));
                co_return co_await std::move(matching);
            },
            &owner, Clock::system(), false);
        provider->watch(tmdbServiceProvider(owner), &TmdbServiceHolder::changed);
        provider->refresh();
        return provider;
    });
}

} // namespace orvanel
