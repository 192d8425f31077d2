/*
 * Scores movie records and picks the ids for the must-watch, new-arrival and genre rails. The
 * background entries read a message into records and hand them to the matching pick function.
 * Must-watch and genre picks rank by the editorial score, which combines rating, language boost,
 * TMDB id, freshness and recency, while new arrivals use freshness and the language boost of the
 * name's tags. Genre rails also weigh in which genre families the viewer's history points to. The
 * functions keep no state between calls, and records or history entries that fail to parse are
 * dropped without failing the whole message.
 */
#include "core/catalog/discovery/vod_discovery_ranking.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/discovery/discovery_rail_picking.h"
#include "core/catalog/discovery/discovery_top_ids.h"
#include "core/catalog/discovery/genre_labels.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanel {

namespace {

const GenreNoiseWords &movieNoiseWords()
{
    // Built on the first call and shared by later ones; initialisation of a local static is
    // thread-safe, so concurrent jobs may call this.
    static const GenreNoiseWords words {{QStringLiteral("all"), QStringLiteral("catalog"), QStringLiteral("category"),
        QStringLiteral("en"), QStringLiteral("film"), QStringLiteral("films"), QStringLiteral("fr"),
        QStringLiteral("hd"), QStringLiteral("movie"), QStringLiteral("movies"), QStringLiteral("serie"),
        QStringLiteral("series"), QStringLiteral("tv"), QStringLiteral("uhd"), QStringLiteral("vf"),
        QStringLiteral("vod"), QStringLiteral("vostfr"), QStringLiteral("4k")}};
    return words;
}

// A present field must be of its type or null; absent is fine.
bool optionalText(const json::Value &obj, const char *key, std::optional<QString> &out)
{
    // A wrong type returns false and leaves `out` untouched, while absent and null both return
    // true with `out` still unset. Callers therefore cannot tell absent from null, only valid from
    // invalid.
    const json::Value *v = json::member(obj, key);
    if (!v || v->IsNull())
        return true;
    if (!v->IsString())
        return false;
    out = json::toQString(*v);
    return true;
}

int currentYear()
{
    return QDate::currentDate().year();
}

QString messageLanguage(const json::Value &message)
{
    const json::Value *lang = json::member(message, "lang");
    return lang && lang->IsString() ? json::toQString(*lang) : QStringLiteral("en-US");
}

int messageYear(const json::Value &message)
{
    // Anything but an integer that fits an int falls back to the clock, so a caller that needs
    // repeatable scores has to send the year.
    const json::Value *year = json::member(message, "nowYear");
    return year && year->IsInt() ? year->GetInt() : currentYear();
}

DiscoveryCategoryNames messageCategories(const json::Value &message)
{
    DiscoveryCategoryNames names;
    const json::Value *categories = json::member(message, "categories");
    if (!categories || !categories->IsObject())
        return names;
    // A category whose name is not text is skipped on its own; the rest of the map is still used.
    for (auto it = categories->MemberBegin(); it != categories->MemberEnd(); ++it) {
        if (it->value.IsString())
            names.insert(json::toQString(it->name), json::toQString(it->value));
    }
    return names;
}

QString titleKeyOf(const QString &name)
{
    // Records and history entries both go through this key, so two spellings of a title match when
    // they normalise to the same text. The result can be empty, and callers must not match on an
    // empty key.
    return normalizeForComparison(normalizeVodTitle(name).title);
}

} // namespace

VodDiscoveryPayload VodDiscoveryPayload::fromMovie(const Movie &movie)
{
    // The initialiser is positional and has to follow the member order of the struct. Several
    // neighbouring fields share a type, so swapping two of them would still compile and mix up
    // their data.
    return VodDiscoveryPayload {movie.added, movie.categoryId, movie.genre, movie.streamId, movie.name, movie.rating,
        movie.rating5based, movie.releaseDate, movie.tmdbId, movie.year};
}

std::optional<VodDiscoveryPayload> VodDiscoveryPayload::fromJson(const json::Value &value)
{
    if (!value.IsObject())
        return std::nullopt;
    const json::Value *id = json::member(value, "id");
    const json::Value *name = json::member(value, "name");
    if (!id || !id->IsInt64() || !name || !name->IsString())
        return std::nullopt;
    VodDiscoveryPayload record;
    record.id = id->GetInt64();
    record.name = json::toQString(*name);
    // One field of the wrong type rejects the whole record instead of leaving that field unset.
    if (!optionalText(value, "added", record.added) || !optionalText(value, "categoryId", record.categoryId)
        || !optionalText(value, "genre", record.genre) || !optionalText(value, "rating5based", record.rating5based)
        || !optionalText(value, "releaseDate", record.releaseDate) || !optionalText(value, "year", record.year))
        return std::nullopt;
    if (const json::Value *rating = json::member(value, "rating"); rating && !rating->IsNull()) {
        // Integers pass as numbers too. Non-finite values are refused because they would spoil the
        // score sums and comparisons that follow.
        if (!rating->IsNumber() || !std::isfinite(rating->GetDouble()))
            return std::nullopt;
        record.rating = rating->GetDouble();
    }
    if (const json::Value *tmdb = json::member(value, "tmdbId"); tmdb && !tmdb->IsNull()) {
        if (!tmdb->IsInt64())
            return std::nullopt;
        record.tmdbId = tmdb->GetInt64();
    }
    return record;
}

void VodDiscoveryPayload::writeJson(json::Writer &writer) const
{
    // The keys are the ones fromJson reads, so a field added here has to be added there as well.
    // Unset fields go through `nullable`, and fromJson takes a null as unset.
    writer.startObject();
    writer.nullable("added", added);
    writer.nullable("categoryId", categoryId);
    writer.nullable("genre", genre);
    writer.key("id").value(id);
    writer.key("name").value(name);
    writer.nullable("rating", rating);
    writer.nullable("rating5based", rating5based);
    writer.nullable("releaseDate", releaseDate);
    writer.nullable("tmdbId", tmdbId);
    writer.nullable("year", year);
    writer.endObject();
}

QStringList _genreLabelsFrom(const QString &text)
{
    return genreLabelsWith(text, movieNoiseWords());
}

std::optional<QString> _cleanGenreLabel(const QString &piece)
{
    return cleanGenreLabelWith(piece, movieNoiseWords());
}

std::optional<double> _vodRating(const VodDiscoveryPayload &record)
{
    // A rating of zero or less counts as unknown and falls through to the text rating.
    if (record.rating && *record.rating > 0)
        return std::clamp(*record.rating, 0.0, 10.0);
    bool ok = false;
    // Missing text becomes an empty string, which fails the conversion and ends as no rating.
    const double value = trimUnicode(record.rating5based.value_or(QString())).toDouble(&ok);
    if (!ok || std::isnan(value) || value <= 0)
        return std::nullopt;
    // Values up to 5 are taken as a five-point scale: "4.2" gives 8.4 and "5" gives 10. Larger
    // ones are taken as already out of ten, so "7" stays 7 and "12" is held to 10.
    return std::clamp(value <= 5 ? value * 2 : value, 0.0, 10.0);
}

std::optional<int> _yearFrom(const VodDiscoveryPayload &record)
{
    return discoveryYearFrom({&record.year, &record.releaseDate});
}

double _vodFreshnessScore(const VodDiscoveryPayload &record)
{
    // The sources are tried in order of precision: the added date, the release date, then the bare
    // year. A release date that gives no date score can still supply a year through _yearFrom.
    // Zero means nothing is known, and _pickVodNewArrivalIds relies on that to leave the movie
    // out.
    if (const auto added = _catalogDateScore(record.added))
        return static_cast<double>(*added);
    if (const auto released = _catalogDateScore(record.releaseDate))
        return static_cast<double>(*released);
    if (const auto year = _yearFrom(record))
        return *year;
    return 0;
}

double _vodEditorialScore(const VodDiscoveryPayload &record, const QString &language, int nowYear)
{
    const double rating = _vodRating(record).value_or(0);
    const double boost = vodCatalogLanguageBoost(language, record.name);
    const double tmdb = record.tmdbId && *record.tmdbId > 0 ? 32 : 0;
    const double freshness = _vodFreshnessScore(record);
    const std::optional<int> year = _yearFrom(record);
    // Recency falls by one point per year: with nowYear 2024, a 2020 movie gets 16, one from 2004
    // or earlier gets 0, and a future year is held to the full 20. An unknown year also gets 0.
    const double recency = year ? 20 - std::clamp(nowYear - *year, 0, 20) : 0;
    // Rating carries the most weight among the fixed parts: one rating point is worth 100, while a
    // TMDB id and full recency add at most 52 together. A movie rated 8 with a TMDB id and a
    // recency of 16 starts at 848, before the boost and freshness are added.
    return rating * 100 + boost * 0.35 + tmdb + freshness / 100'000'000.0 + recency;
}

QStringList _vodGenresForMovie(const VodDiscoveryPayload &record, const DiscoveryCategoryNames &categories)
{
    QStringList labels = _genreLabelsFrom(record.genre.value_or(QString()));
    // The category name is used only when the genre text yields no label at all. Labels that exist
    // but belong to no family do not trigger this fallback.
    if (labels.isEmpty() && record.categoryId) {
        const auto it = categories.constFind(*record.categoryId);
        if (it != categories.cend())
            labels = _genreLabelsFrom(it.value());
    }
    QStringList families;
    // The limit counts labels, not families found, so a fourth label is ignored even when the
    // first three map to nothing.
    for (qsizetype i = 0; i < labels.size() && i < 3; ++i) {
        if (const std::optional<QString> key = discoveryGenreFamilyKey(labels.at(i)))
            families.append(*key);
    }
    return families;
}

QHash<QString, double> _vodGenreAffinityScores(const QList<VodDiscoveryPayload> &records,
    const QList<DiscoveryHistoryEntry> &history, const DiscoveryCategoryNames &categories)
{
    QHash<QString, double> scores;
    if (history.isEmpty() || records.isEmpty())
        return scores;
    QHash<std::int64_t, qsizetype> byId;
    QHash<QString, qsizetype> byTitle;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // When an id repeats, the last record wins; when a title key repeats, the first one is
        // kept. Positions are stored instead of copies, so `records` must stay unchanged while the
        // maps are in use.
        byId.insert(records.at(i).id, i);
        const QString key = titleKeyOf(records.at(i).name);
        if (!key.isEmpty() && !byTitle.contains(key))
            byTitle.insert(key, i);
    }
    for (qsizetype i = 0; i < history.size(); ++i) {
        const DiscoveryHistoryEntry &entry = history.at(i);
        if (entry.type != u"movie")
            continue;
        // The id is tried first. The title is the fallback, which lets a watched movie still count
        // when its id is no longer among the records.
        qsizetype index = byId.value(entry.id, -1);
        if (index < 0) {
            const QString key = titleKeyOf(entry.name);
            index = key.isEmpty() ? -1 : byTitle.value(key, -1);
        }
        if (index < 0)
            continue;
        // The weight takes the position in the whole history, so entries skipped above still use
        // up a position. A family listed twice for one movie receives the weight twice.
        const double weight = discoveryHistoryWeight(entry.progress, i);
        for (const QString &family : _vodGenresForMovie(records.at(index), categories))
            scores[family] += weight;
    }
    return scores;
}

QList<std::int64_t> _pickVodMustWatchIds(
    const QList<VodDiscoveryPayload> &records, const QString &language, int nowYear)
{
    std::vector<DiscoveryScoredId> scored;
    scored.reserve(records.size());
    for (const VodDiscoveryPayload &record : records)
        scored.push_back({record.id, _vodEditorialScore(record, language, nowYear)});
    return topDiscoveryIds(std::move(scored));
}

QList<std::int64_t> _pickVodNewArrivalIds(const QList<VodDiscoveryPayload> &records, const QString &language)
{
    std::vector<DiscoveryArrival> arrivals;
    arrivals.reserve(records.size());
    for (const VodDiscoveryPayload &record : records) {
        const double freshness = _vodFreshnessScore(record);
        // Without any usable date or year a movie cannot be placed among arrivals, so it is left
        // out instead of being put last.
        if (freshness <= 0)
            continue;
        arrivals.push_back(
            {record.id, freshness, vodCatalogLanguageBoostFromTags(language, normalizeVodTitle(record.name).tags)});
    }
    return newestDiscoveryIds(std::move(arrivals));
}

QList<VodGenreRailIds> _pickVodPopularGenreRailIds(const QList<VodDiscoveryPayload> &records,
    const DiscoveryCategoryNames &categories, const QList<DiscoveryHistoryEntry> &history, const QString &language,
    int nowYear)
{
    QList<GenreRailCandidate> candidates;
    candidates.reserve(records.size());
    for (const VodDiscoveryPayload &record : records) {
        QStringList families = _vodGenresForMovie(record, categories);
        // Only movies in a family are ever scored.
        const double score = families.isEmpty() ? 0 : _vodEditorialScore(record, language, nowYear);
        // The score has to be computed before this move, because its emptiness check reads
        // `families`.
        candidates.append(GenreRailCandidate {record.id, std::move(families), score});
    }
    return pickDiscoveryGenreRails(
        candidates, _vodGenreAffinityScores(records, history, categories), language, DiscoveryContentKind::movie);
}

QList<VodDiscoveryPayload> _vodPayloadItemsFromRaw(const json::Value *items)
{
    QList<VodDiscoveryPayload> records;
    if (!items || !items->IsArray())
        return records;
    records.reserve(items->Size());
    // Invalid items are left out and the others keep their order, so the result may be shorter
    // than the array.
    for (const json::Value &item : items->GetArray()) {
        if (std::optional<VodDiscoveryPayload> record = VodDiscoveryPayload::fromJson(item))
            records.append(std::move(*record));
    }
    return records;
}

QList<DiscoveryHistoryEntry> _discoveryHistoryItemsFromRaw(const json::Value *items)
{
    QList<DiscoveryHistoryEntry> entries;
    if (!items || !items->IsArray())
        return entries;
    for (const json::Value &item : items->GetArray()) {
        const json::Value *id = json::member(item, "id");
        const json::Value *name = json::member(item, "name");
        const json::Value *progress = json::member(item, "progress");
        const json::Value *timestamp = json::member(item, "timestamp");
        const json::Value *type = json::member(item, "type");
        // All five fields are required. Dropping an entry moves later ones up a position, which
        // changes the weight they get in _vodGenreAffinityScores: if the third is dropped, the
        // fourth is weighed at index 2.
        if (!id || !id->IsInt() || !name || !name->IsString() || !progress || !progress->IsNumber() || !timestamp
            || !timestamp->IsInt64() || !type || !type->IsString())
            continue;
        entries.append(DiscoveryHistoryEntry {id->GetInt(), json::toQString(*name), progress->GetDouble(),
            timestamp->GetInt64(), json::toQString(*type)});
    }
    return entries;
}

void writeDiscoveryHistoryEntry(json::Writer &writer, const DiscoveryHistoryEntry &entry)
{
    // Writes the five keys that _discoveryHistoryItemsFromRaw requires; leaving one out would make
    // the reader drop the entry.
    writer.startObject();
    writer.key("id").value(entry.id);
    writer.key("name").value(entry.name);
    writer.key("progress").value(entry.progress);
    writer.key("timestamp").value(entry.timestamp);
    writer.key("type").value(entry.type);
    writer.endObject();
}

QList<std::int64_t> _pickVodMustWatchIdsInBackground(const json::Value &message)
{
    const QList<VodDiscoveryPayload> records = _vodPayloadItemsFromRaw(json::member(message, "items"));
    if (records.isEmpty())
        return {};
    return _pickVodMustWatchIds(records, messageLanguage(message), messageYear(message));
}

QList<std::int64_t> _pickVodNewArrivalIdsInBackground(const json::Value &message)
{
    const QList<VodDiscoveryPayload> records = _vodPayloadItemsFromRaw(json::member(message, "items"));
    if (records.isEmpty())
        return {};
    return _pickVodNewArrivalIds(records, messageLanguage(message));
}

QList<VodGenreRailIds> _pickVodPopularGenreRailIdsInBackground(const json::Value &message)
{
    const QList<VodDiscoveryPayload> records = _vodPayloadItemsFromRaw(json::member(message, "items"));
    // Returning here avoids reading the categories and history when there is nothing to rank.
    if (records.isEmpty())
        return {};
    return _pickVodPopularGenreRailIds(records, messageCategories(message),
        _discoveryHistoryItemsFromRaw(json::member(message, "history")), messageLanguage(message),
        messageYear(message));
}

} // namespace orvanel
