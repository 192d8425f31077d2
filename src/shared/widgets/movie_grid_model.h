#pragma once

// The movie grid's rows and its layout rule. The rows are the shared list the screen shows;
// each tile reads its movie by row through its own state (`MovieTileState`).

#include "core/models/movie.h"
#include "core/utils/keyed_list_model.h"
#include "shared/widgets/card_generation.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

namespace movie_grid {
inline constexpr double kMaxCellExtent = 200;
inline constexpr double kColumnSpacing = 14;
inline constexpr double kRowSpacing = 18;
inline constexpr double kAspectRatio = 0.56; // width : height
inline constexpr double kSideMargin = 28;
inline constexpr double kStickyInset = 194;
inline constexpr double kTopMargin = kStickyInset + 14;
inline constexpr double kBottomMargin = 28;
} // namespace movie_grid

struct MovieGridMetrics {
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
};

// Columns = ceil(width / (200 + 14)), at least 1; the cells share the width less the spacing.
MovieGridMetrics movieGridMetrics(double availableWidth);
// The decode width of a poster: its widest layout width times the pixel ratio, rounded and
// clamped to 1..4096; an unbounded, NaN, zero or negative width gives 1.
int _cacheWidthFor(double maxWidth, double devicePixelRatio);

class MovieGridModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the movies screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Role { streamId = Qt::UserRole + 1, name };

    explicit MovieGridModel(QObject *parent = nullptr) : KeyedListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_movies.size()); }
    const QList<Movie> &movies() const { return m_movies; }
    const Movie *movieAt(int row) const;
    // Replaces the rows by ranges (a reset only for a list sharing no end with the old one),
    // unless it is the same list (same shared data).
    void setMovies(const QList<Movie> &movies);
    // The catalog generation the rows were handed over in; the tiles open only in it.
    CardGeneration generation() const { return m_generation; }
    void setGeneration(CardGeneration generation) { m_generation = generation; }

    Q_INVOKABLE double columnsFor(double availableWidth) const { return movieGridMetrics(availableWidth).columns; }
    Q_INVOKABLE double cellWidthFor(double availableWidth) const { return movieGridMetrics(availableWidth).cellWidth; }
    Q_INVOKABLE int cacheWidthFor(double maxWidth, double devicePixelRatio) const
    {
        return _cacheWidthFor(maxWidth, devicePixelRatio);
    }

Q_SIGNALS:
    void countChanged();
    // Rows were replaced (tiles read their movie again).
    void moviesReplaced();

private:
    QList<Movie> m_movies;
    CardGeneration m_generation;
};

} // namespace orvanel
