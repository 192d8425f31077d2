#pragma once

// A cheap measure of how well one title suits a language, read only from the language tags
// its name carries: search results in the profile's languages move ahead of near-equal hits,
// the home screen picks titles for one language, and the search index lists each title under
// its cleaned and its raw form.

#include "core/catalog/search/fuzzy_search.h"
#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orvanel {

QSet<QString> _tagSetFrom(const QStringList &tags);
int _languageSpecificBoost(const QString &baseCode, const QSet<QString> &tagSet);

int vodCatalogLanguageBoostFromTags(const QString &language, const QStringList &tags);
int vodCatalogLanguageBoost(const QString &language, const QString &rawTitle);

QStringList _preferredLanguageBaseCodes(const QStringList &preferredLanguageTags);
int vodCatalogPreferredLanguageBoostFromTags(const QStringList &preferredLanguageTags, const QStringList &tags);
int vodCatalogPreferredLanguageBoost(const QStringList &preferredLanguageTags, const QString &rawTitle);

// The cleaned title, a space and the trimmed raw title when cleaning changed it; otherwise the
// trimmed raw title.
QString titleForCatalogSearch(const QString &rawTitle);

// Scores more than 0.035 apart keep score order; closer ones go by boost, then by tie-break.
int _compareFuzzyThenLanguageBoost(int boostA, int boostB, int tieBreak, double scoreA, double scoreB);

QList<SearchResult<Movie>> prioritizeMovieSearchByPreferredLanguages(
    const QList<SearchResult<Movie>> &results, const QStringList &preferredLanguageTags);
QList<SearchResult<Series>> prioritizeSeriesSearchByPreferredLanguages(
    const QList<SearchResult<Series>> &results, const QStringList &preferredLanguageTags);

QList<Movie> pickTopMoviesByCatalogLanguage(const QList<Movie> &movies, const QString &language);
QList<Series> pickTopSeriesByCatalogLanguage(const QList<Series> &series, const QString &language);

// A merge sort that needs no strict weak ordering from `compare` (negative: a first): it reads
// only inside the list and always ends, whatever the comparison answers. Stable for a sound
// comparison.
template<typename T> void mergeSortBy(std::vector<T> &items, const std::function<int(const T &, const T &)> &compare)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right)
                buffer[k++] = compare(items[j], items[i]) < 0 ? std::move(items[j++]) : std::move(items[i++]);
            while (i < mid)
                buffer[k++] = std::move(items[i++]);
            while (j < right)
                buffer[k++] = std::move(items[j++]);
        }
        items.swap(buffer);
    }
}

} // namespace orvanel
