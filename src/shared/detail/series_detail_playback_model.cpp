/*
 * Turns the state of a series pane into what its seasons, episode cards, play button and download
 * buttons show, and runs what they trigger. _resolve rebuilds the resolved state from the pane's
 * details and service callbacks whenever the pane, its presentation or the selected season
 * changes, and then emits changed. The getters read that state, and the actions use it as their
 * input. Service callbacks are optional, so each is tested before it is called. Starting playback
 * copies its input first, asks the pane to close, and does the rest from the event loop.
 */
#include "series_detail_playback_model.h"

#include "core/offline/offline_playback_args.h"
#include "core/utils/async.h"
#include "shared/player/series_playback_queue.h"
#include "shared/widgets/app_snack_host.h"

#include <QTimer>

#include <algorithm>

namespace orvanel {

namespace {

const QString kDownloadSvg = QStringLiteral("qrc:/orvanel/assets/icons/category/download.svg");

// A free coroutine that takes its arguments by value: they live in its own frame, so the callback,
// the show and the group stay valid across the wait even if the model is gone by then.
QCoro::Task<> _clearAndSay(
    std::function<QCoro::Task<>(TitleIdentity, QSet<qint64>)> clear, TitleIdentity show, QSet<qint64> group)
{
    co_await clear(std::move(show), std::move(group));
    // Reached only once the clearing has finished; an exception from it leaves the coroutine
    // before this line, and no success message appears.
    AppSnackHost::instance().show(SeriesDetailPlaybackModel::tr("Series progress cleared"));
}

} // namespace

SeriesDetailPlaybackModel::SeriesDetailPlaybackModel(QObject *parent) : QObject(parent) { }

// A null pane is allowed: the model then resolves to its empty state.
void SeriesDetailPlaybackModel::setPane(SeriesDetailOverlayModel *pane)
{
    if (m_pane == pane)
        return;
    // Drops every connection from the old pane to this model, so that its later changes no longer
    // trigger a resolve here.
    if (m_pane)
        disconnect(m_pane, nullptr, this, nullptr);
    m_pane = pane;
    if (m_pane)
        connect(m_pane, &SeriesDetailOverlayModel::presentationChanged, this, &SeriesDetailPlaybackModel::_resolve);
    Q_EMIT paneChanged();
    _resolve();
}

// Rebuilds everything in one pass. Later steps read what earlier ones set: the show decides the
// history and the downloads' playlist, these and the group decide the resume target, and the
// target decides the playback and its link.
void SeriesDetailPlaybackModel::_resolve()
{
    // Everything derived is emptied first, so when there are no usable details nothing of the
    // previous show is left behind for the getters or the actions.
    m_info.reset();
    m_first.reset();
    m_playback = {};
    m_linkUrl.clear();
    m_cards.clear();
    m_cardEpisodes.clear();
    m_cardPictures.clear();
    m_cardSynopses.clear();
    m_cardLinks.clear();
    m_group.clear();
    m_favoriteAvailable = false;
    // Details that carry an error count as none, even when a value is present beside it.
    if (m_pane && m_pane->seriesInfoState().value && !m_pane->seriesInfoState().error)
        m_info = m_pane->seriesInfoState().value;
    if (!m_info) {
        // Emitted on the empty path too, so that bound views drop the old content.
        Q_EMIT changed();
        return;
    }
    SeriesDetailServices *s = m_pane->services();
    const SeriesInfo &info = *m_info;
    const std::int64_t seriesId = info.series.seriesId;
    // Every door of the pane acts on the show on screen: another playlist's show has its own
    // entries, episodes and downloads, never the open playlist's of the same ids.
    m_show = m_pane->shownTitle();
    const QList<QVariantMap> history = s && s->history ? s->history(m_show) : QList<QVariantMap> {};
    EpisodeDownloads downloads;
    if (s && s->downloads)
        downloads.records = s->downloads();
    // The show's own playlist goes first; the open one is asked for only when the show names none.
    if (m_show.hasPlaylist())
        downloads.openPlaylist = m_show.playlist;
    else if (s && s->openPlaylist)
        downloads.openPlaylist = s->openPlaylist();
    m_group = s && s->groupSeriesIds ? s->groupSeriesIds(m_show) : QSet<qint64> {seriesId};
    // The shown copy always belongs to its group, even if the service's answer leaves it out; an
    // empty answer for series 5 still gives {5}.
    m_group.insert(seriesId);
    // An entry sent or cast from a card with the show's TMDB name resumes here too.
    const std::optional<HistoryTmdbName> tmdbName = m_pane->presentation().tmdbName;
    const auto target = resolveSeriesResumeTarget(m_group, history, info, seriesId, tmdbName);
    m_first = firstEpisodeInSeries(info);
    const std::optional<bool> favorite = s && s->seriesFavorite ? s->seriesFavorite(m_show) : std::nullopt;
    // Without a favourite callback the show counts as available but not favourite. With one, an
    // empty answer means it cannot be a favourite here, while false means it can be but is not.
    m_favoriteAvailable = !(s && s->seriesFavorite) || favorite.has_value();
    const SeriesEpisodeStreamUrl stream = s ? s->episodeStreamUrl : nullptr;
    m_playback = _resolvePlaybackInfo(seriesId, info.series.name, m_first, target,
        hasSeriesWatchHistory(history, m_show, m_group), stream, downloads, favorite.value_or(false));
    // An episode id below 1 gets no link, which in turn hides the link actions and stops
    // downloadTapped. The resume target may come without episode details, so an empty Episode
    // stands in for them.
    if (s && s->episodeLinkUrl && m_playback.episodeId >= 1)
        m_linkUrl = s->episodeLinkUrl(
            m_playback.episode.value_or(Episode {}), m_playback.episodeId, m_playback.containerExtension);

    if (s && s->warmEpisodeQueueMedia)
        s->warmEpisodeQueueMedia(info, m_pane->presentation().tmdbId);
    // The five card lists grow by one entry each per episode, so one index addresses the same card
    // in all of them. An addition that skipped a list would shift the cards after it.
    if (const Season *season = _shownSeason()) {
        const std::optional<QString> poster = m_pane->presentation().artwork.posterUrl;
        const auto tmdbId = m_pane->presentation().tmdbId;
        for (const Episode &episode : season->episodes) {
            EpisodeCardPresentation card = _resolveEpisodePresentation(
                episode, int(season->seasonNumber), info.series.name, stream, downloads, history, tmdbName);
            // Stays empty without a lookup callback; the pictures and the synopsis are then built
            // with no TMDB state at all. The lookup uses the card's resolved numbers, not the raw
            // ones of the episode.
            std::optional<EpisodeTmdbState> tmdb;
            if (s && s->episodeMedia)
                tmdb = s->episodeMedia(info.series.name, tmdbId, card.episodeNumber, card.seasonNumber);
            m_cardPictures.append(_episodePictureChain(episode, tmdb, poster, s ? s->underOfflineRoot : nullptr));
            m_cardSynopses.append(_episodeCardSynopsis(tmdb, episode.plot));
            m_cardLinks.append(s && s->episodeLinkUrl && card.streamId >= 1
                    ? s->episodeLinkUrl(episode, card.streamId, card.containerExtension)
                    : QString());
            // The card is moved away here, so whatever reads its id or extension has to come
            // before this.
            m_cards.append(std::move(card));
            m_cardEpisodes.append(episode);
        }
    }
    Q_EMIT changed();
}

// Points into m_info, so the result holds only until the next _resolve resets it. Null when there
// are no details or no seasons.
const Season *SeriesDetailPlaybackModel::_shownSeason() const
{
    if (!m_info || m_info->seasons.isEmpty())
        return nullptr;
    return &m_info->seasons.at(selectedSeasonIndex());
}

QVariantList SeriesDetailPlaybackModel::seasons() const
{
    QVariantList list;
    if (!m_info)
        return list;
    for (const Season &season : m_info->seasons) {
        // The same text in every language.
        list.append(
            QVariantMap {{QStringLiteral("label"), QStringLiteral("Season ") + QString::number(season.seasonNumber)},
                {QStringLiteral("number"), qint64(season.seasonNumber)}});
    }
    return list;
}

// The stored index may exceed the current details, as nothing resets it when they change: a stored
// 4 with three seasons reads as 0. The stored value itself is kept. As selectSeason refuses
// negatives, the result is a valid index whenever there is a season.
int SeriesDetailPlaybackModel::selectedSeasonIndex() const
{
    const qsizetype count = m_info ? m_info->seasons.size() : 0;
    return m_selectedSeasonIndex < count ? m_selectedSeasonIndex : 0;
}

int SeriesDetailPlaybackModel::shownSeasonNumber() const
{
    const Season *season = _shownSeason();
    return season ? int(season->seasonNumber) : 0;
}

QVariantList SeriesDetailPlaybackModel::episodes() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const EpisodeCardPresentation &card = m_cards.at(i);
        const Episode &episode = m_cardEpisodes.at(i);
        const QString duration = episode.duration.value_or(QString());
        // The number is filled in before the title, so a "%1" inside a title is left as it is.
        // Number 3 and title "Pilot" give "E3 - Pilot". The download button needs both a stream
        // and a link, and the link can be empty on its own.
        list.append(QVariantMap {
            {QStringLiteral("heading"), QStringLiteral("E%1 - %2").arg(card.episodeNumber).arg(card.title)},
            {QStringLiteral("duration"), !duration.isEmpty() && _hasRealDuration(duration) ? duration : QString()},
            {QStringLiteral("synopsis"), m_cardSynopses.at(i).text.value_or(QString())},
            {QStringLiteral("synopsisLoading"), m_cardSynopses.at(i).loading},
            {QStringLiteral("pictures"), m_cardPictures.at(i)},
            {QStringLiteral("placeholder"), tr("Ep. %1").arg(episode.episodeNum)},
            {QStringLiteral("showDownload"), !card.streamUrl.isEmpty() && !m_cardLinks.at(i).isEmpty()},
            {QStringLiteral("downloadIcon"), _downloadIcon(card.download)},
            {QStringLiteral("downloadSvg"), _downloadSvgAsset(card.download)},
            {QStringLiteral("downloadCompleted"), card.download && card.download->isCompleted()},
        });
    }
    return list;
}

QString SeriesDetailPlaybackModel::playLabel() const
{
    return m_playback.isResume ? tr("Resume") : tr("Play");
}

// A missing service callback counts as no service. That alone does not disable the button, since a
// downloaded file plays without one.
bool SeriesDetailPlaybackModel::playEnabled() const
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    const bool service = s && s->hasPlaybackService && s->hasPlaybackService();
    return hasCluster() && _seriesPlayEnabled(m_playback, service);
}

// The upper end is not checked here; selectedSeasonIndex falls back to the first season for an
// index that is too high. A new selection needs a full resolve because only the shown season has
// cards.
void SeriesDetailPlaybackModel::selectSeason(int index)
{
    if (index == m_selectedSeasonIndex || index < 0)
        return;
    m_selectedSeasonIndex = index;
    _resolve();
}

// The timer has no context object, so the action runs even if this model is destroyed in the
// meantime. Actions passed in must therefore hold their own copies and not touch the model.
void SeriesDetailPlaybackModel::_closeThen(std::function<void()> action)
{
    if (m_pane)
        Q_EMIT m_pane->closeRequested();
    // After the frame in which the dialog went away.
    QTimer::singleShot(0, std::move(action));
}

void SeriesDetailPlaybackModel::play()
{
    if (!m_info || !playEnabled() || !m_pane->entriesMayOpen())
        return;
    SeriesDetailServices *s = m_pane->services();
    // Copies, because closing the pane may change or destroy the model's state before the delayed
    // action runs. The services are held by a QPointer instead, and the action gives up if they
    // are gone.
    const SeriesInfo info = *m_info;
    const SeriesPlaybackInfo playback = m_playback;
    const std::optional<QString> poster = m_pane->presentation().artwork.posterUrl;
    const auto tmdbId = m_pane->presentation().tmdbId;
    QPointer<SeriesDetailServices> services(s);
    _closeThen([services, info, playback, poster, tmdbId] {
        if (!services)
            return;
        // A downloaded file wins over the stream and starts no queue.
        if (playback.localPath) {
            if (services->playOffline)
                services->playOffline(
                    OfflinePlaybackArgs(*playback.localPath, QStringLiteral("series"), playback.episodeId,
                        info.series.name + QStringLiteral(" - ") + playback.episodeTitle, poster, playback.resumeMs));
            return;
        }
        // The queue is set before the player location is pushed, so it is already in place when
        // the player opens. A start index of -1 stands for no queue.
        if (services->startSeriesQueue)
            services->startSeriesQueue(
                info, tmdbId, poster, _seriesQueueStartIndex(info, info.series.seriesId, playback));
        if (services->pushLocation)
            services->pushLocation(_targetEpisodeLocation(info, playback, poster));
    });
}

// Unlike play, which follows the resume target, this starts exactly the card at the index, from
// that card's own position.
void SeriesDetailPlaybackModel::playEpisode(int index)
{
    if (!m_info || index < 0 || index >= m_cards.size() || !m_pane || !m_pane->entriesMayOpen())
        return;
    SeriesDetailServices *s = m_pane->services();
    const EpisodeCardPresentation card = m_cards.at(index);
    const Episode episode = m_cardEpisodes.at(index);
    const bool service = s && s->hasPlaybackService && s->hasPlaybackService();
    // Only a stream needs the playback service; a card with a local file goes on without it.
    if (!card.localPath && !service)
        return;
    const SeriesInfo info = *m_info;
    const std::optional<QString> poster = m_pane->presentation().artwork.posterUrl;
    const auto tmdbId = m_pane->presentation().tmdbId;
    // The card's place in the queue's order.
    const int queueIndex = int(indexOfEpisodeInOrderedFlat(orderedEpisodesFlat(info), episode));
    QPointer<SeriesDetailServices> services(s);
    _closeThen([services, info, card, episode, poster, tmdbId, queueIndex] {
        if (!services)
            return;
        const QString seriesName = info.series.name;
        if (card.localPath) {
            if (services->playOffline)
                services->playOffline(OfflinePlaybackArgs(*card.localPath, QStringLiteral("series"), card.streamId,
                    seriesName + QStringLiteral(" - ") + episode.title, poster, card.resumePositionMs));
            return;
        }
        if (services->startSeriesQueue)
            services->startSeriesQueue(info, tmdbId, poster, queueIndex);
        if (services->pushLocation)
            services->pushLocation(buildSeriesPlayerLocation(card.title, card.containerExtension, poster,
                card.resumePositionMs, info.series.seriesId, seriesName, episode.id.trimmed()));
    });
}

// The link belongs to the target of the play button, as _resolve built it, and not to any card.
void SeriesDetailPlaybackModel::copyLink()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (s && s->copyStreamUrl && !m_linkUrl.isEmpty())
        s->copyStreamUrl(m_linkUrl);
}

void SeriesDetailPlaybackModel::openInExternalPlayer()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (s && s->openInExternalPlayer && !m_linkUrl.isEmpty())
        s->openInExternalPlayer(m_linkUrl);
}

// Changes nothing in the model itself: the shown favourite state is read again only at the next
// _resolve.
void SeriesDetailPlaybackModel::toggleFavorite()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (m_info && m_favoriteAvailable && s && s->toggleSeriesFavorite)
        s->toggleSeriesFavorite(m_show);
}

// The common gate for both download buttons. A null pane yields null services, so the check on
// them also covers the uses of the pane further down.
void SeriesDetailPlaybackModel::_startDownload(
    std::int64_t episodeId, std::int64_t seriesId, const QString &title, const QString &extension, const QString &url)
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (!m_info || !s || !s->startEpisodeDownload || url.isEmpty() || !m_pane->entriesMayOpen())
        return;
    s->startEpisodeDownload(
        episodeId, title, extension, m_pane->presentation().artwork.posterUrl, seriesId, m_info->series.name, url);
}

// One button with three outcomes: a running download is cancelled, a completed one is left alone,
// and anything else, such as no record or a failed one, starts a download.
void SeriesDetailPlaybackModel::downloadTapped()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    // A link is only ever set together with m_info, so past this check the details can be read
    // without another test.
    if (!s || m_linkUrl.isEmpty())
        return;
    const auto &record = m_playback.download;
    if (record && record->isDownloading()) {
        if (s->cancelDownload)
            s->cancelDownload(record->innerKey());
        return;
    }
    if (record && record->isCompleted())
        return;
    // The resume target may lie in another copy of the show: file it under that copy.
    _startDownload(m_playback.episodeId, m_playback.seriesId ? m_playback.seriesId : m_info->series.seriesId,
        m_playback.episodeTitle, m_playback.containerExtension, m_linkUrl);
}

void SeriesDetailPlaybackModel::removeDownload()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    // The record's own key: it names the playlist the download came from.
    if (s && s->removeDownload && m_playback.download)
        s->removeDownload(m_playback.download->innerKey());
}

// Follows the same three outcomes as downloadTapped, but on the card's own record and link. Cards
// exist only while m_info is set, so the index check covers the use of the details too.
void SeriesDetailPlaybackModel::episodeDownloadTapped(int index)
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (!s || index < 0 || index >= m_cards.size() || m_cardLinks.at(index).isEmpty())
        return;
    const EpisodeCardPresentation &card = m_cards.at(index);
    if (card.download && card.download->isDownloading()) {
        if (s->cancelDownload)
            s->cancelDownload(card.download->innerKey());
        return;
    }
    if (card.download && card.download->isCompleted())
        return;
    // A card belongs to the copy on screen, wherever the resume target lies.
    _startDownload(card.streamId, m_info->series.seriesId, m_cardEpisodes.at(index).title, card.containerExtension,
        m_cardLinks.at(index));
}

void SeriesDetailPlaybackModel::removeEpisodeDownload(int index)
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (s && s->removeDownload && index >= 0 && index < m_cards.size() && m_cards.at(index).download)
        s->removeDownload(m_cards.at(index).download->innerKey());
}

void SeriesDetailPlaybackModel::clearProgress()
{
    SeriesDetailServices *s = m_pane ? m_pane->services() : nullptr;
    if (!m_info || !s || !s->clearSeriesProgress)
        return;
    runDetached(_clearAndSay(s->clearSeriesProgress, m_show, m_group), QStringLiteral("clear series progress"));
}

// Moving between buttons can report the new one entered before the old one left. After A entered,
// B entered, A left, the last call does not match the active label and is ignored, so B stays. The
// signal is sent only on a real change.
void SeriesDetailPlaybackModel::setActiveAction(const QString &label, bool hovered)
{
    if (hovered && label != m_activeLabel)
        m_activeLabel = label;
    else if (!hovered && label == m_activeLabel)
        m_activeLabel.clear();
    else
        return;
    Q_EMIT activeLabelChanged();
}

// "other" takes in whatever status none of the tests match; downloadStatusText returns an empty
// text for it, as it does for "none".
QString SeriesDetailPlaybackModel::downloadState() const
{
    const auto &record = m_playback.download;
    if (!record)
        return QStringLiteral("none");
    if (record->isDownloading())
        return QStringLiteral("downloading");
    if (record->status == QLatin1String("failed"))
        return QStringLiteral("failed");
    if (record->isCompleted())
        return QStringLiteral("completed");
    return QStringLiteral("other");
}

double SeriesDetailPlaybackModel::downloadProgress() const
{
    // Held within 0 to 1 whatever the record reports: 1.2 reads as 1.0, and no record reads as 0.
    return m_playback.download ? std::clamp(m_playback.download->progress, 0.0, 1.0) : 0.0;
}

QString SeriesDetailPlaybackModel::downloadStatusText() const
{
    const QString state = downloadState();
    if (state == QLatin1String("downloading"))
        return tr("Downloading…");
    if (state == QLatin1String("completed"))
        return tr("Saved for offline playback");
    if (state == QLatin1String("failed")) {
        // The state "failed" is returned only when there is a record, so it can be read here
        // without a test.
        if (m_playback.download->error == QStringLiteral("hls_manifest"))
            return tr("This stream is segmented (HLS) and cannot be saved as a single file.");
        return tr("Download failed");
    }
    return {};
}

QString SeriesDetailPlaybackModel::_downloadLabel(const std::optional<OfflineDownloadRecord> &record)
{
    if (record && record->isDownloading())
        return tr("Cancel the download");
    if (record && record->status == QLatin1String("failed"))
        return tr("Retry the download");
    if (record && record->isCompleted())
        return tr("Saved for offline playback");
    return tr("Download this episode");
}

QString SeriesDetailPlaybackModel::_downloadIcon(const std::optional<OfflineDownloadRecord> &record)
{
    if (!record)
        return QStringLiteral("download");
    if (record->isDownloading())
        return QStringLiteral("close");
    if (record->isCompleted())
        return QStringLiteral("download_done");
    if (record->status == QLatin1String("failed"))
        return QStringLiteral("refresh");
    return QStringLiteral("download");
}

// An empty result means there is no picture file for this state, leaving the icon name from
// _downloadIcon.
QString SeriesDetailPlaybackModel::_downloadSvgAsset(const std::optional<OfflineDownloadRecord> &record)
{
    return !record || record->status == QLatin1String("queued") ? kDownloadSvg : QString();
}

} // namespace orvanel
