#pragma once

// Where a series resumes: the newest series entry of the watch history among the show's copies
// whose name names the shown show decides the episode and the position. Pure functions over
// the history's entry maps (newest first), the shown series' details and the ids of the show's
// copies.

#include "core/media/history/history_title_match.h"
#include "core/models/series.h"
#include "core/models/title_identity.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

struct SeriesResumeTarget {
    // The series holding the episode: the shown one, or the other copy the history names.
    std::int64_t seriesId = 0;
    // The episode in the shown series; none when it lies in another copy.
    std::optional<Episode> episode;
    QString episodeId;
    QString containerExtension = QStringLiteral("mp4");
    QString title;
    std::int64_t lastPositionMs = 0;

    bool operator==(const SeriesResumeTarget &) const = default;
};

// Progress from which an episode counts as watched and the next one is offered.
inline constexpr double kSeriesWatchedProgress = 0.95;

// `tmdbName`: the show's TMDB name and year, by which an entry sent or cast from a card may
// name it (historyEntryNamesCatalogTitle).
std::optional<SeriesResumeTarget> resolveSeriesResumeTarget(const QSet<qint64> &groupSeriesIds,
    const QList<QVariantMap> &history, const SeriesInfo &info, std::int64_t seriesId,
    const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);
// Whether the history holds an entry of the show `show` (its playlist and series id) or of its
// copies `copies` (ids in its catalog): an entry written under another playlist is another show's;
// one that names no playlist may be this one's, as before entries named one.
bool hasSeriesWatchHistory(const QList<QVariantMap> &history, const TitleIdentity &show, const QSet<qint64> &copies);
// A bare series id names no show once two playlists reuse it.
bool hasSeriesWatchHistory(const QList<QVariantMap> &, std::int64_t, const QSet<qint64> &) = delete;

// --- steps, exposed for the tests ---

// The first series entry, in list order, whose series id is in the group and whose name names the
// show `seriesName` (the shown series), or its TMDB name of the same year.
std::optional<QVariantMap> _lastWatchedEntry(const QList<QVariantMap> &history, const QSet<qint64> &groupSeriesIds,
    const QString &seriesName, const std::optional<HistoryTmdbName> &tmdbName = std::nullopt);
SeriesResumeTarget _targetInThisSource(std::int64_t seriesId, const Episode &episode, std::int64_t positionMs);
// The entry's "ext" trimmed; "mp4" when absent, blank or "null" in any case.
QString _historyExtension(const QVariantMap &entry);

} // namespace orvanel
