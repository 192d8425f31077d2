#pragma once

// What the Xtream and M3U refreshes share: the hooks through which the refresh run follows
// and cancels them, the progress labels they report, their log category and the few storage
// steps both end with.

#include "core/catalog/catalog_cold_window.h"
#include "core/models/category.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogDiskWriter;
class LocalStorage;

// "[CATALOG] " lines of the refreshes (shown by default).
Q_DECLARE_LOGGING_CATEGORY(lcPlaylistRefresh)

namespace refresh_labels {
inline const QString loadingLive = QStringLiteral("Loading live TV...");
inline const QString loadingMovies = QStringLiteral("Loading movies...");
inline const QString loadingSeries = QStringLiteral("Loading series...");
inline const QString building = QStringLiteral("Building catalog...");
inline const QString saving = QStringLiteral("Saving playlist...");
} // namespace refresh_labels

struct PlaylistRefreshHooks {
    // Checked between steps; true makes the refresh end with its cancellation error.
    std::function<bool()> isCancelled;
    std::function<void(double progress, const QString &label)> onProgress;
    // Cold runs only (a profile's first load): a kind's categories were stored early.
    std::function<void(const QString &kind)> onCategoriesPublished;
    // Cold runs only: a kind's raw or canonical files are ready.
    std::function<void(const QString &kind, ColdCatalogStage stage)> onColdStage;

    bool cancelled() const { return isCancelled && isCancelled(); }
    void progress(double value, const QString &label) const
    {
        if (onProgress)
            onProgress(value, label);
    }
    void coldStage(const QString &kind, ColdCatalogStage stage) const
    {
        if (onColdStage)
            onColdStage(kind, stage);
    }
};

// The writer's commit with the rename on a catalog thread: replacing a large file can wait on
// the disk (ext4 writes the new file's data out before a rename over an existing one, about
// 70 ms per 100 MB here), which must not hold the UI thread. A failure leaves the temporary
// file for the writer's abort.
QCoro::Task<> commitCatalogWriter(CatalogDiskWriter &writer);

// Stores the three category lists of the profile in the box cache (live, movies, series).
QCoro::Task<> saveCachedCategoryLists(
    LocalStorage &storage, QString profileId, QList<Category> live, QList<Category> vod, QList<Category> series);

} // namespace orvanel
