#pragma once

// The ranking behind the Series tab's discovery page: must-watch, new arrivals and up to eight
// genre rails, over compact series records (and, for genres, the category names and the series
// history). Pure functions run in catalog jobs; ties always go to the smaller id.

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/discovery_rail_picking.h"
#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/models/series.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanel {

// The fields of a series the ranking reads; also the record of the jobs' messages.
struct SeriesDiscoveryItem {
    std::optional<QString> categoryId;
    std::optional<QString> genre;
    std::int64_t id = 0;
    QString name;
    std::optional<QString> rating;
    std::optional<QString> releaseDate;
    std::optional<std::int64_t> tmdbId;
    std::optional<QString> year;

    static SeriesDiscoveryItem fromSeries(const Series &series);
    // None unless an object with an integer "id", a text "name" and every other present field
    // of its type (or null).
    static std::optional<SeriesDiscoveryItem> fromJson(const json::Value &value);
    void writeJson(json::Writer &writer) const;

    bool operator==(const SeriesDiscoveryItem &) const = default;
};

// Labels of a genre text with the series noise words.
QStringList _seriesGenreLabelsFrom(const QString &text);
std::optional<QString> _cleanSeriesGenreLabel(const QString &piece);

// `rating` read as a number above 0, held to 10; none otherwise.
std::optional<double> _seriesRating(const SeriesDiscoveryItem &item);
double _seriesFreshnessScore(const SeriesDiscoveryItem &item);
double _seriesEditorialScore(const SeriesDiscoveryItem &item, const QString &language, int nowYear);
QStringList _seriesGenresFor(const SeriesDiscoveryItem &item, const DiscoveryCategoryNames &categories);
QHash<QString, double> _seriesGenreAffinityScores(const QList<SeriesDiscoveryItem> &items,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history);

QList<std::int64_t> _pickSeriesMustWatchIds(
    const QList<SeriesDiscoveryItem> &items, const QString &language, int nowYear);
QList<std::int64_t> _pickSeriesNewArrivalIds(const QList<SeriesDiscoveryItem> &items, const QString &language);
QList<VodGenreRailIds> _pickSeriesPopularGenreRailIds(const QList<SeriesDiscoveryItem> &items,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history, const QString &language,
    int nowYear);

QList<SeriesDiscoveryItem> _seriesPayloadItemsFromRaw(const json::Value *items);
// {"items", "lang", "nowYear"}; "lang" defaults to "en-US", "nowYear" to the current year.
QList<std::int64_t> _pickSeriesMustWatchIdsInBackground(const json::Value &message);
// {"items", "lang"}
QList<std::int64_t> _pickSeriesNewArrivalIdsInBackground(const json::Value &message);
// {"items", "categories", "history", "lang", "nowYear"}
QList<VodGenreRailIds> _pickSeriesPopularGenreRailIdsInBackground(const json::Value &message);

} // namespace orvanel
