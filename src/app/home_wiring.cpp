#include "home_wiring.h"

#include "home_rail_sources_wiring.h"

#include "features/home/home_services.h"
#include "features/vod/vod_services.h"
#include "shared/detail/detail_services.h"
#include "shared/home/home_prefetch.h"
#include "shared/router/app_router.h"
#include "shared/widgets/series/series_services.h"

#include <QPointer>

namespace orvanel {

HomeServices *createHomeServices(
    Scope &scope, AppRouter *router, VodServices &vod, SeriesServices &series, DetailServices &detail, QObject *parent)
{
    auto *home = new HomeServices(scope, parent);
    useHomeArtworkResolvers(*home);
    QPointer<DetailServices> detailGuard(&detail);
    home->showVodDetailDialog = [detailGuard](const Movie &movie, const QList<Movie> &items, int index) {
        if (!detailGuard)
            return;
        // No list: the dialog opens alone, without previous and next.
        if (items.isEmpty())
            detailGuard->showVodDetailDialog(movie, std::nullopt);
        else
            detailGuard->showVodDetailDialog(movie, MovieDetailSequence {items, index});
    };
    // Read at each call: the series dialog and the ambient colour plug into the other screens'
    // services when they exist.
    QPointer<SeriesServices> seriesGuard(&series);
    home->showSeriesDetailDialog = [seriesGuard](const Series &item, const QList<Series> &items, int index) {
        if (seriesGuard && seriesGuard->showSeriesDetailDialog)
            seriesGuard->showSeriesDetailDialog(item, items, index);
    };
    QPointer<VodServices> vodGuard(&vod);
    home->activateShellAmbientFromPoster = [vodGuard](const QString &poster) {
        if (vodGuard && vodGuard->activateShellAmbientFromPoster)
            vodGuard->activateShellAmbientFromPoster(poster);
    };
    home->activateShellAmbientFromLiveLogo = [vodGuard](const QString &logo, const QString &) {
        if (vodGuard && vodGuard->activateShellAmbientFromPoster)
            vodGuard->activateShellAmbientFromPoster(logo);
    };
    home->scheduleShellAmbientClear = [vodGuard] {
        if (vodGuard && vodGuard->scheduleShellAmbientClear)
            vodGuard->scheduleShellAmbientClear();
    };
    QPointer<AppRouter> routerGuard(router);
    home->pushRoute = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->push(location);
    };
    home->goRoute = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->go(location);
    };
    installHomeRailSources(scope);
    installHomePrefetch(scope);
    return home;
}

} // namespace orvanel
