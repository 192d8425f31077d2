/*
 * Looks up a suggested title on TMDB and returns the names found there that the suggestion does
 * not already carry. A call first tries a memo keyed by kind, title, year and locale; on a miss it
 * searches, checks the year, filters the names by comparison key and stores the list. The searches
 * and the memo sit in one shared state that a running lookup holds too, so it can finish after its
 * resolver is gone.
 */
#include "core/ai_search/ai_tmdb_title_resolver.h"

#include "core/ai_search/ai_catalog_matcher.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/catalog/title_normalizer.h"

#include <QSet>

namespace orvanel {

namespace {

QString comparisonKey(const QString &title)
{
    return normalizeForComparison(normalizeVodTitle(title).title);
}

// The date's year within one of the suggested year.
bool yearAgrees(const std::optional<QString> &date, int year)
{
    if (!date)
        return false;
    // Only the part before the first dash is read: "2019-12-30" gives 2019 and agrees with 2020,
    // but not with 2021. Text that is not a number counts as no match.
    bool ok = false;
    const int dateYear = date->section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
    return ok && std::abs(dateYear - year) <= 1;
}

} // namespace

AiTmdbTitleSearch AiTmdbTitleSearch::over(std::shared_ptr<const TmdbService> service)
{
    AiTmdbTitleSearch search;
    search.movie = [service](QString title, QString yearText, QString language) {
        return service->searchMovie(title, yearText, language);
    };
    search.show = [service](QString title) { return service->searchShow(title); };
    return search;
}

AiTmdbTitleResolver::AiTmdbTitleResolver(AiTmdbTitleSearch search)
    : m_state(std::make_shared<State>(State {std::move(search), {}}))
{
}

QCoro::Task<QStringList> AiTmdbTitleResolver::extraTitles(AiSuggestion suggestion, QString locale)
{
    return resolve(m_state, std::move(suggestion), std::move(locale));
}

QCoro::Task<QStringList> AiTmdbTitleResolver::resolve(
    std::shared_ptr<State> state, AiSuggestion suggestion, QString locale)
{
    const bool movie = suggestion.kind == AiSuggestionKind::movie;
    const QString memoKey = (movie ? QStringLiteral("movie") : QStringLiteral("series")) + u'|'
        + suggestion.originalTitle.toLower() + u'|' + QString::number(suggestion.year) + u'|' + locale;
    if (const auto it = state->memo.constFind(memoKey); it != state->memo.constEnd())
        co_return *it;

    QStringList candidates;
    try {
        if (movie) {
            auto task = state->search.movie(suggestion.originalTitle, QString::number(suggestion.year), locale);
            const std::optional<TmdbMovie> found = co_await std::move(task);
            if (found && yearAgrees(found->releaseDate, suggestion.year)) {
                candidates.append(found->title);
                if (found->originalTitle)
                    candidates.append(*found->originalTitle);
            }
        } else {
            // This search takes no year, so the check below is what rejects a namesake from
            // another period.
            auto task = state->search.show(suggestion.originalTitle);
            const std::optional<TmdbShow> found = co_await std::move(task);
            if (found && yearAgrees(found->firstAirDate, suggestion.year))
                candidates.append(found->name);
        }
    } catch (...) {
        // Remembered as no other titles, like any answer.
        candidates.clear();
    }

    const QStringList ownKeys = aiSuggestionLookupKeys(suggestion);
    // Seeding the set with the suggestion's own keys drops both kinds of repeat: when a movie's
    // title and original title share a key, only the first stays.
    QSet<QString> taken(ownKeys.cbegin(), ownKeys.cend());
    QStringList titles;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString title = candidate.trimmed();
        if (title.isEmpty())
            continue;
        const QString key = comparisonKey(title);
        if (key.isEmpty() || taken.contains(key))
            continue;
        taken.insert(key);
        titles.append(title);
    }
    // A full memo is emptied in one go, so the 501st answer is stored alone. Two lookups of one
    // key running together can both reach TMDB, since the answer is stored only at the end.
    if (state->memo.size() >= kMemoCapacity)
        state->memo.clear();
    state->memo.insert(memoKey, titles);
    co_return titles;
}

} // namespace orvanel
