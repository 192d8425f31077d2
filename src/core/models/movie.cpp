/*
 * Reads movies from catalog records and movie details from a provider's answer, and writes movies
 * back as JSON. The Movie readers share one routine that gathers the known members into numbered
 * slots and then converts them; the discovery variant stops after the first group. MovieInfo takes
 * another path: it looks up its keys by name, with fallbacks for some fields, and treats blank
 * texts as absent.
 */
#include "core/models/movie.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

namespace orvanel {

namespace {
// Trimmed text, with blanks and a literal "null" (any case) counting as absent.
std::optional<QString> clean(const json::Value *v)
{
    const auto text = jsonText(v);
    if (!text)
        return std::nullopt;
    // The whole trimmed text is compared, so " NULL " is absent while "Null Island" stays.
    QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

// The first present, non-null value among `keys` decides.
const json::Value *firstPresent(const json::Value &obj, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const json::Value *v = json::member(obj, key);
        if (v && !v->IsNull())
            return v;
    }
    return nullptr;
}
} // namespace

namespace {
// The members a movie reads, in the order of the slots below.
enum MovieKey {
    kStreamId,
    kName,
    kStreamIcon,
    kRating,
    kRating5based,
    kAdded,
    kCategoryId,
    kContainerExtension,
    kGenre,
    kPlot,
    kCast,
    kDirector,
    kReleaseDate,
    kYear,
    kDuration,
    kBackdropPath,
    kDirectUrl,
    kTmdbFirst, // five keys in their order of precedence
    // Skips the five id slots: they take 17 to 21, this one is 22, and the count after it is 23.
    kInfo = kTmdbFirst + 5,
    kMovieKeyCount
};

const JsonKeyTable &movieKeys()
{
    // The order must match MovieKey entry for entry; a key added to only one of them would shift
    // the slots after it and fill fields from the wrong members. The table is built once, on first
    // use.
    static const JsonKeyTable table {"stream_id", "name", "stream_icon", "rating", "rating_5based", "added",
        "category_id", "container_extension", "genre", "plot", "cast", "director", "releaseDate", "year", "duration",
        "backdrop_path", "direct_url", "tmdb_id", "tmdbId", "tmdb", "tmdbID", "themoviedb_id", "info"};
    return table;
}

Movie readMovie(const json::Value &obj, bool full, JsonTextCache *texts)
{
    const json::Value *v[kMovieKeyCount];
    movieKeys().collect(obj, v);
    Movie m;
    // A record with no usable id or name gets 0 and an empty text here rather than being rejected.
    m.streamId = jsonInt(v[kStreamId]).value_or(0);
    m.name = jsonText(v[kName]).value_or(QString());
    m.rating = jsonDec(v[kRating]);
    m.rating5based = jsonText(v[kRating5based], texts);
    m.added = jsonText(v[kAdded]);
    m.categoryId = jsonText(v[kCategoryId], texts);
    m.genre = jsonText(v[kGenre], texts);
    m.releaseDate = jsonText(v[kReleaseDate], texts);
    m.year = jsonText(v[kYear], texts);
    const json::Value *const tmdb[5]
        = {v[kTmdbFirst], v[kTmdbFirst + 1], v[kTmdbFirst + 2], v[kTmdbFirst + 3], v[kTmdbFirst + 4]};
    m.tmdbId = jsonTmdbId(tmdb, v[kInfo]);
    // The fields below stay none in a discovery record, and writeJson would write them as null, so
    // it does not replace a full record.
    if (!full)
        return m;
    m.streamIcon = jsonText(v[kStreamIcon]);
    m.containerExtension = jsonText(v[kContainerExtension], texts);
    m.plot = jsonText(v[kPlot]);
    m.cast = jsonText(v[kCast]);
    m.director = jsonText(v[kDirector]);
    m.duration = jsonText(v[kDuration], texts);
    m.backdrop = jsonBackdrop(v[kBackdropPath]);
    m.directUrl = jsonText(v[kDirectUrl]);
    return m;
}
} // namespace

Movie Movie::fromJson(const json::Value &obj)
{
    return readMovie(obj, true, nullptr);
}

Movie Movie::fromJson(const json::Value &obj, JsonTextCache &texts)
{
    return readMovie(obj, true, &texts);
}

Movie Movie::discoveryFields(const json::Value &obj)
{
    return readMovie(obj, false, nullptr);
}

void Movie::writeJson(json::Writer &writer) const
{
    writer.startObject()
        .key("stream_id")
        .value(streamId)
        .key("name")
        .value(name)
        .nullable("stream_icon", streamIcon)
        .nullable("rating", rating)
        .nullable("rating_5based", rating5based)
        .nullable("added", added)
        .nullable("category_id", categoryId)
        .nullable("container_extension", containerExtension)
        .nullable("genre", genre)
        .nullable("plot", plot)
        .nullable("cast", cast)
        .nullable("director", director)
        .nullable("releaseDate", releaseDate)
        .nullable("year", year)
        .nullable("duration", duration);
    writeBackdropPath(writer, backdrop);
    writer.nullable("tmdb_id", tmdbId).nullable("direct_url", directUrl).endObject();
}

QByteArray Movie::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

Movie Movie::copyWith(const Changes &changes) const
{
    Movie m = *this;
    // None means keep, so this cannot clear a field that is already set.
    if (changes.backdrop)
        m.backdrop = changes.backdrop;
    if (changes.streamIcon)
        m.streamIcon = changes.streamIcon;
    if (changes.tmdbId)
        m.tmdbId = changes.tmdbId;
    return m;
}

MovieInfo MovieInfo::fromJson(const json::Value &obj)
{
    MovieInfo info;
    // Unlike the catalog records, the detail answer may carry the backdrop as a plain text.
    if (const json::Value *v = json::member(obj, "backdrop_path"); v && !v->IsNull()) {
        // Only the first list element counts: a blank one gives no backdrop even when a second
        // holds a usable text.
        if (v->IsArray())
            info.backdrop = v->Empty() ? std::nullopt : clean(&(*v)[0]);
        else
            info.backdrop = clean(v);
    }
    // A blank "rating" hides "vote_average": the first present key decides.
    if (const json::Value *v = firstPresent(obj, {"rating", "vote_average", "rating_5based"})) {
        // Numbers and texts go through the same decimal parsing, so 7.5 and "7.5" give the same
        // rating; a text that does not parse gives none, and the other keys are not tried.
        const auto text = jsonText(v);
        info.rating = text ? parseDecimalText(*text) : std::nullopt;
    }
    // A null "movie_image" falls through to "cover_big", but a blank one is chosen and then
    // cleaned to none, so "cover_big" is not tried.
    info.image = clean(firstPresent(obj, {"movie_image", "cover_big", "stream_icon"}));
    info.releaseDate = clean(firstPresent(obj, {"releasedate", "releaseDate"}));
    info.plot = clean(json::member(obj, "plot"));
    info.cast = clean(json::member(obj, "cast"));
    info.director = clean(json::member(obj, "director"));
    info.genre = clean(json::member(obj, "genre"));
    info.year = clean(json::member(obj, "year"));
    info.duration = clean(json::member(obj, "duration"));
    return info;
}

} // namespace orvanel
