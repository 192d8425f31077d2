/*
 * Exposes a shared series list as rows and computes the grid's cell sizes and cover decode widths.
 * setSeries swaps the whole list inside a model reset, then tells the tiles to read their rows
 * again.
 */
#include "series_grid_model.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

SeriesGridMetrics seriesGridMetrics(double availableWidth)
{
    using namespace series_grid;
    const double width = std::isfinite(availableWidth) ? std::max(0.0, availableWidth) : 0.0;
    SeriesGridMetrics metrics;
    // Rounding up keeps cells within 200 wide: 1000 / 214 gives 5 columns, each (1000 - 56) / 5 =
    // 188.8 wide and about 363 high. Width 0 still gives one column, which avoids dividing by
    // zero.
    metrics.columns = std::max(1, static_cast<int>(std::ceil(width / (kMaxCellExtent + kColumnSpacing))));
    metrics.cellWidth = std::max(0.0, (width - kColumnSpacing * (metrics.columns - 1)) / metrics.columns);
    metrics.cellHeight = metrics.cellWidth / kAspectRatio;
    return metrics;
}

int seriesCoverCacheWidth(double maxWidth, double devicePixelRatio)
{
    const double width = std::isfinite(maxWidth) && maxWidth > 0.0 ? maxWidth : 220.0;
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    // Clamped while still a double, so a huge product cannot overflow the int.
    return static_cast<int>(std::clamp(std::round(width * ratio), 1.0, 4096.0));
}

int SeriesGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SeriesGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Series &series = m_series[index.row()];
    switch (static_cast<Role>(role)) {
    case Role::seriesId:
        return QVariant::fromValue<qint64>(series.seriesId);
    case Role::name:
        return series.name;
    }
    return {};
}

QHash<int, QByteArray> SeriesGridModel::roleNames() const
{
    return {{static_cast<int>(Role::seriesId), "seriesId"}, {static_cast<int>(Role::name), "name"}};
}

const Series *SeriesGridModel::seriesAt(int row) const
{
    // The pointer refers into m_series and must not be kept across setSeries.
    return row >= 0 && row < m_series.size() ? &m_series[row] : nullptr;
}

void SeriesGridModel::setSeries(const QList<Series> &series)
{
    // Compares the shared buffer, not the contents: an equal list with its own storage still
    // resets the model.
    if (series.constData() == m_series.constData() && series.size() == m_series.size())
        return;
    const int before = count();
    beginResetModel();
    m_series = series;
    endResetModel();
    Q_EMIT seriesReplaced();
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvanel
