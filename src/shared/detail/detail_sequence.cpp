/*
 * Finds the neighbours of a title by its id, with one search shared by the movie and series lists.
 * The position is looked up anew on each call, so the caller keeps only the current title and no
 * index.
 */
#include "detail_sequence.h"

namespace orvanel {

namespace {

template<typename Item, typename IdOf> int _indexIn(const QList<Item> &items, int initialIndex, qint64 id, IdOf idOf)
{
    // Checking the hint first also settles duplicates: with ids 7, 9, 7 and hint 2, id 7 gives 2,
    // where the search alone would give 0.
    if (initialIndex >= 0 && initialIndex < items.size() && idOf(items.at(initialIndex)) == id)
        return initialIndex;
    for (int i = 0; i < items.size(); ++i) {
        if (idOf(items.at(i)) == id)
            return i;
    }
    return -1;
}

qint64 _movieId(const Movie &movie)
{
    return movie.streamId;
}
qint64 _seriesId(const Series &series)
{
    return series.seriesId;
}

} // namespace

int MovieDetailSequence::indexOf(const Movie &movie) const
{
    return _indexIn(items, initialIndex, movie.streamId, _movieId);
}

std::optional<Movie> MovieDetailSequence::nextOf(const Movie &movie) const
{
    const int i = indexOf(movie);
    // Without the test for -1, an unknown title would get item 0 as its next.
    if (i < 0 || i >= items.size() - 1)
        return std::nullopt;
    return items.at(i + 1);
}

std::optional<Movie> MovieDetailSequence::previousOf(const Movie &movie) const
{
    const int i = indexOf(movie);
    // Rules out both the first item (0) and an unknown title (-1).
    if (i < 1)
        return std::nullopt;
    return items.at(i - 1);
}

int SeriesDetailSequence::indexOf(const Series &series) const
{
    return _indexIn(items, initialIndex, series.seriesId, _seriesId);
}

std::optional<Series> SeriesDetailSequence::nextOf(const Series &series) const
{
    const int i = indexOf(series);
    if (i < 0 || i >= items.size() - 1)
        return std::nullopt;
    return items.at(i + 1);
}

std::optional<Series> SeriesDetailSequence::previousOf(const Series &series) const
{
    const int i = indexOf(series);
    if (i < 1)
        return std::nullopt;
    return items.at(i - 1);
}

} // namespace orvanel
