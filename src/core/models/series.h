#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTypeInfo>

#include <cstdint>
#include <optional>

namespace orvanel {

class JsonTextCache;

// A series of the catalog.
struct Series {
    std::int64_t seriesId = 0;
    QString name;
    std::optional<QString> cover;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<QString> genre;
    std::optional<QString> releaseDate;
    std::optional<QString> rating; // a text, unlike the movie rating
    std::optional<QString> categoryId;
    std::optional<QString> backdrop;
    std::optional<QString> year;
    std::optional<std::int64_t> tmdbId;

    static Series fromJson(const json::Value &obj);
    // The same, sharing repeated short texts with the earlier records of one list.
    static Series fromJson(const json::Value &obj, JsonTextCache &texts);
    static Series discoveryFields(const json::Value &obj);
    // 13 keys in the field order above; "backdrop_path" is a one-element list or null.
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;

    struct Changes {
        std::optional<QString> backdrop;
        std::optional<QString> cover;
        std::optional<std::int64_t> tmdbId;
    };
    Series copyWith(const Changes &changes) const;

    bool operator==(const Series &) const = default;
};

// One episode of a season.
struct Episode {
    QString id;
    std::int64_t episodeNum = 0;
    QString title;
    std::optional<QString> containerExtension;
    std::optional<QString> plot;
    std::optional<QString> duration; // read from "info", never written
    std::optional<QString> image;
    std::optional<QString> added;
    std::optional<std::int64_t> season;
    std::optional<QString> directUrl;
    // Built from the profile's completed downloads: `image` may be a local file.
    bool fromDownloads = false;

    static Episode fromJson(const json::Value &obj);
    // 9 keys: "id", "episode_num", "title", "container_extension", "plot", "image", "added",
    // "season", "direct_url" (no duration).
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;

    bool operator==(const Episode &) const = default;
};

struct Season {
    std::int64_t seasonNumber = 0;
    QList<Episode> episodes;

    bool operator==(const Season &) const = default;
};

// The detail of one series: seasons ascending by number.
struct SeriesInfo {
    Series series;
    QList<Season> seasons;

    // `answer` is a provider's series-info answer; its own "series_id" wins over `requestedId`.
    static SeriesInfo fromJson(const json::Value &answer, std::int64_t requestedId);

    bool operator==(const SeriesInfo &) const = default;
};

struct EpisodeInSeason {
    Episode episode;
    std::int64_t seasonNumber = 0;
};

// Seasons in the order held; within each, episodes by number then id (code-unit order).
QList<EpisodeInSeason> orderedEpisodesWithSeasonFlat(const SeriesInfo &info);
QList<Episode> orderedEpisodesFlat(const SeriesInfo &info);
// First position whose id matches `episode`'s by episodeIdsMatch, or -1.
qsizetype indexOfEpisodeInOrderedFlat(const QList<Episode> &episodes, const Episode &episode);
// "12" matches " 12 " and "12.0"; "abc" matches only "abc".
bool episodeIdsMatch(QStringView a, QStringView b);

} // namespace orvanel

// Records hold only Qt containers and optionals of them, with no pointers into themselves:
// QList can grow by realloc instead of moving records one by one (catalogs run to 100,000s).
Q_DECLARE_TYPEINFO(orvanel::Series, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(orvanel::Episode, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(orvanel::Season, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(orvanel::SeriesInfo, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(orvanel::EpisodeInSeason, Q_RELOCATABLE_TYPE);
