/*
 * Supplies the movie detail overlay with its data and carries out its actions. A host page, or a
 * page of the series dialog, leads to setMovie, which clears what belonged to the previous movie
 * and calls _resolve. That method asks the services' callbacks and rebuilds presentation, trailer,
 * playback and sections together; it runs again whenever the services report a change. The getters
 * and actions read its latest results, so they depend on it having run. The title identity is
 * captured once per movie, so the actions keep addressing the movie shown after another playlist
 * is opened.
 */
#include "vod_detail_overlay_model.h"

#include "core/models/catalog_json.h"
#include "core/utils/async.h"
#include "detail_services.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "movie_detail_dialog_host.h"
#include "series_detail_dialog_host.h"
#include "shared/widgets/app_snack_host.h"

#include <algorithm>

namespace orvanel {

VodDetailOverlayModel::VodDetailOverlayModel(QObject *parent)
    : QObject(parent), m_sections(new VodDetailSectionsModel(this))
{
    // The texts are translated when read, so a new language only needs the properties announced
    // again, not a new resolve.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this,
        &VodDetailOverlayModel::presentationChanged);
}

void VodDetailOverlayModel::setServices(DetailServices *services)
{
    if (m_services == services)
        return;
    // Without this the former services would go on triggering resolves here.
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    if (m_services)
        connect(m_services, &DetailServices::changed, this, &VodDetailOverlayModel::_resolve);
    Q_EMIT servicesChanged();
    _resolve();
}

void VodDetailOverlayModel::setHost(MovieDetailDialogHost *host)
{
    if (m_host == host)
        return;
    m_host = host;
    Q_EMIT hostChanged();
    // A non-zero token set before the host arrived is kept; otherwise the host's initial page is
    // used.
    setPageToken(m_pageToken ? m_pageToken : (host ? host->initialPage() : 0));
}

void VodDetailOverlayModel::setPageToken(int token)
{
    // The same token is skipped only once a movie is shown. A token that came before its host must
    // pass, so that setHost can load its page.
    if (m_pageToken == token && m_hasMovie)
        return;
    m_pageToken = token;
    if (m_host) {
        // A token the host has no page for leaves the current movie in place.
        if (const auto movie = m_host->moviePage(token))
            setMovie(*movie);
    }
    Q_EMIT hostChanged();
}

void VodDetailOverlayModel::showSeriesDialogMoviePage(QObject *seriesHost, int token)
{
    // A host of another type is ignored, and the page token stays as it was.
    if (auto *host = qobject_cast<SeriesDetailDialogHost *>(seriesHost)) {
        if (const auto movie = host->moviePage(token))
            setMovie(*movie);
    }
}

void VodDetailOverlayModel::setMovie(const Movie &movie)
{
    m_movie = movie;
    m_hasMovie = true;
    // Both identities belong to the previous movie; they must be cleared before _resolve, which
    // only fills them when empty.
    m_openedUnder.reset();
    m_title.reset();
    m_ambient = {}; // another movie starts with nothing remembered
    _resolve();
}

void VodDetailOverlayModel::_resolve()
{
    if (!m_hasMovie)
        return;
    VodDetailPaneSources sources;
    const VodMovieArtworkKey key = vodMovieArtworkKey(m_movie);
    DetailServices *s = m_services;
    // Two levels of optional: the outer one is empty until the playlist has been asked for, the
    // inner one when there was no open playlist. The first answer is kept until the next movie.
    if (!m_openedUnder && s && s->openPlaylistIdentity)
        m_openedUnder = s->openPlaylistIdentity();
    if (!m_title && s) {
        m_title = s->movieTitle
            ? s->movieTitle(m_movie)
            : TitleIdentity {m_openedUnder.value_or(std::nullopt), TitleKind::movie, m_movie.streamId};
    }
    const TitleIdentity title = m_title.value_or(TitleIdentity {std::nullopt, TitleKind::movie, m_movie.streamId});
    m_download = s && s->movieDownload ? s->movieDownload(title, m_movie.name) : std::nullopt;
    // Another playlist's download is its own record: the open provider's answer for its id
    // (plot, genre, variants, stream) is another title's. Official artwork goes by title.
    // Likewise once another playlist is open than the one the movie was shown under.
    const bool playlistChanged
        = m_openedUnder && s && s->openPlaylistIdentity && *m_openedUnder != s->openPlaylistIdentity();
    const bool anotherPlaylists = playlistChanged || (s && s->isAnotherPlaylistsDownload(m_download));
    // Kept for playEnabled, which is asked between resolves.
    m_anotherPlaylists = anotherPlaylists;
    if (s && s->officialArtwork)
        sources.enrichment = s->officialArtwork(key);
    if (s && s->vodInfo && !anotherPlaylists)
        sources.details = s->vodInfo(m_movie.streamId);
    if (s && s->searchedTmdbId) {
        // An outer value means the search has answered; the inner one may still be none, when no
        // id was found.
        if (const auto searched = s->searchedTmdbId(key)) {
            sources.searchedIdSettled = true;
            sources.searchedTmdbId = *searched;
        }
    }
    m_presentation = resolveVodDetailPresentation(m_movie, sources);
    // The first pass tells whether other copies' artwork is needed and which TMDB id to ask with.
    // The second pass repeats the resolve with that artwork added.
    if (m_presentation.needsVariantArtwork && s && s->variantArtwork && !anotherPlaylists) {
        sources.variantArtwork = s->variantArtwork(title, m_presentation.effectiveTmdbId);
        m_presentation = resolveVodDetailPresentation(m_movie, sources);
    }
    m_ambientSource = m_ambient.resolve(m_presentation.ambientCandidate);

    // Asked once the TMDB id is known or its search settled, so one movie makes one lookup.
    m_trailer.reset();
    const bool idKnown = m_presentation.effectiveTmdbId && *m_presentation.effectiveTmdbId > 0;
    // Without a search callback there is no answer to wait for, so the trailer is asked for at
    // once.
    if (s && s->youtubeTrailer && m_presentation.wantsTrailer
        && (idKnown || sources.searchedIdSettled || !s->searchedTmdbId)) {
        const QString tmdbTitle = sources.enrichment ? sources.enrichment->title.trimmed() : QString();
        const QString title = tmdbTitle.isEmpty() ? m_presentation.artworkKey.title : tmdbTitle;
        // The release date stands in when the artwork key has no year.
        const std::optional<QString> yearText
            = m_presentation.artworkKey.year ? m_presentation.artworkKey.year : m_presentation.copy.releaseDate;
        m_trailer = s->youtubeTrailer(TrailerMediaType::movie, m_presentation.effectiveTmdbId, title, yearText);
    }

    // For another playlist's title the stream callback is withheld, because the open provider
    // would resolve the id to a different movie.
    m_playback = resolveVodPlaybackInfo(m_movie, s && !anotherPlaylists ? s->movieStreamUrl : nullptr,
        s && s->history ? s->history() : QList<QVariantMap> {}, s && s->isFavorite && s->isFavorite(title),
        s && s->completedDownloadPath ? s->completedDownloadPath(title, m_movie.name) : std::nullopt,
        // An entry sent or cast from a card with the TMDB name still resumes here.
        sources.enrichment ? std::optional(HistoryTmdbName {sources.enrichment->title, sources.enrichment->year})
                           : std::nullopt);
    m_sections->update(s, m_movie, m_presentation.effectiveTmdbId, m_presentation.copy.cast,
        m_presentation.copy.director, m_presentation.artworkKey.year, title);
    // Announced last, so that listeners read results that all come from the same resolve.
    Q_EMIT presentationChanged();
}

QString VodDetailOverlayModel::dateLabel() const
{
    return releaseDateLabel(*AppLocalizations::of(), {m_presentation.copy.releaseDate}, m_presentation.copy.year)
        .value_or(QString());
}

bool VodDetailOverlayModel::playEnabled() const
{
    // The open provider cannot stream another playlist's title: only its file plays.
    const bool service
        = !m_anotherPlaylists && m_services && m_services->hasPlaybackService && m_services->hasPlaybackService();
    // A stream address already resolved counts as much as a playback service.
    return m_playback.canPlay(service || !m_playback.streamUrl.isEmpty());
}

namespace {

// Without a browser nothing else would tell the viewer that the press did anything.
QCoro::Task<> openTrailerOrSay(QPointer<VodDetailOverlayModel> self, QCoro::Task<bool> opening)
{
    const bool opened = co_await std::move(opening);
    if (!opened && self)
        AppSnackHost::instance().show(VodDetailOverlayModel::tr("Could not open YouTube."));
}

} // namespace

void VodDetailOverlayModel::openTrailer()
{
    // Only a valid video id becomes a watch address.
    if (!hasTrailer() || !m_services || !m_services->openTrailer)
        return;
    // Runs detached, so the press returns at once and a failure is reported later by the message.
    runDetached(
        openTrailerOrSay(QPointer<VodDetailOverlayModel>(this), m_services->openTrailer(m_trailer->youtubeUri())),
        QStringLiteral("open movie trailer"));
}

void VodDetailOverlayModel::play()
{
    if (!m_hasMovie || !playEnabled())
        return;
    // The request to close goes out first, even when no playback callback turns out to be set.
    Q_EMIT closeRequested();
    if (!m_services)
        return;
    const auto poster = m_presentation.artwork.posterUrl;
    // A local file takes precedence and ends the method here; it never falls through to streaming,
    // even without an offline callback.
    if (m_playback.localPath) {
        if (m_services->playOfflineFile)
            m_services->playOfflineFile(m_movie, *m_playback.localPath, poster, m_playback.resumePositionMs);
        return;
    }
    if (m_services->pushLocation)
        m_services->pushLocation(m_playback.playerLocation(m_movie, poster));
}

void VodDetailOverlayModel::copyLink()
{
    if (m_services && m_services->copyStreamUrl && !m_playback.streamUrl.isEmpty())
        m_services->copyStreamUrl(m_playback.streamUrl);
}

void VodDetailOverlayModel::openInExternalPlayer()
{
    if (m_services && m_services->openInExternalPlayer && !m_playback.streamUrl.isEmpty())
        m_services->openInExternalPlayer(m_playback.streamUrl);
}

// Reduces the record to the few states the overlay knows. A record marked completed whose
// isCompleted() says otherwise counts as queued, as does a status not listed here.
QString VodDetailOverlayModel::downloadState() const
{
    if (!m_download)
        return QStringLiteral("none");
    const QString &status = m_download->status;
    if (status == QLatin1String("completed"))
        return m_download->isCompleted() ? status : QStringLiteral("queued");
    if (status == QLatin1String("downloading") || status == QLatin1String("failed")
        || status == QLatin1String("cancelled"))
        return status;
    return QStringLiteral("queued");
}

double VodDetailOverlayModel::downloadProgress() const
{
    // Held within 0 to 1, so a recorded 1.2 shows as 1.0; without a record it is 0.
    return m_download ? std::clamp(m_download->progress, 0.0, 1.0) : 0.0;
}

QString VodDetailOverlayModel::downloadStatusText() const
{
    const QString state = downloadState();
    if (state == QLatin1String("downloading"))
        return tr("Downloading…");
    if (state == QLatin1String("completed"))
        return tr("Saved for offline playback");
    if (state == QLatin1String("failed")) {
        // The record can be read without a check because the failed state only comes from an
        // existing one.
        if (m_download->error == QStringLiteral("hls_manifest"))
            return tr("This stream is segmented (HLS) and cannot be saved as a single file.");
        return tr("Download failed");
    }
    // None, queued and cancelled have no text.
    return {};
}

// One button whose effect depends on the state: a running download is cancelled, a completed one
// is left alone, and the other states start a download if there is a stream address.
void VodDetailOverlayModel::downloadTapped()
{
    if (!m_hasMovie || !m_services)
        return;
    const QString state = downloadState();
    if (state == QLatin1String("downloading")) {
        // The record's own key: it names the playlist the download came from.
        if (m_services->cancelDownload)
            m_services->cancelDownload(m_download->innerKey());
        return;
    }
    if (state == QLatin1String("completed"))
        return;
    if (!m_services->startMovieDownload || m_playback.streamUrl.isEmpty())
        return;
    // The poster saved with the file is the one shown here, the official one when known: the
    // provider's icon is often a placeholder, and the Downloads tile would show that instead.
    Movie movie = m_movie;
    // Only the copy is changed; m_movie keeps the provider's icon and fields for later resolves.
    if (const std::optional<QString> &poster = m_presentation.artwork.posterUrl; poster && !poster->isEmpty())
        movie.streamIcon = *poster;
    // What this page shows of it goes with the file: once another playlist is open, its
    // catalog is not there to ask.
    const VodDetailCopy &copy = m_presentation.copy;
    movie.genre = copy.genre;
    movie.duration = copy.duration;
    movie.year = copy.year;
    movie.plot = copy.synopsis;
    m_services->startMovieDownload(movie, m_playback.containerExtension, m_playback.streamUrl);
}

void VodDetailOverlayModel::removeDownload()
{
    // The key comes from the record itself, so the right playlist's download is removed even after
    // another playlist is opened.
    if (m_hasMovie && m_download && m_services && m_services->removeDownload)
        m_services->removeDownload(m_download->innerKey());
}

void VodDetailOverlayModel::toggleFavorite()
{
    // m_title is set only by a resolve that had services, so before that the press does nothing.
    if (m_hasMovie && m_title && m_services && m_services->toggleMovieFavorite)
        m_services->toggleMovieFavorite(*m_title);
}

} // namespace orvanel
