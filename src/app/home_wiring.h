#pragma once

// The home page's services over the application's: artwork from the resolvers, the detail
// dialogs, the router and the shell's ambient colour as the other screens have them.

#include <QObject>

namespace orvanel {

class AppRouter;
class DetailServices;
class HomeServices;
class Scope;
class SeriesServices;
class VodServices;

HomeServices *createHomeServices(
    Scope &scope, AppRouter *router, VodServices &vod, SeriesServices &series, DetailServices &detail, QObject *parent);

} // namespace orvanel
