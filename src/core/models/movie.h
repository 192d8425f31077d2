#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

#include <cstdint>
#include <optional>

namespace orvanel {

class JsonTextCache;

// An on-demand movie.
struct Movie {
    std::int64_t streamId = 0;
    QString name;
    std::optional<QString> streamIcon;
    std::optional<double> rating; // always finite
    std::optional<QString> rating5based;
    std::optional<QString> added;
    std::optional<QString> categoryId;
    std::optional<QString> containerExtension;
    std::optional<QString> genre;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<QString> releaseDate;
    std::optional<QString> year;
    std::optional<QString> duration;
    std::optional<QString> backdrop;
    std::optional<std::int64_t> tmdbId;
    std::optional<QString> directUrl;

    static Movie fromJson(const json::Value &obj);
    // The same, sharing repeated short texts with the earlier records of one list.
    static Movie fromJson(const json::Value &obj, JsonTextCache &texts);
    // Only the fields the discovery and trending scans need; every other field stays none.
    static Movie discoveryFields(const json::Value &obj);
    // 18 keys in the field order above; "backdrop_path" is a one-element list or null.
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;

    // Given values replace the field; omitted ones keep it.
    struct Changes {
        std::optional<QString> backdrop;
        std::optional<QString> streamIcon;
        std::optional<std::int64_t> tmdbId;
    };
    Movie copyWith(const Changes &changes) const;

    bool operator==(const Movie &) const = default;
};

// A provider's detail of one movie (never written back).
struct MovieInfo {
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<QString> genre;
    std::optional<QString> releaseDate;
    std::optional<QString> year;
    std::optional<QString> duration;
    std::optional<double> rating;
    std::optional<QString> image;
    std::optional<QString> backdrop;

    // `obj` is the answer's "info" object, or the whole answer.
    static MovieInfo fromJson(const json::Value &obj);

    bool operator==(const MovieInfo &) const = default;
};

} // namespace orvanel

// Records hold only Qt containers and optionals of them, with no pointers into themselves:
// QList can grow by realloc instead of moving records one by one (catalogs run to 100,000s).
Q_DECLARE_TYPEINFO(orvanel::Movie, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(orvanel::MovieInfo, Q_RELOCATABLE_TYPE);
