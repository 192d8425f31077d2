#include "features/player/player_notifier.h"

#include "core/media/history/history_title_match.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_title_match.h"
#include "core/models/credential_notifier.h"
#include "core/models/series.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_paths.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/watch_history_slots.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "features/player/seek_feedback.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcPlayer, "orvanel.player")

namespace orvanel {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// The most a copy stopped at a cut stores: short of counting as watched.
constexpr double kShortOfFinished = static_cast<double>(kFinishedPercent - 1) / 100.0;

bool isOnDemandType(const QString &type)
{
    return type == player_types::movie || type == player_types::series;
}

QString titleOrStream(const QString &title, qint64 streamId)
{
    return title.isEmpty() ? QStringLiteral("Stream ") + QString::number(streamId) : title;
}

qint64 wholeMs(PlaybackMicros value)
{
    return duration_cast<milliseconds>(value).count();
}

// Catalog addresses come from the playlist: only network stream schemes are played.
std::optional<QString> networkCatalogUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString trimmed = url->trimmed();
    const QUrl parsed(trimmed);
    static const QStringList schemes {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
        QStringLiteral("rtsp"), QStringLiteral("rtp"), QStringLiteral("udp")};
    if (!parsed.isValid() || !schemes.contains(parsed.scheme().toLower()) || parsed.host().isEmpty())
        return std::nullopt;
    return trimmed;
}

double normalizePlaybackVolume(double volume)
{
    if (!std::isfinite(volume))
        return 100.0;
    return std::clamp(volume, 0.0, 100.0);
}

// The direct URL of the first item of a raw catalog with that stream id, once it has loaded.
template<typename Item>
QCoro::Task<std::optional<QString>> directUrlOf(ComputedProvider<QList<Item>> *catalog, qint64 streamId)
{
    auto wait = awaitProviderValue<QList<Item>>(catalog);
    const QList<Item> items = co_await std::move(wait);
    for (const Item &item : items) {
        if (item.streamId == streamId)
            co_return item.directUrl;
    }
    co_return std::nullopt;
}

// Background fills: their failures leave the options the title was opened with.
QCoro::Task<> ignoreErrors(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The error text without stream addresses or secrets, for the log.
QString scrubbedError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return scrubSensitiveText(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A path as records and the player compare it: the file's own path with its links resolved, or,
// for a file that is gone, the absolute path cleaned.
QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The download whose file is `path`: none for a file no record names, or records that cannot be
// read now.
QCoro::Task<std::optional<OfflineDownloadRecord>> offlineRecordOf(LocalStorage &local, QString path)
{
    const std::optional<QString> profile = local.activeProfileScope();
    if (!profile)
        co_return std::nullopt;
    QList<OfflineDownloadRecord> records;
    try {
        auto listing = OfflineDownloadRepository(local).listForProfile(*profile);
        records = co_await std::move(listing);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    const QString wanted = comparablePath(path);
    for (const OfflineDownloadRecord &record : std::as_const(records)) {
        if (record.localPath && comparablePath(*record.localPath) == wanted)
            co_return record;
    }
    co_return std::nullopt;
}

// What the player knows of a downloaded file no record names: the route's kind, id and title.
OfflineDownloadRecord unrecordedDownload(const QString &type, qint64 streamId, const QString &title)
{
    OfflineDownloadRecord download;
    download.contentKind = type == player_types::movie ? QStringLiteral("vod") : QStringLiteral("series_episode");
    download.streamId = streamId;
    download.title = title;
    return download;
}

} // namespace

struct PlayerNotifier::ProgressRun {
    ProgressRun(Clock &clock, QString type, qint64 streamId) : timer(clock), type(std::move(type)), streamId(streamId)
    {
    }
    ~ProgressRun()
    {
        QObject::disconnect(endWatch);
        QObject::disconnect(endDecided);
    }
    ClockTimer timer;
    QString type;
    qint64 streamId;
    int writes = 0;
    QMetaObject::Connection endWatch;
    QMetaObject::Connection endDecided;
};

OfflineLocalFallbackUnavailable::OfflineLocalFallbackUnavailable(Reason reason)
    : AppException(reason == Reason::otherPlaylist
            ? QStringLiteral("Offline file missing and the playlist it was downloaded from is not open.")
            : QStringLiteral("Offline file missing and no playlist is connected for streaming.")),
      m_reason(reason)
{
}

PlayerNotifier::PlayerNotifier(Scope &scope, PlaybackEngineFactory engineFactory, Clock &clock, QObject *parent)
    : QObject(parent),
      m_scope(scope),
      m_engineFactory(engineFactory ? std::move(engineFactory) : PlaybackEngineFactory(&createPlaybackEngine)),
      m_clock(clock),
      m_seekFeedback(seekFeedbackProvider(scope, clock)),
      m_volumeSaveTimer(clock),
      m_seekBurstTimer(clock)
{
}

PlayerNotifier::~PlayerNotifier()
{
    if (m_recovery)
        m_recovery->detachAll(*this);
    m_volumeSaveTimer.stop();
    m_seekBurstTimer.stop();
    m_seekBurstTarget.reset();
    if (m_rememberedVolume && m_storage)
        runDetached(m_storage->setPlaybackVolume(*m_rememberedVolume), QStringLiteral("player volume"));
}

LocalStorage &PlayerNotifier::storage()
{
    m_storage = localStorageProvider(m_scope);
    return *m_storage;
}

PlayerRecovery *PlayerNotifier::recovery()
{
    m_recovery = playerRecovery(m_scope);
    return m_recovery.data();
}

// ---- shared services -------------------------------------------------------------------

std::shared_ptr<const XtreamService> PlayerNotifier::providerService() const
{
    return xtreamServiceProvider(m_scope)->service();
}

bool PlayerNotifier::incognito() const
{
    return incognitoModeProvider(m_scope)->state();
}

QCoro::Task<> PlayerNotifier::refreshWatchHistory()
{
    if (PlayerWatchHistoryRefresh *seam = playerWatchHistoryRefresh(m_scope)) {
        QPointer<PlayerWatchHistoryRefresh> guard(seam);
        auto task = seam->refresh();
        co_await std::move(task);
    }
}

void PlayerNotifier::pushHistory()
{
    pushActiveHistory(m_scope, false);
}

void PlayerNotifier::publish(std::optional<PlayerState> state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void PlayerNotifier::replaceSourceOptions(qint64 streamId, QList<PlaybackSourceOption> options, int selectedIndex)
{
    if (!m_state || m_state->streamId() != streamId)
        return;
    publish(m_state->copyWith(std::move(options), selectedIndex));
}

qint64 PlayerNotifier::historyStreamId() const
{
    if (!m_state)
        return m_entryStreamId.value_or(0);
    const qint64 current = m_state->streamId();
    if (!m_entryStreamId || *m_entryStreamId == current)
        return current;
    // Only a copy of the same title: its options hold the entry's id.
    for (const PlaybackSourceOption &option : m_state->sourceOptions()) {
        if (option.streamId == *m_entryStreamId)
            return *m_entryStreamId;
    }
    return current;
}

qint64 PlayerNotifier::_effectiveVodResumeMs() const
{
    if (m_vodLastKnownPositionMs > 0)
        return m_vodLastKnownPositionMs;
    if (m_engine) {
        const qint64 position = wholeMs(m_engine->position());
        if (position >= 1)
            return position;
    }
    return m_vodResumeMs;
}

// ---- engines ---------------------------------------------------------------------------

std::unique_ptr<PlaybackEngine> PlayerNotifier::makeEngine(bool live, bool onDemandBuffer)
{
    PlaybackEngineOptions options;
    options.subtitleSize = subtitleSizeProvider(m_scope)->state();
    options.live = live;
    if (onDemandBuffer)
        options.bufferBytes = storage().getPlaybackBufferBytes();
    std::unique_ptr<PlaybackEngine> engine = m_engineFactory(options);
    if (!engine)
        throw PlaybackEngineError(QStringLiteral("No playback engine"));
    return engine;
}

void PlayerNotifier::disposeEngineLater(PlaybackEngine *engine)
{
    if (!engine)
        return;
    engine->dispose();
    engine->deleteLater();
}

bool PlayerNotifier::isStale(int generation, PlaybackEngine *engine) const
{
    return generation != m_openGeneration || m_engine.data() != engine;
}

void PlayerNotifier::detachWatchdogs()
{
    if (PlayerRecovery *seam = recovery())
        seam->detachAll(*this);
}

// Steps shared by every open before its new engine exists: timers and watchdogs off, the
// volume stored, the current engine disposed. `_engine` keeps pointing at it until the new one
// replaces it, so an open that starts meanwhile disposes it again (which does nothing).
QCoro::Task<> PlayerNotifier::releaseCurrentEngine()
{
    m_progress.reset();
    cancelSeekWhenReady();
    detachWatchdogs();
    _rememberCurrentEngineVolume();
    const int generation = m_openGeneration;
    co_await _flushRememberedPlaybackVolume();
    if (generation != m_openGeneration)
        co_return;
    if (m_engine)
        m_engine->dispose();
    // The engine lets go of libmpv on the next turns of the loop; so do competing opens.
    co_await yieldToEventLoop();
}

// Steps 6 and 7 of an open: a new engine with the remembered volume becomes `_engine`, unless
// the open went stale meanwhile (the new engine is then disposed and null answered).
QCoro::Task<PlaybackEngine *> PlayerNotifier::adoptNewEngine(int generation, bool live, bool onDemandBuffer)
{
    PlaybackEngine *engine = makeEngine(live, onDemandBuffer).release();
    engine->setParent(this);
    co_await _applyRememberedPlaybackVolume(engine);
    if (generation != m_openGeneration) {
        disposeEngineLater(engine);
        co_return nullptr;
    }
    disposeEngineLater(m_engine.data());
    m_engine = engine;
    co_return engine;
}

// The engine's open; its failure is answered rather than thrown, so the caller can test for a
// stale open first (no co_await is allowed in a handler).
QCoro::Task<PlayerNotifier::OpenOutcome> PlayerNotifier::openCatching(
    PlaybackEngine *engine, QUrl url, std::optional<PlaybackMicros> start, PlaybackSourceKind kind)
{
    OpenOutcome outcome;
    try {
        auto open = engine->open(std::move(url), start, kind);
        co_await std::move(open);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QString PlayerNotifier::catalogTitle() const
{
    if (!m_state)
        return {};
    if (m_catalogTitle && m_catalogTitle->first == m_state->streamId() && !m_state->isLive())
        return m_catalogTitle->second;
    return m_state->title();
}

// ---- opening ---------------------------------------------------------------------------

QCoro::Task<> PlayerNotifier::openStream(QString type, QString id, QString ext, QString title,
    std::optional<QString> poster, qint64 resumeMs, PlayerOpenOptions options)
{
    co_await disposePlayer();
    m_failedLiveSourceIds.clear();
    m_failedMovieSourceIds.clear();
    if (PlayerRecovery *seam = recovery())
        seam->resetLiveAttempts();

    const std::shared_ptr<const XtreamService> service = providerService();
    if (!service)
        throw AppException(QStringLiteral("Not connected"));
    bool numeric = false;
    const qint64 streamId = id.trimmed().toLongLong(&numeric);
    if (!numeric)
        throw AppException(QStringLiteral("Invalid radix-10 number"));
    m_entryStreamId = streamId;
    // A title watched to its end starts over, whether streamed or played from a download. The
    // open playlist's entry says so, as that is the entry this play writes.
    if (isOnDemandType(type)) {
        const QPointer<PlayerWatchHistoryRefresh> seam = playerWatchHistoryRefresh(m_scope);
        TitleIdentity played;
        played.playlist = seam ? seam->openPlaylist() : std::nullopt;
        played.kind = type == player_types::movie ? TitleKind::movie : TitleKind::episode;
        played.id = streamId;
        resumeMs = _resumeUnlessWatched(played, titleOrStream(title, streamId), resumeMs);
    }

    const std::optional<Credential> &credential = credentialProvider(m_scope)->state();
    if (credential && credential->isM3u()) {
        auto resolve = _resolveM3uDirectUrl(streamId, options.seriesId, type);
        const std::optional<QString> url = co_await std::move(resolve);
        PlaybackSourceOption option;
        option.streamId = streamId;
        option.name = titleOrStream(title, streamId);
        option.ext = ext;
        option.url = url.value_or(QString());
        if (type == player_types::live) {
            const QList<PlaybackSourceOption> list {option};
            auto open = _openLiveSourceOption(option, poster, 0, list, title);
            co_await std::move(open);
        } else if (isOnDemandType(type)) {
            const std::optional<qint64> seriesId
                = type == player_types::series ? options.seriesId : std::optional<qint64>();
            auto open = _openVodSourceOption(option, poster, resumeMs, 0, {}, title, type, seriesId);
            co_await std::move(open);
        } else {
            throw AppException(QStringLiteral("Unknown stream type: ") + type);
        }
        co_return;
    }

    PlayerSourceOptionsSource *sources = playerSourceOptionsSource(m_scope);
    QPointer<PlayerNotifier> self(this);
    if (type == player_types::live) {
        PlaybackSourceOption direct;
        direct.streamId = streamId;
        direct.name = titleOrStream(title, streamId);
        direct.ext = ext;
        direct.url = service->liveStreamUrl(streamId, ext);
        // Ranking needs the live catalog; without one loaded, the requested channel plays at once.
        LiveListProvider *live = sources ? liveStreamsCatalogRawProvider(m_scope) : nullptr;
        if (live && live->hasValue()) {
            const QList<PlaybackSourceOption> ranked = sources->liveSourceOptions(streamId, ext, title);
            int pinned = -1;
            if (options.pinLiveSource) {
                for (int i = 0; i < ranked.size(); ++i) {
                    if (ranked[i].streamId == streamId) {
                        pinned = i;
                        break;
                    }
                }
            }
            if (pinned >= 0) {
                auto open = _openLiveSourceOption(ranked[pinned], poster, pinned, ranked, title);
                co_await std::move(open);
            } else if (options.pinLiveSource || ranked.isEmpty()) {
                const QList<PlaybackSourceOption> list {direct};
                auto open = _openLiveSourceOption(direct, poster, 0, list, title);
                co_await std::move(open);
            } else {
                auto open = _openLiveSourceOption(ranked.first(), poster, 0, ranked, title);
                co_await std::move(open);
            }
        } else {
            const QList<PlaybackSourceOption> list {direct};
            auto open = _openLiveSourceOption(direct, poster, 0, list, title);
            co_await std::move(open);
            if (self && sources)
                runDetached(ignoreErrors(sources->populateLiveSourceOptions(*this, streamId)),
                    QStringLiteral("live source options"));
        }
    } else if (type == player_types::movie) {
        PlaybackSourceOption option;
        option.streamId = streamId;
        option.name = titleOrStream(title, streamId);
        option.ext = ext;
        option.url = service->movieStreamUrl(streamId, ext);
        const QList<PlaybackSourceOption> list {option};
        auto open = _openVodSourceOption(option, poster, resumeMs, 0, list, title, player_types::movie);
        co_await std::move(open);
        if (self && sources)
            runDetached(ignoreErrors(sources->populateMovieSourceOptions(*this, option.ext, streamId)),
                QStringLiteral("movie source options"));
    } else if (type == player_types::series) {
        QString extension = ext;
        if (options.extFromHistory && options.seriesId) {
            auto ask = _episodeExtension(service, *options.seriesId, id.trimmed());
            const std::optional<QString> listed = co_await std::move(ask);
            if (listed)
                extension = *listed;
        }
        PlaybackSourceOption option;
        option.streamId = streamId;
        option.name = titleOrStream(title, streamId);
        option.ext = extension;
        option.url = service->seriesStreamUrl(streamId, extension);
        auto open
            = _openVodSourceOption(option, poster, resumeMs, 0, {}, title, player_types::series, options.seriesId);
        co_await std::move(open);
        if (self && sources && options.seriesId)
            runDetached(ignoreErrors(sources->populateSeriesSourceOptions(*this, *options.seriesId)),
                QStringLiteral("series source options"));
    } else {
        throw AppException(QStringLiteral("Unknown stream type: ") + type);
    }
}

QCoro::Task<std::optional<QString>> PlayerNotifier::_resolveM3uDirectUrl(
    qint64 streamId, std::optional<qint64> seriesId, QString type)
{
    std::optional<QString> found;
    try {
        if (type == player_types::live) {
            auto find = directUrlOf(liveStreamsCatalogRawProvider(m_scope), streamId);
            found = co_await std::move(find);
        } else if (type == player_types::movie) {
            auto find = directUrlOf(vodMoviesCatalogRawProvider(m_scope), streamId);
            found = co_await std::move(find);
        } else if (type == player_types::series) {
            // Through the gate: a replaced playlist's stored episodes never give an address.
            const std::optional<CatalogReadPass> pass
                = catalogReadPass(m_scope, activeProfileIdProvider(m_scope)->state(), catalog_kind::series, false);
            if (seriesId && pass) {
                const CatalogFile path = pass->shardPath(QStringLiteral("series_info"), QString::number(*seriesId));
                if (CatalogReadPass::existing(path)) {
                    const QString wanted = QString::number(streamId);
                    readCatalogJsonl(path, [&](const json::Value &line) {
                        const SeriesInfo info = SeriesInfo::fromJson(line, *seriesId);
                        for (const Season &season : info.seasons) {
                            for (const Episode &episode : season.episodes) {
                                if (episodeIdsMatch(episode.id, wanted)) {
                                    found = episode.directUrl;
                                    return false;
                                }
                            }
                        }
                        return true;
                    });
                }
            }
        }
    } catch (...) {
        found.reset();
    }
    co_return networkCatalogUrl(found);
}

QCoro::Task<std::optional<QString>> PlayerNotifier::_episodeExtension(
    std::shared_ptr<const XtreamService> service, qint64 seriesId, QString episodeId)
{
    try {
        auto ask = service->getSeriesInfo(seriesId);
        const SeriesInfo info = co_await std::move(ask);
        for (const Season &season : info.seasons) {
            for (const Episode &episode : season.episodes) {
                if (episodeIdsMatch(episode.id, episodeId)) {
                    const QString ext = episode.containerExtension.value_or(QString()).trimmed();
                    co_return ext.isEmpty() ? std::nullopt : std::optional<QString>(ext);
                }
            }
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> PlayerNotifier::_openLiveSourceOption(PlaybackSourceOption option, std::optional<QString> poster,
    int selectedIndex, QList<PlaybackSourceOption> options, QString title, bool recoverOnOpenFailure)
{
    const std::optional<qint64> shownLive
        = m_state && m_state->isLive() ? std::optional<qint64>(m_state->streamId()) : std::nullopt;
    const int generation = ++m_openGeneration;
    co_await releaseCurrentEngine();
    if (generation != m_openGeneration)
        co_return;
    m_livePausedByUser = false;
    if (shownLive && *shownLive != option.streamId) {
        if (PlayerRecovery *seam = recovery())
            seam->resetLiveAttempts();
    }

    PlaybackEngine *engine = co_await adoptNewEngine(generation, true, false);
    if (!engine)
        co_return;
    publish(PlayerState(engine, player_types::live, option.streamId, option.ext, title.isEmpty() ? option.name : title,
        poster, option.url, std::nullopt, options, selectedIndex));

    // The player may go (its scope torn down) while the engine opens.
    const QPointer<PlayerNotifier> alive(this);
    const std::exception_ptr failure
        = (co_await openCatching(engine, QUrl(option.url), std::nullopt, PlaybackSourceKind::Network)).failure;
    if (!alive)
        co_return;
    if (isStale(generation, engine)) {
        disposeEngineLater(engine);
        co_return;
    }
    if (failure) {
        qCInfo(lcPlayer).noquote() << "[PLAYER] live open failed:" << scrubbedError(failure);
        if (!recoverOnOpenFailure)
            std::rethrow_exception(failure);
        PlayerRecovery *seam = recovery();
        bool recovered = false;
        if (seam) {
            auto ask = seam->recoverLive(*this, PlayerRecovery::LiveReason::openError);
            recovered = co_await std::move(ask);
        }
        if (!recovered)
            std::rethrow_exception(failure);
        co_return;
    }
    if (PlayerRecovery *seam = recovery())
        seam->attachLiveWatchdogs(*this, option.streamId);
}

QCoro::Task<> PlayerNotifier::_openVodSourceOption(PlaybackSourceOption option, std::optional<QString> poster,
    qint64 resumeMs, int selectedIndex, QList<PlaybackSourceOption> options, QString title, QString type,
    std::optional<qint64> seriesId, bool recoverOnOpenFailure)
{
    const int generation = ++m_openGeneration;
    co_await releaseCurrentEngine();
    if (generation != m_openGeneration)
        co_return;

    PlaybackEngine *engine = co_await adoptNewEngine(generation, false, true);
    if (!engine)
        co_return;
    const QString shownTitle = title.isEmpty() ? option.name : title;
    publish(PlayerState(
        engine, type, option.streamId, option.ext, shownTitle, poster, option.url, seriesId, options, selectedIndex));
    const bool onDemand = isOnDemandType(type);
    if (onDemand) {
        m_vodResumeMs = resumeMs;
        m_vodLastKnownPositionMs = 0;
        m_vodPausedByUser = false;
    }

    const std::optional<PlaybackMicros> start
        = resumeMs >= 1 ? std::optional<PlaybackMicros>(milliseconds(resumeMs)) : std::nullopt;
    // The player may go (its scope torn down) while the engine opens.
    const QPointer<PlayerNotifier> alive(this);
    const std::exception_ptr failure
        = (co_await openCatching(engine, QUrl(option.url), start, PlaybackSourceKind::Network)).failure;
    if (!alive)
        co_return;
    if (isStale(generation, engine)) {
        disposeEngineLater(engine);
        co_return;
    }
    if (failure) {
        qCInfo(lcPlayer).noquote() << "[PLAYER] open failed:" << scrubbedError(failure);
        PlayerRecovery *seam = recovery();
        if (onDemand && recoverOnOpenFailure && seam) {
            auto ask = seam->recoverVodOpenFailure(*this);
            if (co_await std::move(ask))
                co_return;
        }
        std::rethrow_exception(failure);
    }
    if (onDemand) {
        if (PlayerRecovery *seam = recovery())
            seam->attachVodWatchdog(*this);
    }

    // Written at once under the title shown, so progress is saved from the start; then named as
    // the open catalog names the title, whatever card opened it (a trending card shows TMDB's
    // name), once that read (a catalog file, behind the gate) answers. Stamped with the playlist
    // its id belongs to.
    const std::optional<qint64> entrySeries = type == player_types::series ? seriesId : std::nullopt;
    // Another copy of the title (the recovery's next source) writes the entry of the title opened:
    // continue watching names and resumes what the viewer chose, not the last copy tried.
    const qint64 entryId = historyStreamId();
    // The entry keeps its own title's container, so that a resume opens the title's own file.
    QString entryExt = option.ext;
    if (entryId != option.streamId && m_state) {
        for (const PlaybackSourceOption &own : m_state->sourceOptions()) {
            if (own.streamId == entryId)
                entryExt = own.ext;
        }
    }
    const QPointer<PlayerWatchHistoryRefresh> seam = playerWatchHistoryRefresh(m_scope);
    const std::optional<QString> playlist = seam ? seam->openPlaylist() : std::nullopt;
    m_historyPlaylist = playlist;
    if (!incognito()) {
        auto add = WatchHistoryStore(storage(), m_clock)
                       .addToHistory(type, entryId, shownTitle, poster, entryExt, entrySeries, playlist);
        co_await std::move(add);
        co_await refreshWatchHistory();
    }
    if (isStale(generation, engine))
        co_return;
    _startProgressSaving(type, entryId);
    if (!seam)
        co_return;
    // An episode is named by its show; one without a show id keeps its name.
    const qint64 titleId = type == player_types::series ? entrySeries.value_or(0) : entryId;
    auto naming = seam->catalogName(type, titleId);
    const std::optional<QString> catalogName = co_await std::move(naming);
    if (!alive || isStale(generation, engine))
        co_return;
    const QString entryName = historyEntryName(type, shownTitle, catalogName);
    m_catalogTitle.emplace(option.streamId, entryName);
    if (entryName != shownTitle && !incognito()) {
        auto rename = WatchHistoryStore(storage(), m_clock)
                          .patchHistoryMetadata(type, entryId, entryName, poster, entryExt, playlist);
        co_await std::move(rename);
        co_await refreshWatchHistory();
    }
}

QCoro::Task<bool> PlayerNotifier::openLocalFile(QString localPath, QString ext, std::optional<QString> poster,
    qint64 resumeMs, qint64 streamId, QString title, QString type)
{
    if (type == player_types::live)
        throw AppException(QStringLiteral("Invalid stream type: ") + type);
    co_await disposePlayer();
    const int generation = m_openGeneration;

    LocalStorage &local = storage();
    if (!isPathUnderAnyOfflineRoot(localPath, local.getOfflineDownloadDirectory()))
        throw AppException(QStringLiteral("Invalid offline path"));

    // The player may go (its scope torn down) while this waits.
    const QPointer<PlayerNotifier> alive(this);
    // The title the file is a copy of, read before the reload below drops the record of a file
    // that is gone. Its entry is the one of the playlist it was downloaded from, whichever is
    // open now.
    auto finding = offlineRecordOf(local, localPath);
    const std::optional<OfflineDownloadRecord> record = co_await std::move(finding);
    if (!alive || generation != m_openGeneration)
        co_return true;
    std::optional<OfflineDownloadRecord> known = record;
    if (!known && m_vanishedDownload && m_vanishedDownload->localPath
        && comparablePath(*m_vanishedDownload->localPath) == comparablePath(localPath))
        known = m_vanishedDownload;
    const OfflineDownloadRecord download = known.value_or(unrecordedDownload(type, streamId, title));
    const TitleIdentity downloadTitle = download.identity();
    const QString shownTitle = titleOrStream(title, streamId);
    resumeMs = _resumeUnlessWatched(downloadTitle, shownTitle, resumeMs);

    if (!offlineLocalMediaFileExists(localPath)) {
        if (known)
            m_vanishedDownload = known;
        if (PlayerDownloadsReload *downloads = playerDownloadsReload(m_scope)) {
            auto reload = downloads->reloadNow();
            co_await std::move(reload);
            if (!alive)
                co_return true;
        }
        if (!providerService())
            throw OfflineLocalFallbackUnavailable();
        // Under another playlist the id names another title: the open one streams only its own.
        auto deciding = _openPlaylistStreams(download);
        const bool streams = co_await std::move(deciding);
        if (!alive || generation != m_openGeneration)
            co_return true;
        if (!streams)
            throw OfflineLocalFallbackUnavailable(OfflineLocalFallbackUnavailable::Reason::otherPlaylist);
        auto open = openStream(type, QString::number(streamId), ext, title, poster, resumeMs);
        co_await std::move(open);
        co_return false;
    }

    // The path that was checked, with its links resolved, is the one played.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(localPath).canonicalFilePath());
    PlaybackEngine *engine = co_await adoptNewEngine(generation, false, true);
    if (!engine)
        co_return true;
    _cancelSeekBurst();
    m_downloadTitle = downloadTitle;
    m_historyPlaylist = download.playlistIdentity;
    // The download's own name: a stream of the id played before may have been another title.
    m_catalogTitle.reset();
    publish(PlayerState(engine, type, streamId, ext, shownTitle, poster, url.toString(), std::nullopt, {}, 0));
    // Nothing of an earlier stream's recovery may act on the file.
    m_vodResumeMs = resumeMs;
    m_vodLastKnownPositionMs = 0;
    m_vodPausedByUser = false;

    const std::exception_ptr failure
        = (co_await openCatching(engine, url, std::nullopt, PlaybackSourceKind::DownloadedFile)).failure;
    if (!alive)
        co_return true;
    if (isStale(generation, engine)) {
        disposeEngineLater(engine);
        co_return true;
    }
    if (failure)
        std::rethrow_exception(failure);

    if (!incognito()) {
        auto add = WatchHistoryStore(local, m_clock)
                       .addToHistory(type, streamId, shownTitle, poster, ext, std::nullopt, m_historyPlaylist);
        co_await std::move(add);
        co_await refreshWatchHistory();
        if (isStale(generation, engine))
            co_return true;
    }
    if (resumeMs > 0)
        _seekWhenReady(resumeMs);
    _startProgressSaving(type, streamId);
    co_return true;
}

QCoro::Task<> PlayerNotifier::disposePlayer()
{
    // The notifier may go with its scope while this waits (an unawaited dispose at teardown).
    const QPointer<PlayerNotifier> self(this);
    const int generation = ++m_openGeneration;
    // Before any wait: a recovery decision resuming in one must not reopen what is closing.
    if (PlayerRecovery *seam = recovery())
        seam->playerClosing(*this);
    const QString notedType = m_state ? m_state->type() : QString();
    _rememberCurrentEngineVolume();
    co_await _flushRememberedPlaybackVolume();
    if (!self)
        co_return;
    // After each wait: a newer open that started meanwhile owns the player, and its engine is
    // spared.
    if (generation == m_openGeneration) {
        m_progress.reset();
        cancelSeekWhenReady();
        detachWatchdogs();
        if (m_engine)
            m_engine->dispose();
        co_await yieldToEventLoop();
        if (!self)
            co_return;
    }
    if (generation == m_openGeneration) {
        _cancelSeekBurst();
        disposeEngineLater(m_engine.data());
        m_engine = nullptr;
        publish(std::nullopt);
        m_liveRecoveryInFlight = false;
        m_livePausedByUser = false;
        if (PlayerRecovery *seam = recovery()) {
            seam->resetLiveAttempts();
            seam->resetVodAttempts();
            seam->clearVodInterruption();
        }
    }
    if (isOnDemandType(notedType) && !incognito()) {
        co_await refreshWatchHistory();
        if (!self)
            co_return;
        pushHistory();
    }
}

// ---- controls --------------------------------------------------------------------------

void PlayerNotifier::togglePlayPause()
{
    PlaybackEngine *engine = m_engine.data();
    if (!engine)
        return;
    if (m_state && m_state->isLive()) {
        m_livePausedByUser = engine->playing();
        if (m_livePausedByUser) {
            if (PlayerRecovery *seam = recovery())
                seam->livePausedByViewer(*this);
        }
        engine->playOrPause();
        return;
    }
    if (m_state && isOnDemandType(m_state->type())) {
        // A downloaded file has no connection to recover: play and pause act on it alone.
        PlayerRecovery *seam = playsDownloadedFile() ? nullptr : recovery();
        if (seam && seam->takeOverPlayPause(*this))
            return;
        m_vodPausedByUser = engine->playing();
        // Play at the film's own end starts it over: the jump back to the start is the viewer's,
        // so the place a recovery would reopen at follows it.
        if (!engine->playing() && engine->playedToEnd())
            markUserSeek();
    }
    engine->playOrPause();
}

bool PlayerNotifier::playsDownloadedFile() const
{
    return m_state && QUrl(m_state->url()).isLocalFile();
}

std::optional<TitleIdentity> PlayerNotifier::downloadTitle() const
{
    return playsDownloadedFile() ? m_downloadTitle : std::nullopt;
}

void PlayerNotifier::markUserSeek()
{
    m_lastUserSeekAtMs = m_clock.monotonicMs();
}

void PlayerNotifier::seekTo(PlaybackMicros position)
{
    if (!m_engine || (m_state && m_state->isLive()))
        return;
    // A skip after this one starts from here, not from an earlier skip's target.
    endSeekBurst();
    if (PlayerRecovery *seam = playsDownloadedFile() ? nullptr : recovery(); seam && seam->vodInterruptionActive()) {
        const qint64 ms = wholeMs(position);
        m_vodLastKnownPositionMs = ms;
        m_vodResumeMs = ms;
        seam->retargetVodInterruption(ms);
        return;
    }
    markUserSeek();
    m_engine->seek(position);
}

void PlayerNotifier::endSeekBurst()
{
    m_seekBurstTimer.stop();
    m_seekBurstTarget.reset();
    m_seekBurstEngine.clear();
}

void PlayerNotifier::seekRelative(PlaybackMicros offset)
{
    if (!m_engine || (m_state && m_state->isLive()))
        return;
    // A burst continues only on the engine it was sent to (a reopen or another source has a
    // position of its own).
    if (m_seekBurstTarget && m_seekBurstEngine != m_engine)
        endSeekBurst();
    const PlaybackMicros base = m_seekBurstTarget.value_or(m_engine->position());
    const PlaybackMicros target = seekBurstTarget(base, m_engine->duration(), offset);
    m_seekBurstTarget = target;
    m_seekBurstEngine = m_engine;
    m_seekBurstTimer.start(kSeekBurstWindow, [this] { m_seekBurstTarget.reset(); });
    m_seekFeedback->report(offset);
    markUserSeek();
    m_engine->seek(target);
}

void PlayerNotifier::skipForward()
{
    seekRelative(skipDurationProvider(m_scope)->value());
}

void PlayerNotifier::skipBackward()
{
    seekRelative(-PlaybackMicros(skipDurationProvider(m_scope)->value()));
}

void PlayerNotifier::_cancelSeekBurst()
{
    m_seekFeedback->clear();
    endSeekBurst();
}

QCoro::Task<> PlayerNotifier::setVolume(double volume)
{
    const double normalized = normalizePlaybackVolume(volume);
    _rememberPlaybackVolume(normalized);
    if (PlaybackEngine *engine = m_engine.data())
        engine->setVolume(normalized);
    co_return;
}

QCoro::Task<> PlayerNotifier::switchMovieSource(qint64 streamId)
{
    if (!m_state || m_state->type() != player_types::movie)
        co_return;
    const PlayerState state = *m_state;
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    const auto found = std::find_if(
        options.begin(), options.end(), [streamId](const PlaybackSourceOption &o) { return o.streamId == streamId; });
    if (found == options.end() || streamId == state.streamId())
        co_return;
    const qint64 resumeMs = _effectiveVodResumeMs();
    co_await _saveProgressNow(state.type(), historyStreamId());
    m_failedMovieSourceIds.clear();
    m_entryStreamId = streamId;
    const int index = static_cast<int>(found - options.begin());
    auto open = _openVodSourceOption(
        options[index], state.poster(), resumeMs, index, options, state.title(), player_types::movie);
    co_await std::move(open);
}

QCoro::Task<> PlayerNotifier::switchLiveSource(qint64 streamId)
{
    if (!m_state || !m_state->isLive())
        co_return;
    const PlayerState state = *m_state;
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    const auto found = std::find_if(
        options.begin(), options.end(), [streamId](const PlaybackSourceOption &o) { return o.streamId == streamId; });
    if (found == options.end() || streamId == state.streamId())
        co_return;
    m_failedLiveSourceIds.clear();
    if (PlayerRecovery *seam = recovery())
        seam->resetLiveAttempts();
    const int index = static_cast<int>(found - options.begin());
    auto open = _openLiveSourceOption(options[index], state.poster(), index, options, state.title());
    co_await std::move(open);
}

QCoro::Task<bool> PlayerNotifier::resyncLive()
{
    if (!m_state || !m_state->isLive() || !m_engine || m_liveRecoveryInFlight)
        co_return false;
    m_failedLiveSourceIds.clear();
    PlayerRecovery *seam = recovery();
    if (seam)
        seam->resetLiveAttempts();
    m_livePausedByUser = false;
    m_liveRecoveryInFlight = true;

    bool ok = false;
    std::exception_ptr failure;
    try {
        QPointer<PlaybackEngine> engine = m_engine;
        auto resync = engine->resyncToLiveEdge();
        ok = co_await std::move(resync);
        if (ok && engine) {
            PlaybackEngine *const live = engine.data();
            auto volume = _applyRememberedPlaybackVolume(live);
            co_await std::move(volume);
        }
        if (!ok && m_state && m_state->isLive()) {
            // Reopen the channel that is shown; when that fails, the next option not yet failed.
            const PlayerState state = *m_state;
            QList<PlaybackSourceOption> options = state.sourceOptions();
            int index = -1;
            for (int i = 0; i < options.size(); ++i) {
                if (options[i].streamId == state.streamId()) {
                    index = i;
                    break;
                }
            }
            PlaybackSourceOption current;
            if (index >= 0) {
                current = options[index];
            } else {
                current.streamId = state.streamId();
                current.name = state.title();
                current.ext = state.ext();
                current.url = state.url();
                index = state.selectedSourceIndex();
                if (options.isEmpty()) {
                    options = {current};
                    index = 0;
                }
            }
            bool reopened = false;
            try {
                auto reopen = _openLiveSourceOption(current, state.poster(), index, options, state.title(), false);
                co_await std::move(reopen);
                reopened = true;
            } catch (...) {
            }
            if (!reopened && m_state && m_state->isLive() && m_state->streamId() == state.streamId()) {
                m_failedLiveSourceIds.insert(state.streamId());
                for (int i = 0; i < options.size() && !reopened; ++i) {
                    if (m_failedLiveSourceIds.contains(options[i].streamId))
                        continue;
                    try {
                        auto next = _openLiveSourceOption(options[i], state.poster(), i, options, state.title(), false);
                        co_await std::move(next);
                        reopened = true;
                    } catch (...) {
                        m_failedLiveSourceIds.insert(options[i].streamId);
                    }
                }
            }
            ok = reopened;
        }
        if (ok) {
            if (PlayerRecovery *seam = recovery())
                seam->markLiveHealthy(*this);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_liveRecoveryInFlight = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return ok;
}

void PlayerNotifier::reportVodStallConfirmed()
{
    if (PlayerRecovery *seam = recovery())
        seam->vodStallConfirmed(*this);
}

// ---- progress and resume seek ----------------------------------------------------------

std::optional<qint64> PlayerNotifier::placeKeptAbovePlayback() const
{
    if (!m_engine)
        return std::nullopt;
    const std::optional<PlaybackMicros> unreachable = m_engine->unreachableStart();
    if (!unreachable || m_engine->position() >= *unreachable || m_engine->playedToEnd())
        return std::nullopt;
    return wholeMs(*unreachable);
}

bool PlayerNotifier::_vodProgressWorthSaving() const
{
    // A length learnt from a copy cut on the server is not the film's: a share of it is no
    // progress.
    if (m_engine && m_engine->lengthFromCutData())
        return false;
    // Played from the start for want of ranges: the stored place stands until playback passes it.
    if (placeKeptAbovePlayback())
        return false;
    const PlayerRecovery *seam = playerRecovery(m_scope);
    return !seam || !seam->vodInterruptionActive();
}

void PlayerNotifier::_startProgressSaving(const QString &type, qint64 streamId)
{
    m_progress = std::make_unique<ProgressRun>(m_clock, type, streamId);
    m_progress->timer.start(
        kProgressSaveInterval, [this] { onProgressTick(); }, /*repeating=*/true);
    // The end is written when it comes: the last tick may lie seconds before it, and a title
    // closed there would resume on its last seconds instead of starting over.
    if (PlaybackEngine *engine = m_engine.data()) {
        const auto atEnd = [this, engine] {
            // The film's own end is written even while a pause in the data still counts as an
            // interruption: the end is known. So is a stop at a cut in the film's last share: a
            // watched that a tick (or a stop taken for the end) wrote just before is taken back.
            const bool cutNearItsEnd = engine->dataCutShort()
                && engine->progressToStore().share.value_or(0) * 100 >= static_cast<double>(kFinishedPercent);
            if (engine->playing() || !m_progress || m_engine.data() != engine || incognito()
                || wholeMs(engine->duration()) <= 0 || (!engine->playedToEnd() && !cutNearItsEnd))
                return;
            writeProgress(m_progress->type, m_progress->streamId);
        };
        // mpv may pause at the end before the end is decided: either may come last.
        m_progress->endWatch = connect(engine, &PlaybackEngine::playingChanged, this, atEnd);
        m_progress->endDecided = connect(engine, &PlaybackEngine::endingChanged, this, atEnd);
    }
}

void PlayerNotifier::onProgressTick()
{
    if (!m_progress || !m_engine || incognito() || !_vodProgressWorthSaving())
        return;
    const int writes = ++m_progress->writes;
    if (wholeMs(m_engine->duration()) <= 0)
        return;
    writeProgress(m_progress->type, m_progress->streamId);
    if (writes % kProgressWritesPerPush == 0) {
        runDetached(refreshWatchHistory(), QStringLiteral("watch history refresh"));
        pushHistory();
    }
}

// The entry's position, duration and progress (0..1) as the engine's end decision answers them;
// false when it answers no share (the length is unknown or a cut copy's).
bool PlayerNotifier::progressEntry(qint64 &positionMs, double &progress, qint64 &durationMs) const
{
    durationMs = wholeMs(m_engine->duration());
    const PlaybackProgress stored = m_engine->progressToStore();
    if (durationMs <= 0 || !stored.share)
        return false;
    positionMs = wholeMs(stored.position);
    progress = *stored.share;
    // Stopped where a copy's data was cut, however near its end: not watched.
    if (m_engine->dataCutShort())
        progress = std::min(progress, kShortOfFinished);
    return true;
}

void PlayerNotifier::writeProgress(const QString &type, qint64 streamId)
{
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double progress = 0;
    if (!progressEntry(positionMs, progress, durationMs))
        return;
    runDetached(WatchHistoryStore(storage(), m_clock)
                    .updateProgress(type, streamId, progress, positionMs, durationMs, m_historyPlaylist),
        QStringLiteral("progress save"));
}

QCoro::Task<> PlayerNotifier::_saveProgressNow(QString type, qint64 streamId)
{
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double progress = 0;
    if (!m_engine || incognito() || !_vodProgressWorthSaving() || !progressEntry(positionMs, progress, durationMs))
        co_return;
    auto write = WatchHistoryStore(storage(), m_clock)
                     .updateProgress(type, streamId, progress, positionMs, durationMs, m_historyPlaylist);
    co_await std::move(write);
}

bool isFinishedPosition(qint64 positionMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return false;
    // position * 100 >= duration * percent, without forming either product: the values come
    // from stored history and may be anything.
    const qint64 whole = durationMs / 100;
    const qint64 rest = durationMs % 100;
    const qint64 threshold = whole * kFinishedPercent + (rest * kFinishedPercent + 99) / 100;
    return positionMs >= threshold;
}

qint64 resumeUnlessWatched(
    const QList<QVariantMap> &history, const TitleIdentity &title, const QString &name, qint64 resumeMs)
{
    if (resumeMs <= 0 || (title.kind != TitleKind::movie && title.kind != TitleKind::episode))
        return resumeMs;
    const QString type = title.kind == TitleKind::movie ? player_types::movie : player_types::series;
    QList<history_slots::StoredEntry> ofId;
    for (const QVariantMap &entry : history) {
        if (entry.value(history_entry::type).toString() == type
            && history_entry::integerOf(entry.value(history_entry::id)) == title.id)
            ofId.append({QString(), entry});
    }
    // The entry a play of this title writes (WatchHistoryStore.addToHistory picks it alike).
    const std::optional<history_slots::StoredEntry> own
        = history_slots::pick(ofId, title.hasPlaylist() ? title.playlist : std::nullopt,
            [&name](const QVariantMap &entry) { return history_slots::namesSameTitle(entry, name); });
    if (!own)
        return resumeMs;
    const QVariantMap &entry = own->entry;
    qint64 durationMs = history_entry::integerOf(entry.value(QStringLiteral("durationMs")));
    // Entries merged from the account may hold the share watched without a duration.
    const double progress = entry.value(history_entry::progress).toDouble();
    const qint64 lastMs = history_entry::integerOf(entry.value(QStringLiteral("lastPositionMs")));
    if (durationMs <= 0 && progress > 0 && std::isfinite(progress) && lastMs > 0)
        durationMs = wholeNumber(std::round(double(lastMs) / std::min(progress, 1.0))).value_or(0);
    return isFinishedPosition(resumeMs, durationMs) ? 0 : resumeMs;
}

qint64 PlayerNotifier::_resumeUnlessWatched(const TitleIdentity &title, const QString &name, qint64 resumeMs)
{
    if (resumeMs <= 0)
        return resumeMs;
    return resumeUnlessWatched(WatchHistoryStore(storage(), m_clock).getWatchHistory(), title, name, resumeMs);
}

QCoro::Task<bool> PlayerNotifier::_openPlaylistStreams(OfflineDownloadRecord download)
{
    const std::optional<Credential> credential = credentialProvider(m_scope)->state();
    if (!credential)
        co_return false;
    const TitleIdentity title = download.identity();
    const TitleMatch match = compareTitles(title, TitleIdentity::of(&*credential, title.kind, title.id));
    if (match != TitleMatch::unknown)
        co_return match == TitleMatch::same;
    // A download that names no playlist: the open catalog's title of the id (an episode's show)
    // must bear its name.
    const bool movie = title.kind == TitleKind::movie;
    const std::optional<std::int64_t> listedId = movie ? std::optional<std::int64_t>(title.id) : download.seriesId;
    const QPointer<PlayerWatchHistoryRefresh> seam = playerWatchHistoryRefresh(m_scope);
    if (!seam || !listedId)
        co_return false;
    auto naming = seam->catalogName(movie ? player_types::movie : player_types::series, *listedId);
    const std::optional<QString> listedName = co_await std::move(naming);
    if (!listedName)
        co_return false;
    const TitleIdentity listed
        = TitleIdentity::of(&*credential, movie ? TitleKind::movie : TitleKind::series, *listedId);
    co_return offlineDownloadPairsWith(download, listed, *listedName);
}

void PlayerNotifier::_seekWhenReady(qint64 positionMs)
{
    cancelSeekWhenReady();
    if (!m_engine)
        return;
    const PlaybackMicros target = milliseconds(positionMs);
    // A title watched to its end starts again from the beginning: seeking to its last seconds
    // would only show the end and stop.
    const auto seekUnlessFinished = [this, positionMs, target](PlaybackMicros duration) {
        if (isFinishedPosition(positionMs, wholeMs(duration)))
            return;
        markUserSeek();
        m_engine->seek(target);
    };
    if (wholeMs(m_engine->duration()) < 1) {
        m_seekWhenReady = connect(m_engine.data(), &PlaybackEngine::durationChanged, this,
            [this, seekUnlessFinished](PlaybackMicros duration) {
                if (wholeMs(duration) <= 0 || !m_engine)
                    return;
                cancelSeekWhenReady();
                seekUnlessFinished(duration);
            });
        return;
    }
    seekUnlessFinished(m_engine->duration());
}

void PlayerNotifier::cancelSeekWhenReady()
{
    if (m_seekWhenReady)
        disconnect(m_seekWhenReady);
    m_seekWhenReady = {};
}

// ---- volume ----------------------------------------------------------------------------

double PlayerNotifier::_currentPlaybackVolume()
{
    if (!m_rememberedVolume)
        m_rememberedVolume = normalizePlaybackVolume(storage().getPlaybackVolume());
    return *m_rememberedVolume;
}

QCoro::Task<> PlayerNotifier::_applyRememberedPlaybackVolume(PlaybackEngine *engine)
{
    try {
        if (engine)
            engine->setVolume(_currentPlaybackVolume());
    } catch (...) {
        // The engine keeps its own default volume.
    }
    co_return;
}

void PlayerNotifier::_rememberPlaybackVolume(double volume)
{
    const double normalized = normalizePlaybackVolume(volume);
    if (m_rememberedVolume && *m_rememberedVolume == normalized)
        return;
    m_rememberedVolume = normalized;
    m_volumeSaveTimer.start(kVolumeSaveDelay,
        [this, normalized] { runDetached(storage().setPlaybackVolume(normalized), QStringLiteral("player volume")); });
}

void PlayerNotifier::_rememberCurrentEngineVolume()
{
    if (m_engine && !m_engine->isDisposed())
        _rememberPlaybackVolume(m_engine->volume());
}

QCoro::Task<> PlayerNotifier::_flushRememberedPlaybackVolume()
{
    m_volumeSaveTimer.stop();
    if (!m_rememberedVolume)
        co_return;
    auto store = storage().setPlaybackVolume(*m_rememberedVolume);
    co_await std::move(store);
}

PlayerNotifier *playerProvider(Scope &scope)
{
    return scope.get<PlayerNotifier>(playerProviderKey, [](Scope &owner) { return new PlayerNotifier(owner); });
}

} // namespace orvanel
