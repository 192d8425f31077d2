#pragma once

// A movie's or series' cast from TMDB (the first 15 entries): by title through the search, or by
// TMDB id. They follow the TMDB service and answer none for any failure.

#include "core/utils/provider.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

class Scope;

using MovieCreditsProvider = ComputedProvider<std::optional<QList<QVariantMap>>>;

MovieCreditsProvider *_movieCreditsProvider(Scope &scope, const QString &title, const std::optional<QString> &year);
// None for an id of 0 or below, without a request.
MovieCreditsProvider *movieCreditsByTmdbIdProvider(Scope &scope, std::int64_t tmdbId);

// A series' cast the same way: by name through the TV search, or by TMDB id.
using SeriesCreditsProvider = MovieCreditsProvider;
SeriesCreditsProvider *_seriesCreditsProvider(Scope &scope, const QString &title);
SeriesCreditsProvider *seriesCreditsByTmdbIdProvider(Scope &scope, std::int64_t tmdbId);

} // namespace orvanel
