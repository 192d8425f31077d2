#pragma once

// The other catalog copies of a series (another language, quality or category): the variant
// index when the catalog build wrote one, else title matching over the raw series as a catalog
// job ("alt_sources_series"). Never the series itself; catalog order on the title road, the
// group's order on the index road.

#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/series.h"
#include "core/models/title_identity.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

struct AlternativeSeriesSource {
    Series series;
    NormalizedTitle title;
    bool operator==(const AlternativeSeriesSource &) const = default;
};

struct AltSeriesCatalogRow {
    QString name;
    std::int64_t seriesId = 0;
    std::optional<QString> year;
};
struct AltSeriesMatchInput {
    std::shared_ptr<const QList<AltSeriesCatalogRow>> catalog;
    std::int64_t seriesId = 0;
    QString targetName;
    std::optional<QString> targetYear;
};
struct AltSeriesMatch {
    QString cleanTitle;
    std::optional<QString> extractedYear;
    std::int64_t seriesId = 0;
    QStringList tags;
    bool operator==(const AltSeriesMatch &) const = default;
};

QList<AltSeriesMatch> _matchAlternativeSeriesSourcesCompute(const AltSeriesMatchInput &input);
QCoro::Task<QList<AltSeriesCatalogRow>> _alternativeSeriesCatalogPayload(QList<Series> series);
// Later series of an equal id win; yields every 750 series.
QCoro::Task<QHash<std::int64_t, Series>> _seriesByIdCooperatively(QList<Series> series);
// The group's copies in its order; none for a group under two (no title matching then).
QList<AlternativeSeriesSource> _alternativeSeriesSourcesFromGroup(
    const QList<std::int64_t> &groupIds, std::int64_t seriesId, const QHash<std::int64_t, Series> &byId);

using AlternativeSeriesSourcesProvider = CatalogViewProvider<QList<AlternativeSeriesSource>>;

// One per show (playlist and series id), kept for the scope's life; follows the raw series, the
// variant index and the open playlist. The copies are the open catalog's: a show of another
// playlist has none (an empty list).
AlternativeSeriesSourcesProvider *alternativeSeriesSourcesProvider(Scope &scope, const TitleIdentity &show);
// A bare series id would name the open catalog's show of that id, whichever show is on screen.
AlternativeSeriesSourcesProvider *alternativeSeriesSourcesProvider(Scope &, std::int64_t) = delete;

} // namespace orvanel
