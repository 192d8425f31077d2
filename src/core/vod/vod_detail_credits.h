#pragma once

// A movie's cast from TMDB (the first 15 entries): by title and year through the movie search,
// or by TMDB id. Both follow the TMDB service and answer none for any failure.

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

} // namespace orvanel
