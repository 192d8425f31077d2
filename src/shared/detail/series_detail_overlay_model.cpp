/*
 * Turns a series and the answers of injected service callbacks into the state a detail pane
 * displays. A new series, new services or a change signal from them runs _resolve, which works out
 * title, info, artwork, trailer and tint source in one pass and then signals once. The getters
 * read that stored result, so bindings must wait for the signal. The trailer opens in a detached
 * coroutine that may outlive the pane, and a small gate latches once enough of a section is
 * visible.
 */
#include "series_detail_overlay_model.h"

#include "core/color/ambient_color_provider.h"
#include "core/models/catalog_json.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/series/series_providers.h"
#include "core/utils/async.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "movie_detail_dialog_host.h"
#include "series_detail_dialog_host.h"
#include "series_detail_services.h"
#include "shared/utils/safe_url_launch.h"
#include "shared/widgets/app_snack_host.h"

namespace orvanel {

SeriesDetailOverlayModel::SeriesDetailOverlayModel(QObject *parent) : QObject(parent)
{
    // The stored data stays as it is, but the date chip and the error text are translated when
    // read, so bindings have to read them again.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this,
        &SeriesDetailOverlayModel::presentationChanged);
}

void SeriesDetailOverlayModel::setServices(SeriesDetailServices *services)
{
    if (m_services == services)
        return;
    // Otherwise a change in the old services would go on running _resolve against the new ones.
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    if (m_services)
        connect(m_services, &SeriesDetailServices::changed, this, &SeriesDetailOverlayModel::_resolve);
    Q_EMIT servicesChanged();
    // Services and series may come in either order: without a series this returns at once, and
    // setSeries runs it later.
    _resolve();
}

void SeriesDetailOverlayModel::setHost(SeriesDetailDialogHost *host)
{
    if (m_host == host)
        return;
    m_host = host;
    m_dialog = host;
    Q_EMIT hostChanged();
    // Token 0 counts as none given, so the host's initial page takes its place.
    setPageToken(m_pageToken ? m_pageToken : (host ? host->initialPage() : 0));
}

void SeriesDetailOverlayModel::setPageToken(int token)
{
    // The same token is skipped only once a series is held. A token set before its host finds no
    // page, and setHost passes it here again to be looked up.
    if (m_pageToken == token && m_hasSeries)
        return;
    m_pageToken = token;
    if (m_host) {
        if (const auto series = m_host->seriesPage(token))
            setSeries(*series);
    }
    Q_EMIT hostChanged();
}

void SeriesDetailOverlayModel::showMovieDialogSeriesPage(QObject *movieHost, int token)
{
    if (auto *host = qobject_cast<MovieDetailDialogHost *>(movieHost)) {
        // Only m_dialog moves to the movie host, so entriesMayOpen asks the dialog that holds the
        // pane.
        m_dialog = host;
        if (const auto series = host->seriesPage(token))
            setSeries(*series);
    }
}

bool SeriesDetailOverlayModel::entriesMayOpen() const
{
    return !m_dialog || m_dialog->entriesMayOpen();
}

void SeriesDetailOverlayModel::setSeries(const Series &series)
{
    m_series = series;
    m_hasSeries = true;
    // Must be cleared before _resolve, which notes the playlist open at that moment for the new
    // series.
    m_openedUnder.reset();
    m_ambient = {}; // a new pane remembers no tint
    _resolve();
}

void SeriesDetailOverlayModel::_resolve()
{
    if (!m_hasSeries)
        return;
    SeriesDetailServices *s = m_services;
    SeriesDetailPaneSources sources;
    const std::optional<QString> open = s && s->openPlaylist ? s->openPlaylist() : std::nullopt;
    // The playlist open when the show was shown names its show; a later one may name another
    // show by this id.
    if (!m_openedUnder && s && s->openPlaylist)
        m_openedUnder = open;
    const QList<OfflineDownloadRecord> records = s && s->downloads ? s->downloads() : QList<OfflineDownloadRecord> {};
    // The outer optional tells whether a playlist was noted, the inner one whether any was open.
    // "None open" is therefore also kept and not overwritten on a later pass.
    m_title = shownSeriesIdentity(m_series, records, m_openedUnder.value_or(std::nullopt));
    // Another playlist's show (listed from its downloads, or shown before the playlist changed)
    // is read from its own downloads alone: its id is asked of no provider.
    const bool ofOpenPlaylist = m_title.hasPlaylist() ? m_title.isOf(open) : !open;
    std::optional<SeriesInfo> stored;
    if (!ofOpenPlaylist && m_title.hasPlaylist())
        stored = _downloadedSeriesInfoFallback(seriesDownloadsOfShow(records, m_title), m_title);
    if (stored)
        m_info = SeriesInfoState {stored, {}, false};
    else if (!ofOpenPlaylist)
        m_info = SeriesInfoState {{}, {}, false};
    else
        m_info = s && s->seriesInfo ? s->seriesInfo(m_title) : SeriesInfoState {{}, {}, true};
    sources.seriesInfo = m_info;
    const SeriesArtworkKey key = seriesArtworkKey(m_series);
    if (s && s->officialArtwork)
        sources.official = s->officialArtwork(key);
    // The presentation is resolved in stages, since each answer decides the next question: the
    // first pass tells whether variant artwork is needed, the second whether a trailer is wanted
    // and under which id and title, and a third runs only after the trailer was asked for.
    SeriesDetailPresentation first = _resolvePresentation(m_series, sources);
    // The other copies are asked only while an official image is missing.
    if (first.needsVariantArtwork && s && s->variantArtwork && ofOpenPlaylist)
        sources.variant = s->variantArtwork(m_series.seriesId);
    // The search by title is the last resort, used when neither the series nor its official
    // artwork carries an id. Until it answers, searchedIdSettled is left untouched.
    if (!m_series.tmdbId && !(sources.official && sources.official->tmdbId) && s && s->resolvedTmdbId) {
        if (const auto searched = s->resolvedTmdbId(key.title)) {
            sources.searchedIdSettled = true;
            sources.searchedTmdbId = *searched;
        }
    }
    SeriesDetailPresentation p = _resolvePresentation(m_series, sources);
    if (p.wantsTrailer && s && s->trailer) {
        sources.trailer = s->trailer(p.tmdbId, p.trailerTitle);
        p = _resolvePresentation(m_series, sources);
    }
    m_presentation = std::move(p);
    m_ambientSource = m_ambient.resolve(m_presentation.hasSeriesInfo, m_presentation.ambientCandidate);
    if (!m_ambientSource.isEmpty())
        prefetchAmbientColor(m_ambientSource);
    Q_EMIT presentationChanged();
}

QString SeriesDetailOverlayModel::bodyKind() const
{
    // Tested first, so a state holding both an error and a value shows the error.
    if (m_info.error)
        return QStringLiteral("error");
    return m_info.value ? QStringLiteral("ready") : QStringLiteral("loading");
}

QString SeriesDetailOverlayModel::title() const
{
    // A blank name in the loaded details must not empty the heading, so the name the pane was
    // given is used.
    if (m_info.value && !m_info.value->series.name.trimmed().isEmpty())
        return m_info.value->series.name;
    return m_series.name;
}

QString SeriesDetailOverlayModel::errorMessage() const
{
    return m_info.error ? _seriesDetailErrorMessage(*m_info.error) : QString();
}

QString SeriesDetailOverlayModel::ambientSource() const
{
    return m_info.error ? QString() : m_ambientSource;
}

QString SeriesDetailOverlayModel::dateLabel() const
{
    return _seriesReleaseDateChip(m_presentation.copy.releaseDate);
}

bool SeriesDetailOverlayModel::hasTrailer() const
{
    return m_presentation.trailer && _isValidYoutubeVideoKey(m_presentation.trailer->videoKey);
}

namespace {

// Address, launcher and flag are taken by value because the model may be destroyed during the
// await. Its destructor sets the shared flag to false, which keeps a pane already gone from
// raising the message. An address that is not a web address skips the launcher and counts as not
// opened.
QCoro::Task<> _openTrailer(QUrl uri, std::function<QCoro::Task<bool>(QString)> launch, std::shared_ptr<bool> alive)
{
    const QString address = uri.toString();
    bool opened = false;
    if (isWebAddress(uri)) {
        auto task = launch ? launch(address) : launchUrlRobust(address);
        opened = co_await std::move(task);
    }
    if (!opened && *alive)
        AppSnackHost::instance().show(SeriesDetailOverlayModel::tr("Could not open YouTube."));
}

} // namespace

void SeriesDetailOverlayModel::openTrailer()
{
    // This also guarantees that the trailer dereferenced below is set.
    if (!hasTrailer())
        return;
    runDetached(_openTrailer(m_presentation.trailer->youtubeUri, m_services ? m_services->launchUrl : nullptr, m_alive),
        QStringLiteral("open series trailer"));
}

QString _seriesDetailErrorMessage(const QString &errorText)
{
    return SeriesDetailOverlayModel::tr("Error: %1").arg(scrubSensitiveText(errorText));
}

QString _seriesReleaseDateChip(const std::optional<QString> &releaseDate)
{
    return releaseDateLabel(*AppLocalizations::of(), {releaseDate}).value_or(QString());
}

void SeriesLazySectionGate::reportVisibleFraction(double fraction)
{
    // The negated test also turns away NaN, and exactly 0.12 does not build. m_built is set before
    // the signal, so a report made from a handler stops here.
    if (m_disposed || m_built || !(fraction > 0.12))
        return;
    m_built = true;
    Q_EMIT builtChanged();
}

} // namespace orvanel
