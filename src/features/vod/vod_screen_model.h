#pragma once

// The Movies screen's state: Discovery or Catalog mode, the pills row, the body (loading, the
// list's failure, the search's failure or the grid) and the search routing. Mode and the
// cold-landing flag live as long as the screen; the pill selection lives in its provider.
//
// Body routing: no query and Discovery mode shows the discovery rails; a query with no pill and no raw sources goes to
// the home search worker's index without loading the list; otherwise the pill's movies, filtered inline through the
// memoizer below 2000 movies and by the catalog search worker from 2000.

#include "core/catalog/search/fuzzy_search.h"
#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/search/home_search_service.h"
#include "core/utils/clock.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/vod_services.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogSearchWorker;

enum class VodScreenMode { discovery, catalog };

// The search results as the grid shows them, best first: the worker's rows when a search
// configuration is given, else the catalog search worker (2000 movies or more) or the
// memoizer, each re-sorted by the preferred languages. At most 600 movies.
QCoro::Task<QList<Movie>> _filterMoviesForCatalogGrid(FuzzySearchMemoizer<Movie> *memoizer, QList<Movie> movies,
    QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    CatalogSearchWorker *worker = nullptr, HomeSearchService *homeSearch = nullptr);
// The memoizer's synchronous path of the same.
QList<Movie> _memoizedMovieSearch(FuzzySearchMemoizer<Movie> &memoizer, const QList<Movie> &movies,
    const QString &query, const QStringList &languages);

class VodScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::VodServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool catalogMode READ isCatalogMode NOTIFY stateChanged)
    Q_PROPERTY(bool showCatalog READ showCatalog NOTIFY stateChanged)
    Q_PROPERTY(QString selection READ selectionText NOTIFY stateChanged)
    Q_PROPERTY(bool discoverySelected READ discoverySelected NOTIFY stateChanged)
    Q_PROPERTY(bool favoritesSelected READ favoritesSelected NOTIFY stateChanged)
    Q_PROPERTY(bool downloadsSelected READ downloadsSelected NOTIFY stateChanged)
    // {id, name, selected} per visible category, in the saved order.
    Q_PROPERTY(QVariantList categoryPills READ categoryPills NOTIFY categoryPillsChanged)
    // "noPlaylist", "loading", "error" (the list failed), "searchFailed", "discovery" or "grid". An empty
    // list while a refresh or the first download runs counts as loading.
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyChanged)
    Q_PROPERTY(orvanel::MovieGridModel *grid READ grid CONSTANT)

public:
    explicit VodScreenModel(QQuickItem *parent = nullptr);
    ~VodScreenModel() override;

    VodServices *services() const { return m_services; }
    void setServices(VodServices *services);
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    VodScreenMode mode() const { return m_mode; }
    bool isCatalogMode() const { return m_mode == VodScreenMode::catalog; }
    bool showCatalog() const;
    bool coldLandingScheduled() const { return m_coldLandingScheduled; }
    std::optional<QString> selection() const;
    QString selectionText() const { return selection().value_or(QString()); }
    bool discoverySelected() const { return m_mode == VodScreenMode::discovery; }
    bool favoritesSelected() const;
    bool downloadsSelected() const;
    QVariantList categoryPills() const { return m_categoryPills; }
    QString bodyState() const { return m_bodyState; }
    MovieGridModel *grid() const { return m_grid; }
    // Filterings started so far (the search body restarts only when its inputs change).
    int searchRuns() const { return m_searchRuns; }

    // Discovery: the mode, then no selection.
    Q_INVOKABLE void selectDiscovery();
    // Catalog on a category id, "__favorites__" or "__downloaded__".
    Q_INVOKABLE void selectPill(const QString &id);
    // "Retry" of the list's failure: the failed upstream providers and the list load again.
    Q_INVOKABLE void retry();
    // The playlist dialog for the open profile (the way out of "noPlaylist").
    Q_INVOKABLE void openPlaylistDialog();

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
    void applyColdLandingIfNeeded(const QList<Category> &visible);
    void onHiddenChanged();
    // Catalog mode on a category the catalog no longer has (or on no pill at all, as after a
    // playlist change): back to Discovery after the frame.
    void leaveVanishedSelection(const QList<Category> &categories);
    bool catalogArriving() const;
    bool showList(const ComputedProvider<QList<Movie>> *provider);
    void searchBody(const QList<Movie> &movies, const QString &query, const QStringList &languages,
        const std::optional<HomeSearchConfig> &config);
    void setBody(const QString &state);
    void showGrid(const QList<Movie> &movies);
    static QCoro::Task<> runSearch(QPointer<VodScreenModel> self, int generation, QList<Movie> movies,
        QStringList languages, std::optional<HomeSearchConfig> config, QString query);
    FrameClock &frameClock() const;

    QPointer<VodServices> m_services;
    FrameClock *m_frameClock = nullptr;
    VodScreenMode m_mode = VodScreenMode::discovery;
    bool m_coldLandingScheduled = false;
    FuzzySearchMemoizer<Movie> m_memoizer;
    MovieGridModel *m_grid;
    QVariantList m_categoryPills;
    QString m_bodyState = QStringLiteral("loading");
    QList<QMetaObject::Connection> m_connections;
    bool m_streamsConnected = false;
    bool m_inRebuild = false;
    bool m_leaveScheduled = false;

    std::optional<SearchKey> m_searchKey;
    int m_searchGeneration = 0;
    int m_searchRuns = 0;
    QString m_searchState; // state of the running/finished filtering
    QList<Movie> m_searchResult;
};

} // namespace orvanel
