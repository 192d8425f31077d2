/*
 * Runs movie and episode downloads for the open profile and publishes its records through
 * `changed`. The public start methods build a StartRequest; `_start` takes the lock of the inner
 * key and decides from the stored record, then `_runTransfer` fetches the poster, stores a
 * "downloading" record, streams the media and stores the outcome. Progress takes two paths:
 * throttled patches to the list in memory, and delayed writes to storage. A change of profile
 * cancels what runs, repairs leftovers and reads the list again. The notifier can be destroyed
 * while a coroutine is suspended, so a QPointer to it is tested after awaits before members are
 * used.
 */
#include "core/offline/offline_downloads.h"

#include "core/models/credential_notifier.h"
#include "core/models/movie.h"
#include "core/offline/offline_paths.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/storage_errors.h"
#include "core/utils/cancellation.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcOfflineDownloads, "orvanel.offline.downloads")

namespace {

// Stored when a failure carries no text of its own (screens only tell "hls_manifest" apart).
const QString kUnknownFailure = QStringLiteral("download_failed");

// Rethrows the stored exception so that the catch clauses can sort it by type; `error` must
// therefore not be null. An HTTP error is worded by `downloadErrorFrom`, an AppException by its
// own message, and an empty message or a foreign exception ends as `kUnknownFailure`.
QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return downloadErrorFrom(e).message();
    } catch (const AppException &e) {
        return e.message().isEmpty() ? kUnknownFailure : e.message();
    } catch (...) {
    }
    return kUnknownFailure;
}

// The record of a transfer that did not finish: identity kept, progress and files gone.
OfflineDownloadRecord unfinished(
    const OfflineDownloadRecord &current, std::int64_t now, const QString &status, const std::optional<QString> &error)
{
    // The absence of `error` means "clear the old one", not "leave it". A cancelled transfer
    // passes none, so a text from an earlier failure does not stay beside the status "cancelled".
    OfflineDownloadRecord::Changes c;
    c.status = status;
    c.progress = 0.0;
    c.receivedBytes = 0;
    c.clearLocalPath = true;
    c.clearPosterLocalPath = true;
    c.clearTotalBytes = true;
    if (error)
        c.error = error;
    else
        c.clearError = true;
    return current.copyWith(now, c);
}

} // namespace

QString safeContainerExtension(const QString &extension)
{
    // The end is `\z` because `$` would also match before a trailing line break, letting "mp4\n"
    // into a file name. "mkv" passes as it is; an empty text, "a/b" or nine letters give "mp4".
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,8}\\z"));
    return safe.match(extension).hasMatch() ? extension : QStringLiteral("mp4");
}

// The lambdas capture nothing and take their arguments by value, so a task they return does not
// depend on this struct staying alive.
OfflineDownloadsNotifier::Transfers OfflineDownloadsNotifier::Transfers::network()
{
    Transfers t;
    t.stream = [](CancelToken cancel, QString path, DownloadProgress progress, QUrl url,
                   StreamDownloadOptions options) -> QCoro::Task<std::int64_t> {
        return downloadStreamToFile(
            std::move(cancel), std::move(path), std::move(progress), std::move(url), std::move(options));
    };
    t.image = [](QString path, QUrl url) -> QCoro::Task<bool> {
        return downloadImageToFile(std::move(path), std::move(url));
    };
    return t;
}

// The signal reports later changes only, so the profile that is open now is picked up by the
// direct call at the end. That call merely queues the work: right after construction the list is
// still empty, and it is filled from the event loop.
OfflineDownloadsNotifier::OfflineDownloadsNotifier(Scope &scope, Clock &clock, Transfers transfers, QObject *parent)
    : QObject(parent),
      m_scope(&scope),
      m_storage(localStorageProvider(scope)),
      m_clock(&clock),
      m_transfers(std::move(transfers))
{
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this,
        &OfflineDownloadsNotifier::_onActiveProfile);
    _onActiveProfile();
}

// Scope and storage stay null and the file operations empty. With no scope there is no active
// profile, so the start, cancel and remove methods return before they reach storage, `invalidate`
// does nothing, and `reloadNow` empties the list.
OfflineDownloadsNotifier::OfflineDownloadsNotifier(QObject *parent) : QObject(parent), m_clock(&Clock::system()) { }

// The loop cancels copies of the handles, which relies on copies of a CancelToken sharing one
// state with the token the transfer holds. The timers must go as well, because their callbacks use
// `this`.
OfflineDownloadsNotifier::~OfflineDownloadsNotifier()
{
    for (Handle handle : std::as_const(m_handles))
        handle.token.cancel();
    _cancelAllTimers();
}

// An equal list emits nothing, so a reload that read the same records does not make the screens
// redraw.
void OfflineDownloadsNotifier::setState(QList<OfflineDownloadRecord> records)
{
    if (records == m_state)
        return;
    m_state = std::move(records);
    Q_EMIT changed();
}

void OfflineDownloadsNotifier::invalidate()
{
    if (m_scope)
        _onActiveProfile();
}

// An empty id counts as no profile. The id is returned by value, so a caller can keep it across an
// await and compare it with the one open afterwards, as `reloadNow` does.
std::optional<QString> OfflineDownloadsNotifier::_activeProfileId() const
{
    if (!m_scope)
        return std::nullopt;
    const std::optional<QString> &id = activeProfileIdProvider(*m_scope)->state();
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> OfflineDownloadsNotifier::_activePlaylistIdentity() const
{
    return m_scope ? openOfflinePlaylistIdentity(*m_scope) : std::nullopt;
}

// Both the lookup in `_start` and the record written by `_runTransfer` come from here, so they
// agree on the title's identity. A field added to StartRequest must be copied here to reach
// storage.
OfflineDownloadRecord OfflineDownloadsNotifier::_recordOf(const StartRequest &request)
{
    OfflineDownloadRecord record;
    record.contentKind = request.contentKind;
    record.streamId = request.streamId;
    record.seriesId = request.seriesId;
    record.title = request.title;
    record.poster = request.poster;
    record.ext = request.ext;
    record.playlistIdentity = request.playlistIdentity;
    record.genre = request.genre;
    record.duration = request.duration;
    record.year = request.year;
    record.plot = request.plot;
    return record;
}

QString offlineDownloadIdTakenText(const QString &heldTitle)
{
    return QCoreApplication::translate("OfflineDownloads",
        "This title cannot be downloaded: “%1”, downloaded from another playlist, uses the same id. "
        "Remove that download first.")
        .arg(heldTitle);
}

std::optional<QString> openOfflinePlaylistIdentity(Scope &scope)
{
    const std::optional<Credential> &credential = credentialProvider(scope)->state();
    return credential ? std::optional<QString>(offlinePlaylistIdentity(*credential)) : std::nullopt;
}

// Entries stay in the map, so later starts of a key meet the same mutex. The pointer is returned
// as a copy, because a reference into the hash would not survive another insertion and the mutex
// must outlive its waiters.
std::shared_ptr<AsyncMutex> OfflineDownloadsNotifier::_lockFor(const QString &innerKey)
{
    std::shared_ptr<AsyncMutex> &lock = m_locks[innerKey];
    if (!lock)
        lock = std::make_shared<AsyncMutex>();
    return lock;
}

void OfflineDownloadsNotifier::_onActiveProfile()
{
    // Running transfers end as "cancelled" through their own flow, in their own profile.
    for (Handle handle : std::as_const(m_handles))
        handle.token.cancel();
    // From here `isTransferRunning` answers false, although the cancelled flows are still ending.
    // `m_running` is left alone on purpose of its use below: it is what tells the reconciliation
    // that those records still have a flow that will finish them.
    m_handles.clear();
    _cancelAllTimers();
    // The zero timer starts the work after the current signal or constructor has returned. With
    // `this` as its context, the call is dropped if the notifier is destroyed first.
    QTimer::singleShot(0, this, [this] { runDetached(_reconcileThenReload(), QStringLiteral("offline downloads")); });
}

// Reconciling comes before reading, so the published list shows an abandoned download as failed
// and not as one that is still running.
QCoro::Task<> OfflineDownloadsNotifier::_reconcileThenReload()
{
    QPointer<OfflineDownloadsNotifier> self(this);
    try {
        // Tasks awaited inside a try are named first: g++ 12 destroys a throwing temporary twice.
        auto reconcile = _reconcileInterruptedDownloads();
        co_await std::move(reconcile);
        if (!self)
            co_return;
        auto reload = reloadNow();
        co_await std::move(reload);
    } catch (const StorageException &) {
        // Storage that is not open (start-up failed, or shutting down): nothing to show.
        qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE] the download records could not be read";
    }
}

QCoro::Task<> OfflineDownloadsNotifier::_reconcileInterruptedDownloads()
{
    const std::optional<QString> profileId = _activeProfileId();
    if (!profileId)
        co_return;
    QPointer<OfflineDownloadsNotifier> self(this);
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    // Must come before the listing: the loop below writes by `record.innerKey()`, and a record
    // still stored under its id alone would be written a second time at its own key and not
    // replaced.
    co_await repository.moveRecordsToTheirKeys(*profileId);
    if (!self)
        co_return;
    const QList<OfflineDownloadRecord> records = co_await repository.listForProfile(*profileId);
    if (!self)
        co_return;
    for (const OfflineDownloadRecord &record : records) {
        // `m_running` is asked, not `m_handles`, since the handles are cleared on a profile change
        // while the flows still end. A record "downloading" at 40 percent with no flow here was
        // left by an earlier run and becomes "failed"; one with a flow is left to that flow.
        if ((record.status != QLatin1String("downloading") && record.status != QLatin1String("queued"))
            || m_running.contains(record.innerKey()))
            continue;
        // A resume needs only the partial media file; a start fetches the poster again. So an
        // application closed during a transfer leaves no poster behind.
        co_await _deleteOwnedFile(*profileId, record.posterLocalPath);
        if (!self)
            co_return;
        // The media path and byte count are not touched. The poster file was deleted first: if the
        // application stops before this write, the record still reads as unfinished and the next
        // run repeats both steps.
        OfflineDownloadRecord::Changes c;
        c.status = QStringLiteral("failed");
        c.error = QStringLiteral("interrupted");
        c.clearPosterLocalPath = true;
        co_await repository.put(*profileId, record.innerKey(), record.copyWith(m_clock->nowMsSinceEpoch(), c));
        if (!self)
            co_return;
    }
}

// Touches only records that are "completed" and name a media file that does not exist, for example
// one deleted outside the application. A completed record with an empty path is kept. The loop
// walks its own copy of the list, so removals do not disturb it.
QCoro::Task<> OfflineDownloadsNotifier::_purgeCompletedWithMissingFiles(QString profileId)
{
    QPointer<OfflineDownloadsNotifier> self(this);
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    const QList<OfflineDownloadRecord> records = co_await repository.listForProfile(profileId);
    for (const OfflineDownloadRecord &record : records) {
        if (record.status != QLatin1String("completed") || !record.localPath || record.localPath->isEmpty()
            || offlineLocalMediaFileExists(*record.localPath))
            continue;
        co_await repository.remove(profileId, record.identity());
        if (!self)
            co_return;
    }
}

// Replaces the whole list with what storage holds. For a running transfer the shown figures
// therefore go back to the last stored ones until its next progress patch.
QCoro::Task<> OfflineDownloadsNotifier::reloadNow()
{
    const std::optional<QString> profileId = _activeProfileId();
    if (!profileId) {
        setState({});
        co_return;
    }
    QPointer<OfflineDownloadsNotifier> self(this);
    co_await _purgeCompletedWithMissingFiles(*profileId);
    if (!self)
        co_return;
    QList<OfflineDownloadRecord> records
        = co_await OfflineDownloadRepository(*m_storage, *m_clock).listForProfile(*profileId);
    // A list read for a profile that is no longer open is not shown.
    if (!self || _activeProfileId() != profileId)
        co_return;
    setState(std::move(records));
}

QCoro::Task<> OfflineDownloadsNotifier::startVodDownload(QString containerExtension, Movie movie, QString streamUrl)
{
    const std::optional<QString> profileId = _activeProfileId();
    const QUrl url(streamUrl);
    if (streamUrl.isEmpty() || !profileId)
        co_return;
    if (!isDownloadableUrl(url)) {
        qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE] not a network stream address; nothing downloaded";
        co_return;
    }
    StartRequest request;
    request.profileId = *profileId;
    // Read before the first co_await, so it names the playlist that is open when the stream URL is
    // handed in. It becomes part of the key: id 42 gives "vod_42" without a playlist and "vod_42@"
    // plus the identity with one.
    request.playlistIdentity = _activePlaylistIdentity();
    request.innerKey = OfflineDownloadRecord::innerKeyVod(movie.streamId, request.playlistIdentity);
    request.contentKind = QStringLiteral("vod");
    request.streamId = movie.streamId;
    request.title = movie.name;
    request.poster = movie.streamIcon;
    request.genre = movie.genre;
    request.duration = movie.duration;
    request.year = movie.year;
    request.plot = movie.plot;
    request.ext = safeContainerExtension(containerExtension);
    request.url = url;
    co_await _start(std::move(request));
}

// The key is built from the episode id alone; the series id is only kept in the record. Series
// "Show A" and episode "Pilot" give the title "Show A - Pilot". Genre, duration, year and plot
// stay unset.
QCoro::Task<> OfflineDownloadsNotifier::startSeriesEpisodeDownload(std::int64_t episodeId, QString episodeTitle,
    QString containerExtension, std::optional<QString> posterUrl, std::int64_t seriesId, QString seriesName,
    QString streamUrl)
{
    const std::optional<QString> profileId = _activeProfileId();
    const QUrl url(streamUrl);
    if (streamUrl.isEmpty() || !profileId)
        co_return;
    if (!isDownloadableUrl(url)) {
        qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE] not a network stream address; nothing downloaded";
        co_return;
    }
    StartRequest request;
    request.profileId = *profileId;
    request.playlistIdentity = _activePlaylistIdentity();
    request.innerKey = OfflineDownloadRecord::innerKeySeriesEpisode(episodeId, request.playlistIdentity);
    request.contentKind = QStringLiteral("series_episode");
    request.streamId = episodeId;
    request.seriesId = seriesId;
    request.title = seriesName + QStringLiteral(" - ") + episodeTitle;
    request.poster = std::move(posterUrl);
    request.ext = safeContainerExtension(containerExtension);
    request.url = url;
    co_await _start(std::move(request));
}

// Decides whether a start becomes a transfer. A second start of a key waits while the first runs;
// if that one completed, the second finds the record and returns, and if it failed or was
// cancelled, the second downloads anew.
QCoro::Task<> OfflineDownloadsNotifier::_start(StartRequest request)
{
    QPointer<OfflineDownloadsNotifier> self(this);
    // Held for the whole flow: later starts of the key wait, then decide from the record.
    const std::shared_ptr<AsyncMutex> lock = _lockFor(request.innerKey);
    // `guard` is declared after `lock` and so is released first, while this frame still keeps the
    // mutex alive, even if the notifier and its map are gone by then.
    auto guard = co_await lock->lock();
    if (!self)
        co_return;
    // The reload also drops completed records whose file is missing. Without it, such a record
    // would read as completed below and block a fresh download of the title.
    co_await reloadNow();
    if (!self)
        co_return;
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    const std::optional<OfflineDownloadRecord> stored
        = co_await repository.get(request.profileId, _recordOf(request).identity());
    if (!self)
        co_return;
    if (stored && (stored->isDownloading() || stored->isCompleted())) {
        // A key that names no playlist names the id alone (no playlist open, or a record
        // written before keys named it): a live record of another title under it keeps its
        // file, and the viewer is told why nothing starts instead of a button that does nothing.
        const OfflineDownloadRecord wanted = _recordOf(request);
        // A live record of the same title ends the start silently, since that download already
        // runs or is done. Only a different title under the key emits the refusal.
        if (!offlineDownloadPairsWith(*stored, wanted.identity(), wanted.title)) {
            qCInfo(lcOfflineDownloads).noquote() << "[OFFLINE] id held by another title's download; nothing started";
            Q_EMIT startRefused(offlineDownloadIdTakenText(stored->title), request.innerKey);
        }
        co_return;
    }
    // Checked before anything is written, so a start without a folder leaves no record behind.
    const QString root = offlineMediaRootPath(m_storage->getOfflineDownloadDirectory());
    if (root.isEmpty()) {
        qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE] no download folder; nothing downloaded";
        co_return;
    }
    co_await _runTransfer(std::move(request), root);
}

// Carries one transfer from poster to final record. A failed or cancelled stream is stored in the
// record and not thrown; an exception leaves the final stage only when that record could not be
// written either.
QCoro::Task<> OfflineDownloadsNotifier::_runTransfer(StartRequest request, QString root)
{
    QPointer<OfflineDownloadsNotifier> self(this);
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    // Fixed for the whole flow: the writes go to the profile that asked for the download, even if
    // another one is open when it ends.
    const QString profileId = request.profileId;
    const QString key = request.innerKey;
    // Named by playlist as well: two playlists' titles under one id are two files.
    OfflineDownloadRecord record = _recordOf(request);
    const QString stem = record.fileStem();
    // With stem S and extension "mkv" the media file is "S.mkv" in the root and the poster
    // "S.poster". The path is checked against the root before any record or file is made.
    const QString mediaPath = QDir(root).filePath(stem + QLatin1Char('.') + request.ext);
    if (!isPathWithinOfflineRoot(mediaPath, root))
        co_return;

    std::optional<QString> posterLocalPath;
    // The poster is optional: a blank or non-network address, or a fetch that returns false,
    // leaves its path unset and the media download goes on. It is fetched first, so the record
    // names a poster only once it has been fetched.
    if (request.poster && !request.poster->trimmed().isEmpty()) {
        const QString posterPath = QDir(root).filePath(stem + QStringLiteral(".poster"));
        const QUrl posterUrl(request.poster->trimmed());
        if (isDownloadableUrl(posterUrl) && isPathWithinOfflineRoot(posterPath, root)) {
            const bool fetched = co_await m_transfers.image(posterPath, posterUrl);
            if (!self)
                co_return;
            if (fetched)
                posterLocalPath = posterPath;
        }
    }

    record.posterLocalPath = posterLocalPath;
    record.localPath = mediaPath;
    record.status = QStringLiteral("downloading");
    record.updatedAtMs = m_clock->nowMsSinceEpoch();
    // Stored before streaming begins, so an application that stops midway leaves a record naming
    // the partial file, which the next reconciliation finds.
    co_await repository.put(profileId, key, record);
    if (!self)
        co_return;
    co_await reloadNow();
    if (!self)
        co_return;

    // Ids start at 1, so a default-made Handle, whose id is 0, cannot be taken for a real one in
    // the comparison at the end.
    Handle handle {CancelToken(), m_nextHandleId++};
    m_handles.insert(key, handle);
    ++m_running[key];
    // Shared between the progress callback, which replaces the record, and this flow, which builds
    // the final record from the latest values.
    auto current = std::make_shared<OfflineDownloadRecord>(record);
    Clock *clock = m_clock;
    DownloadProgress progress
        = [this, self, key, profileId, current, clock](std::int64_t received, std::int64_t total) {
              if (!self)
                  return;
              OfflineDownloadRecord::Changes c;
              c.status = QStringLiteral("downloading");
              c.receivedBytes = received;
              // A total below 1 means the length is not known: only the byte count moves, and
              // there is no division by zero. 30 of 120 bytes give 0.25; 130 of 120 are clamped to
              // 1.0.
              if (total >= 1) {
                  c.progress = std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0);
                  c.totalBytes = total;
              }
              *current = current->copyWith(clock->nowMsSinceEpoch(), c);
              _patchProgressStateThrottled(key, *current);
              _scheduleBoxFlush(profileId, key, *current);
          };
    StreamDownloadOptions options;
    options.clock = m_clock;
    // Answers true when no other profile's record names the file. It captures the repository by
    // value and so needs storage, but not the notifier.
    options.mayDiscardFile = [repository, profileId](QString path) -> QCoro::Task<bool> {
        co_return !co_await repository.isFileNamedByAnotherProfile(profileId, path);
    };

    std::exception_ptr failure;
    // A storage error while writing the outcome also lands in the catch below and is treated like
    // a failed transfer: the files are deleted, even if the media had arrived in full.
    try {
        auto transfer = m_transfers.stream(handle.token, mediaPath, progress, request.url, options);
        const std::int64_t length = co_await std::move(transfer);
        // Gone (the application is closing): the record stays unfinished and reads as
        // interrupted at the next start.
        if (!self)
            co_return;
        {
            // A pending progress write would otherwise fire later and put an older "downloading"
            // record over the final one. A write that already waits for the repository's lock is
            // served before this one, as that lock is first in, first out.
            _cancelFlush(key);
            // The status is still "downloading" in this write; the manifest test below settles it.
            // The size announced by the server wins, and without one the received length is used:
            // 118 bytes with no total are stored as 118 of 118.
            OfflineDownloadRecord::Changes done;
            done.receivedBytes = length;
            done.totalBytes = current->totalBytes.value_or(length);
            done.progress = 1.0;
            *current = current->copyWith(m_clock->nowMsSinceEpoch(), done);
            auto write = repository.put(profileId, key, *current);
            co_await std::move(write);
        }
        // An HLS manifest is a text that lists media segments, not the media itself, so the
        // transfer succeeded but the file cannot be played offline. This counts as a failure with
        // its own text, though nothing is thrown.
        if (fileLooksLikeHlsManifest(mediaPath)) {
            {
                auto remove = _deleteOwnedFiles(profileId, *current, root);
                co_await std::move(remove);
            }
            auto write = repository.put(profileId, key,
                unfinished(
                    *current, clock->nowMsSinceEpoch(), QStringLiteral("failed"), QStringLiteral("hls_manifest")));
            co_await std::move(write);
        } else {
            OfflineDownloadRecord::Changes c;
            c.localPath = mediaPath;
            c.status = QStringLiteral("completed");
            c.progress = 1.0;
            c.receivedBytes = length;
            c.totalBytes = current->totalBytes.value_or(length);
            c.clearError = true;
            auto write = repository.put(profileId, key, current->copyWith(clock->nowMsSinceEpoch(), c));
            co_await std::move(write);
        }
    } catch (...) {
        // Only kept here, because C++ does not allow co_await inside a catch handler and the
        // clean-up has to await deletions and a write.
        failure = std::current_exception();
    }

    if (!self)
        co_return;
    std::exception_ptr finalFailure;
    if (failure) {
        // The same precaution as on success: a late progress write must not turn the failed or
        // cancelled record back into "downloading".
        _cancelFlush(key);
        // Nothing of a transfer that did not finish stays behind: its poster goes with it.
        co_await _deleteOwnedFiles(profileId, *current, root);
        if (!self)
            co_return;
        const bool cancelled = isOperationCancelled(failure);
        if (cancelled)
            qCInfo(lcOfflineDownloads).noquote() << "[OFFLINE]" << key << "cancelled";
        else
            qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE]" << key << "failed:" << failureText(failure);
        try {
            auto write = repository.put(profileId, key,
                unfinished(*current, clock->nowMsSinceEpoch(),
                    cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"),
                    cancelled ? std::nullopt : std::optional<QString>(failureText(failure))));
            co_await std::move(write);
        } catch (...) {
            // Held back until the bookkeeping below is done. Thrown at once, it would leave the
            // key in `m_running`, and the reconciliation would go on skipping its record.
            finalFailure = std::current_exception();
        }
    }

    if (self) {
        // Before the reload, because a patch still waiting would put the "downloading" record back
        // into the freshly read list.
        _forgetPatches(key);
        // After a profile change the map was cleared, so the entry may be absent; the id makes
        // sure that only this transfer's own handle is removed.
        if (m_handles.value(key).id == handle.id)
            m_handles.remove(key);
        if (--m_running[key] <= 0)
            m_running.remove(key);
        co_await reloadNow();
    }
    if (finalFailure)
        std::rethrow_exception(finalFailure);
}

// Ignores a missing or empty path and a path outside the offline folders. The sharing check and
// the deletion happen together in the repository, so no record naming the file can appear between
// them. The result is not used: a file that stays does not stop the caller from changing its
// record.
QCoro::Task<> OfflineDownloadsNotifier::_deleteOwnedFile(
    QString profileId, std::optional<QString> path, QString startedRoot)
{
    if (!path || path->isEmpty() || !m_storage)
        co_return;
    // Paths come from stored records: only files inside an offline folder are ever deleted. A
    // transfer's own file may lie in the folder it started in, which the viewer may have
    // replaced since (that change is what cancelled it).
    const bool inStartedRoot = !startedRoot.isEmpty() && isPathWithinOfflineRoot(*path, startedRoot);
    if (!inStartedRoot && !isPathUnderAnyOfflineRoot(*path, m_storage->getOfflineDownloadDirectory())) {
        qCWarning(lcOfflineDownloads).noquote() << "[OFFLINE] a record names a file outside the download folders; kept";
        co_return;
    }
    co_await OfflineDownloadRepository(*m_storage, *m_clock).deleteFileUnlessShared(profileId, *path);
}

// The record is taken by value, so its paths remain valid while the first deletion is awaited.
QCoro::Task<> OfflineDownloadsNotifier::_deleteOwnedFiles(
    QString profileId, OfflineDownloadRecord record, QString startedRoot)
{
    QPointer<OfflineDownloadsNotifier> self(this);
    co_await _deleteOwnedFile(profileId, record.localPath, startedRoot);
    if (self)
        co_await _deleteOwnedFile(profileId, record.posterLocalPath, startedRoot);
}

QCoro::Task<> OfflineDownloadsNotifier::cancelDownload(QString innerKey)
{
    if (const std::optional<TitleIdentity> title = OfflineDownloadRepository::titleOfInnerKey(innerKey))
        co_await cancelDownload(*title);
}

QCoro::Task<> OfflineDownloadsNotifier::removeDownload(QString innerKey)
{
    if (const std::optional<TitleIdentity> title = OfflineDownloadRepository::titleOfInnerKey(innerKey))
        co_await removeDownload(*title);
}

QCoro::Task<> OfflineDownloadsNotifier::cancelDownload(TitleIdentity title)
{
    const QString innerKey = OfflineDownloadRepository::innerKeyOf(title);
    // For a running transfer the token is all that is needed: `_runTransfer` then deletes the
    // files and writes "cancelled". This call returns without waiting for that.
    if (m_handles.contains(innerKey)) {
        m_handles[innerKey].token.cancel();
        co_return;
    }
    const std::optional<QString> profileId = _activeProfileId();
    if (!profileId)
        co_return;
    QPointer<OfflineDownloadsNotifier> self(this);
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    const std::optional<OfflineDownloadRecord> record = co_await repository.get(*profileId, title);
    // A record that reached its end is left as it is, so cancelling a completed download does not
    // delete its file. What remains is an unfinished record without a transfer, which is cleaned
    // up here directly.
    if (!self || !record || record->isTerminal())
        co_return;
    co_await _deleteOwnedFiles(*profileId, *record);
    if (!self)
        co_return;
    co_await repository.put(*profileId, innerKey,
        unfinished(*record, m_clock->nowMsSinceEpoch(), QStringLiteral("cancelled"), std::nullopt));
    if (self)
        co_await reloadNow();
}

QCoro::Task<> OfflineDownloadsNotifier::removeDownload(TitleIdentity title)
{
    const QString innerKey = OfflineDownloadRepository::innerKeyOf(title);
    const std::optional<QString> profileId = _activeProfileId();
    if (!profileId)
        co_return;
    if (m_handles.contains(innerKey))
        m_handles[innerKey].token.cancel();
    QPointer<OfflineDownloadsNotifier> self(this);
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    const std::optional<OfflineDownloadRecord> record = co_await repository.get(*profileId, title);
    if (!self)
        co_return;
    // The files go while the record still names them. If a completed download's removal is cut
    // short after this step, the leftover record names a missing file and the purge in `reloadNow`
    // drops it.
    if (record)
        co_await _deleteOwnedFiles(*profileId, *record);
    if (!self)
        co_return;
    co_await repository.remove(*profileId, title);
    if (self)
        co_await reloadNow();
}

// Shows the first report at once, then at most one per interval, without losing the latest. With
// 350 ms: a report at 1000 is shown; one at 1100 waits with a timer of 250 ms; one at 1200
// replaces it; at 1350 the timer shows the report of 1200.
void OfflineDownloadsNotifier::_patchProgressStateThrottled(
    const QString &innerKey, const OfflineDownloadRecord &record)
{
    // Monotonic time, so a change of the system clock can neither stall the patches nor release
    // them early.
    const std::int64_t now = m_clock->monotonicMs();
    const auto last = m_lastPatchMs.constFind(innerKey);
    if (last == m_lastPatchMs.constEnd() || now - *last >= kStatePatchInterval.count()) {
        // A report can arrive after the interval has passed but before the waiting timer has
        // fired. Timer and pending record are dropped, or the older figures would then overwrite
        // these.
        if (auto timer = m_patchTimers.take(innerKey))
            m_clock->cancel(timer);
        m_pendingPatches.remove(innerKey);
        m_lastPatchMs.insert(innerKey, now);
        _patchState(record);
        return;
    }
    m_pendingPatches.insert(innerKey, record);
    if (m_patchTimers.contains(innerKey))
        return;
    const Millis wait(kStatePatchInterval.count() - (now - *last));
    m_patchTimers.insert(innerKey, m_clock->schedule(wait, [this, innerKey] {
        m_patchTimers.remove(innerKey);
        const auto pending = m_pendingPatches.constFind(innerKey);
        if (pending == m_pendingPatches.constEnd())
            return;
        // Copied before the removal, which invalidates the iterator it is read through.
        const OfflineDownloadRecord record = *pending;
        m_pendingPatches.remove(innerKey);
        m_lastPatchMs.insert(innerKey, m_clock->monotonicMs());
        _patchState(record);
    }));
}

// Edits a copy and hands it to `setState`, which does the comparison and the signal. A record not
// in the list yet is appended at the end; the next reload restores the order.
void OfflineDownloadsNotifier::_patchState(const OfflineDownloadRecord &record)
{
    QList<OfflineDownloadRecord> next = m_state;
    const QString key = record.innerKey();
    const auto it = std::find_if(
        next.begin(), next.end(), [&key](const OfflineDownloadRecord &r) { return r.innerKey() == key; });
    if (it != next.end())
        *it = record;
    else
        next.append(record);
    setState(std::move(next));
}

// Every report restarts the delay, so storage is written only once reports pause for 1500 ms.
// Reports at 0, 1000 and 2000 ms cause one write at 3500 ms, with the values of the third.
void OfflineDownloadsNotifier::_scheduleBoxFlush(
    const QString &profileId, const QString &innerKey, const OfflineDownloadRecord &record)
{
    _cancelFlush(innerKey);
    LocalStorage *storage = m_storage;
    Clock *clock = m_clock;
    m_flushTimers.insert(
        innerKey, m_clock->schedule(kBoxFlushDelay, [this, storage, clock, profileId, innerKey, record] {
            m_flushTimers.remove(innerKey);
            // Passed as parameters and not captured: the coroutine's frame keeps its parameters,
            // whereas captures would vanish with the temporary lambda while the write is
            // suspended. The write no longer needs the notifier once it has begun.
            runDetached(
                [](OfflineDownloadRepository repository, QString profile, QString key,
                    OfflineDownloadRecord value) -> QCoro::Task<> {
                    try {
                        auto write = repository.put(profile, key, value);
                        co_await std::move(write);
                    } catch (...) {
                        // The final record is written in any case.
                    }
                }(OfflineDownloadRepository(*storage, *clock), profileId, innerKey, record),
                QStringLiteral("offline download progress"));
        }));
}

void OfflineDownloadsNotifier::_cancelFlush(const QString &innerKey)
{
    if (auto timer = m_flushTimers.take(innerKey))
        m_clock->cancel(timer);
}

// Forgetting the last patch time also lets the next transfer of this key show its first report at
// once.
void OfflineDownloadsNotifier::_forgetPatches(const QString &innerKey)
{
    if (auto timer = m_patchTimers.take(innerKey))
        m_clock->cancel(timer);
    m_pendingPatches.remove(innerKey);
    m_lastPatchMs.remove(innerKey);
}

// Progress that was not yet written is dropped with the timers. The outcome of a transfer is
// stored by its own flow and does not depend on them.
void OfflineDownloadsNotifier::_cancelAllTimers()
{
    for (const Clock::TimerId timer : std::as_const(m_flushTimers))
        m_clock->cancel(timer);
    for (const Clock::TimerId timer : std::as_const(m_patchTimers))
        m_clock->cancel(timer);
    m_flushTimers.clear();
    m_patchTimers.clear();
    m_pendingPatches.clear();
    m_lastPatchMs.clear();
}

// The title is percent-encoded so that it cannot break the query: "A & B" becomes "A%20%26%20B".
// The extension comes from the file's suffix, with "mp4" for a file that has none or an unsuitable
// one.
QString OfflineDownloadsNotifier::offlinePlayerLocation(const OfflinePlaybackArgs &args)
{
    static const QByteArray kKept = QByteArrayLiteral("!*'()");
    const QString suffix = QFileInfo(args.localPath()).suffix();
    const QString ext = suffix.isEmpty() ? QStringLiteral("mp4") : safeContainerExtension(suffix);
    const QString poster = args.poster() && !args.poster()->isEmpty()
        ? QString::fromLatin1(QUrl::toPercentEncoding(*args.poster(), kKept))
        : QString();
    // The texts go into one `arg` call, which replaces the markers in a single pass. Chained calls
    // would take the "%20" of an encoded title for another marker.
    return QStringLiteral("/player/%1/%2?ext=%3&title=%4&poster=%5&resume=%6")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(args.type(), kKept)), QString::number(args.streamId()), ext,
            QString::fromLatin1(QUrl::toPercentEncoding(args.title(), kKept)), poster,
            QString::number(args.resumeMs()));
}

// The arguments travel along as a QVariant because the location does not hold all of them: of the
// local path it has just the extension. An empty `navigate` does nothing.
void OfflineDownloadsNotifier::pushOfflinePlayer(const OfflinePlaybackArgs &args, const Navigate &navigate) const
{
    if (navigate)
        navigate(offlinePlayerLocation(args), QVariant::fromValue(args));
}

// The scope becomes the QObject parent, so the notifier is deleted together with it and callers
// must not delete it.
OfflineDownloadsNotifier *offlineDownloadsProvider(Scope &scope)
{
    return scope.get<OfflineDownloadsNotifier>(QStringLiteral("offlineDownloadsProvider"), [](Scope &owner) {
        return new OfflineDownloadsNotifier(
            owner, Clock::system(), OfflineDownloadsNotifier::Transfers::network(), &owner);
    });
}

} // namespace orvanel
