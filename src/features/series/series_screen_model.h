#pragma once

// The Series screen's state: Discovery or Catalog mode, the pills row, the body (loading, the
// list's failure, the search's failure or the grid) and the search routing. Mode and the
// cold-landing flag live as long as the screen; the pill selection lives in its provider.
//
// Body routing: no query and Discovery mode shows the discovery rails; a query with no pill and
// no raw sources goes to the home search worker's index without loading the list; otherwise the pill's series, filtered
// inline through the memoizer below 2000 series and by the catalog search worker from 2000.

#include "core/catalog/search/fuzzy_search.h"
#include "core/models/category.h"
#include "core/models/series.h"
#include "core/search/home_search_service.h"
#include "core/utils/clock.h"
#include "shared/widgets/series/series_grid_model.h"
#include "shared/widgets/series/series_services.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogSearchWorker;

enum class SeriesScreenMode { discovery, catalog };

// The series the grid shows for a search, best first: the worker's rows (scores n, n - 1, ...)
// when a configuration is given and it answers; else the catalog search worker (2000 series or
// more) or the memoizer. Each re-sorted by the preferred languages; at most 600 series.
QCoro::Task<QList<Series>> _filterSeriesForCatalogGrid(QList<Series> series, FuzzySearchMemoizer<Series> *memoizer,
    QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    CatalogSearchWorker *worker = nullptr, HomeSearchService *homeSearch = nullptr);
// The memoizer's synchronous path of the same.
QList<Series> _memoizedSeriesSearch(FuzzySearchMemoizer<Series> &memoizer, const QList<Series> &series,
    const QString &query, const QStringList &languages);

class SeriesScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool catalogMode READ isCatalogMode NOTIFY stateChanged)
    Q_PROPERTY(bool showCatalog READ showCatalog NOTIFY stateChanged)
    Q_PROPERTY(QString selection READ selectionText NOTIFY stateChanged)
    Q_PROPERTY(bool discoverySelected READ discoverySelected NOTIFY stateChanged)
    Q_PROPERTY(bool favoritesSelected READ favoritesSelected NOTIFY stateChanged)
    Q_PROPERTY(bool downloadsSelected READ downloadsSelected NOTIFY stateChanged)
    // {id, name, selected} per visible category, in the saved order.
    Q_PROPERTY(QVariantList categoryPills READ categoryPills NOTIFY categoryPillsChanged)
    // "loading", "error" (the list failed), "searchFailed", "discovery" or "grid".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyChanged)
    Q_PROPERTY(orvanel::SeriesGridModel *grid READ grid CONSTANT)

public:
    explicit SeriesScreenModel(QQuickItem *parent = nullptr);
    ~SeriesScreenModel() override;

    SeriesServices *services() const { return m_services; }
    void setServices(SeriesServices *services);
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    SeriesScreenMode mode() const { return m_mode; }
    bool isCatalogMode() const { return m_mode == SeriesScreenMode::catalog; }
    bool showCatalog() const;
    bool coldLandingScheduled() const { return m_coldLandingScheduled; }
    std::optional<QString> selection() const;
    QString selectionText() const { return selection().value_or(QString()); }
    bool discoverySelected() const { return m_mode == SeriesScreenMode::discovery; }
    bool favoritesSelected() const;
    bool downloadsSelected() const;
    QVariantList categoryPills() const { return m_categoryPills; }
    QString bodyState() const { return m_bodyState; }
    SeriesGridModel *grid() const { return m_grid; }
    // Filterings started so far (the search body restarts only when its inputs change).
    int searchRuns() const { return m_searchRuns; }
    // Whether the screen follows the pill's list (it does not for a whole-catalog worker search).
    bool watchesSeriesList() const { return m_listConnected; }

    // Discovery: the mode, then no selection.
    Q_INVOKABLE void _setMode();
    // Catalog on a category id, "__favorites__" or "__downloaded__".
    Q_INVOKABLE void _selectCatalogCategory(const QString &id);
    // "Retry" of the list's failure: the failed upstream providers and the list load again.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void servicesChanged();
    void stateChanged();
    void categoryPillsChanged();
    void bodyChanged();

protected:
    void componentComplete() override;

private:
    struct SearchKey {
        const void *data = nullptr;
        qsizetype size = 0;
        QString query;
        std::optional<HomeSearchConfig> config;
        QStringList languages;
        bool operator==(const SearchKey &) const = default;
    };

    void connectInputs();
    void rebuild();
    void rebuildPills(const QList<Category> &visible);
    void _applyColdLandingIfNeeded(const QList<Category> &visible);
    void onHiddenChanged();
    bool showList(const ProviderBase *provider, bool hasValue);
    void searchBody(const QList<Series> &series, const QString &query, const QStringList &languages,
        const std::optional<HomeSearchConfig> &config);
    void setBody(const QString &state);
    void showGrid(const QList<Series> &series);
    static QCoro::Task<> runSearch(QPointer<SeriesScreenModel> self, int generation, QList<Series> series,
        QStringList languages, std::optional<HomeSearchConfig> config, QString query);
    FrameClock &frameClock() const;

    QPointer<SeriesServices> m_services;
    FrameClock *m_frameClock = nullptr;
    SeriesScreenMode m_mode = SeriesScreenMode::discovery;
    bool m_coldLandingScheduled = false;
    FuzzySearchMemoizer<Series> m_memoizer;
    SeriesGridModel *m_grid;
    QVariantList m_categoryPills;
    QString m_bodyState = QStringLiteral("loading");
    QList<QMetaObject::Connection> m_connections;
    bool m_listConnected = false;
    bool m_inRebuild = false;

    std::optional<SearchKey> m_searchKey;
    int m_searchGeneration = 0;
    int m_searchRuns = 0;
    QString m_searchState;
    QList<Series> m_searchResult;
};

} // namespace orvanel
