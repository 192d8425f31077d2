#pragma once

// What the home page reaches outside its own code, handed to it by the application: the
// application scope, the artwork of movies and series, the detail dialogs, the router, the
// snack bar and the shell's ambient colour. Every function may be left empty; the page then
// skips that step (no better artwork, no dialog, no ambient colour).

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/offline/offline_playback_args.h"
#include "core/utils/clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QQuickItem;

namespace orvanel {

class CatalogSearchWorker;
class FrameClock;
class HomeSearchService;
class Scope;

class HomeServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the home services")

public:
    explicit HomeServices(Scope &scope, QObject *parent = nullptr);
    Scope &scope() const { return *m_scope; }

    // Artwork known without a request (cached official artwork, else the title's own image).
    std::function<std::optional<QString>(const Movie &)> initialPosterFor;
    std::function<std::optional<QString>(const Series &)> initialCoverFor;
    // The provider's own artwork, the official (TMDB) artwork and another copy's artwork; each may fail.
    std::function<QCoro::Task<std::optional<QString>>(Movie)> providerPosterFor;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> officialPosterFor;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> variantPosterFor;
    std::function<QCoro::Task<std::optional<QString>>(Series)> providerCoverFor;
    std::function<QCoro::Task<std::optional<QString>>(Series)> officialCoverFor;
    std::function<QCoro::Task<std::optional<QString>>(Series)> variantCoverFor;

    // The detail dialogs, positioned at `index` of `items` (an unmodifiable copy); a movie with
    // no items opens alone.
    std::function<void(const Movie &movie, const QList<Movie> &items, int index)> showVodDetailDialog;
    std::function<void(const Series &series, const QList<Series> &items, int index)> showSeriesDetailDialog;
    // A page pushed over the shell (the player), and a switch of the shell's branch.
    std::function<void(const QString &location)> pushRoute;
    // Opens the player on a downloaded file.
    std::function<void(const OfflinePlaybackArgs &args)> playOffline;
    std::function<void(const QString &location)> goRoute;
    // The playlist dialog for the open profile, over the window of `context`.
    std::function<void(QQuickItem *context)> openPlaylistDialog;

    std::function<void(const QString &posterUrl)> activateShellAmbientFromPoster;
    std::function<void(const QString &logoUrl, const QString &name)> activateShellAmbientFromLiveLogo;
    std::function<void()> scheduleShellAmbientClear;
    // The shell's base ambient source (the hero's active title), its removal, and the palettes
    // worth decoding ahead (an empty address is skipped).
    std::function<void(const QString &paletteUrl)> activateShellAmbientBase;
    std::function<void()> clearShellAmbientBase;
    std::function<void(const QStringList &paletteUrls)> prefetchPalettes;
    // One card's palette, decoded ahead when the card is made or its artwork changes.
    std::function<void(const QString &paletteUrl)> prefetchPalette;

    // Time of the rails' delays and the warm-up; tests drive a FakeClock.
    Clock *clock = &Clock::system();
    // After-the-frame callbacks; none: the window's.
    FrameClock *frameClock = nullptr;
    // The search workers; none: the process's own.
    CatalogSearchWorker *searchWorker = nullptr;
    HomeSearchService *homeSearch = nullptr;

private:
    Scope *m_scope;
};

// The artwork functions from the artwork resolvers over the scope.
void useHomeArtworkResolvers(HomeServices &services);

} // namespace orvanel
