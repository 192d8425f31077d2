#pragma once

// The home page's genre affinity rails as providers. Two roads give them: the disk road runs
// the computation on the profile's on-disk catalog in a catalog job and keeps its result in a
// per-profile file ("home_genre"), shown at once at the next start and recomputed in the
// background when its inputs changed (stale-while-revalidate); when the disk road cannot serve,
// the memory road runs it in the catalog gate on the canonical catalogs. Both store the
// profile's genre affinity (pushed to the account only when it changed) and a copy of the
// rails in the box cache, shown while the rails are worked out.
//
// Every result lands in the profile it was computed for: a run captures the profile id when it
// starts and writes nothing, nor pushes, once another profile is open.

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/discovery/home_genre_computation.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

namespace home_genre_keys {
inline const QString rows = QStringLiteral("homeGenreRecommendationRowsProvider");
inline const QString computation = QStringLiteral("_homeGenreComputationProvider");
inline const QString cached = QStringLiteral("cachedHomeGenreRowsProvider");
inline const QString diskResult = QStringLiteral("_homeGenreDiskResultProvider");
inline const QString historySnapshot = QStringLiteral("_homeHistorySnapshotProvider");
inline const QString clock = QStringLiteral("_homePersonalisationClock");
} // namespace home_genre_keys

// The stored names: the rails copy and the genre affinity preference.
namespace home_genre_names {
inline const QString diskFile = QStringLiteral("home_genre");
inline const QString gateLabel = QStringLiteral("home_genre_recommendations");
inline const QString diskLabel = QStringLiteral("genre_rails");
} // namespace home_genre_names

struct _HomeGenreRowIds {
    HomeGenreRecommendationKind kind = HomeGenreRecommendationKind::movie;
    HomeGenreScore score;
    QList<std::int64_t> ids;

    bool operator==(const _HomeGenreRowIds &) const = default;
};

struct _HomeGenreComputationResult {
    QList<HomeGenreScore> movieScores;
    QList<HomeGenreScore> seriesScores;
    QList<_HomeGenreRowIds> rows;

    bool operator==(const _HomeGenreComputationResult &) const = default;
};

struct _HomeGenreDiskResult {
    HomeGenrePreferenceScores preferences;
    QList<HomeGenreRecommendationRow> rows;

    bool operator==(const _HomeGenreDiskResult &) const = default;
};

using HomeGenreCategoryNames = QMap<QString, QString>;

struct _HomeGenreDiskArgs {
    CatalogFile movieCanonicalPath; // empty when movies are not needed
    CatalogFile seriesCanonicalPath;
    CatalogFile movieScoringPath;
    CatalogFile seriesScoringPath;
    QString cachePath;
    QString signature;
    HomeGenreCategoryNames movieCategories;
    HomeGenreCategoryNames seriesCategories;
    QList<HomeGenreHistoryItem> history;
    QString language;
};

// The whole watch history digested (no kind filter); notifies only when its signature changes.
class HomeHistorySnapshotNotifier : public QObject {
    Q_OBJECT

public:
    explicit HomeHistorySnapshotNotifier(Scope &scope, QObject *parent = nullptr);
    const DiscoveryHistorySnapshot &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    Scope *m_scope;
    DiscoveryHistorySnapshot m_state;
};
HomeHistorySnapshotNotifier *_homeHistorySnapshotProvider(Scope &scope);

// The clock of the personalisation rules (the 365-day window, the 8 s seed limit); the
// system's unless a test installs another before the first read.
Clock &homePersonalisationClock(Scope &scope);
void setHomePersonalisationClock(Scope &scope, Clock &clock);

using HomeGenreRowsProvider = CatalogViewProvider<QList<HomeGenreRecommendationRow>>;
using HomeGenreComputationProvider = CatalogViewProvider<_HomeGenreComputationResult>;
using HomeGenreDiskResultProvider = CatalogViewProvider<std::optional<_HomeGenreDiskResult>>;

// The published rails: the disk result's when there is one, else the memory road's.
HomeGenreRowsProvider *homeGenreRecommendationRowsProvider(Scope &scope);
// The memory road; stays loading while the disk result exists.
HomeGenreComputationProvider *_homeGenreComputationProvider(Scope &scope);
// The rails copy of the open profile.
HomeGenreRowsProvider *cachedHomeGenreRowsProvider(Scope &scope);
// None: the memory road serves.
HomeGenreDiskResultProvider *_homeGenreDiskResultProvider(Scope &scope);

// The refresh's slots: the disk result is read again.
void invalidateHomeGenreDiskResult(Scope &scope);
void invalidateHomeGenreDiskResultForWidget(Scope &scope);

// --- steps, exposed for the tests and the benchmark ---

// Entries of the last 365 days (or without time stamp) of type "movie" or "series", id above 0
// and progress of at least 0.
QList<HomeGenreHistoryItem> _homeGenreHistoryPayload(const QList<QVariantMap> &entries, std::int64_t nowMs);
struct HomeGenreKindsNeeded {
    bool movies = true;
    bool series = true;
};
HomeGenreKindsNeeded _homeGenreKindsNeeded(const QList<HomeGenreHistoryItem> &history);
// The input message of the computation.
QByteArray _homeGenreInputMessage(const QList<Movie> &movies, const QList<Series> &series,
    const HomeGenreCategoryNames &movieCategories, const HomeGenreCategoryNames &seriesCategories,
    const QList<HomeGenreHistoryItem> &history, const QString &language);
_HomeGenreComputationResult _homeGenreComputationResultFromJson(const json::Value &message, const QString &language);
// {"movieScores":[{"familyKey":..,"score":..}],"seriesScores":[..]}, compact.
QString _encodeGenreAffinity(const QList<HomeGenreScore> &movieScores, const QList<HomeGenreScore> &seriesScores);
QVariantMap _genreRowToJson(const HomeGenreRecommendationRow &row);
std::optional<HomeGenreRecommendationRow> _genreRowFromJson(const QVariantMap &map, const QString &language);

// FNV-1a over the language, the needed canonical files' size and time, both category maps
// (sorted keys) and the history snapshot signature; lower-case hex.
QString _homeGenreDiskSignature(const QString &language, const QString &movieCanonicalPath,
    const QString &seriesCanonicalPath, const HomeGenreCategoryNames &movieCategories,
    const HomeGenreCategoryNames &seriesCategories, const QString &historySignature);
// The worker's body: the cache object's JSON text, also written to `cachePath` (through a
// temporary file of its own). Runs on a catalog thread.
QByteArray _homeGenreDiskCompute(const _HomeGenreDiskArgs &args);
// The worker behind the gate (label "genre_rails").
QCoro::Task<QByteArray> _runHomeGenreDiskCompute(_HomeGenreDiskArgs args);
// The file's JSON object; none for a missing or unreadable file or any other JSON value.
std::optional<json::Document> _readHomeGenreCacheFile(const QString &path);
_HomeGenreDiskResult _diskResultFromRaw(const json::Value &raw, const QString &language);
// Forgets the process's last revalidation signature (tests).
void _resetHomeGenreRevalidation();
// Counts worker runs of this process (tests).
int _homeGenreDiskComputeCount();

} // namespace orvanel
