#pragma once

// While an episode plays the player knows the series' whole ordered list of episodes: the
// episode tray, the previous/next buttons and the next-up prompt read it. The queue lives as
// long as the application, so it survives the route changes between episodes.

#include "core/models/series.h"
#include "core/utils/provider.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

class Scope;

struct SeriesEpisodeQueueEntry {
    QString episodeId; // trimmed
    QString containerExtension; // "mp4" when the episode has none
    QString title; // without the series name and the season/episode code
    int seasonNumber = 0; // the catalog season the episode is listed under
    std::optional<QString> synopsis;
    int displaySeason = 0;
    int displayEpisode = 0;
    std::optional<std::int64_t> seriesTmdbId;
    std::optional<QString> stillUrl;

    bool operator==(const SeriesEpisodeQueueEntry &) const = default;

    // One entry of a catalog episode. `asyncTmdbId` (may be null) is read only when
    // `seriesTmdbId` is none or below 1; the episode still is read once from the TMDB episode
    // media of the scope when it already holds data.
    static SeriesEpisodeQueueEntry forCatalogEpisode(int seasonNumber, const Episode &episode, Scope &scope,
        const ComputedProvider<std::optional<std::int64_t>> *asyncTmdbId, const QString &seriesName,
        std::optional<std::int64_t> seriesTmdbId);
};

struct SeriesPlaybackQueueState {
    std::int64_t seriesId = 0;
    QString seriesName;
    std::optional<QString> poster;
    QList<SeriesEpisodeQueueEntry> entries;
    int currentIndex = 0;

    SeriesPlaybackQueueState copyWith(int index) const
    {
        SeriesPlaybackQueueState next = *this;
        next.currentIndex = index;
        return next;
    }
    bool operator==(const SeriesPlaybackQueueState &) const = default;
};

class SeriesPlaybackQueueNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<SeriesPlaybackQueueState> &state() const { return m_state; }

    // An empty list clears the queue; otherwise the index is clamped into the list.
    void startQueue(const QList<SeriesEpisodeQueueEntry> &entries, const std::optional<QString> &poster,
        std::int64_t seriesId, const QString &seriesName, int startIndex);
    // Ignored without a queue or outside 0..count-1.
    void setCurrentIndex(int index);
    // Moves to the first entry whose id matches (trimmed; "0012" and "12.0" match "12"), only
    // for the queue's own series.
    void syncIndexToStreamId(std::int64_t seriesId, const QString &streamId);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void publish(std::optional<SeriesPlaybackQueueState> state);

    std::optional<SeriesPlaybackQueueState> m_state;
};

SeriesPlaybackQueueNotifier *seriesPlaybackQueueProvider(Scope &scope);

// "/player/series/<episode id>?ext=…&resume=…&seriesId=…&title=<series> - <episode>&poster=…",
// each key and value a URI query component (a space as "+"), the id percent-encoded as one path
// segment and an extension outside [A-Za-z0-9]{1,8} replaced by "mp4".
QString buildSeriesPlayerLocation(const QString &episodeTitle, const QString &containerExtension,
    const std::optional<QString> &poster, qint64 resumeMs, std::int64_t seriesId, const QString &seriesName,
    const QString &episodeId);

// The TMDB overview when meaningful, else the provider's synopsis, else a fixed French text
// that is the same in every language.
QString seriesEpisodeTraySynopsisText(
    const std::optional<QString> &iptvSynopsis, const std::optional<QString> &tmdbOverview);

// Declared in this order on purpose: the player screen compares positions.
enum class NextUpKind { autoNext, seasonEndNext, seasonEndFinal };

struct NextUpDecision {
    NextUpKind kind = NextUpKind::seasonEndFinal;
    int nextIndex = -1;
    bool operator==(const NextUpDecision &) const = default;
};

// `seasons` holds the catalog season of every queue entry, in queue order.
NextUpDecision resolveNextUp(const QList<int> &seasons, int currentIndex);

} // namespace orvanel
