#pragma once

// The open catalog's films and shows by id and by title key, so that a history entry is resolved
// with a few look-ups instead of a walk of the whole lists. Built once per catalog off the UI
// thread; answers exactly as resolveHistoryEntry does over the same lists.

#include "core/media/history/history_title_match.h"
#include "core/models/movie.h"
#include "core/models/series.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvanel {

class HistoryTitleIndex {
public:
    // One film (stream id) or show (series id) as the resolution reads it.
    struct Title {
        qint64 id = 0;
        QString name;
        std::optional<QString> year;
        std::optional<QString> containerExtension;
        std::optional<std::int64_t> tmdbId;
    };
    // One kind's titles in list order, the first of each id, and those of each comparison key
    // (ids above 0 only, in list order).
    struct Titles {
        QList<Title> titles;
        QHash<qint64, qsizetype> firstOfId;
        QHash<QString, QList<qsizetype>> byKey;
    };

    HistoryTitleIndex() = default;
    // Walks the lists once: a title key per name (the normaliser), nothing else.
    HistoryTitleIndex(const QList<Movie> &movies, const QList<Series> &series, QString generation);

    // The catalog generation the lists were read under.
    const QString &generation() const { return m_generation; }
    qsizetype size() const { return m_movies.titles.size() + m_series.titles.size(); }

    // The first film and show under each of the entries' ids, with what their TMDB names are
    // looked up by (name, year, TMDB id): a few lookups, no pass over the catalog.
    QHash<qint64, Movie> moviesUnder(const QList<QVariantMap> &entries) const;
    QHash<qint64, Series> seriesUnder(const QList<QVariantMap> &entries) const;

    // What resolveHistoryEntry(entry, movies, series, tmdbNames, openPlaylist) answers over the
    // indexed lists.
    std::optional<HistoryPlayItem> resolve(const QVariantMap &entry, const HistoryTmdbNames &tmdbNames = {},
        const std::optional<QString> &openPlaylist = std::nullopt) const;

private:
    Titles m_movies;
    Titles m_series;
    QString m_generation;
};

} // namespace orvanel
