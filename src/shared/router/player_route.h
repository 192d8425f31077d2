#pragma once

// The player route /player/:type/:id: what its path, query and extra object hand to the
// player screen, and the writer every screen that starts playback uses.

#include "core/offline/offline_playback_args.h"
#include "route_location.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel {

struct PlayerRouteArgs {
    QString type; // "live", "movie" or "series"
    QString id; // stream id, or the episode id for "series"
    QString extension;
    QString title;
    std::optional<QString> poster;
    qint64 resumeMs = 0;
    std::optional<OfflinePlaybackArgs> offline;
    std::optional<qint64> seriesId;
    bool extFromHistory = false;
    bool pinSource = false;

    // For the screen: keys named as the fields, absent optionals left out.
    QVariantMap toVariantMap() const;
};

// `type` and `id` are the path parameters as the router decoded them (empty when missing);
// `extra` is the route's extra object (anything but OfflinePlaybackArgs is ignored).
// `defaultLiveExtension` is read only for a live route without an extension.
PlayerRouteArgs readPlayerRouteArgs(const QString &type, const QString &id, const QHash<QString, QString> &query,
    const QVariant &extra, const std::function<QString()> &defaultLiveExtension);

// What a screen that starts playback asks for.
struct PlayerRouteRequest {
    QString type;
    QString id;
    QString extension;
    QString title;
    std::optional<QString> poster; // none: an empty value
    qint64 resumeMs = 0;
    std::optional<qint64> seriesId;
    bool pinSource = false;
    bool extFromHistory = false;
};

// "/player/<type>/<id>?ext=…&title=…&poster=…&resume=…" followed by seriesId, pinSource=1 and
// extFromHistory=1 where they apply; every value percent-encoded.
QString playerRouteLocation(const PlayerRouteRequest &request);

} // namespace orvanel
