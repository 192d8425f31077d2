/*
 * Opens the movie dialog by creating its host and announcing it by signal, and tells whether a
 * download belongs to another playlist.
 */
#include "detail_services.h"

#include "movie_detail_dialog_host.h"
#include "vod_detail_metrics.h"

namespace orvanel {

void DetailServices::setWindowSize(double width, double height)
{
    m_windowWidth = width;
    m_windowHeight = height;
}

void DetailServices::releaseHost(MovieDetailDialogHost *host)
{
    // Only a host this object still owns is deleted, and not before control returns to the event
    // loop.
    if (host && host->parent() == this)
        host->deleteLater();
}

bool DetailServices::isAnotherPlaylistsDownload(const std::optional<OfflineDownloadRecord> &download) const
{
    // A record without a playlist answers false; one with a playlist counts as foreign even when
    // the open identity is unknown.
    return download && download->playlistIdentity
        && (!openPlaylistIdentity || openPlaylistIdentity() != download->playlistIdentity);
}

void DetailServices::showVodDetailDialog(const Movie &movie, std::optional<MovieDetailSequence> sequence)
{
    if (prefetchMovie)
        prefetchMovie(movie);
    const bool sheet = VodDetailDialogForm::useBottomSheet(m_windowWidth, m_windowHeight);
    // The dialog layer deletes the host when the dialog closes.
    auto *host = new MovieDetailDialogHost(movie, std::move(sequence), sheet, this);
    // Stamped before the signal, so the guard is in place when the dialog layer gets the host.
    if (openGeneration)
        host->setGeneration(openGeneration(), mayOpen);
    Q_EMIT vodDialogRequested(host);
}

} // namespace orvanel
