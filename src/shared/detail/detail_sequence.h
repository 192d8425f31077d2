#pragma once

// The ordered titles a detail dialog steps through: the list the opened title was shown in,
// copied when the dialog opens, and the position that was tapped.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>

#include <optional>

namespace orvanel {

struct MovieDetailSequence {
    QList<Movie> items;
    int initialIndex = 0; // a hint: the list may have been rebuilt since

    // `initialIndex` when that item has the movie's stream id, else its first position, else -1.
    int indexOf(const Movie &movie) const;
    std::optional<Movie> nextOf(const Movie &movie) const;
    std::optional<Movie> previousOf(const Movie &movie) const;
};

struct SeriesDetailSequence {
    QList<Series> items;
    int initialIndex = 0;

    int indexOf(const Series &series) const;
    std::optional<Series> nextOf(const Series &series) const;
    std::optional<Series> previousOf(const Series &series) const;
};

} // namespace orvanel
