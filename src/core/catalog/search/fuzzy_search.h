#pragma once

// One fuzzy matcher for every search box of the catalog. It forgives case, accents,
// punctuation, word order and small typing errors, scores each hit from 0 to 1 and keeps the
// hits scoring at least 0.4, best first. A cheap pass (equality, prefix and substring tests)
// scores every title; an edit-distance pass runs only over the first 120 plausible candidates,
// and only when the cheap pass fell short of the limit.
//
// Catalog-sized lists are searched through `FuzzyIndex`, which holds the normalised texts (and
// a character mask per text that lets the substring tests skip texts that cannot match) so that
// a query touches no text twice and allocates nothing per title.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvanel {

inline constexpr double kFuzzyMinScore = 0.4;
inline constexpr int kFuzzyTypoBudget = 120;
inline constexpr int kFuzzyMemoizerLimit = 600;
inline constexpr int kNormalizedTextCacheLimit = 20000;

template<typename T> struct SearchResult {
    T item;
    double score = 0.0;
    bool operator==(const SearchResult &) const = default;
};

struct IndexedScore {
    qsizetype index = 0;
    double score = 0.0;
    bool operator==(const IndexedScore &) const = default;
};

// Lower-cased, trimmed, accents of the diacritics table removed, punctuation runs and white
// space runs each turned into one space.
QString normalize(QStringView text);
QString removeDiacritics(QStringView text);

// `normalize` through the per-thread cache (keyed by the untrimmed text). A cache holding
// 20,000 entries or more is emptied before the next new entry.
QString _normalizeCached(const QString &text);
qsizetype _normalizedTextCacheSize();
void _clearNormalizedTextCache();

double _fastScoreNormalized(QStringView q, QStringView t);
bool _isPotentialTypoCandidate(QStringView q, QStringView t);
double _slowScoreNormalized(QStringView q, QStringView t);
int _levenshtein(QStringView a, QStringView b);

// Normalised texts prepared for repeated queries. An empty text never matches.
class FuzzyIndex {
public:
    FuzzyIndex() = default;
    // Texts already normalised, used unchanged.
    static FuzzyIndex fromNormalized(QStringList normalizedTexts);
    // Raw texts: blank ones never match, the others are normalised once here.
    static FuzzyIndex fromRaw(const QStringList &rawTexts);

    void reserve(qsizetype n);
    void appendNormalized(QString normalizedText);
    void appendRaw(const QString &rawText);

    qsizetype size() const { return static_cast<qsizetype>(m_texts.size()); }
    const QString &text(qsizetype i) const { return m_texts[static_cast<size_t>(i)]; }

    // The fuzzy filter over these texts for an already normalised query, best first (equal
    // scores by index), at most `limit` long.
    QList<IndexedScore> search(QStringView normalizedQuery, int limit, double minScore = kFuzzyMinScore,
        int maxTypoCandidates = kFuzzyTypoBudget) const;

    // How many edit distances the last search on this thread computed (the typo pass's cost).
    static int lastTypoCandidatesScored();

private:
    std::vector<QString> m_texts;
    std::vector<std::uint64_t> m_masks;
};

// Raw text -> score for every item of `items`, best first, at most `limit` long.
QList<IndexedScore> fuzzyFilterIndexes(
    const QString &query, qsizetype count, const std::function<QString(qsizetype)> &textAt, int limit);

template<typename T, typename TextFn>
QList<SearchResult<T>> fuzzyFilter(const QString &query, const QList<T> &items, TextFn textOf, int limit)
{
    const QList<IndexedScore> hits = fuzzyFilterIndexes(
        query, items.size(), [&](qsizetype i) -> QString { return textOf(items[i]); }, limit);
    QList<SearchResult<T>> results;
    results.reserve(hits.size());
    for (const IndexedScore &hit : hits)
        results.append(SearchResult<T> {items[hit.index], hit.score});
    return results;
}

// The same over texts normalised beforehand (the search index's "st"): the query goes through
// `normalize` without the cache; an empty text is skipped.
QList<IndexedScore> fuzzyFilterPrenormalized(const QString &query, const QStringList &normalizedTexts, int limit);

// Remembers its last call: the same list (same shared data), the same normalised query and the
// default settings answer the previous result list itself.
template<typename T> class FuzzySearchMemoizer {
public:
    using TextFn = std::function<QString(const T &)>;
    explicit FuzzySearchMemoizer(TextFn textOf) : m_textOf(std::move(textOf)) { }

    QList<SearchResult<T>> filter(const QString &query, const QList<T> &items)
    {
        const QString q = _normalizeCached(query);
        if (m_hasLast && m_lastItems.constData() == items.constData() && m_lastItems.size() == items.size()
            && q == m_lastQuery && m_lastMinScore == kFuzzyMinScore && m_lastLimit == kFuzzyMemoizerLimit
            && m_lastTypoBudget == kFuzzyTypoBudget)
            return m_lastResult;
        QList<SearchResult<T>> result = fuzzyFilter(query, items, m_textOf, kFuzzyMemoizerLimit);
        // Holding the list keeps its buffer alive, so a later list cannot reuse its address.
        m_lastItems = items;
        m_lastQuery = q;
        m_lastMinScore = kFuzzyMinScore;
        m_lastLimit = kFuzzyMemoizerLimit;
        m_lastTypoBudget = kFuzzyTypoBudget;
        m_lastResult = result;
        m_hasLast = true;
        return result;
    }

private:
    TextFn m_textOf;
    bool m_hasLast = false;
    QList<T> m_lastItems;
    QString m_lastQuery;
    double m_lastMinScore = 0.0;
    int m_lastLimit = 0;
    int m_lastTypoBudget = 0;
    QList<SearchResult<T>> m_lastResult;
};

} // namespace orvanel
