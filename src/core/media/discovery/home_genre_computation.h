#pragma once

// The home page's genre affinity rails worked out from a message: which genre families the
// profile watched most in the last year (movies and series apart), and for the two leading
// families of each kind the 18 best catalog titles, watched ones last. The computation is one
// pure function from an input message to a result message, run on a catalog thread (the gate
// or the disk worker), never on the UI thread; the UI side builds the message and turns the
// ids back into titles.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanel {

enum class HomeGenreRecommendationKind { movie, series };

struct HomeGenreScore {
    QString familyKey;
    // The family's label in the content language; empty for an empty key.
    QString label;
    int score = 0;

    bool operator==(const HomeGenreScore &) const = default;
};

// One rail: titles of one kind only, at least one.
struct HomeGenreRecommendationRow {
    HomeGenreRecommendationKind kind = HomeGenreRecommendationKind::movie;
    HomeGenreScore score;
    QList<Movie> movies;
    QList<Series> series;

    bool operator==(const HomeGenreRecommendationRow &) const = default;
};

// The profile's genre affinity: every family counted at least once, in ranking order.
struct HomeGenrePreferenceScores {
    QList<HomeGenreScore> movieScores;
    QList<HomeGenreScore> seriesScores;

    bool operator==(const HomeGenrePreferenceScores &) const = default;
};

// History item of the input message.
struct HomeGenreHistoryItem {
    QString type;
    std::int64_t id = 0;
    std::int64_t seriesId = 0;
    QString name;
    double progress = 0;

    bool operator==(const HomeGenreHistoryItem &) const = default;
};

inline constexpr int kHomeGenreRailLength = 18;

// Input message items, written from the catalog's records.
void writeHomeGenreMovieItem(json::Writer &writer, const Movie &movie);
void writeHomeGenreSeriesItem(json::Writer &writer, const Series &series);
void writeHomeGenreHistoryItem(json::Writer &writer, const HomeGenreHistoryItem &item);

// The input message {"movies", "series", "movieCategories", "seriesCategories", "history",
// "lang"} to the result message {"movieScores", "seriesScores", "watchedMovieIds",
// "watchedSeriesIds", "rows"}, as compact JSON. Any shape is accepted: what is not of the
// expected type reads as empty.
QByteArray _homeGenreComputationInBackground(const json::Value &message);

// Tolerant readers (null: the value is absent).
std::int64_t _readIntValue(const json::Value *value);
double _readDoubleValue(const json::Value *value);
std::optional<std::int64_t> _readNullableIntValue(const json::Value *value);
std::optional<double> _readNullableDoubleValue(const json::Value *value);
std::optional<QString> _readNullableString(const json::Value *value);

namespace home_genre {
// The labels of a genre text (memoised per thread) and of one piece, with the home rails' own
// noise words ("film", "movie", "series", "vod", "4k", ...).
QStringList _genreLabelsFrom(const std::optional<QString> &text);
std::optional<QString> _cleanGenreLabel(const QString &piece);
// The family keys of the first three labels, in order of first appearance.
QStringList _genreFamilies(const QStringList &labels);
// 0..10, or none: "rating" when above 0, else "rating5based" (doubled up to 5).
std::optional<double> _movieRating(std::optional<double> rating, const std::optional<QString> &rating5based);
// The part of a history name before the first " - ", trimmed (the whole name when empty).
QString _seriesTitleKeyFromHistory(const QString &name);
} // namespace home_genre

} // namespace orvanel
