/*
 * Builds the home page's service object by filling its callbacks with lambdas that forward to the
 * detail dialogs, the router, the shell's ambient colour and the palette prefetch. Lambdas that
 * capture the dialogs' services, the router or the scope hold them through QPointer, so a late
 * call does nothing. An empty palette URL becomes nullopt on the way. Last, the rail sources and
 * the prefetch are installed in the scope.
 */
#include "home_wiring.h"

#include "home_rail_sources_wiring.h"

#include "detail_wiring.h"

#include "core/color/color_extractor.h"
#include "core/offline/offline_downloads.h"
#include "core/utils/async.h"
#include "features/home/home_services.h"
#include "shared/ambient/app_shell_ambient.h"
#include "shared/detail/detail_services.h"
#include "shared/home/home_prefetch.h"
#include "shared/playlist/edit_provider_dialog.h"
#include "shared/router/app_router.h"
#include "shared/widgets/series/series_services.h"
#include "shared/widgets/vod_services.h"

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
        // The callback is tested as well as the object, because the series services can exist
        // before their dialog has been plugged in.
        if (seriesGuard && seriesGuard->showSeriesDetailDialog)
            seriesGuard->showSeriesDetailDialog(item, items, index);
    };
    Q_UNUSED(vod);
    // The shell's ambient colour: hovered posters tint it; the hero's active title is its base.
    home->activateShellAmbientFromPoster = [](const QString &poster) { activateShellAmbientFromPoster(poster); };
    home->activateShellAmbientFromLiveLogo
        = [](const QString &logo, const QString &name) { activateShellAmbientFromLiveLogo(logo, name); };
    home->scheduleShellAmbientClear = [] { scheduleShellAmbientClear(); };
    home->activateShellAmbientBase = [](const QString &paletteUrl) {
        // An empty URL still activates the base, with no poster; dropping the base is the separate
        // job of clearShellAmbientBase.
        AppShellAmbientNotifier::instance().activateBaseFromPoster(
            paletteUrl.isEmpty() ? std::nullopt : std::optional<QString>(paletteUrl));
    };
    home->clearShellAmbientBase = [] { AppShellAmbientNotifier::instance().clearBase(); };
    home->prefetchPalettes = [](const QStringList &urls) {
        QList<std::optional<QString>> palettes;
        // Empty entries are converted, not skipped, so the list keeps its length and order: "a",
        // "", "b" becomes "a", nullopt, "b".
        for (const QString &url : urls)
            palettes.append(url.isEmpty() ? std::nullopt : std::optional<QString>(url));
        ColorExtractor::prefetchAll(palettes);
    };
    home->prefetchPalette = [](const QString &url) {
        ColorExtractor::prefetch(url.isEmpty() ? std::nullopt : std::optional<QString>(url));
    };
    // One guard serves both pushRoute and goRoute; a null router simply makes them do nothing.
    QPointer<AppRouter> routerGuard(router);
    home->pushRoute = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->push(location);
    };
    QPointer<Scope> scopeGuard(&scope);
    home->playOffline = offlinePlayerOpener(scope, router);
    home->goRoute = [routerGuard](const QString &location) {
        if (routerGuard)
            routerGuard->go(location);
    };
    home->openPlaylistDialog = [scopeGuard](QQuickItem *context) {
        // The dialog call is asynchronous while this callback returns nothing, so it runs detached
        // and the page carries on at once.
        if (scopeGuard)
            runDetached(showEditProviderDialog(context, *scopeGuard), QStringLiteral("homePlaylistDialog"));
    };
    installHomeRailSources(scope);
    installHomePrefetch(scope);
    return home;
}

} // namespace orvanel
