#pragma once

// What artwork resolution needs of the movie and series screens: a title's provider details and
// the other provider copies of the same title. Those screens install their own sources in the
// scope; until then the empty sources answer nothing (no details, no copies).

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/title_identity.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

class VodDetailSources : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The provider's details of the movie; none when no provider service is connected. Dropped
    // (OperationCancelled) once the playlist the title was asked under is no longer open.
    virtual QCoro::Task<std::optional<MovieInfo>> vodInfo(TitleIdentity title);
    // The other provider copies of the title in the open catalog, in the provider's order (none
    // for another playlist's title).
    virtual QCoro::Task<QList<Movie>> alternativeMovieSources(TitleIdentity title, std::optional<std::int64_t> tmdbId);

Q_SIGNALS:
    // The copies changed (a new catalog): the variant artwork is computed again.
    void alternativesChanged();
};

class SeriesDetailSources : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The series' details; none when nothing has them. May fail ("Series unavailable."); dropped
    // as above.
    virtual QCoro::Task<std::optional<SeriesInfo>> seriesInfo(TitleIdentity title);
    virtual QCoro::Task<QList<Series>> alternativeSeriesSources(std::int64_t seriesId);

Q_SIGNALS:
    void alternativesChanged();
};

// The installed sources (the empty ones until something is installed). Read at each call.
VodDetailSources *vodDetailSourcesProvider(Scope &scope);
SeriesDetailSources *seriesDetailSourcesProvider(Scope &scope);
// Ownership passes to the scope. Install before the first artwork read: providers made earlier
// keep following the sources they started with until they recompute.
void installVodDetailSources(Scope &scope, VodDetailSources *sources);
void installSeriesDetailSources(Scope &scope, SeriesDetailSources *sources);

} // namespace orvanel
