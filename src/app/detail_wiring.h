#pragma once

// The detail dialogs' view of the application: the open profile's providers and the router.

class QObject;

namespace orvanel {

class AppRouter;
class DetailServices;
class Scope;
class VodServices;

DetailServices *createDetailServices(Scope &scope, AppRouter *router, QObject *parent);
// Movie tiles open the movie detail positioned in their list.
void connectVodDetailDialog(VodServices &vod, DetailServices &detail);

} // namespace orvanel
