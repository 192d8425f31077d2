#pragma once

// "Because you watched" rows: TMDB recommendations of a recently watched title that the
// profile's catalog can play. Up to 12 titles of the history are seeds (finished ones first),
// looked up 5 at a time with 8 s each; the first 3 seeds that give catalog matches give a row
// each, a recommendation showing in the earliest row only. The rows are stored per profile
// with a signature of their inputs (history snapshot and canonical files), so an unchanged
// profile gets its stored rows without asking TMDB. The home screen and the movie and series
// discovery pages show them; a row holds movies or shows, never both.

#include "core/api/tmdb/tmdb_records.h"
#include "core/catalog/discovery/discovery_genre.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/provider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

class Scope;

struct BecauseYouWatchedRow {
    QString watchedTitle;
    QList<MatchedRecommendedMovie> movies;
    QList<MatchedRecommendedShow> shows;
    bool operator==(const BecauseYouWatchedRow &) const = default;
};

namespace because_you_watched_keys {
inline const QString rows = QStringLiteral("homeBecauseYouWatchedProvider");
inline const QString cached = QStringLiteral("cachedHomeBecauseYouWatchedProvider");
} // namespace because_you_watched_keys

// The name of the stored rows and of their signature.
inline const QString kBecauseYouWatchedName = QStringLiteral("home_because_you_watched");

inline constexpr int kBecauseYouWatchedSeeds = 12;
inline constexpr int kBecauseYouWatchedBatch = 5;
inline constexpr int kBecauseYouWatchedRows = 3;
inline constexpr int kBecauseYouWatchedRowLength = 18;
inline constexpr Millis kBecauseYouWatchedSeedLimit {8000};

using BecauseYouWatchedProvider = ComputedProvider<QList<BecauseYouWatchedRow>>;

// The rows of the open profile (0 to 3).
BecauseYouWatchedProvider *homeBecauseYouWatchedProvider(Scope &scope);
// The rows stored for the open profile, read once per profile.
BecauseYouWatchedProvider *cachedHomeBecauseYouWatchedProvider(Scope &scope);

// The refresh's slots: the rows are computed again.
void invalidateHomeBecauseYouWatched(Scope &scope);
void invalidateHomeBecauseYouWatchedForWidget(Scope &scope);

// --- steps, exposed for the tests ---

struct _SeedRecs {
    DiscoveryHistoryEntry seed;
    QList<TmdbMovie> movies;
    QList<TmdbShow> shows;
};

// 4 from 0.92, 3 from 0.65, 2 from 0.35, 1 from 0.12, else 0.
int _seedEngagementRank(double progress);
// Up to 12 seeds from the snapshot's entries (each title once), ordered by engagement, then
// the most recent first.
QList<DiscoveryHistoryEntry> _becauseYouWatchedSeeds(const QList<DiscoveryHistoryEntry> &entries);
// The seed's matches in TMDB order, at most 18, without the seed's own title.
std::optional<BecauseYouWatchedRow> _buildRowFromMatches(const _SeedRecs &recs,
    const QHash<std::int64_t, MatchedRecommendedMovie> &movieMatches,
    const QHash<std::int64_t, MatchedRecommendedShow> &showMatches);
// The row without titles earlier rows used (by TMDB id); none when nothing is left. The kept
// ids join the used sets.
std::optional<BecauseYouWatchedRow> _dedupeRowAgainstCatalog(
    const BecauseYouWatchedRow &row, QSet<std::int64_t> &usedMovieIds, QSet<std::int64_t> &usedShowIds);
QString _displaySeedTitle(const QString &title);
// "v1|<snapshot signature>|<movie size>:<mtime ms>|<series size>:<mtime ms>" of the canonical
// files the gate's pass names; none without a pass.
std::optional<QString> _becauseYouWatchedSignature(
    const std::optional<CatalogReadPass> &pass, const QString &snapshotSignature);
QVariantMap _rowToJson(const BecauseYouWatchedRow &row);
std::optional<BecauseYouWatchedRow> _rowFromJson(const QVariantMap &map);

} // namespace orvanel
