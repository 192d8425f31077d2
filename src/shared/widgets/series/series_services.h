#pragma once

// What the series grids (the Series tab, and the AI search's series tiles) reach outside their
// own code, handed to them by the application: the application scope, the covers of a series,
// the series detail dialog and the shell's ambient colour. Every function may be left empty;
// the tiles then skip that step (no better cover, no dialog, no ambient colour).

#include "core/models/series.h"

#include "shared/widgets/discovery_section_rows.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogSearchWorker;
class HomeSearchService;
class Scope;

class SeriesServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the series services")

public:
    explicit SeriesServices(Scope &scope, QObject *parent = nullptr);
    Scope &scope() const { return *m_scope; }

    // The best cover known at once (the cached TMDB cover, else the provider's). Empty: the
    // cleaned cover of the series.
    std::function<std::optional<QString>(const Series &)> initialCoverFor;
    // The cover of the provider's series details; may fail.
    std::function<QCoro::Task<std::optional<QString>>(Series)> providerCoverFor;
    // The official (TMDB) cover; none when TMDB has none.
    std::function<QCoro::Task<std::optional<QString>>(Series)> officialCoverFor;
    // The cover of another provider copy of the same show; may fail.
    std::function<QCoro::Task<std::optional<QString>>(Series)> variantCoverFor;
    // Opens the series detail positioned at `index` of `items` (an unmodifiable copy).
    std::function<void(const Series &series, const QList<Series> &items, int index)> showSeriesDetailDialog;
    std::function<void(const QString &posterUrl)> activateShellAmbientFromPoster;
    std::function<void()> scheduleShellAmbientClear;

    // The search workers; none: the process's own.
    CatalogSearchWorker *searchWorker = nullptr;
    HomeSearchService *homeSearch = nullptr;
    // Where the Discovery body's rails go. Kept beside the page, not in the body, so that the body
    // the page makes again when the viewer comes back from a search or a category finds every
    // rail in its place.
    DiscoveryPlaces discoveryPlaces;

    std::optional<QString> initialCover(const Series &series) const;

private:
    Scope *m_scope;
};

// The covers from the artwork resolvers over the scope: the resolver's initial and provider
// covers, the official artwork provider's poster and the other copies' cover.
void useSeriesArtworkResolvers(SeriesServices &services);

} // namespace orvanel
