#pragma once

// The Movies screen's state: the catalog screens' road (CatalogScreenModel) over the movie
// providers, the movie grid and the movie search.

#include "core/catalog/search/fuzzy_search.h"
#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/search/home_search_service.h"
#include "core/utils/clock.h"
#include "shared/widgets/catalog_screen_model.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/vod_services.h"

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

using VodScreenMode = CatalogScreenMode;

// The search results as the grid shows them, best first: the worker's rows when a search
// configuration is given, else the catalog search worker (2000 movies or more) or the
// memoizer, each re-sorted by the preferred languages. At most 600 movies.
QCoro::Task<QList<Movie>> _filterMoviesForCatalogGrid(std::shared_ptr<FuzzySearchMemoizer<Movie>> memoizer,
    QList<Movie> movies, QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    QPointer<CatalogSearchWorker> worker = {}, HomeSearchService *homeSearch = nullptr);
// The memoizer's synchronous path of the same.
QList<Movie> _memoizedMovieSearch(FuzzySearchMemoizer<Movie> &memoizer, const QList<Movie> &movies,
    const QString &query, const QStringList &languages);

class VodScreenModel : public CatalogScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::VodServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::MovieGridModel *grid READ grid CONSTANT)

public:
    explicit VodScreenModel(QQuickItem *parent = nullptr);

    VodServices *services() const { return m_services; }
    void setServices(VodServices *services);
    MovieGridModel *grid() const { return m_grid; }
    VodScreenMode mode() const { return screenMode(); }

    // Discovery: the mode, then no selection.
    Q_INVOKABLE void selectDiscovery() { enterDiscovery(); }
    // Catalog on a category id, "__favorites__" or "__downloaded__".
    Q_INVOKABLE void selectPill(const QString &id) { enterCatalog(id); }

    CatalogSearchWorker *searchWorker() const override { return m_services ? m_services->searchWorker : nullptr; }
    HomeSearchService *homeSearch() const override { return m_services ? m_services->homeSearch : nullptr; }

Q_SIGNALS:
    void servicesChanged();

private:
    QPointer<VodServices> m_services;
    MovieGridModel *m_grid;
};

} // namespace orvanel
