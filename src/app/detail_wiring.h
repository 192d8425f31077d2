#pragma once

// The detail dialogs' view of the application: the open profile's providers and the router.

#include <functional>

class QObject;

namespace orvanel {

class AppRouter;
class DetailServices;
class OfflinePlaybackArgs;
class Scope;
class VodServices;

DetailServices *createDetailServices(Scope &scope, AppRouter *router, QObject *parent);
// Movie tiles open the movie detail positioned in their list.
void connectVodDetailDialog(VodServices &vod, DetailServices &detail);
// Opens a downloaded file in the player over the current page, while the scope and router live.
std::function<void(const OfflinePlaybackArgs &)> offlinePlayerOpener(Scope &scope, AppRouter *router);

} // namespace orvanel
