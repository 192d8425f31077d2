#pragma once

// What the movie grids (the Movies tab, and the AI search's movie tiles) reach outside their own
// code, handed to them by the application: the application scope, the artwork of a movie, the
// movie detail dialog and the shell's ambient colour. Every function may be left empty; the tiles
// then skip that step (no better artwork, no dialog, no ambient colour).

#include "core/models/movie.h"
#include "core/utils/clock.h"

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

class VodServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the movie services")

public:
    explicit VodServices(Scope &scope, QObject *parent = nullptr);
    Scope &scope() const { return *m_scope; }

    // The best poster known at once (cached official poster, else the stream icon). Empty:
    // the cleaned stream icon.
    std::function<std::optional<QString>(const Movie &)> initialPosterFor;
    // The official poster, asked once per visible tile; none keeps the poster. Empty: nothing
    // is asked.
    std::function<QCoro::Task<std::optional<QString>>(Movie)> officialPosterFor;
    // Opens the movie detail positioned at `index` of `items` (an unmodifiable copy).
    std::function<void(const Movie &movie, const QList<Movie> &items, int index)> showVodDetailDialog;
    std::function<void(const QString &posterUrl)> activateShellAmbientFromPoster;
    std::function<void()> scheduleShellAmbientClear;

    // Time of the tiles' artwork delay; tests drive a FakeClock.
    Clock *clock = &Clock::system();
    // The search workers; none: the process's own.
    CatalogSearchWorker *searchWorker = nullptr;
    HomeSearchService *homeSearch = nullptr;
    // Where the Discovery body's rails go. Kept beside the page, not in the body, so that the body
    // the page makes again when the viewer comes back from a search or a category finds every
    // rail in its place.
    DiscoveryPlaces discoveryPlaces;

    std::optional<QString> initialPoster(const Movie &movie) const;

private:
    Scope *m_scope;
};

// A poster address as the tiles use it: trimmed; none when blank or the text "null".
std::optional<QString> cleanPosterUrl(const std::optional<QString> &url);

// Until the artwork resolvers exist: the enrichment cache's poster first, the TMDB
// enrichment of the title for the official poster.
void useEnrichmentPosters(VodServices &services);

} // namespace orvanel
