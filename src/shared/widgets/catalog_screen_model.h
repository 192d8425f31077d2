#pragma once

// The road both catalog screens take, Movies and Series: Discovery or Catalog mode, the pills
// row, the body ("noPlaylist", "loading", "error" for the list's failure, "searchFailed",
// "discovery" or "grid") and the search routing. Mode and the cold-landing flag live as long as
// the screen; the pill selection lives in its kind's provider. A screen hands in what differs:
// its kind's providers (`CatalogScreenKind`) and its typed list, search and grid
// (`makeCatalogScreenItems`).
//
// Body routing: no query and Discovery mode shows the discovery rails; a query with no pill and
// no raw sources goes to the home search worker's index without loading the list; otherwise the
// pill's items, filtered inline through the memoizer below 2000 items and by the catalog search
// worker from 2000. An empty list while a refresh or the first download runs counts as loading.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/search/home_search_service.h"
#include "core/utils/clock.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogSearchWorker;
class HiddenCategoriesNotifier;
class MovieGridModel;
class SeriesGridModel;
template<typename T> class FuzzySearchMemoizer;

enum class CatalogScreenMode { discovery, catalog };

// The providers of one kind that the road reads.
struct CatalogScreenKind {
    QString catalogKind; // catalog_kind::movies or catalog_kind::series
    QString logTag; // "[VOD]", "[SERIES]"
    std::function<CatalogViewProvider<QList<Category>> *(Scope &)> categories;
    std::function<HiddenCategoriesNotifier *(Scope &)> hidden;
    std::function<std::optional<QString>(Scope &)> selection;
    std::function<void(Scope &, std::optional<QString>)> select;
    // Calls `onChange` (in `context`) whenever the selection changes.
    std::function<QMetaObject::Connection(Scope &, QObject *context, std::function<void()> onChange)> watchSelection;
    // The failed upstream providers and the list load again.
    std::function<void(Scope &)> retry;
    // The playlist dialog for the open profile; the screen's feature brings it, since the
    // dialog's room stands above the widgets.
    std::function<QCoro::Task<>(QQuickItem *context, Scope &)> showPlaylistDialog;
};

class CatalogScreenModel;

// The typed half of a screen: its list, the search over it and the grid that shows it.
class CatalogScreenItems {
public:
    virtual ~CatalogScreenItems() = default;
    virtual ProviderBase *listProvider(Scope &scope) const = 0;
    virtual bool listHasValue(Scope &scope) const = 0;
    // An empty grid and no search kept; with `forget`, the memoizer and the searches let go of
    // the list too.
    virtual void clear(bool forget) = 0;
    // The body for the provider's list, or for the worker's whole index when `wholeCatalog`.
    virtual void search(Scope &scope, bool wholeCatalog, const QString &query, const QStringList &languages,
        const std::optional<HomeSearchConfig> &config)
        = 0;
    virtual int searchRuns() const = 0;
};

// What a screen's typed half runs: its grid filter (`_filter...ForCatalogGrid`), the
// memoizer's synchronous path of it, the search text of an item and the pill's list provider.
// The filter may outlive the screen (it waits for the workers): it shares the memoizer and
// holds the catalog search worker guarded.
template<typename T> struct CatalogScreenSearch {
    QCoro::Task<QList<T>> (*filter)(std::shared_ptr<FuzzySearchMemoizer<T>> memoizer, QList<T> items,
        QStringList languages, std::optional<HomeSearchConfig> config, QString query,
        QPointer<CatalogSearchWorker> worker, HomeSearchService *homeSearch);
    QList<T> (*memoized)(
        FuzzySearchMemoizer<T> &memoizer, const QList<T> &items, const QString &query, const QStringList &languages);
    QString (*searchText)(const T &item);
    CatalogViewProvider<QList<T>> *(*list)(Scope &scope);
};

std::unique_ptr<CatalogScreenItems> makeCatalogScreenItems(
    CatalogScreenModel *screen, MovieGridModel *grid, const CatalogScreenSearch<Movie> &search);
std::unique_ptr<CatalogScreenItems> makeCatalogScreenItems(
    CatalogScreenModel *screen, SeriesGridModel *grid, const CatalogScreenSearch<Series> &search);

class CatalogScreenModel : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool catalogMode READ isCatalogMode NOTIFY stateChanged)
    Q_PROPERTY(bool showCatalog READ showCatalog NOTIFY stateChanged)
    Q_PROPERTY(QString selection READ selectionText NOTIFY stateChanged)
    Q_PROPERTY(bool discoverySelected READ discoverySelected NOTIFY stateChanged)
    Q_PROPERTY(bool favoritesSelected READ favoritesSelected NOTIFY stateChanged)
    Q_PROPERTY(bool downloadsSelected READ downloadsSelected NOTIFY stateChanged)
    // {id, name, selected} per visible category, in the saved order.
    Q_PROPERTY(QVariantList categoryPills READ categoryPills NOTIFY categoryPillsChanged)
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY bodyChanged)
    // The playlist's first load failed (its reason, localised); empty otherwise.
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY bodyChanged)

public:
    ~CatalogScreenModel() override;

    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    CatalogScreenMode screenMode() const { return m_mode; }
    bool isCatalogMode() const { return m_mode == CatalogScreenMode::catalog; }
    bool showCatalog() const;
    bool coldLandingScheduled() const { return m_coldLandingScheduled; }
    std::optional<QString> selection() const;
    QString selectionText() const { return selection().value_or(QString()); }
    bool discoverySelected() const { return m_mode == CatalogScreenMode::discovery; }
    bool favoritesSelected() const;
    bool downloadsSelected() const;
    QVariantList categoryPills() const { return m_categoryPills; }
    QString bodyState() const { return m_bodyState; }
    QString loadFailure() const { return m_loadFailure; }
    // Filterings started so far (the search body restarts only when its inputs change).
    int searchRuns() const { return m_items->searchRuns(); }
    // Whether the screen follows the pill's list (it does not for a whole-catalog worker search).
    bool watchesList() const { return m_listConnected; }

    // "Retry" of the list's failure.
    Q_INVOKABLE void retry();
    // The playlist dialog for the open profile (the way out of "noPlaylist").
    Q_INVOKABLE void openPlaylistDialog();

    // For the typed half: the services' search workers (read when a search starts), and the
    // body it found.
    virtual CatalogSearchWorker *searchWorker() const = 0;
    virtual HomeSearchService *homeSearch() const = 0;
    void setBody(const QString &state);
    // The grid shows its items (none: "loading" while the catalog is still arriving).
    void showGridBody(bool empty);
    const QString &logTag() const { return m_kind.logTag; }
    Scope *scope() const { return m_scope; }

Q_SIGNALS:
    void stateChanged();
    void categoryPillsChanged();
    void bodyChanged();

protected:
    CatalogScreenModel(CatalogScreenKind kind, QQuickItem *parent);
    void componentComplete() override;

    // Set once by the screen's constructor.
    void setItems(std::unique_ptr<CatalogScreenItems> items) { m_items = std::move(items); }
    // The screen's services changed: none, or these.
    void useScope(Scope *scope);
    // Discovery: the mode, then no selection.
    void enterDiscovery();
    // Catalog on a category id, "__favorites__" or "__downloaded__".
    void enterCatalog(const QString &id);

private:
    void connectInputs();
    void rebuild();
    void rebuildPills(const QList<Category> &visible);
    void applyColdLandingIfNeeded(const QList<Category> &visible);
    void onHiddenChanged();
    // Catalog mode on a category the catalog no longer has (or on no pill at all, as after a
    // playlist change): back to Discovery after the frame.
    void leaveVanishedSelection(const QList<Category> &categories);
    bool isSpecialPill(const std::optional<QString> &selected) const;
    bool catalogArriving() const;
    bool showList(const ProviderBase *provider, bool hasValue);
    void setLoadFailure(const QString &text);
    FrameClock &frameClock() const;

    CatalogScreenKind m_kind;
    std::unique_ptr<CatalogScreenItems> m_items;
    QPointer<Scope> m_scope;
    FrameClock *m_frameClock = nullptr;
    CatalogScreenMode m_mode = CatalogScreenMode::discovery;
    bool m_coldLandingScheduled = false;
    QVariantList m_categoryPills;
    QString m_bodyState = QStringLiteral("loading");
    QString m_loadFailure;
    QList<QMetaObject::Connection> m_connections;
    bool m_listConnected = false;
    bool m_inRebuild = false;
    bool m_leaveScheduled = false;
};

} // namespace orvanel
