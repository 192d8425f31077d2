#pragma once

// The TMDB records the client reads: one movie, one show, one title translation and the media
// of one episode. Texts are read tolerantly (`jsonText`: a number or a flag becomes its text), numbers and
// lists strictly: a text where an id or a genre list is expected fails the parse, so a broken
// answer is never mistaken for a title with id 0.

#include "core/utils/errors.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

// A TMDB answer of the wrong shape.
class TmdbParseError : public AppException {
public:
    using AppException::AppException;
};

struct TmdbMovie {
    std::int64_t id = 0;
    QString title;
    std::optional<QString> originalTitle; // trimmed, never blank
    QString overview;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    double voteAverage = 0.0;
    std::optional<QString> releaseDate;
    QList<std::int64_t> genreIds;

    // Throws TmdbParseError when `obj` is not an object or a number or list has the wrong type.
    static TmdbMovie fromJson(const json::Value &obj);
    // The nine keys in their order, absent texts as null.
    QByteArray toJson() const;
    void writeJson(json::Writer &w) const;

    // Image origin, "/t/p/w500" and the path; none without a path.
    std::optional<QString> posterUrl() const;
    std::optional<QString> backdropUrl() const;

    bool operator==(const TmdbMovie &) const = default;
};

struct TmdbShow {
    std::int64_t id = 0;
    QString name;
    QString overview;
    std::optional<QString> posterPath;
    std::optional<QString> backdropPath;
    double voteAverage = 0.0;
    std::optional<QString> firstAirDate;
    QList<std::int64_t> genreIds;

    static TmdbShow fromJson(const json::Value &obj);
    QByteArray toJson() const;
    void writeJson(json::Writer &w) const;

    std::optional<QString> posterUrl() const;
    std::optional<QString> backdropUrl() const;

    bool operator==(const TmdbShow &) const = default;
};

struct MovieTranslationInfo {
    QString iso6391; // lower case
    std::optional<QString> iso31661; // trimmed, as TMDB gives it
    QString title; // trimmed, never empty

    bool operator==(const MovieTranslationInfo &) const = default;
};

struct TmdbEpisodeMedia {
    std::optional<QString> overview;
    std::optional<QString> stillUrl;

    bool operator==(const TmdbEpisodeMedia &) const = default;
};

namespace tmdb_json {
// A number as an integer (reals truncated); `fallback` when absent or null; throws otherwise.
std::int64_t integer(const json::Value *v, const char *what, std::int64_t fallback = 0);
double real(const json::Value *v, const char *what);
QList<std::int64_t> integerList(const json::Value *v, const char *what);
} // namespace tmdb_json

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::TmdbMovie)
Q_DECLARE_METATYPE(orvanel::TmdbShow)
