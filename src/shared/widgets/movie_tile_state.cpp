/*
 * Keeps one grid tile in step with the movie at its row and swaps in official artwork after the
 * tile has stayed in view. The services, grid and row setters all end in reload, so they may be
 * called in any order; the movie loads once all three are usable. Visibility reports drive a
 * timer, the timer starts a detached lookup, and the answer is checked against the current movie
 * before it is shown. Download values take their own path through readDownloads, on notifier
 * changes and on each newly loaded movie.
 */
#include "movie_tile_state.h"

#include "core/offline/offline_downloads.h"
#include "core/utils/async.h"

namespace orvanel {

MovieTileState::MovieTileState(QObject *parent) : QObject(parent) { }

MovieTileState::~MovieTileState() = default;

void MovieTileState::setServices(VodServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The old timer was built on the former services' clock. Without services there is no timer,
    // and setVisibleFraction then does nothing.
    m_timer.reset();
    disconnect(m_downloadsConnection);
    if (services) {
        m_timer = std::make_unique<ClockTimer>(*services->clock);
        m_downloads = offlineDownloadsProvider(services->scope());
        m_downloadsConnection
            = connect(m_downloads, &OfflineDownloadsNotifier::changed, this, &MovieTileState::readDownloads);
    }
    Q_EMIT servicesChanged();
    // A new service set starts the tile over.
    m_hasMovie = false;
    reload();
}

void MovieTileState::setGrid(MovieGridModel *grid)
{
    if (m_grid == grid)
        return;
    // Otherwise the old grid's moviesReplaced would still trigger reload here.
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (grid)
        connect(grid, &MovieGridModel::moviesReplaced, this, &MovieTileState::reload);
    Q_EMIT gridChanged();
    reload();
}

void MovieTileState::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    Q_EMIT rowChanged();
    reload();
}

QString MovieTileState::containerExtension() const
{
    // Blank counts as missing: " mkv " gives "mkv", while "  " gives "mp4".
    const QString ext = m_movie.containerExtension.value_or(QString()).trimmed();
    return ext.isEmpty() ? QStringLiteral("mp4") : ext;
}

// The tile's movie is the grid's row: a different stream id is a different movie (timer
// cancelled, flags cleared, fresh initial poster); the same id keeps everything.
void MovieTileState::reload()
{
    const Movie *movie = m_grid ? m_grid->movieAt(m_row) : nullptr;
    // With no movie at the row, the last loaded one stays in place.
    if (!movie || !m_services)
        return;
    // m_hasMovie is tested too because setServices clears it to force a full restart even when the
    // row still holds the same stream id.
    if (m_hasMovie && movie->streamId == m_movie.streamId) {
        m_movie = *movie;
        return;
    }
    m_movie = *movie;
    m_hasMovie = true;
    // setVisibleFraction does not restart an active timer, so a delay left from the former movie
    // would be counted for this one.
    if (m_timer)
        m_timer->stop();
    m_requested = false;
    setVisible(false);
    const std::optional<QString> initial = m_services->initialPoster(m_movie);
    if (initial != m_posterUrl) {
        m_posterUrl = initial;
        Q_EMIT posterUrlChanged();
    }
    Q_EMIT movieChanged();
    readDownloads();
}

void MovieTileState::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT tileVisibleChanged();
}

void MovieTileState::setVisibleFraction(double fraction)
{
    if (!m_hasMovie || !m_timer)
        return;
    if (fraction > kVisibleThreshold) {
        setVisible(true);
        // Repeated reports do not push the delay back; it runs from the first one above the
        // threshold. A fraction of exactly 0.06 is not above it and stops the timer, so the next
        // start waits the full 180 ms.
        if (!m_requested && !m_timer->isActive()) {
            m_timer->start(kArtworkDelay, [this] {
                if (m_visible)
                    _requestOfficialArtwork();
            });
        }
        return;
    }
    m_timer->stop();
    setVisible(false);
}

void MovieTileState::_requestOfficialArtwork()
{
    if (m_requested || !m_services)
        return;
    // Set before the lookup, so a missing resolver or a failed fetch is not tried again until
    // reload starts the tile over.
    m_requested = true;
    if (!m_services->officialPosterFor)
        return;
    runDetached(
        fetchOfficial(QPointer<MovieTileState>(this), m_services, m_movie), QStringLiteral("movie_tile_artwork"));
}

QCoro::Task<> MovieTileState::fetchOfficial(QPointer<MovieTileState> self, VodServices *services, Movie movie)
{
    std::optional<QString> url;
    try {
        auto task = services->officialPosterFor(movie);
        url = co_await std::move(task);
    } catch (...) {
        co_return; // the poster stays
    }
    // The tile may have been destroyed or given another movie during the wait, so both are checked
    // before any member is written.
    if (!self || !self->m_hasMovie || self->m_movie.streamId != movie.streamId)
        co_return;
    const std::optional<QString> cleaned = cleanPosterUrl(url);
    if (cleaned && cleaned != self->m_posterUrl) {
        self->m_posterUrl = cleaned;
        Q_EMIT self->posterUrlChanged();
    }
}

void MovieTileState::readDownloads()
{
    bool downloading = false;
    double progress = 0.0;
    QString localPoster;
    if (m_downloads && m_hasMovie && m_services) {
        bool progressFound = false;
        bool posterFound = false;
        // As the detail pairs them: another playlist's film under this id is not this tile's.
        const QList<OfflineDownloadRecord> &records = m_downloads->state();
        const TitleIdentity title
            = offlineShownMovieIdentity(m_movie, records, openOfflinePlaylistIdentity(m_services->scope()));
        for (const OfflineDownloadRecord &record : records) {
            if (!offlineDownloadPairsWith(record, title, m_movie.name))
                continue;
            // The running and the completed record are looked for independently, and the first
            // match of each wins.
            if (!progressFound && record.status == QLatin1String("downloading")) {
                progressFound = true;
                downloading = true;
                progress = std::clamp(record.progress, 0.0, 1.0);
            }
            if (!posterFound && record.isCompleted()) {
                posterFound = true;
                localPoster = record.posterLocalPath.value_or(QString());
            }
        }
    }
    // Only the two values the tile shows count: other titles' progress does not touch it.
    if (downloading == m_downloading && qFuzzyCompare(progress + 1.0, m_progress + 1.0) && localPoster == m_localPoster)
        return;
    // The check above adds 1.0 because qFuzzyCompare is relative and fails near zero: 0.0 and
    // 1e-14 differ, 1.0 and 1.0 + 1e-14 do not.
    m_downloading = downloading;
    m_progress = progress;
    m_localPoster = localPoster;
    Q_EMIT downloadChanged();
}

void MovieTileState::open()
{
    if (!m_services || !m_grid || !m_hasMovie || !m_services->showVodDetailDialog)
        return;
    if (!cardMayOpen(&m_services->scope(), m_grid->generation()))
        return;
    // A copy: the dialog keeps stepping through the list it was opened on.
    const QList<Movie> items = m_grid->movies();
    m_services->showVodDetailDialog(m_movie, items, m_row);
}

QString MovieTileState::catalogKey() const
{
    return m_grid && m_grid->generation().isStamped() ? m_grid->generation().key() : QString();
}

void MovieTileState::hoverEnter()
{
    // Uses the poster shown at this moment, or an empty string when there is none.
    if (m_services && m_services->activateShellAmbientFromPoster)
        m_services->activateShellAmbientFromPoster(posterUrlText());
}

void MovieTileState::hoverExit()
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

} // namespace orvanel
