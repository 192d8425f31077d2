/*
 * Ranks series for the discovery rails: must-watch, new arrivals and popular genres. Items come
 * from catalog records or JSON messages. Rating, freshness and genre helpers reduce them to scores
 * and family keys, and the shared pickers turn those into id lists. The functions ending in
 * "InBackground" unpack a message, fill in defaults and call the matching plain function, so both
 * routes rank alike. Genre rails also use the watch history, which gives families an affinity
 * score.
 */
#include "core/catalog/discovery/series_discovery_ranking.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/discovery/discovery_top_ids.h"
#include "core/catalog/discovery/genre_labels.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanel {

namespace {

// A single static object, because the label memo is keyed by its address. Both label functions
// below must pass this same object.
const GenreNoiseWords &seriesNoiseWords()
{
    static const GenreNoiseWords words {
        {QStringLiteral("all"), QStringLiteral("catalog"), QStringLiteral("category"), QStringLiteral("en"),
            QStringLiteral("fr"), QStringLiteral("hd"), QStringLiteral("serie"), QStringLiteral("series"),
            QStringLiteral("show"), QStringLiteral("shows"), QStringLiteral("tv"), QStringLiteral("uhd"),
            QStringLiteral("vf"), QStringLiteral("vod"), QStringLiteral("vostfr"), QStringLiteral("4k")}};
    return words;
}

// A missing or null member succeeds and leaves the output as it was. Only a value of another type
// returns false, which lets the caller tell absent from malformed.
bool optionalText(const json::Value &obj, const char *key, std::optional<QString> &out)
{
    const json::Value *v = json::member(obj, key);
    if (!v || v->IsNull())
        return true;
    if (!v->IsString())
        return false;
    out = json::toQString(*v);
    return true;
}

QString messageLanguage(const json::Value &message)
{
    const json::Value *lang = json::member(message, "lang");
    return lang && lang->IsString() ? json::toQString(*lang) : QStringLiteral("en-US");
}

// The message can fix the year, which keeps scores reproducible. Without an integer there, the
// current local year is used.
int messageYear(const json::Value &message)
{
    const json::Value *year = json::member(message, "nowYear");
    return year && year->IsInt() ? year->GetInt() : QDate::currentDate().year();
}

DiscoveryCategoryNames messageCategories(const json::Value &message)
{
    DiscoveryCategoryNames names;
    const json::Value *categories = json::member(message, "categories");
    if (!categories || !categories->IsObject())
        return names;
    for (auto it = categories->MemberBegin(); it != categories->MemberEnd(); ++it) {
        if (it->value.IsString())
            names.insert(json::toQString(it->name), json::toQString(it->value));
    }
    return names;
}

// The year field is preferred, and the release date is searched only when that field holds no
// year.
std::optional<int> yearOf(const SeriesDiscoveryItem &item)
{
    return discoveryYearFrom({&item.year, &item.releaseDate});
}

QString titleKeyOf(const QString &name)
{
    return normalizeForComparison(normalizeVodTitle(name).title);
}

} // namespace

// The initialiser is positional, so its values must stay in the declaration order of the item's
// fields.
SeriesDiscoveryItem SeriesDiscoveryItem::fromSeries(const Series &series)
{
    return SeriesDiscoveryItem {series.categoryId, series.genre, series.seriesId, series.name, series.rating,
        series.releaseDate, series.tmdbId, series.year};
}

// Requires an integer id and a string name. An optional member of the wrong type rejects the whole
// item instead of being dropped, while a missing or null one is accepted.
std::optional<SeriesDiscoveryItem> SeriesDiscoveryItem::fromJson(const json::Value &value)
{
    if (!value.IsObject())
        return std::nullopt;
    const json::Value *id = json::member(value, "id");
    const json::Value *name = json::member(value, "name");
    if (!id || !id->IsInt64() || !name || !name->IsString())
        return std::nullopt;
    SeriesDiscoveryItem item;
    item.id = id->GetInt64();
    item.name = json::toQString(*name);
    if (!optionalText(value, "categoryId", item.categoryId) || !optionalText(value, "genre", item.genre)
        || !optionalText(value, "rating", item.rating) || !optionalText(value, "releaseDate", item.releaseDate)
        || !optionalText(value, "year", item.year))
        return std::nullopt;
    if (const json::Value *tmdb = json::member(value, "tmdbId"); tmdb && !tmdb->IsNull()) {
        if (!tmdb->IsInt64())
            return std::nullopt;
        item.tmdbId = tmdb->GetInt64();
    }
    return item;
}

// The keys must match the ones fromJson reads, or an item written here would lose fields when read
// back.
void SeriesDiscoveryItem::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.nullable("categoryId", categoryId);
    writer.nullable("genre", genre);
    writer.key("id").value(id);
    writer.key("name").value(name);
    writer.nullable("rating", rating);
    writer.nullable("releaseDate", releaseDate);
    writer.nullable("tmdbId", tmdbId);
    writer.nullable("year", year);
    writer.endObject();
}

QStringList _seriesGenreLabelsFrom(const QString &text)
{
    return genreLabelsWith(text, seriesNoiseWords());
}

std::optional<QString> _cleanSeriesGenreLabel(const QString &piece)
{
    return cleanGenreLabelWith(piece, seriesNoiseWords());
}

// The text must be a plain number above zero, and larger values are capped: "8.5" gives 8.5, "85"
// gives 10, and "0" or "N/A" gives none.
std::optional<double> _seriesRating(const SeriesDiscoveryItem &item)
{
    bool ok = false;
    const double value = trimUnicode(item.rating.value_or(QString())).toDouble(&ok);
    // The number parser accepts "nan" as a valid value, and a comparison with zero would not
    // reject it.
    if (!ok || std::isnan(value) || value <= 0)
        return std::nullopt;
    return std::clamp(value, 0.0, 10.0);
}

// The result has two scales: epoch seconds for a date, or the bare year. A date giving
// 1'700'000'000 therefore ranks far above a year-only 2024. Zero means that neither was found, and
// dates before 1970 come out negative.
double _seriesFreshnessScore(const SeriesDiscoveryItem &item)
{
    if (const auto released = _catalogDateScore(item.releaseDate))
        return static_cast<double>(*released);
    if (const auto year = yearOf(item))
        return *year;
    return 0;
}

// Rating dominates the sum, and the other terms mostly separate titles with similar ratings. With
// rating 8, a positive tmdbId, freshness 1'700'000'000, year 2023, nowYear 2024 and no language
// boost, the score is 800 + 32 + 17 + 19 = 868.
double _seriesEditorialScore(const SeriesDiscoveryItem &item, const QString &language, int nowYear)
{
    const double rating = _seriesRating(item).value_or(0);
    const double boost = vodCatalogLanguageBoost(language, item.name);
    const double tmdb = item.tmdbId && *item.tmdbId > 0 ? 32 : 0;
    const std::optional<int> year = yearOf(item);
    // An unknown year counts as 20 years old and earns no recency points. A future year is clamped
    // to age 0 and earns the full 20.
    const int age = year ? std::clamp(nowYear - *year, 0, 20) : 20;
    return rating * 100 + 0.35 * boost + tmdb + _seriesFreshnessScore(item) / 100'000'000.0 + (20 - age);
}

QStringList _seriesGenresFor(const SeriesDiscoveryItem &item, const DiscoveryCategoryNames &categories)
{
    QStringList labels = _seriesGenreLabelsFrom(item.genre.value_or(QString()));
    // The category name is used only when the genre text yields no labels at all. Labels that
    // match no family do not trigger this fallback.
    if (labels.isEmpty() && item.categoryId) {
        const auto it = categories.constFind(*item.categoryId);
        if (it != categories.cend())
            labels = _seriesGenreLabelsFrom(it.value());
    }
    QStringList families;
    // The limit applies to labels, not to matched families, so a fourth label is ignored even if
    // the first three match nothing. Two labels of one family leave its key in the list twice.
    for (qsizetype i = 0; i < labels.size() && i < 3; ++i) {
        if (const std::optional<QString> key = discoveryGenreFamilyKey(labels.at(i)))
            families.append(*key);
    }
    return families;
}

// Matches history entries to catalog items and adds each entry's weight to the families of its
// item. Families without a matching entry are absent from the result, and the rail builder reads
// them as 0.
QHash<QString, double> _seriesGenreAffinityScores(const QList<SeriesDiscoveryItem> &items,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history)
{
    QHash<QString, double> scores;
    if (history.isEmpty() || items.isEmpty())
        return scores;
    QHash<std::int64_t, qsizetype> byId;
    QHash<QString, qsizetype> byTitle;
    for (qsizetype i = 0; i < items.size(); ++i) {
        byId.insert(items.at(i).id, i);
        const QString key = titleKeyOf(items.at(i).name);
        // When several items share a title key, the first in the list keeps it. For a repeated id,
        // the later item replaces the earlier one.
        if (!key.isEmpty() && !byTitle.contains(key))
            byTitle.insert(key, i);
    }
    for (qsizetype i = 0; i < history.size(); ++i) {
        const DiscoveryHistoryEntry &entry = history.at(i);
        if (entry.type != u"series")
            continue;
        // The id is tried first. The normalised title is only a fallback for entries whose id is
        // not among the items, and an empty title key matches nothing.
        qsizetype index = byId.value(entry.id, -1);
        if (index < 0) {
            const QString key = titleKeyOf(entry.name);
            index = key.isEmpty() ? -1 : byTitle.value(key, -1);
        }
        if (index < 0)
            continue;
        // The position is the index in the full history, so skipped entries still push later ones
        // down. A finished series behind two movies gets 3 / 1.16, about 2.59.
        const double weight = discoveryHistoryWeight(entry.progress, i);
        if (!(weight > 0))
            continue;
        // A family listed twice for the item receives the weight twice: a finished entry at
        // position 0 then adds 6 instead of 3.
        for (const QString &family : _seriesGenresFor(items.at(index), categories))
            scores[family] += weight;
    }
    return scores;
}

QList<std::int64_t> _pickSeriesMustWatchIds(
    const QList<SeriesDiscoveryItem> &items, const QString &language, int nowYear)
{
    std::vector<DiscoveryScoredId> scored;
    scored.reserve(items.size());
    for (const SeriesDiscoveryItem &item : items)
        scored.push_back({item.id, _seriesEditorialScore(item, language, nowYear)});
    return topDiscoveryIds(std::move(scored));
}

QList<std::int64_t> _pickSeriesNewArrivalIds(const QList<SeriesDiscoveryItem> &items, const QString &language)
{
    std::vector<DiscoveryArrival> arrivals;
    for (const SeriesDiscoveryItem &item : items) {
        const double freshness = _seriesFreshnessScore(item);
        // Items without a usable date or year are left out rather than placed last, which keeps
        // the freshness of an arrival above 0.
        if (freshness <= 0)
            continue;
        arrivals.push_back(
            {item.id, freshness, vodCatalogLanguageBoostFromTags(language, normalizeVodTitle(item.name).tags)});
    }
    return newestDiscoveryIds(std::move(arrivals));
}

QList<VodGenreRailIds> _pickSeriesPopularGenreRailIds(const QList<SeriesDiscoveryItem> &items,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history, const QString &language,
    int nowYear)
{
    QList<GenreRailCandidate> candidates;
    candidates.reserve(items.size());
    for (const SeriesDiscoveryItem &item : items) {
        QStringList families = _seriesGenresFor(item, categories);
        // An item without families joins no bucket, so its score is never used and the costlier
        // computation is skipped.
        const double score = families.isEmpty() ? 0 : _seriesEditorialScore(item, language, nowYear);
        candidates.append(GenreRailCandidate {item.id, std::move(families), score});
    }
    return pickDiscoveryGenreRails(
        candidates, _seriesGenreAffinityScores(items, categories, history), language, DiscoveryContentKind::series);
}

// Returns the readable items in their original order. A malformed entry is skipped without
// affecting the others, and a missing or non-array value gives an empty list.
QList<SeriesDiscoveryItem> _seriesPayloadItemsFromRaw(const json::Value *items)
{
    QList<SeriesDiscoveryItem> out;
    if (!items || !items->IsArray())
        return out;
    for (const json::Value &value : items->GetArray()) {
        if (std::optional<SeriesDiscoveryItem> item = SeriesDiscoveryItem::fromJson(value))
            out.append(std::move(*item));
    }
    return out;
}

QList<std::int64_t> _pickSeriesMustWatchIdsInBackground(const json::Value &message)
{
    const QList<SeriesDiscoveryItem> items = _seriesPayloadItemsFromRaw(json::member(message, "items"));
    if (items.isEmpty())
        return {};
    return _pickSeriesMustWatchIds(items, messageLanguage(message), messageYear(message));
}

QList<std::int64_t> _pickSeriesNewArrivalIdsInBackground(const json::Value &message)
{
    const QList<SeriesDiscoveryItem> items = _seriesPayloadItemsFromRaw(json::member(message, "items"));
    if (items.isEmpty())
        return {};
    return _pickSeriesNewArrivalIds(items, messageLanguage(message));
}

// Missing categories or history do not stop the ranking: categories only serve as a genre
// fallback, and without history each family has affinity 0. Without readable items the result is
// empty.
QList<VodGenreRailIds> _pickSeriesPopularGenreRailIdsInBackground(const json::Value &message)
{
    const QList<SeriesDiscoveryItem> items = _seriesPayloadItemsFromRaw(json::member(message, "items"));
    if (items.isEmpty())
        return {};
    return _pickSeriesPopularGenreRailIds(items, messageCategories(message),
        _discoveryHistoryItemsFromRaw(json::member(message, "history")), messageLanguage(message),
        messageYear(message));
}

} // namespace orvanel
