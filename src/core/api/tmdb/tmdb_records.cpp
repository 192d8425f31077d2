/*
 * Turns TMDB JSON objects into movie and show records and writes them back out under the same
 * keys. Each `fromJson` first insists on an object, then reads texts leniently through `jsonText`
 * and numbers and lists through the strict `tmdb_json` readers, whose TmdbParseError passes
 * straight to the caller. `writeJson` emits into a writer the caller owns, and `toJson` wraps it
 * for a standalone byte array. Image paths stay raw in the record; full addresses are built only
 * when asked for.
 */
#include "core/api/tmdb/tmdb_records.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/models/catalog_json.h"
#include "core/utils/text.h"

#include <cmath>

namespace orvanel {

namespace tmdb_json {

std::int64_t integer(const json::Value *v, const char *what, std::int64_t fallback)
{
    if (!v || v->IsNull())
        return fallback;
    if (v->IsInt64())
        return v->GetInt64();
    // Reals are cut toward zero, so 7.9 gives 7 and -7.9 gives -7. The bound sits just under 2^63
    // (about 9.22e18), because casting a double outside the 64-bit range is undefined; a larger or
    // non-finite value falls through to the throw.
    if (v->IsNumber()) {
        const double d = v->GetDouble();
        if (std::isfinite(d) && std::abs(d) < 9.0e18)
            return static_cast<std::int64_t>(d);
    }
    throw TmdbParseError(QStringLiteral("TMDB answer: %1 is not a number").arg(QLatin1String(what)));
}

double real(const json::Value *v, const char *what)
{
    if (!v || v->IsNull())
        return 0.0;
    if (v->IsNumber())
        return v->GetDouble();
    throw TmdbParseError(QStringLiteral("TMDB answer: %1 is not a number").arg(QLatin1String(what)));
}

QList<std::int64_t> integerList(const json::Value *v, const char *what)
{
    QList<std::int64_t> out;
    if (!v || v->IsNull())
        return out;
    if (!v->IsArray())
        throw TmdbParseError(QStringLiteral("TMDB answer: %1 is not a list").arg(QLatin1String(what)));
    out.reserve(v->Size());
    // A null element becomes 0 through the default fallback, so [28, null] gives 28 and 0. A text
    // element throws, and the whole list is lost with it.
    for (const json::Value &item : v->GetArray())
        out.append(integer(&item, what));
    return out;
}

} // namespace tmdb_json

namespace {

void requireObject(const json::Value &obj, const char *record)
{
    if (!obj.IsObject())
        throw TmdbParseError(QStringLiteral("TMDB answer: %1 is not an object").arg(QLatin1String(record)));
}

std::optional<QString> w500(const std::optional<QString> &path)
{
    // No path means no address, which is kept apart from the present but empty path below.
    if (!path)
        return std::nullopt;
    // A present but empty path still gives the bare size address.
    if (path->isEmpty())
        return tmdbImageUrl(QStringLiteral("w500"), *path);
    return tmdbImageUrlOfPath(QStringLiteral("w500"), *path);
}

void writeIds(json::Writer &w, const QList<std::int64_t> &ids)
{
    // An empty list still writes the key, with an empty array, so readers find "genre_ids" in each
    // record.
    w.key("genre_ids").startArray();
    for (std::int64_t id : ids)
        w.value(id);
    w.endArray();
}

} // namespace

TmdbMovie TmdbMovie::fromJson(const json::Value &obj)
{
    requireObject(obj, "movie");
    TmdbMovie m;
    // An absent or null id reads as 0 without an error. TmdbService relies on this: its lookups
    // take an id below 1 as not found.
    m.id = tmdb_json::integer(json::member(obj, "id"), "id");
    m.title = jsonText(json::member(obj, "title")).value_or(QString());
    // An original title of whitespace only is stored as absent, so callers need to test only the
    // optional. `title` is kept as sent, untrimmed.
    if (const auto original = jsonText(json::member(obj, "original_title"))) {
        const QString trimmed = trimUnicode(*original);
        if (!trimmed.isEmpty())
            m.originalTitle = trimmed;
    }
    m.overview = jsonText(json::member(obj, "overview")).value_or(QString());
    m.posterPath = jsonText(json::member(obj, "poster_path"));
    m.backdropPath = jsonText(json::member(obj, "backdrop_path"));
    m.voteAverage = tmdb_json::real(json::member(obj, "vote_average"), "vote_average");
    m.releaseDate = jsonText(json::member(obj, "release_date"));
    m.genreIds = tmdb_json::integerList(json::member(obj, "genre_ids"), "genre_ids");
    return m;
}

void TmdbMovie::writeJson(json::Writer &w) const
{
    // Writes one complete object, so a record can be nested in a larger array or object of the
    // same writer.
    w.startObject();
    w.key("id").value(id);
    w.key("title").value(title);
    w.nullable("original_title", originalTitle);
    w.key("overview").value(overview);
    w.nullable("poster_path", posterPath);
    w.nullable("backdrop_path", backdropPath);
    w.key("vote_average").value(voteAverage);
    w.nullable("release_date", releaseDate);
    writeIds(w, genreIds);
    w.endObject();
}

QByteArray TmdbMovie::toJson() const
{
    json::Writer w;
    writeJson(w);
    return w.data();
}

std::optional<QString> TmdbMovie::posterUrl() const
{
    return w500(posterPath);
}

std::optional<QString> TmdbMovie::backdropUrl() const
{
    return w500(backdropPath);
}

TmdbShow TmdbShow::fromJson(const json::Value &obj)
{
    requireObject(obj, "show");
    TmdbShow s;
    // As with movies, a missing id gives 0, while an id sent as text throws.
    s.id = tmdb_json::integer(json::member(obj, "id"), "id");
    s.name = jsonText(json::member(obj, "name")).value_or(QString());
    s.overview = jsonText(json::member(obj, "overview")).value_or(QString());
    s.posterPath = jsonText(json::member(obj, "poster_path"));
    s.backdropPath = jsonText(json::member(obj, "backdrop_path"));
    s.voteAverage = tmdb_json::real(json::member(obj, "vote_average"), "vote_average");
    s.firstAirDate = jsonText(json::member(obj, "first_air_date"));
    s.genreIds = tmdb_json::integerList(json::member(obj, "genre_ids"), "genre_ids");
    return s;
}

void TmdbShow::writeJson(json::Writer &w) const
{
    w.startObject();
    w.key("id").value(id);
    w.key("name").value(name);
    w.key("overview").value(overview);
    w.nullable("poster_path", posterPath);
    w.nullable("backdrop_path", backdropPath);
    w.key("vote_average").value(voteAverage);
    w.nullable("first_air_date", firstAirDate);
    writeIds(w, genreIds);
    w.endObject();
}

QByteArray TmdbShow::toJson() const
{
    json::Writer w;
    writeJson(w);
    return w.data();
}

std::optional<QString> TmdbShow::posterUrl() const
{
    return w500(posterPath);
}

std::optional<QString> TmdbShow::backdropUrl() const
{
    return w500(backdropPath);
}

} // namespace orvanel
