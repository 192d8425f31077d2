#pragma once

// The artwork lookups the tiles and panes ask for, for a scope that may be gone by the time a
// lookup runs (none then). The official poster (cover) comes cleaned.

#include "core/models/movie.h"
#include "core/models/series.h"

#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

QCoro::Task<std::optional<QString>> providerMoviePosterOf(QPointer<Scope> scope, Movie movie);
QCoro::Task<std::optional<QString>> officialMoviePosterOf(QPointer<Scope> scope, Movie movie);
QCoro::Task<std::optional<QString>> variantMoviePosterOf(QPointer<Scope> scope, Movie movie);
QCoro::Task<std::optional<QString>> providerSeriesCoverOf(QPointer<Scope> scope, Series series);
QCoro::Task<std::optional<QString>> officialSeriesCoverOf(QPointer<Scope> scope, Series series);
QCoro::Task<std::optional<QString>> variantSeriesCoverOf(QPointer<Scope> scope, Series series);

} // namespace orvanel
