#pragma once

// Finds, for a title coming from outside the catalog (a trending film or show) and its year,
// the catalog movie or series that represents the same work. Built once from the catalog, then
// immutable; lookups go through the exact key, then the items sharing an index word or the year,
// then, only when nothing matched, a scan of the remaining items.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

namespace detail {

struct TitleMatchEntry {
    qsizetype item = 0; // position in the indexed list
    std::int64_t id = 0; // streamId or seriesId
    QString key; // comparison key of the normalised name
    std::optional<QString> year;
    // What the full scan needs to pass over entries that cannot match without comparing them:
    // one bit per distinct word of two characters or more, and the number of such words.
    quint64 wordMask = 0;
    qsizetype distinctWords = 0;
};

// The shared body of the movie and series indexes; positions are entry positions.
class TitleMatchTable {
public:
    void add(qsizetype item, std::int64_t id, const QString &name, const std::optional<QString> &itemYear);
    // Position of the matching item in the indexed list, or none.
    std::optional<qsizetype> find(const QString &comparisonKey, const std::optional<QString> &year) const;
    qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, qsizetype> m_byKey; // first entry with that key
    QHash<QString, QList<qsizetype>> m_byWord;
    QHash<QString, QList<qsizetype>> m_byYear; // four-character year
    QList<TitleMatchEntry> m_entries; // catalog order
};

} // namespace detail

class CatalogMovieTitleMatchIndex {
public:
    static CatalogMovieTitleMatchIndex fromMovies(const QList<Movie> &movies);
    // `comparisonKey` is normalizeForComparison of the outside title; `year` its release year.
    std::optional<Movie> findMatch(const QString &comparisonKey, const std::optional<QString> &year) const;
    // Number of indexed movies (names that clean to nothing are left out).
    qsizetype size() const { return m_table.size(); }

private:
    QList<Movie> m_movies;
    detail::TitleMatchTable m_table;
};

class CatalogSeriesTitleMatchIndex {
public:
    static CatalogSeriesTitleMatchIndex fromSeries(const QList<Series> &series);
    std::optional<Series> findMatch(const QString &comparisonKey, const std::optional<QString> &year) const;
    qsizetype size() const { return m_table.size(); }

private:
    QList<Series> m_series;
    detail::TitleMatchTable m_table;
};

} // namespace orvanel
