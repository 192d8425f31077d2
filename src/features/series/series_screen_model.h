#pragma once

// The Series screen's state: the catalog screens' road (CatalogScreenModel) over the series
// providers, the series grid and the series search.

#include "core/catalog/search/fuzzy_search.h"
#include "core/models/category.h"
#include "core/models/series.h"
#include "core/search/home_search_service.h"
#include "core/utils/clock.h"
#include "shared/widgets/catalog_screen_model.h"
#include "shared/widgets/series/series_grid_model.h"
#include "shared/widgets/series/series_services.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogSearchWorker;

using SeriesScreenMode = CatalogScreenMode;

// The series the grid shows for a search, best first: the worker's rows (scores n, n - 1, ...)
// when a configuration is given and it answers; else the catalog search worker (2000 series or
// more) or the memoizer. Each re-sorted by the preferred languages; at most 600 series.
// The search may end after the screen is gone: it shares the memoizer, and ends with nothing when
// the worker handed in is gone.
QCoro::Task<QList<Series>> _filterSeriesForCatalogGrid(QList<Series> series,
    std::shared_ptr<FuzzySearchMemoizer<Series>> memoizer, QStringList preferredLanguages,
    std::optional<HomeSearchConfig> searchConfig, QString query, QPointer<CatalogSearchWorker> worker = {},
    HomeSearchService *homeSearch = nullptr);
// The memoizer's synchronous path of the same.
QList<Series> _memoizedSeriesSearch(FuzzySearchMemoizer<Series> &memoizer, const QList<Series> &series,
    const QString &query, const QStringList &languages);

class SeriesScreenModel : public CatalogScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::SeriesGridModel *grid READ grid CONSTANT)

public:
    explicit SeriesScreenModel(QQuickItem *parent = nullptr);

    SeriesServices *services() const { return m_services; }
    void setServices(SeriesServices *services);
    SeriesGridModel *grid() const { return m_grid; }
    SeriesScreenMode mode() const { return screenMode(); }
    bool watchesSeriesList() const { return watchesList(); }

    // Discovery: the mode, then no selection.
    Q_INVOKABLE void _setMode() { enterDiscovery(); }
    // Catalog on a category id, "__favorites__" or "__downloaded__".
    Q_INVOKABLE void _selectCatalogCategory(const QString &id) { enterCatalog(id); }

    CatalogSearchWorker *searchWorker() const override { return m_services ? m_services->searchWorker : nullptr; }
    HomeSearchService *homeSearch() const override { return m_services ? m_services->homeSearch : nullptr; }

Q_SIGNALS:
    void servicesChanged();

private:
    QPointer<SeriesServices> m_services;
    SeriesGridModel *m_grid;
};

} // namespace orvanel
