#pragma once

// Fuzzy title search over the open profile's whole catalog, answered by one long-lived worker
// thread that holds the search-index files of movies, series and live channels. Each kind is
// one immutable snapshot (normalised texts prepared once, rows kept as their JSON); a reload
// builds new snapshots on a loader thread and swaps each kind in as soon as it is ready, so
// queries never wait for a load. The UI side receives only the best rows of each query.
//
// Failures never leave a caller waiting: a load that fails (an unreadable file, a line that is
// not JSON) answers with an error, keeps the previous catalogs and is tried again on the next
// call; `searchTopN` then answers none so callers use their in-memory search.

#include "core/catalog/search/fuzzy_search.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogReadPass;
class HomeSearchWorker;
class Scope;

// A load of the search index failed; the previous catalogs stay.
class HomeSearchLoadError : public AppException {
public:
    using AppException::AppException;
};

struct HomeSearchConfig {
    QString signature;
    std::optional<CatalogFile> moviesIndexPath;
    std::optional<CatalogFile> seriesIndexPath;
    std::optional<CatalogFile> liveIndexPath;
    QStringList hiddenVodCategoryIds;
    QStringList hiddenSeriesCategoryIds;
    QStringList hiddenLiveCategoryIds;

    bool operator==(const HomeSearchConfig &) const = default;
};

// An index row: one JSON object of a search-index file, compact. Decode it with the model's
// fromJson.
using HomeSearchRow = QByteArray;

// The kind's search-index path the gate's pass names, when the file exists; none without a pass.
std::optional<CatalogFile> _searchIndexPathIfExists(const std::optional<CatalogReadPass> &pass, const QString &kind);
// The profile id, then "|path:size:mtime" per existing file (movies, series, live), then
// "|hv:", "|hs:", "|hl:" with the hidden ids sorted and joined by ",".
QString homeSearchSignature(const std::optional<QString> &profileId, const std::optional<CatalogFile> &moviesPath,
    const std::optional<CatalogFile> &seriesPath, const std::optional<CatalogFile> &livePath, QStringList hiddenVod,
    QStringList hiddenSeries, QStringList hiddenLive);
// The configuration of the pass's profile; none without a pass or when no index file exists.
std::optional<HomeSearchConfig> buildHomeSearchConfig(const std::optional<CatalogReadPass> &pass,
    const QStringList &hiddenVod, const QStringList &hiddenSeries, const QStringList &hiddenLive);
// The configuration over index files already named (existing ones only); none when none is.
std::optional<HomeSearchConfig> homeSearchConfigOf(const QString &profileId,
    const std::optional<CatalogFile> &moviesPath, const std::optional<CatalogFile> &seriesPath,
    const std::optional<CatalogFile> &livePath, const QStringList &hiddenVod, const QStringList &hiddenSeries,
    const QStringList &hiddenLive);

// One kind held by the worker: position i of `texts` and `rows` is the same title.
struct _ResidentCatalog {
    FuzzyIndex texts;
    QList<HomeSearchRow> rows;
};
// Throws CatalogDiskError for an unreadable file or a line that is not JSON.
_ResidentCatalog _loadCatalog(const std::optional<CatalogFile> &path, const QSet<QString> &hidden, bool vodTitles);
// The preferred language most sampled movie names are tagged with (about 500 rows looked at).
std::optional<QString> _dominantLabelLanguage(const QList<HomeSearchRow> *rows, const QStringList &preferredTags);

class HomeSearchService : public QObject {
    Q_OBJECT

public:
    // The process's service; the first call starts the worker. A failed start is tried again.
    static QCoro::Task<HomeSearchService *> instance();

    // A service of its own (tests, tools); its threads stop when it is destroyed.
    explicit HomeSearchService(QObject *parent = nullptr);
    ~HomeSearchService() override;

    // Completes when the worker holds the configuration's files; a call with the signature of
    // the load in flight joins it. Throws HomeSearchLoadError when the load failed.
    QCoro::Task<> ensureLoaded(HomeSearchConfig config);
    // Index rows, best first; empty when the kind is not held or empty.
    QCoro::Task<QList<HomeSearchRow>> query(QString kind, QString query, int limit);
    QCoro::Task<std::optional<QString>> dominantLabelLanguage(QStringList preferredTags);

    const std::optional<QString> &loadedSignature() const { return m_loadedSignature; }
    // Loads sent to the worker so far (tests and the benchmark).
    int loadsStarted() const { return m_loadsStarted; }

private:
    struct Flight;

    bool isRunning() const;

    std::unique_ptr<HomeSearchWorker> m_worker;
    std::optional<QString> m_loadedSignature;
    std::shared_ptr<Flight> m_loadInFlight;
    int m_loadsStarted = 0;
};

// None without a configuration or when the worker cannot answer (callers then search their
// own lists); otherwise the best rows. `service` defaults to the process's one.
QCoro::Task<std::optional<QList<HomeSearchRow>>> searchTopN(std::optional<HomeSearchConfig> config, QString kind,
    QString query, int limit, HomeSearchService *service = nullptr);

// --- providers ---

using HomeSearchConfigProvider = ComputedProvider<std::optional<HomeSearchConfig>>;
using LabelLanguageProvider = ComputedProvider<std::optional<QString>>;

// The open profile's configuration; recomputes with the profile and the hidden categories.
HomeSearchConfigProvider *homeSearchServiceConfigProvider(Scope &scope);
// The catalog's dominant label language among the profile's preferred languages.
LabelLanguageProvider *catalogLabelLanguageProvider(Scope &scope);
// After a playlist refresh rewrote the index files: the next reader computes a new signature.
void invalidateHomeSearchIndex(Scope &scope);
void invalidateHomeSearchIndexForWidget(Scope &scope);

} // namespace orvanel
