#pragma once

// Two playlists of one profile whose ids collide: playlist B (the open one) reuses playlist A's
// movie, series and episode ids for other titles, holds two of A's titles under ids of its own,
// keeps one title under the same id, and lacks one of A's titles. The history rows are what
// watching under A left behind.

#include "core/media/history/history_title_match.h"
#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel::testing::reused_ids {

// "type/id/series id/extension/name", "by name" appended; "none".
inline QString describe(const std::optional<HistoryPlayItem> &item)
{
    if (!item)
        return QStringLiteral("none");
    QString out = QStringLiteral("%1/%2/%3/%4/%5")
                      .arg(item->type)
                      .arg(item->id)
                      .arg(item->seriesId ? QString::number(*item->seriesId) : QStringLiteral("-"))
                      .arg(item->containerExtension.value_or(QStringLiteral("-")), item->name);
    if (item->byName)
        out += QStringLiteral(" by name");
    return out;
}

// A's films. B: 100001 is another film, A's harbour film is 200009; 100002 is the same film
// under the same id; 100003 is another film and B has no meadow.
inline constexpr std::int64_t kHarbourId = 100001;
inline constexpr std::int64_t kLightsId = 100002;
inline constexpr std::int64_t kMeadowId = 100003;
inline constexpr std::int64_t kHarbourInB = 200009;
inline const QString kHarbour = QStringLiteral("The Silent Harbor (2019)");
inline const QString kLights = QStringLiteral("Northern Lights");
inline const QString kMeadow = QStringLiteral("Quiet Meadow");

// A's shows. B: 300 is another show whose episodes reuse A's episode ids, 302 is a second copy
// of that show, A's valley is 500; 301 is the same show under the same id.
inline constexpr std::int64_t kValleyId = 300;
inline constexpr std::int64_t kCoastId = 301;
inline constexpr std::int64_t kMoonsCopyInB = 302;
inline constexpr std::int64_t kValleyInB = 500;
inline constexpr std::int64_t kValleyPilot = 3001;
inline constexpr std::int64_t kCoastFirst = 3011;
inline const QString kValley = QStringLiteral("Glass Valley");
inline const QString kCoast = QStringLiteral("Iron Coast");
inline const QString kMoons = QStringLiteral("Paper Moons");

// 1:10:00, where A's harbour film was left.
inline constexpr qint64 kSavedMs = 4200000;

inline Movie movie(std::int64_t id, const QString &name, const QString &ext = QStringLiteral("mkv"))
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.categoryId = QStringLiteral("1");
    m.containerExtension = ext;
    return m;
}

inline Series show(std::int64_t id, const QString &name)
{
    Series s;
    s.seriesId = id;
    s.name = name;
    s.categoryId = QStringLiteral("1");
    return s;
}

inline QList<Movie> moviesOfA()
{
    return {movie(kHarbourId, kHarbour), movie(kLightsId, kLights), movie(kMeadowId, kMeadow)};
}

inline QList<Movie> moviesOfB()
{
    return {movie(kHarbourId, QStringLiteral("Crimson Tide Rising")), movie(kLightsId, kLights),
        movie(kMeadowId, QStringLiteral("Desert Wind")),
        movie(kHarbourInB, QStringLiteral("FR | The Silent Harbor (2019)"), QStringLiteral("mp4"))};
}

inline QList<Series> seriesOfB()
{
    return {show(kValleyId, kMoons), show(kCoastId, kCoast), show(kMoonsCopyInB, kMoons), show(kValleyInB, kValley)};
}

// Episodes "<id>" numbered 1.. in season 1, titled as panels title them.
inline SeriesInfo infoOf(std::int64_t seriesId, const QString &name, const QList<std::int64_t> &episodeIds)
{
    SeriesInfo info;
    info.series = show(seriesId, name);
    Season season;
    season.seasonNumber = 1;
    int number = 1;
    for (const std::int64_t id : episodeIds) {
        Episode episode;
        episode.id = QString::number(id);
        episode.episodeNum = number;
        episode.title = QStringLiteral("%1 S01E%2").arg(name).arg(number, 2, 10, QLatin1Char('0'));
        episode.containerExtension = QStringLiteral("mkv");
        season.episodes.append(episode);
        ++number;
    }
    info.seasons = {season};
    return info;
}

// B's show under A's valley id: its episodes reuse A's episode ids.
inline SeriesInfo moonsInB(std::int64_t seriesId = kValleyId)
{
    return infoOf(seriesId, kMoons, {kValleyPilot, kValleyPilot + 1});
}

// A history entry as the player writes it ("<show> - <episode>" for an episode).
inline QVariantMap watched(const QString &type, std::int64_t id, const QString &name, qint64 positionMs = kSavedMs,
    std::optional<std::int64_t> seriesId = std::nullopt, double progress = 0.4)
{
    QVariantMap entry {{QStringLiteral("type"), type}, {QStringLiteral("id"), qint64(id)},
        {QStringLiteral("name"), name}, {QStringLiteral("progress"), progress},
        {QStringLiteral("lastPositionMs"), positionMs}, {QStringLiteral("ext"), QStringLiteral("mkv")},
        {QStringLiteral("poster"), QStringLiteral("http://img.test/%1.jpg").arg(id)}};
    if (seriesId)
        entry.insert(QStringLiteral("seriesId"), qint64(*seriesId));
    return entry;
}

// A's valley pilot, left at 10:00.
inline QVariantMap valleyPilotOfA()
{
    return watched(QStringLiteral("series"), kValleyPilot, kValley + QStringLiteral(" - Pilot"), 600000, kValleyId);
}

} // namespace orvanel::testing::reused_ids
