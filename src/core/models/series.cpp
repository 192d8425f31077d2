/*
 * Turns providers' series answers into Series, Season and Episode records, writes records back as
 * JSON, and lays a series' episodes out in one flat order. List entries gather their fields
 * through a shared key table, while detail answers and episodes look up each key by name. The
 * writers use key names the readers accept, so a stored record reads back except for the fields
 * the writers leave out. Episode ids are kept as text and compared by value where both are
 * numeric.
 */
#include "core/models/series.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {
// The first non-empty trimmed text among `keys` of `obj`.
std::optional<QString> firstNonBlank(const json::Value &obj, std::initializer_list<const char *> keys)
{
    // The order of `keys` is their precedence. A blank text counts as missing: {"plot": " ",
    // "overview": "A"} gives "A" when "plot" is asked for first.
    for (const char *key : keys) {
        const auto text = jsonText(obj, key);
        if (!text)
            continue;
        QString trimmed = trimUnicode(*text);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

// Gives the id as text whatever JSON type it came in. "stream_id" is asked only when "id" is
// absent or null, so an "id" of "" stays empty, as does an entry with neither key.
QString episodeIdOf(const json::Value &obj)
{
    const json::Value *v = json::member(obj, "id");
    if (!v || v->IsNull())
        v = json::member(obj, "stream_id");
    if (!v || v->IsNull())
        return QString();
    if (v->IsInt64())
        return QString::number(v->GetInt64());
    // Reached only above the int64 maximum, since RapidJSON reports smaller non-negative integers
    // as Int64 as well.
    if (v->IsUint64())
        return QString::number(v->GetUint64());
    if (v->IsNumber()) {
        // A provider's 1201.0 is the id "1201".
        const double whole = std::trunc(v->GetDouble());
        // Casting a double outside the int64 range is undefined, so the bound stays just inside
        // 2^63 (about 9.22e18).
        if (whole >= -9.2e18 && whole <= 9.2e18)
            return QString::number(static_cast<std::int64_t>(whole));
        // Format 'f' with no decimals keeps an exponent such as "1e+19" out of the id.
        return QString::number(whole, 'f', 0);
    }
    return trimUnicode(jsonText(v).value_or(QString()));
}
} // namespace

namespace {
// Indexes into the array that collect fills, so they must follow the order of the names in
// seriesKeys(); a key added to one goes in the same place in the other. kTmdbFirst is 12, which
// puts kInfo at 17 and the count at 18.
enum SeriesKey {
    kSeriesId,
    kName,
    kCover,
    kPlot,
    kCast,
    kDirector,
    kGenre,
    kReleaseDate,
    kRating,
    kCategoryId,
    kBackdropPath,
    kYear,
    kTmdbFirst, // five keys in their order of precedence
    kInfo = kTmdbFirst + 5,
    kSeriesKeyCount
};

const JsonKeyTable &seriesKeys()
{
    // Built once, on the first call, and shared by all later reads.
    static const JsonKeyTable table {"series_id", "name", "cover", "plot", "cast", "director", "genre", "releaseDate",
        "rating", "category_id", "backdrop_path", "year", "tmdb_id", "tmdbId", "tmdb", "tmdbID", "themoviedb_id",
        "info"};
    return table;
}

// The common body of the three public readers. With `full` false the cover, plot, cast, director
// and backdrop stay unset. `texts` may be null; it is handed on only for the short fields that can
// repeat across a list.
Series readSeries(const json::Value &obj, bool full, JsonTextCache *texts)
{
    // Starts uninitialised: the reads below rely on collect to set each slot.
    const json::Value *v[kSeriesKeyCount];
    seriesKeys().collect(obj, v);
    Series s;
    // A series without a readable id gets 0 and is still returned, so callers see no error.
    s.seriesId = jsonInt(v[kSeriesId]).value_or(0);
    s.name = jsonText(v[kName]).value_or(QString());
    s.genre = jsonText(v[kGenre], texts);
    s.releaseDate = jsonText(v[kReleaseDate], texts);
    s.rating = jsonText(v[kRating], texts);
    s.categoryId = jsonText(v[kCategoryId], texts);
    s.year = jsonText(v[kYear], texts);
    const json::Value *const tmdb[5]
        = {v[kTmdbFirst], v[kTmdbFirst + 1], v[kTmdbFirst + 2], v[kTmdbFirst + 3], v[kTmdbFirst + 4]};
    s.tmdbId = jsonTmdbId(tmdb, v[kInfo]);
    if (!full)
        return s;
    s.cover = jsonText(v[kCover]);
    s.plot = jsonText(v[kPlot]);
    s.cast = jsonText(v[kCast]);
    s.director = jsonText(v[kDirector]);
    s.backdrop = jsonBackdrop(v[kBackdropPath]);
    return s;
}
} // namespace

Series Series::fromJson(const json::Value &obj)
{
    return readSeries(obj, true, nullptr);
}

Series Series::fromJson(const json::Value &obj, JsonTextCache &texts)
{
    return readSeries(obj, true, &texts);
}

// Writing such a record out gives null for the skipped fields, even where the provider sent a
// value.
Series Series::discoveryFields(const json::Value &obj)
{
    return readSeries(obj, false, nullptr);
}

void Series::writeJson(json::Writer &writer) const
{
    writer.startObject()
        .key("series_id")
        .value(seriesId)
        .key("name")
        .value(name)
        .nullable("cover", cover)
        .nullable("plot", plot)
        .nullable("cast", cast)
        .nullable("director", director)
        .nullable("genre", genre)
        .nullable("releaseDate", releaseDate)
        .nullable("rating", rating)
        .nullable("category_id", categoryId);
    // The object is still open here, so the backdrop lands between "category_id" and "year".
    writeBackdropPath(writer, backdrop);
    writer.nullable("year", year).nullable("tmdb_id", tmdbId).endObject();
}

QByteArray Series::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

// An unset change keeps the current value, so this can replace a field but not clear it to none.
Series Series::copyWith(const Changes &changes) const
{
    Series s = *this;
    if (changes.backdrop)
        s.backdrop = changes.backdrop;
    if (changes.cover)
        s.cover = changes.cover;
    if (changes.tmdbId)
        s.tmdbId = changes.tmdbId;
    return s;
}

Episode Episode::fromJson(const json::Value &obj)
{
    // Takes the place of an "info" that is absent or not an object, such as [], so the lookups
    // below need no checks of their own.
    static const json::Value emptyInfo(rapidjson::kObjectType);
    const json::Value *infoValue = json::member(obj, "info");
    const json::Value &info = infoValue && infoValue->IsObject() ? *infoValue : emptyInfo;

    Episode e;
    e.id = episodeIdOf(obj);
    e.episodeNum = jsonIntOr(obj, "episode_num");
    e.title = jsonText(obj, "title").value_or(QString());
    e.containerExtension = jsonText(obj, "container_extension");
    // The episode's own keys win over those in "info"; "movie_plot" is accepted only there.
    e.plot = firstNonBlank(obj, {"plot", "description", "overview", "storyline", "synopsis"});
    if (!e.plot)
        e.plot = firstNonBlank(info, {"plot", "description", "overview", "storyline", "synopsis", "movie_plot"});
    e.duration = jsonText(info, "duration");
    // The image goes the other way round from the plot: "info" first, then the top level.
    e.image = firstNonBlank(info,
        {"movie_image", "cover", "image", "icon", "episode_icon", "episode_image", "thumbnail", "thumb", "still_path",
            "backdrop", "screenshot"});
    // The writer keeps the image at the top level, so a stored episode reads back the same.
    if (!e.image)
        e.image = firstNonBlank(obj, {"cover", "image", "movie_image", "icon", "episode_icon", "thumbnail"});
    e.added = jsonText(obj, "added");
    e.season = jsonInt(obj, "season");
    e.directUrl = jsonText(obj, "direct_url");
    return e;
}

// `fromDownloads` is not written either, so an episode read back has it false.
void Episode::writeJson(json::Writer &writer) const
{
    writer.startObject()
        .key("id")
        .value(id)
        .key("episode_num")
        .value(episodeNum)
        .key("title")
        .value(title)
        .nullable("container_extension", containerExtension)
        .nullable("plot", plot)
        .nullable("image", image)
        .nullable("added", added)
        .nullable("season", season)
        .nullable("direct_url", directUrl)
        .endObject();
}

QByteArray Episode::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

SeriesInfo SeriesInfo::fromJson(const json::Value &answer, std::int64_t requestedId)
{
    const json::Value &info = asJsonMap(json::member(answer, "info"));

    std::int64_t id = requestedId;
    const json::Value *idValue = json::member(info, "series_id");
    if (!idValue || idValue->IsNull())
        idValue = json::member(answer, "series_id");
    // An id that is not an integer, such as "abc", leaves `requestedId` in place; an unreadable
    // one in "info" does not fall back to the answer's.
    if (const auto text = jsonText(idValue)) {
        if (const auto parsed = parseIntText(*text))
            id = *parsed;
    }

    // Category, year and TMDB id are not read from the detail answer and stay unset.
    SeriesInfo result;
    Series &s = result.series;
    s.seriesId = id;
    s.name = jsonText(info, "name").value_or(QString());
    s.cover = jsonText(info, "cover");
    s.plot = jsonText(info, "plot");
    s.cast = jsonText(info, "cast");
    s.director = jsonText(info, "director");
    s.genre = jsonText(info, "genre");
    s.releaseDate = jsonText(info, "releaseDate");
    s.rating = jsonText(info, "rating");
    s.backdrop = jsonBackdrop(info, "backdrop_path");

    for (const auto &[key, value] : asJsonKeyedEntries(json::member(answer, "episodes"))) {
        Season season;
        // The key is the season number: "2" gives season 2, and a key that is no integer gives
        // season 0.
        season.seasonNumber = parseIntText(key).value_or(0);
        for (const json::Value *element : asJsonList(value)) {
            // Elements that are not objects are skipped; a season left without episodes is still
            // kept.
            if (element->IsObject())
                season.episodes.append(Episode::fromJson(*element));
        }
        result.seasons.append(std::move(season));
    }
    // Stable, so seasons sharing a number, such as two unreadable keys that both became 0, keep
    // the order they were read in.
    std::stable_sort(result.seasons.begin(), result.seasons.end(),
        [](const Season &a, const Season &b) { return a.seasonNumber < b.seasonNumber; });
    return result;
}

QList<EpisodeInSeason> orderedEpisodesWithSeasonFlat(const SeriesInfo &info)
{
    QList<EpisodeInSeason> out;
    for (const Season &season : info.seasons) {
        // A copy, so that sorting leaves `info` as it was and the episodes can be moved out below.
        QList<Episode> episodes = season.episodes;
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode &a, const Episode &b) {
            if (a.episodeNum != b.episodeNum)
                return a.episodeNum < b.episodeNum;
            // Ids break ties as text, so "10" comes before "9" under the same episode number.
            return a.id < b.id;
        });
        for (Episode &episode : episodes)
            out.append(EpisodeInSeason {std::move(episode), season.seasonNumber});
    }
    return out;
}

QList<Episode> orderedEpisodesFlat(const SeriesInfo &info)
{
    QList<Episode> out;
    for (EpisodeInSeason &entry : orderedEpisodesWithSeasonFlat(info))
        out.append(std::move(entry.episode));
    return out;
}

qsizetype indexOfEpisodeInOrderedFlat(const QList<Episode> &episodes, const Episode &episode)
{
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodeIdsMatch(episodes.at(i).id, episode.id))
            return i;
    }
    return -1;
}

namespace {
// `integer` holds the value when `integral` is true, otherwise `real` does.
struct IdNumber {
    bool integral = false;
    std::int64_t integer = 0;
    double real = 0;
};

std::optional<IdNumber> idNumber(QStringView text)
{
    // Integers are tried first because a double cannot hold every integer above 2^53 exactly.
    // Fractions are cut off below, so "12.9" becomes 12.
    if (const auto i = parseIntText(text))
        return IdNumber {true, *i, 0};
    // parseDecimalText refuses NaN and Infinity, so such ids simply do not match.
    if (const auto d = parseDecimalText(text)) {
        const double whole = std::trunc(*d);
        if (whole >= -9.2e18 && whole <= 9.2e18)
            return IdNumber {true, static_cast<std::int64_t>(whole), 0};
        return IdNumber {false, 0, whole};
    }
    return std::nullopt;
}
} // namespace

bool episodeIdsMatch(QStringView a, QStringView b)
{
    const QString ta = trimUnicode(a);
    const QString tb = trimUnicode(b);
    // Settles ids that are not numbers; two blank ids match here too.
    if (ta == tb)
        return true;
    const auto na = idNumber(ta);
    const auto nb = idNumber(tb);
    if (!na || !nb)
        return false;
    if (na->integral && nb->integral)
        return na->integer == nb->integer;
    // At least one side lies beyond the 9.2e18 bound, so both are compared as doubles.
    const double da = na->integral ? static_cast<double>(na->integer) : na->real;
    const double db = nb->integral ? static_cast<double>(nb->integer) : nb->real;
    return da == db;
}

} // namespace orvanel
