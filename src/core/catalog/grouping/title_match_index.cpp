/*
 * Matches outside titles to catalog items through a table of normalised entries filed by
 * comparison key, by word and by year. The three maps hold positions in one entry list that is
 * only appended to. A lookup goes from cheap to costly: an equal key, then a candidate set built
 * from shared words and the year, then the entries left over. The answer is a position in the
 * caller's list, which the movie and series indexes turn into a copy of the item they keep.
 */
#include "core/catalog/grouping/title_match_index.h"

#include "core/catalog/title_normalizer.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace orvanel {

namespace {

// Above this many word candidates the year narrows the candidate set instead of widening it.
constexpr qsizetype kYearWideningLimit = 600;

// Compares exactly, so it relies on lower-case words. Indexing and lookup both filter through it,
// so a stop word never links two titles.
bool isIndexStopWord(const QString &word)
{
    static const QSet<QString> stopWords = [] {
        QSet<QString> out;
        for (const char *w : {"the", "le", "la", "les", "un", "une", "des", "de", "du", "d", "l", "a", "an", "and",
                 "or", "of", "in", "on", "at", "to", "for"})
            out.insert(QString::fromLatin1(w));
        return out;
    }();
    return stopWords.contains(word);
}

// Pieces of at least 2 characters that are not stop words; a repeated word is listed again.
QStringList indexWords(const QString &key)
{
    QStringList out;
    for (const QString &word : key.split(u' ')) {
        if (word.size() >= 2 && !isIndexStopWord(word))
            out.append(word);
    }
    return out;
}

// Candidates keyed by item id, in insertion order; a later entry with the same id replaces the
// stored one and keeps its place.
class CandidateMap {
public:
    // After put(7, 0), put(9, 1), put(7, 2) the order is (7, 2), (9, 1): id 7 points to the newer
    // entry but is still tried first.
    void put(std::int64_t id, qsizetype entry)
    {
        const auto it = m_positions.constFind(id);
        if (it != m_positions.constEnd()) {
            m_order[*it].second = entry;
            return;
        }
        m_positions.insert(id, m_order.size());
        m_order.append({id, entry});
    }
    bool contains(std::int64_t id) const { return m_positions.contains(id); }
    qsizetype size() const { return m_order.size(); }
    template<typename Pred> void keepOnly(Pred keep)
    {
        // Dropping a candidate shifts those behind it, so the positions are rebuilt together with
        // the list.
        QList<std::pair<std::int64_t, qsizetype>> kept;
        m_positions.clear();
        for (const auto &candidate : std::as_const(m_order)) {
            if (keep(candidate.first)) {
                m_positions.insert(candidate.first, kept.size());
                kept.append(candidate);
            }
        }
        m_order = std::move(kept);
    }
    const QList<std::pair<std::int64_t, qsizetype>> &ordered() const { return m_order; }

private:
    QHash<std::int64_t, qsizetype> m_positions;
    QList<std::pair<std::int64_t, qsizetype>> m_order;
};

// The word set the title comparison uses: distinct pieces of two characters or more.
std::pair<quint64, qsizetype> wordSignature(const QString &key)
{
    QStringList seen;
    quint64 mask = 0;
    for (const QString &word : key.split(u' ')) {
        if (word.size() < 2 || seen.contains(word))
            continue;
        seen.append(word);
        // Two different words can share one of the 64 bits, so a common bit only suggests a common
        // word, while masks with no common bit prove there is none.
        mask |= quint64(1) << (qHash(word) & 63);
    }
    return {mask, seen.size()};
}

// False only when titlesRepresentSameFilm is certainly false for two different keys: the
// containment test needs lengths within 90% (the shorter at least 14 characters), and a word
// overlap of 0.82 needs a shared word and word counts within 82% of each other.
bool couldRepresentSameFilm(
    qsizetype lengthA, quint64 maskA, qsizetype wordsA, qsizetype lengthB, quint64 maskB, qsizetype wordsB)
{
    const auto ratio = [](qsizetype a, qsizetype b) {
        return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
    };
    // Lengths 14 and 15 give 0.93 and pass; 14 and 16 give 0.875 and go on to the word test.
    if (std::min(lengthA, lengthB) >= 14 && ratio(lengthA, lengthB) >= 0.9)
        return true;
    // The zero checks come first because ratio divides by the larger count. Four words against
    // five give 0.8 and are refused; five against six give 0.83.
    return wordsA > 0 && wordsB > 0 && (maskA & maskB) != 0 && ratio(wordsA, wordsB) >= 0.82;
}

} // namespace

namespace detail {

void TitleMatchTable::add(qsizetype item, std::int64_t id, const QString &name, const std::optional<QString> &itemYear)
{
    const NormalizedTitle normalized = normalizeVodTitle(name);
    // A year found in the name wins over the item's own year.
    TitleMatchEntry entry {
        item, id, normalizeForComparison(normalized.title), normalized.year ? normalized.year : itemYear};
    // Skipped items take no entry, so the two kinds of position can drift apart: if item 0 is
    // skipped, item 1 becomes entry 0. That is why each entry stores its item.
    if (entry.key.isEmpty())
        return;
    std::tie(entry.wordMask, entry.distinctWords) = wordSignature(entry.key);
    const qsizetype position = m_entries.size();
    if (!m_byKey.contains(entry.key))
        m_byKey.insert(entry.key, position);
    // Years are filed by their first four characters, so "2021-05-03" and "2021" land together;
    // shorter ones stay out of this map.
    if (entry.year && entry.year->size() >= 4)
        m_byYear[entry.year->left(4)].append(position);
    for (const QString &word : indexWords(entry.key))
        m_byWord[word].append(position);
    m_entries.append(std::move(entry));
}

std::optional<qsizetype> TitleMatchTable::find(const QString &key, const std::optional<QString> &year) const
{
    if (key.isEmpty())
        return std::nullopt;
    // An equal key is accepted without looking at the year; of several items with the same key,
    // the first added wins.
    if (const auto hit = m_byKey.constFind(key); hit != m_byKey.constEnd())
        return m_entries[*hit].item;

    CandidateMap candidates;
    for (const QString &word : indexWords(key)) {
        if (const auto list = m_byWord.constFind(word); list != m_byWord.constEnd()) {
            for (const qsizetype position : *list)
                candidates.put(m_entries[position].id, position);
        }
    }
    if (year && year->size() >= 4) {
        if (const auto list = m_byYear.constFind(year->left(4)); list != m_byYear.constEnd()) {
            // Up to 600 candidates, items of the same year join the set; from 601 on, only
            // candidates of that year stay. Those dropped are not lost, because the full scan
            // skips only ids still in the set.
            if (candidates.size() <= kYearWideningLimit) {
                for (const qsizetype position : *list)
                    candidates.put(m_entries[position].id, position);
            } else {
                QSet<std::int64_t> idsOfYear;
                idsOfYear.reserve(list->size());
                for (const qsizetype position : *list)
                    idsOfYear.insert(m_entries[position].id);
                candidates.keepOnly([&](std::int64_t id) { return idsOfYear.contains(id); });
            }
        }
    }

    // The first accepted candidate wins, not the closest; those sharing a word come before those
    // found by year alone.
    for (const auto &[id, position] : candidates.ordered()) {
        const TitleMatchEntry &entry = m_entries[position];
        if (titlesRepresentSameFilm(key, entry.key, year, entry.year))
            return entry.item;
    }
    // Full scan of the rest, paid only when no candidate matched.
    const auto [mask, words] = wordSignature(key);
    for (const TitleMatchEntry &entry : m_entries) {
        if (!couldRepresentSameFilm(key.size(), mask, words, entry.key.size(), entry.wordMask, entry.distinctWords))
            continue;
        if (!candidates.contains(entry.id) && titlesRepresentSameFilm(key, entry.key, year, entry.year))
            return entry.item;
    }
    return std::nullopt;
}

} // namespace detail

// The loop index is both the item number in the table and the place in m_movies, so the stored
// list must keep this order.
CatalogMovieTitleMatchIndex CatalogMovieTitleMatchIndex::fromMovies(const QList<Movie> &movies)
{
    CatalogMovieTitleMatchIndex index;
    index.m_movies = movies;
    for (qsizetype i = 0; i < movies.size(); ++i)
        index.m_table.add(i, movies[i].streamId, movies[i].name, movies[i].year);
    return index;
}

std::optional<Movie> CatalogMovieTitleMatchIndex::findMatch(
    const QString &comparisonKey, const std::optional<QString> &year) const
{
    const auto item = m_table.find(comparisonKey, year);
    if (!item)
        return std::nullopt;
    return m_movies[*item];
}

// Works as fromMovies does, with seriesId as the id that groups candidates.
CatalogSeriesTitleMatchIndex CatalogSeriesTitleMatchIndex::fromSeries(const QList<Series> &series)
{
    CatalogSeriesTitleMatchIndex index;
    index.m_series = series;
    for (qsizetype i = 0; i < series.size(); ++i)
        index.m_table.add(i, series[i].seriesId, series[i].name, series[i].year);
    return index;
}

std::optional<Series> CatalogSeriesTitleMatchIndex::findMatch(
    const QString &comparisonKey, const std::optional<QString> &year) const
{
    const auto item = m_table.find(comparisonKey, year);
    if (!item)
        return std::nullopt;
    return m_series[*item];
}

} // namespace orvanel
