/*
 * Builds the series services on a scope and adds the artwork resolvers before returning them.
 */
#include "series_screen_services.h"

namespace orvanel {

SeriesServices *createSeriesScreenServices(Scope &scope, QObject *parent)
{
    auto *services = new SeriesServices(scope, parent);
    useSeriesArtworkResolvers(*services);
    return services;
}

} // namespace orvanel
