/*
 * Holds the movie grid's rows and computes its cell sizes and poster decode widths. setMovies
 * compares the old and new stream ids through replaceRows, then tells the tiles to read their
 * movies again. The layout functions use no model state.
 */
#include "movie_grid_model.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

QList<std::int64_t> streamIdsOf(const QList<Movie> &movies)
{
    QList<std::int64_t> ids;
    ids.reserve(movies.size());
    for (const Movie &movie : movies)
        ids.append(movie.streamId);
    return ids;
}

} // namespace

MovieGridMetrics movieGridMetrics(double availableWidth)
{
    using namespace movie_grid;
    const double width = std::isfinite(availableWidth) ? std::max(0.0, availableWidth) : 0.0;
    MovieGridMetrics metrics;
    // For a width of 1000, 1000 / 214 is about 4.67, so 5 columns; four gaps take 56, leaving
    // cells 188.8 wide and about 337 high.
    metrics.columns = std::max(1, static_cast<int>(std::ceil(width / (kMaxCellExtent + kColumnSpacing))));
    metrics.cellWidth = std::max(0.0, (width - kColumnSpacing * (metrics.columns - 1)) / metrics.columns);
    metrics.cellHeight = metrics.cellWidth / kAspectRatio;
    return metrics;
}

int _cacheWidthFor(double maxWidth, double devicePixelRatio)
{
    if (!std::isfinite(maxWidth) || !(maxWidth > 0.0))
        return 1;
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const double pixels = std::round(maxWidth * ratio);
    // Clamped while still a double, so a huge product cannot overflow the int; 188.8 at ratio 1.5
    // gives 283.
    return static_cast<int>(std::clamp(pixels, 1.0, 4096.0));
}

int MovieGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MovieGridModel::data(const QModelIndex &index, int role) const
{
    const Movie *movie = movieAt(index.row());
    if (!index.isValid() || !movie)
        return {};
    switch (static_cast<Role>(role)) {
    case Role::streamId:
        return QVariant::fromValue<qint64>(movie->streamId);
    case Role::name:
        return movie->name;
    }
    return {};
}

QHash<int, QByteArray> MovieGridModel::roleNames() const
{
    return {{static_cast<int>(Role::streamId), "streamId"}, {static_cast<int>(Role::name), "name"}};
}

const Movie *MovieGridModel::movieAt(int row) const
{
    // The pointer leads into m_movies, so use it before the next setMovies and do not keep it.
    return row >= 0 && row < m_movies.size() ? &m_movies[row] : nullptr;
}

void MovieGridModel::setMovies(const QList<Movie> &movies)
{
    // Copies of a QList share storage until one is modified, so equal pointer and size mean the
    // same list without comparing movies.
    if (movies.constData() == m_movies.constData() && movies.size() == m_movies.size())
        return;
    const int before = count();
    // Both id lists are built before the callback overwrites m_movies.
    replaceRows(streamIdsOf(m_movies), streamIdsOf(movies), [this, &movies] { m_movies = movies; });
    Q_EMIT moviesReplaced();
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvanel
