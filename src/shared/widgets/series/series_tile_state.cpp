/*
 * Keeps one tile in step with the series at its row and improves its cover in stages. The
 * services, grid and row setters end in reload, which takes the initial cover; the first
 * sufficient visibility report then starts the provider and official lookups together. Each answer
 * is shown as it arrives, and the first usable one becomes the kept cover. If none is usable, or
 * the kept cover fails to load, another copy's cover is requested once. Flags and covers belong to
 * the current series, so pending lookups check its id before writing.
 */
#include "series_tile_state.h"

#include "core/media/artwork/artwork_urls.h"
#include "core/utils/async.h"

#include <algorithm>
#include <vector>

namespace orvanel {

SeriesTileDownloads seriesTileDownloads(
    const QList<OfflineDownloadRecord> &records, const Series &series, const std::optional<QString> &openPlaylist)
{
    SeriesTileDownloads out;
    double sum = 0.0;
    int running = 0;
    bool posterFound = false;
    const TitleIdentity title {openPlaylist, TitleKind::series, series.seriesId};
    for (const OfflineDownloadRecord &record : records) {
        if (!offlineDownloadPairsWithShow(record, title, series.name))
            continue;
        if (record.status == QLatin1String("downloading")) {
            // Each progress is held to 0..1 before averaging: 0.5 and 1.2 count as 0.5 and 1.0, a
            // mean of 0.75.
            sum += std::clamp(record.progress, 0.0, 1.0);
            ++running;
        }
        // A completed episode without a local file or a poster path is passed over, so a later one
        // can still supply the poster.
        if (!posterFound && record.status == QLatin1String("completed") && record.localPath
            && !record.localPath->isEmpty() && record.posterLocalPath) {
            posterFound = true;
            out.localPoster = *record.posterLocalPath;
        }
    }
    // Guards the division; with nothing running, progress stays 0.
    if (running > 0) {
        out.downloading = true;
        out.progress = sum / running;
    }
    return out;
}

SeriesTileState::SeriesTileState(QObject *parent) : QObject(parent) { }

SeriesTileState::~SeriesTileState() = default;

void SeriesTileState::setServices(SeriesServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    disconnect(m_downloadsConnection);
    m_downloadsNotifier = nullptr;
    if (services) {
        m_downloadsNotifier = offlineDownloadsProvider(services->scope());
        m_downloadsConnection
            = connect(m_downloadsNotifier, &OfflineDownloadsNotifier::changed, this, &SeriesTileState::readDownloads);
    }
    // Sent before reload, so a listener still sees the former series here.
    Q_EMIT servicesChanged();
    // A new service set starts the tile over.
    m_hasSeries = false;
    reload();
}

void SeriesTileState::setGrid(SeriesGridModel *grid)
{
    if (m_grid == grid)
        return;
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (grid)
        connect(grid, &SeriesGridModel::seriesReplaced, this, &SeriesTileState::reload);
    Q_EMIT gridChanged();
    reload();
}

void SeriesTileState::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    Q_EMIT rowChanged();
    reload();
}

std::optional<QString> SeriesTileState::shownCover() const
{
    // A kept TMDB cover outranks everything. Otherwise the official answer comes before the
    // provider's, and the kept cover is the last resort.
    if (isTmdbArtworkUrl(m_coverUrl))
        return m_coverUrl;
    if (m_officialCover)
        return m_officialCover;
    if (m_providerCover)
        return m_providerCover;
    return m_coverUrl;
}

void SeriesTileState::setKeptCover(std::optional<QString> url)
{
    const std::optional<QString> before = shownCover();
    m_coverUrl = std::move(url);
    // Compares what is shown, not what is kept: a new kept URL hidden behind an official cover
    // changes nothing on screen and sends no signal.
    if (shownCover() != before)
        Q_EMIT coverChanged();
}

// The tile's series is the grid's row: another series id clears the three flags and takes that
// series' initial cover; the same id keeps everything.
void SeriesTileState::reload()
{
    const Series *series = m_grid ? m_grid->seriesAt(m_row) : nullptr;
    // With no series at the row, the last loaded one stays in place.
    if (!series || !m_services)
        return;
    if (m_hasSeries && series->seriesId == m_series.seriesId) {
        m_series = *series;
        return;
    }
    // Taken before the three covers are replaced, so that coverChanged is sent only if the visible
    // result differs.
    const std::optional<QString> before = shownCover();
    m_series = *series;
    m_hasSeries = true;
    m_resolving = false;
    m_variantRequested = false;
    m_officialCover.reset();
    m_providerCover.reset();
    m_coverUrl = m_services->initialCover(m_series);
    if (m_visible) {
        m_visible = false;
        Q_EMIT tileVisibleChanged();
    }
    if (shownCover() != before)
        Q_EMIT coverChanged();
    Q_EMIT seriesChanged();
    readDownloads();
}

void SeriesTileState::setVisibleFraction(double fraction)
{
    // Low fractions are ignored rather than reported as hidden: once visible, the tile stays so
    // until reload brings in another series.
    if (m_hasSeries && fraction > kVisibleThreshold)
        _onBecameVisible();
}

void SeriesTileState::_onBecameVisible()
{
    if (!m_services)
        return;
    if (!m_visible) {
        m_visible = true;
        Q_EMIT tileVisibleChanged();
    }
    if (m_resolving)
        return;
    // Stays set after the lookups finish, so each loaded series is resolved once, however often
    // the tile scrolls into view.
    m_resolving = true;
    // The provider's cover is skipped when the kept one is already from TMDB; the official lookup
    // still runs.
    runDetached(resolve(QPointer<SeriesTileState>(this), m_series, !isTmdbArtworkUrl(m_coverUrl)),
        QStringLiteral("series_tile_cover"));
}

// One lookup of the resolution: its answer is shown at once (the official cover over the
// provider's), and handed on to pick the first usable one.
QCoro::Task<std::optional<QString>> SeriesTileState::lookup(
    QPointer<SeriesTileState> self, std::int64_t seriesId, bool official, QCoro::Task<std::optional<QString>> task)
{
    std::optional<QString> url = cleanArtworkUrl(co_await std::move(task));
    // The tile may be gone or show another series by now. The URL is still returned, since resolve
    // makes its own check.
    if (self && self->shows(seriesId) && url) {
        const std::optional<QString> before = self->shownCover();
        (official ? self->m_officialCover : self->m_providerCover) = url;
        if (self->shownCover() != before)
            Q_EMIT self->coverChanged();
    }
    co_return url;
}

QCoro::Task<> SeriesTileState::resolve(QPointer<SeriesTileState> self, Series series, bool wantProvider)
{
    // Read before the first suspension, while the calling tile is still alive.
    SeriesServices *services = self->m_services;
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    if (wantProvider && services->providerCoverFor)
        lookups.push_back(lookup(self, series.seriesId, false, services->providerCoverFor(series)));
    if (services->officialCoverFor)
        lookups.push_back(lookup(self, series.seriesId, true, services->officialCoverFor(series)));
    std::optional<QString> found;
    bool failed = false;
    try {
        auto task = firstNonEmptyArtworkUrl(std::move(lookups));
        found = co_await std::move(task);
    } catch (...) {
        // The failure is only noted here because a handler cannot co_await and the tile must be
        // checked first; a failed lookup then leads to the same fallback as an empty one.
        failed = true;
    }
    if (!self || !self->shows(series.seriesId))
        co_return;
    // With a TMDB cover already kept, the fallback returns at once, so an empty result costs no
    // further request.
    if (!found || failed)
        self->_requestVariantCoverFallback();
    else if (!isTmdbArtworkUrl(self->m_coverUrl))
        self->setKeptCover(found); // a TMDB cover, once shown, stays
}

void SeriesTileState::_onCoverError(const QString &url)
{
    // Only a failure of the kept cover counts. An error for any other URL, such as a late one from
    // a former cover, is ignored.
    if (!m_hasSeries || !m_coverUrl || url != *m_coverUrl || isTmdbArtworkUrl(m_coverUrl))
        return;
    _requestVariantCoverFallback();
}

void SeriesTileState::_requestVariantCoverFallback()
{
    if (!m_services || m_variantRequested || isTmdbArtworkUrl(m_coverUrl))
        return;
    // Shared by both callers, resolve and _onCoverError, so whichever comes first uses up the
    // single request for this series.
    m_variantRequested = true;
    if (!m_services->variantCoverFor)
        return;
    runDetached(fetchVariant(QPointer<SeriesTileState>(this), m_series), QStringLiteral("series_tile_variant_cover"));
}

QCoro::Task<> SeriesTileState::fetchVariant(QPointer<SeriesTileState> self, Series series)
{
    std::optional<QString> url;
    try {
        auto task = self->m_services->variantCoverFor(series);
        url = cleanArtworkUrl(co_await std::move(task));
    } catch (...) {
        co_return; // the tile keeps what it shows
    }
    if (!self || !self->shows(series.seriesId) || !url)
        co_return;
    // Checked again because the kept cover may have become a TMDB one during the wait.
    if (url != self->m_coverUrl && !isTmdbArtworkUrl(self->m_coverUrl))
        self->setKeptCover(url);
}

void SeriesTileState::readDownloads()
{
    SeriesTileDownloads values;
    if (m_downloadsNotifier && m_hasSeries && m_services)
        values = seriesTileDownloads(
            m_downloadsNotifier->state(), m_series, openOfflinePlaylistIdentity(m_services->scope()));
    // Only the values the tile shows count: other titles' progress does not touch it.
    if (values == m_downloads)
        return;
    m_downloads = values;
    Q_EMIT downloadChanged();
}

void SeriesTileState::open()
{
    if (!m_services || !m_grid || !m_hasSeries || !m_services->showSeriesDetailDialog)
        return;
    // The rows carry the catalog generation they were handed over in; if the scope no longer
    // accepts it, the tap does nothing.
    if (!cardMayOpen(&m_services->scope(), m_grid->generation()))
        return;
    // A copy: the dialog keeps stepping through the list it was opened on.
    const QList<Series> items = m_grid->series();
    m_services->showSeriesDetailDialog(m_series, items, m_row);
}

QString SeriesTileState::catalogKey() const
{
    return m_grid && m_grid->generation().isStamped() ? m_grid->generation().key() : QString();
}

void SeriesTileState::hoverEnter()
{
    // Passes the cover on screen, which may be an official or provider one rather than the kept
    // URL.
    if (m_services && m_services->activateShellAmbientFromPoster)
        m_services->activateShellAmbientFromPoster(coverUrlText());
}

void SeriesTileState::hoverExit()
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

} // namespace orvanel
