#pragma once

// Downloads the whole catalog of an Xtream-style provider for one profile and leaves it on
// disk. For live channels, movies and series in turn: the category list, then the streams of
// every visible category (up to four requests in flight), each row appended to the kind's raw
// file and (movies, series) to its category's shard. A kind's canonical and index files are
// rebuilt only when its content signature changed. Provider calls are retried; a category that
// keeps failing is skipped, the third such category in a row fails the refresh.
//
// With a disk store rows go straight to the files; only without one are they collected and
// stored in the box cache.

#include "core/api/xtream_service.h"
#include "core/models/category.h"
#include "core/refresh/playlist_refresh_hooks.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "core/values/catalog_profile_preferences.h"

#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppForegroundGate;
class CatalogIsolateGate;
class LocalStorage;

// Thrown when the run's isCancelled hook answers true at a checkpoint; passes through every
// retry and skip unchanged.
class _PlaylistRefreshCancelled : public AppException {
public:
    _PlaylistRefreshCancelled() : AppException(QStringLiteral("Playlist refresh cancelled")) { }
};

// The third category in a row of one kind whose streams could not be fetched. Its text:
// <kind> category "<name>" (id=<id>): <cause, scrubbed of secrets>.
class _CategoryDownloadError : public AppException {
public:
    _CategoryDownloadError(QString kind, Category category, std::exception_ptr cause);

    const QString &kind() const { return m_kind; }
    const Category &category() const { return m_category; }
    const std::exception_ptr &cause() const { return m_cause; }
    std::optional<int> httpStatus() const override { return m_status; }

private:
    QString m_kind;
    Category m_category;
    std::exception_ptr m_cause;
    std::optional<int> m_status;
};

struct XtreamRefreshInputs {
    std::optional<CatalogProfilePreferences> preferences;
    std::optional<CatalogDiskStore> diskStore;
    AppForegroundGate *foregroundGate = nullptr;
    QSet<QString> hiddenLive;
    QSet<QString> hiddenMovies;
    QSet<QString> hiddenSeries;
    PlaylistRefreshHooks hooks;
    QString profileId;
    std::shared_ptr<const XtreamService> service;
    LocalStorage *storage = nullptr;

    // More than 3 processors: a kind's build overlaps the next downloads.
    int processorCount = 0; // 0: the machine's
    // The waits between retries.
    Clock *clock = nullptr; // null: the system clock
    // The gate of the canonical builds; null: the process-wide one.
    CatalogIsolateGate *buildGate = nullptr;
};

// Answers the kinds whose catalog changed ("live", "movies", "series"); empty when nothing did.
QCoro::Task<QSet<QString>> _refreshXtreamPlaylistCache(XtreamRefreshInputs inputs);

} // namespace orvanel
