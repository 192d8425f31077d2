#include "core/models/movie.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

namespace orvanel {

namespace {
void writeBackdrop(json::Writer &writer, const std::optional<QString> &backdrop)
{
    writer.key("backdrop_path");
    if (backdrop)
        writer.startArray().value(*backdrop).endArray();
    else
        writer.null();
}

// Trimmed text, with blanks and a literal "null" (any case) counting as absent.
std::optional<QString> clean(const json::Value *v)
{
    const auto text = jsonText(v);
    if (!text)
        return std::nullopt;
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

Movie Movie::fromJson(const json::Value &obj)
{
    Movie m = discoveryFields(obj);
    m.streamIcon = jsonText(obj, "stream_icon");
    m.containerExtension = jsonText(obj, "container_extension");
    m.plot = jsonText(obj, "plot");
    m.cast = jsonText(obj, "cast");
    m.director = jsonText(obj, "director");
    m.duration = jsonText(obj, "duration");
    m.backdrop = jsonBackdrop(obj, "backdrop_path");
    m.directUrl = jsonText(obj, "direct_url");
    return m;
}

Movie Movie::discoveryFields(const json::Value &obj)
{
    Movie m;
    m.streamId = jsonIntOr(obj, "stream_id");
    m.name = jsonText(obj, "name").value_or(QString());
    m.rating = jsonDec(obj, "rating");
    m.rating5based = jsonText(obj, "rating_5based");
    m.added = jsonText(obj, "added");
    m.categoryId = jsonText(obj, "category_id");
    m.genre = jsonText(obj, "genre");
    m.releaseDate = jsonText(obj, "releaseDate");
    m.year = jsonText(obj, "year");
    m.tmdbId = jsonTmdbId(obj);
    return m;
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
    writeBackdrop(writer, backdrop);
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
        if (v->IsArray())
            info.backdrop = v->Empty() ? std::nullopt : clean(&(*v)[0]);
        else
            info.backdrop = clean(v);
    }
    // A blank "rating" hides "vote_average": the first present key decides.
    if (const json::Value *v = firstPresent(obj, {"rating", "vote_average", "rating_5based"})) {
        const auto text = jsonText(v);
        info.rating = text ? parseDecimalText(*text) : std::nullopt;
    }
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
