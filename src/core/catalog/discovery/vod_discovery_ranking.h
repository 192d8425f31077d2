#pragma once

// The ranking behind the Movies tab's discovery rails: "Must-watch", "New arrivals" and up to
// eight popular-genre rails. Pure functions over compact movie records (and, for genres, the
// category names and the recent movie history) that answer stream ids in display order. They
// run in catalog jobs; every sort has a complete tie-break (the smaller id), so results never
// depend on sort stability.

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/discovery_rail_picking.h"
#include "core/models/movie.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanel {

inline constexpr int kVodDiscoveryRailSize = 18;
inline constexpr int kVodDiscoveryMaxGenreRails = 8;
inline constexpr int kVodDiscoveryMinGenreRail = 8;

// The fields of a movie the ranking reads; also the record of the jobs' messages.
struct VodDiscoveryPayload {
    std::optional<QString> added;
    std::optional<QString> categoryId;
    std::optional<QString> genre;
    std::int64_t id = 0;
    QString name;
    std::optional<double> rating;
    std::optional<QString> rating5based;
    std::optional<QString> releaseDate;
    std::optional<std::int64_t> tmdbId;
    std::optional<QString> year;

    static VodDiscoveryPayload fromMovie(const Movie &movie);
    // None unless an object with an integer "id", a text "name" and every other present field
    // of its type (or null).
    static std::optional<VodDiscoveryPayload> fromJson(const json::Value &value);
    void writeJson(json::Writer &writer) const;

    bool operator==(const VodDiscoveryPayload &) const = default;
};

struct VodGenreRailIds {
    QString genre;
    QList<std::int64_t> ids;

    bool operator==(const VodGenreRailIds &) const = default;
};

// Labels of a genre text with the movie noise words.
QStringList _genreLabelsFrom(const QString &text);
std::optional<QString> _cleanGenreLabel(const QString &piece);

// 0..10 from `rating`, else from `rating5based` (doubled when 5 or less); none when unknown.
std::optional<double> _vodRating(const VodDiscoveryPayload &record);
// The first "(19|20)\d{2}" of `year`, then of `releaseDate`.
std::optional<int> _yearFrom(const VodDiscoveryPayload &record);
double _vodFreshnessScore(const VodDiscoveryPayload &record);
double _vodEditorialScore(const VodDiscoveryPayload &record, const QString &language, int nowYear);
// Family keys of the first three genre labels (else of the category's name); may repeat.
QStringList _vodGenresForMovie(const VodDiscoveryPayload &record, const DiscoveryCategoryNames &categories);
QHash<QString, double> _vodGenreAffinityScores(const QList<VodDiscoveryPayload> &records,
    const QList<DiscoveryHistoryEntry> &history, const DiscoveryCategoryNames &categories);

QList<std::int64_t> _pickVodMustWatchIds(
    const QList<VodDiscoveryPayload> &records, const QString &language, int nowYear);
QList<std::int64_t> _pickVodNewArrivalIds(const QList<VodDiscoveryPayload> &records, const QString &language);
QList<VodGenreRailIds> _pickVodPopularGenreRailIds(const QList<VodDiscoveryPayload> &records,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history, const QString &language,
    int nowYear);

// --- messages of the background entries ---
QList<VodDiscoveryPayload> _vodPayloadItemsFromRaw(const json::Value *items);
QList<DiscoveryHistoryEntry> _discoveryHistoryItemsFromRaw(const json::Value *items);
void writeDiscoveryHistoryEntry(json::Writer &writer, const DiscoveryHistoryEntry &entry);

// {"items", "lang", "nowYear"}; "lang" defaults to "en-US", "nowYear" to the current year.
QList<std::int64_t> _pickVodMustWatchIdsInBackground(const json::Value &message);
// {"items", "lang"}
QList<std::int64_t> _pickVodNewArrivalIdsInBackground(const json::Value &message);
// {"items", "categories", "history", "lang", "nowYear"}
QList<VodGenreRailIds> _pickVodPopularGenreRailIdsInBackground(const json::Value &message);

} // namespace orvanel
