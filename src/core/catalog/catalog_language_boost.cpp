/*
 * Turns the language tags in a title's name into points and orders titles by them. Each title goes
 * through normalizeVodTitle(), its tags become an upper-case set, and that set is looked up in one
 * table by base language code. Search results use the points only to settle near-equal scores,
 * while the top picks for a language are sorted by points first. The movie and series functions
 * share two templates and differ only in how the id is read.
 */
#include "core/catalog/catalog_language_boost.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"
#include "core/values/catalog_profile_preferences.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanel {

namespace {

using TagPoints = QList<std::pair<QString, int>>;

// Points per tag under each base language code. Points of different tags add up: a title tagged VF
// and FRENCH gets 120 + 90 = 210 for "fr". Tags must be written in upper case here, because
// _tagSetFrom() upper-cases what they are compared with.
const QHash<QString, TagPoints> &boostTable()
{
    static const QHash<QString, TagPoints> table {
        {"fr", {{"VF", 120}, {"TRUEFRENCH", 110}, {"FR", 100}, {"FRENCH", 90}, {"VOSTFR", 45}}},
        {"en", {{"EN", 100}, {"ENGLISH", 100}, {"VO", 35}}},
        {"es", {{"ES", 100}, {"SPANISH", 95}}},
        {"de", {{"DE", 100}, {"GERMAN", 95}, {"DEUTSCH", 95}}},
        {"it", {{"IT", 100}, {"ITALIAN", 95}}},
        {"pt", {{"PT", 100}, {"PORTUGUESE", 95}}},
        {"nl", {{"NL", 100}}},
        {"pl", {{"PL", 100}}},
        {"ja", {{"JA", 100}}},
        {"ko", {{"KO", 100}}},
        {"zh", {{"ZH", 100}}},
        {"ru", {{"RU", 100}}},
        {"tr", {{"TR", 100}}},
        {"ar", {{"AR", 100}}},
    };
    return table;
}

const QString kMulti = QStringLiteral("MULTI");
constexpr int kMultiPoints = 25;
constexpr double kNearEqualScores = 0.035;
constexpr int kTopPicks = 20;

template<typename T>
QList<SearchResult<T>> prioritizeByPreferredLanguages(
    const QList<SearchResult<T>> &results, const QStringList &preferredLanguageTags, std::int64_t (*idOf)(const T &))
{
    if (results.size() <= 1)
        return results;
    // The boost is worked out once per result, since normalizing the title inside the comparison
    // would repeat it many times. `result` points into the caller's list, which must stay
    // unchanged until the output is copied.
    struct Ranked {
        const SearchResult<T> *result = nullptr;
        int boost = 0;
        std::int64_t id = 0;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(results.size()));
    for (const SearchResult<T> &result : results)
        ranked.push_back(
            {&result, vodCatalogPreferredLanguageBoost(preferredLanguageTags, result.item.name), idOf(result.item)});
    // The comparison is not transitive (scores within 0.035 chain), so no standard sort may
    // take it; the merge sort stays within the list and ends whatever it answers.
    mergeSortBy<Ranked>(ranked, [](const Ranked &a, const Ranked &b) {
        // Compared rather than subtracted: the difference of two 64-bit ids need not fit an int.
        const int tieBreak = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
        return _compareFuzzyThenLanguageBoost(a.boost, b.boost, tieBreak, a.result->score, b.result->score);
    });
    QList<SearchResult<T>> out;
    out.reserve(results.size());
    for (const Ranked &r : ranked)
        out.append(*r.result);
    return out;
}

template<typename T>
QList<T> pickTopByCatalogLanguage(const QList<T> &items, const QString &language, std::int64_t (*idOf)(const T &))
{
    if (items.isEmpty())
        return {};
    const QString code = catalogLanguageBaseCode(language);
    struct Scored {
        qsizetype index;
        int score;
        std::int64_t id;
    };
    std::vector<Scored> scored;
    scored.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QSet<QString> tags = _tagSetFrom(normalizeVodTitle(items[i].name).tags);
        const int score = _languageSpecificBoost(code, tags) + (tags.contains(kMulti) ? kMultiPoints : 0);
        scored.push_back({i, score, idOf(items[i])});
    }
    // Only the best 20 are put in order; the rest of the list is left unsorted and dropped.
    const size_t keep = std::min(scored.size(), size_t(kTopPicks));
    std::partial_sort(
        scored.begin(), scored.begin() + std::ptrdiff_t(keep), scored.end(), [](const Scored &a, const Scored &b) {
            if (a.score != b.score)
                return a.score > b.score;
            if (a.id != b.id)
                return a.id < b.id;
            // partial_sort is not stable, so the position in the input settles equal score and id
            // and keeps the outcome the same on each run.
            return a.index < b.index;
        });
    QList<T> out;
    out.reserve(qsizetype(keep));
    for (size_t i = 0; i < keep; ++i)
        out.append(items[scored[i].index]);
    return out;
}

std::int64_t movieId(const Movie &m)
{
    return m.streamId;
}

std::int64_t seriesId(const Series &s)
{
    return s.seriesId;
}

} // namespace

QSet<QString> _tagSetFrom(const QStringList &tags)
{
    QSet<QString> set;
    set.reserve(tags.size());
    for (const QString &tag : tags)
        set.insert(tag.toUpper());
    return set;
}

// Adds up the points of the tags present; a code without a table row gives 0. MULTI is not counted
// here, so callers add it in their own way.
int _languageSpecificBoost(const QString &baseCode, const QSet<QString> &tagSet)
{
    const auto it = boostTable().constFind(baseCode);
    if (it == boostTable().constEnd())
        return 0;
    int points = 0;
    for (const auto &[tag, value] : it.value()) {
        if (tagSet.contains(tag))
            points += value;
    }
    return points;
}

// For a single language MULTI is added on top: FR and MULTI give 125 for "fr", MULTI alone gives
// 25.
int vodCatalogLanguageBoostFromTags(const QString &language, const QStringList &tags)
{
    const QSet<QString> tagSet = _tagSetFrom(tags);
    return _languageSpecificBoost(catalogLanguageBaseCode(language), tagSet)
        + (tagSet.contains(kMulti) ? kMultiPoints : 0);
}

int vodCatalogLanguageBoost(const QString &language, const QString &rawTitle)
{
    return vodCatalogLanguageBoostFromTags(language, normalizeVodTitle(rawTitle).tags);
}

// Keeps the order of preference, drops empty codes and keeps a repeated code at its first place.
// With nothing usable it falls back to English.
QStringList _preferredLanguageBaseCodes(const QStringList &preferredLanguageTags)
{
    QStringList codes;
    for (const QString &tag : preferredLanguageTags) {
        const QString code = catalogLanguageBaseCode(tag);
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    if (codes.isEmpty())
        codes.append(catalogLanguageBaseCode(QStringLiteral("en-US")));
    return codes;
}

// The place in the preference list outweighs the points: each place is worth 1000, and no table
// row adds up to more than 465. With "fr" then "en", a title tagged FR gets 100 + 2000 = 2100 and
// one tagged EN gets 100 + 1000 = 1100. The best language counts, not the sum. MULTI is only a
// floor of 25 for titles that match none of the languages.
int vodCatalogPreferredLanguageBoostFromTags(const QStringList &preferredLanguageTags, const QStringList &tags)
{
    const QSet<QString> tagSet = _tagSetFrom(tags);
    const QStringList codes = _preferredLanguageBaseCodes(preferredLanguageTags);
    const int n = int(codes.size());
    int result = tagSet.contains(kMulti) ? kMultiPoints : 0;
    for (int i = 0; i < n; ++i) {
        const int b = _languageSpecificBoost(codes[i], tagSet);
        // Without this test a title with no tag of the language would still collect the thousands
        // of its place.
        if (b > 0)
            result = std::max(result, b + (n - i) * 1000);
    }
    return result;
}

int vodCatalogPreferredLanguageBoost(const QStringList &preferredLanguageTags, const QString &rawTitle)
{
    return vodCatalogPreferredLanguageBoostFromTags(preferredLanguageTags, normalizeVodTitle(rawTitle).tags);
}

QString titleForCatalogSearch(const QString &rawTitle)
{
    const QString raw = trimUnicode(rawTitle);
    const QString cleaned = trimUnicode(normalizeVodTitle(rawTitle).title);
    if (!cleaned.isEmpty() && cleaned != raw)
        return cleaned + u' ' + raw;
    return raw;
}

// Closeness does not carry over: 0.90 and 0.87 are near-equal, so are 0.87 and 0.84, yet 0.90 and
// 0.84 are not. Sort with mergeSortBy(), never with a standard algorithm that needs a strict weak
// ordering.
int _compareFuzzyThenLanguageBoost(int boostA, int boostB, int tieBreak, double scoreA, double scoreB)
{
    if (std::abs(scoreA - scoreB) > kNearEqualScores)
        return scoreA > scoreB ? -1 : 1;
    if (boostA != boostB)
        return boostA > boostB ? -1 : 1;
    return tieBreak;
}

QList<SearchResult<Movie>> prioritizeMovieSearchByPreferredLanguages(
    const QList<SearchResult<Movie>> &results, const QStringList &preferredLanguageTags)
{
    return prioritizeByPreferredLanguages<Movie>(results, preferredLanguageTags, &movieId);
}

QList<SearchResult<Series>> prioritizeSeriesSearchByPreferredLanguages(
    const QList<SearchResult<Series>> &results, const QStringList &preferredLanguageTags)
{
    return prioritizeByPreferredLanguages<Series>(results, preferredLanguageTags, &seriesId);
}

QList<Movie> pickTopMoviesByCatalogLanguage(const QList<Movie> &movies, const QString &language)
{
    return pickTopByCatalogLanguage<Movie>(movies, language, &movieId);
}

QList<Series> pickTopSeriesByCatalogLanguage(const QList<Series> &series, const QString &language)
{
    return pickTopByCatalogLanguage<Series>(series, language, &seriesId);
}

} // namespace orvanel
