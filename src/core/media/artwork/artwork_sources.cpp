/*
 * Gives artwork code something to await before any screen has installed its own sources: the base
 * coroutines complete with no details or an empty list, so callers need no separate case. The
 * getters and the installers meet on one scope key per kind, which is how an installed subclass
 * takes the place of the base object.
 */
#include "core/media/artwork/artwork_sources.h"

#include "core/utils/provider.h"

namespace orvanel {

namespace {
// Getter and installer must use the same key, or an installed object would never be the one that
// is read.
const QString kVodDetailSources = QStringLiteral("vodDetailSources");
const QString kSeriesDetailSources = QStringLiteral("seriesDetailSources");
} // namespace

QCoro::Task<std::optional<MovieInfo>> VodDetailSources::vodInfo(TitleIdentity)
{
    co_return std::nullopt;
}

QCoro::Task<QList<Movie>> VodDetailSources::alternativeMovieSources(TitleIdentity, std::optional<std::int64_t>)
{
    co_return QList<Movie> {};
}

QCoro::Task<std::optional<SeriesInfo>> SeriesDetailSources::seriesInfo(TitleIdentity)
{
    co_return std::nullopt;
}

QCoro::Task<QList<Series>> SeriesDetailSources::alternativeSeriesSources(std::int64_t)
{
    co_return QList<Series> {};
}

VodDetailSources *vodDetailSourcesProvider(Scope &scope)
{
    return scope.get<VodDetailSources>(kVodDetailSources, [](Scope &owner) { return new VodDetailSources(&owner); });
}

SeriesDetailSources *seriesDetailSourcesProvider(Scope &scope)
{
    return scope.get<SeriesDetailSources>(
        kSeriesDetailSources, [](Scope &owner) { return new SeriesDetailSources(&owner); });
}

void installVodDetailSources(Scope &scope, VodDetailSources *sources)
{
    scope.override(kVodDetailSources, sources);
}

void installSeriesDetailSources(Scope &scope, SeriesDetailSources *sources)
{
    scope.override(kSeriesDetailSources, sources);
}

} // namespace orvanel
