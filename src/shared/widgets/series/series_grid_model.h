#pragma once

// The series grid's rows and its layout rule. The rows are the shared list the screen shows;
// each tile reads its series by row through its own state (`SeriesTileState`).

#include "core/models/series.h"
#include "shared/widgets/card_generation.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

namespace series_grid {
inline constexpr double kMaxCellExtent = 200;
inline constexpr double kColumnSpacing = 14;
inline constexpr double kRowSpacing = 18;
inline constexpr double kAspectRatio = 0.52; // width : height
inline constexpr double kSideMargin = 28;
} // namespace series_grid

struct SeriesGridMetrics {
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
};

// Columns = ceil(width / (200 + 14)), at least 1; the cells share the width less the spacing.
SeriesGridMetrics seriesGridMetrics(double availableWidth);
// The decode width of a cover: its widest layout width times the pixel ratio, rounded and held
// to 1..4096; an unbounded, NaN, zero or negative width counts as 220.
int seriesCoverCacheWidth(double maxWidth, double devicePixelRatio);

class SeriesGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the series screens")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Role { seriesId = Qt::UserRole + 1, name };

    explicit SeriesGridModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_series.size()); }
    const QList<Series> &series() const { return m_series; }
    const Series *seriesAt(int row) const;
    // Replaces the rows unless it is the same list (same shared data).
    void setSeries(const QList<Series> &series);
    // The catalog generation the rows were handed over in; the tiles open only in it.
    CardGeneration generation() const { return m_generation; }
    void setGeneration(CardGeneration generation) { m_generation = generation; }

    Q_INVOKABLE double columnsFor(double availableWidth) const { return seriesGridMetrics(availableWidth).columns; }
    Q_INVOKABLE double cellWidthFor(double availableWidth) const { return seriesGridMetrics(availableWidth).cellWidth; }
    Q_INVOKABLE int cacheWidthFor(double maxWidth, double devicePixelRatio) const
    {
        return seriesCoverCacheWidth(maxWidth, devicePixelRatio);
    }

Q_SIGNALS:
    void countChanged();
    // Rows were replaced (tiles read their series again).
    void seriesReplaced();

private:
    QList<Series> m_series;
    CardGeneration m_generation;
};

} // namespace orvanel
