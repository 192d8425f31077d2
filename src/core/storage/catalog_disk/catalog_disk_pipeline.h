#pragma once

// Turns a profile's raw catalog file of one kind into the files the screens read: the
// canonical file (one primary per group of duplicate titles), the search index and, for movies
// and series, the scoring file and the variant index. A build reads the raw file, drops hidden
// categories and (movies, series) adult titles, groups duplicates and writes every output whole,
// on a catalog thread behind the gate. All outputs of a build go to temporary files first and
// replace the previous set together once all are written; a failure removes the temporaries
// and leaves the previous set in place.

#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/values/catalog_profile_preferences.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcCatalogDisk)

class CatalogIsolateGate;
struct Movie;
struct Series;
struct StreamItem;
template<typename T> struct CanonicalCatalogGroup;
namespace testing {
struct CatalogFixtureFiles;
}

// What a build receives, copied into its thread.
struct _CanonicalArgs {
    CatalogFile rawPath;
    QString canonicalPath;
    QString searchIndexPath;
    std::optional<QString> variantIndexPath; // none for live
    std::optional<QString> scoringPath; // none for live
    QStringList hiddenCategoryIds;
    QByteArray preferencesJson;
};

// Phase times of the last movie build on this thread (for the benchmark).
struct CatalogBuildPhases {
    qint64 readMs = 0;
    qint64 groupMs = 0;
    qint64 writeMs = 0;
    int count = 0;
};

class CatalogDiskPipeline {
public:
    explicit CatalogDiskPipeline(CatalogDiskStore store) : m_store(std::move(store)) { }
    // Uses `gate` instead of the process-wide one (tests).
    CatalogDiskPipeline(CatalogDiskStore store, CatalogIsolateGate &gate) : m_store(std::move(store)), m_gate(&gate) { }

    // Each answers the number of canonical items written.
    QCoro::Task<int> buildCanonicalMovies(
        QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const;
    QCoro::Task<int> buildCanonicalSeries(
        QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const;
    QCoro::Task<int> buildCanonicalLive(
        QSet<QString> hiddenCategoryIds, CatalogProfilePreferences preferences, QString profileId) const;

    // The build bodies; they run on the calling thread.
    static int _buildCanonicalMovies(const _CanonicalArgs &args);
    static int _buildCanonicalSeries(const _CanonicalArgs &args);
    static int _buildCanonicalLive(const _CanonicalArgs &args);
    static CatalogBuildPhases lastMoviePhases();

    static QByteArray _movieSearchIndexMap(const Movie &movie);
    static QByteArray _seriesSearchIndexMap(const Series &series);
    static QByteArray _liveSearchIndexMap(const StreamItem &stream);
    static QByteArray _movieScoringMap(const Movie &movie);
    static QByteArray _seriesScoringMap(const Series &series);
    static QByteArray _movieVariantIndexMap(const CanonicalCatalogGroup<Movie> &group);
    static QByteArray _seriesVariantIndexMap(const CanonicalCatalogGroup<Series> &group);

    const CatalogDiskStore &store() const { return m_store; }

private:
    // Names every file of the build through the writer's pass; private, so no reader takes the
    // paths from here.
    _CanonicalArgs argsFor(const QString &profileId, const QString &kind, const QSet<QString> &hiddenCategoryIds,
        const CatalogProfilePreferences &preferences) const;
    friend struct testing::CatalogFixtureFiles;

    CatalogDiskStore m_store;
    CatalogIsolateGate *m_gate = nullptr;
};

} // namespace orvanel
