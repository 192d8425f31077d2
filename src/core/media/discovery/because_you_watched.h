#pragma once

// "Because you watched" rows: TMDB recommendations of a recently watched title that the
// profile's catalog can play. The home screen and the movie and series discovery pages show
// them; a row holds movies or shows, never both.

#include "core/api/tmdb/tmdb_records.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/utils/provider.h"

#include <QList>
#include <QString>

namespace orvanel {

class Scope;

struct MatchedRecommendedMovie {
    TmdbMovie tmdb;
    Movie iptv;
    bool operator==(const MatchedRecommendedMovie &) const = default;
};

struct MatchedRecommendedShow {
    TmdbShow tmdb;
    Series iptv;
    bool operator==(const MatchedRecommendedShow &) const = default;
};

struct BecauseYouWatchedRow {
    QString watchedTitle;
    QList<MatchedRecommendedMovie> movies;
    QList<MatchedRecommendedShow> shows;
    bool operator==(const BecauseYouWatchedRow &) const = default;
};

namespace because_you_watched_keys {
inline const QString rows = QStringLiteral("homeBecauseYouWatchedProvider");
} // namespace because_you_watched_keys

using BecauseYouWatchedProvider = ComputedProvider<QList<BecauseYouWatchedRow>>;

// The rows of the open profile; recomputed when the watch history changes.
BecauseYouWatchedProvider *homeBecauseYouWatchedProvider(Scope &scope);

} // namespace orvanel
