/*
 * Moves favourites, watch history and preferences between local profiles and the account profiles
 * they are linked to. Pushes for the open profile share a running upload instead of starting a
 * second one, and signatures of the last content sent let unchanged history and preferences be
 * skipped. A failed push marks the profile dirty, and flushDirtyProfiles later uploads a whole
 * snapshot of marked profiles that are still linked. Pulls and merges fetch the account's state
 * first and then apply it inside the profile's storage scope. Members may be gone after a
 * suspension, hence the QPointer checks.
 */
#include "core/backend/remote_sync_service.h"

#include "core/backend/backend_providers.h"
#include "core/preferences/preference_sync_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/account_snapshots.h"
#include "core/storage/profile_target.h"
#include "core/utils/provider.h"

#include <QPointer>

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcSync, "orvanel.sync", QtInfoMsg)

namespace {

ProfileTarget targetOf(LocalStorage &storage, const ProfileStorage &view)
{
    return ProfileTarget(storage, view);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Coalesced uploads

CoalescedUpload::CoalescedUpload(QString failureLine, Upload upload)
    : m_failureLine(std::move(failureLine)), m_upload(std::move(upload))
{
}

// Starts the upload, or joins the running one and asks for a repeat. Three calls during one upload
// set the same flag, so they cause one further upload, not three, and all of them wait until that
// repeat has ended.
QCoro::Task<> CoalescedUpload::request()
{
    if (m_flight.inFlight()) {
        // The running sequence uploads once more after its current upload.
        m_again = true;
        auto join = m_flight.run({});
        co_await std::move(join);
        co_return;
    }
    // Named before the co_await: a std::function made inside its operand is destroyed twice.
    SingleFlight<void>::Factory start = [this] { return drain(); };
    auto run = m_flight.run(std::move(start));
    co_await std::move(run);
}

// Runs uploads until no repeat is wanted. Failures are logged and not rethrown, so awaiting
// request() does not tell a caller whether the upload succeeded.
QCoro::Task<> CoalescedUpload::drain()
{
    std::exception_ptr failure;
    try {
        do {
            // Cleared before the upload starts: a request arriving during it sets the flag again
            // and the loop goes round. Clearing it afterwards would lose that request and leave
            // its change unsent.
            m_again = false;
            auto upload = m_upload();
            co_await std::move(upload);
        } while (m_again);
    } catch (...) {
        failure = std::current_exception();
    }
    m_again = false;
    if (failure)
        qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ") + m_failureLine + exceptionText(failure);
}

// ---------------------------------------------------------------------------------------------
// Service

OrvanelRemoteSyncService::OrvanelRemoteSyncService(
    LocalStorage &storage, OrvanelBackendClient &client, QObject *parent, Clock &clock)
    : RemoteSyncPushService(parent),
      m_storage(storage),
      m_client(client),
      m_clock(clock),
      m_preferencesPush(QStringLiteral("pushPreferencesForActiveProfile failed: "),
          [this] { return uploadForActiveProfile(&OrvanelRemoteSyncService::sendChangedPreferences); }),
      m_favoritesPush(QStringLiteral("pushFavoritesForActiveProfile failed: "),
          [this] { return uploadForActiveProfile(&OrvanelRemoteSyncService::sendFavorites); })
{
}

void OrvanelRemoteSyncService::syncLog(const QString &line)
{
    qCInfo(lcSync).noquote() << QStringLiteral("[Sync] ") + line;
}

// An empty account id counts as no link. Callers dereference remoteId after this test, so it has
// to come first.
bool OrvanelRemoteSyncService::isLinked(const ViewerProfile &profile)
{
    return profile.remoteId && !profile.remoteId->isEmpty();
}

bool OrvanelRemoteSyncService::hasSession() const
{
    return m_storage.getBackendSession().has_value();
}

std::optional<ViewerProfile> OrvanelRemoteSyncService::linkedActiveProfile() const
{
    std::optional<ViewerProfile> profile = m_storage.getActiveViewerProfile();
    if (!profile || !isLinked(*profile))
        return std::nullopt;
    return profile;
}

// Reads the open scope anew on each call, so an answer obtained before a co_await may no longer
// hold after it.
bool OrvanelRemoteSyncService::isActive(const QString &localId) const
{
    const std::optional<QString> &open = m_storage.activeProfileScope();
    return open && !open->isEmpty() && *open == localId;
}

// Runs on failure paths, so its own failure is logged and swallowed rather than hiding the first
// one. The id is taken by value because the coroutine's frame must own it across the suspension.
QCoro::Task<> OrvanelRemoteSyncService::markDirtyQuietly(QString localId)
{
    std::exception_ptr failure;
    try {
        auto mark = m_storage.markRemoteProfileDirty(localId);
        co_await std::move(mark);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        syncLog(
            QStringLiteral("could not mark profile ") + localId + QStringLiteral(" dirty: ") + exceptionText(failure));
}

// Builds a text that is equal for equal histories whatever their order, by sorting on type and
// then item id. Type, id, position and duration are the fields that take part.
QString OrvanelRemoteSyncService::_historySignature(const QList<BackendHistoryEntry> &entries)
{
    QList<const BackendHistoryEntry *> sorted;
    sorted.reserve(entries.size());
    for (const BackendHistoryEntry &entry : entries)
        sorted.append(&entry);
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(sorted.begin(), sorted.end(), [](const BackendHistoryEntry *a, const BackendHistoryEntry *b) {
        if (a->type != b->type)
            return a->type < b->type;
        return a->itemId < b->itemId;
    });
    QString out;
    for (const BackendHistoryEntry *entry : sorted) {
        out += entry->type;
        // The separators keep neighbouring fields apart: position 1 with duration 23 and position
        // 12 with duration 3 would otherwise both read "123". U+0001 closes each entry in the same
        // way.
        out += QChar(0x0000);
        out += entry->itemId;
        out += QChar(0x0000);
        out += QString::number(entry->positionSeconds);
        out += QChar(0x0000);
        out += QString::number(entry->durationSeconds);
        out += QChar(0x0001);
    }
    return out;
}

// Works like _historySignature, with the key as the sort order, so the same keys and values listed
// differently give the same text.
QString OrvanelRemoteSyncService::_preferencesSignature(const QList<BackendPreference> &preferences)
{
    QList<const BackendPreference *> sorted;
    sorted.reserve(preferences.size());
    for (const BackendPreference &preference : preferences)
        sorted.append(&preference);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const BackendPreference *a, const BackendPreference *b) { return a->key < b->key; });
    QString out;
    for (const BackendPreference *preference : sorted) {
        out += preference->key;
        out += QChar(0x0000);
        out += preference->value;
        out += QChar(0x0001);
    }
    return out;
}

// --- Uploads of the open profile ---

QCoro::Task<> OrvanelRemoteSyncService::pushHistoryForActiveProfile(bool includePreferences)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    // Unlike CoalescedUpload, joining asks for no repeat. The running push was started with its
    // own includePreferences, so a caller who wants preferences pushes them separately once it has
    // ended.
    if (m_historyPush.inFlight()) {
        auto join = m_historyPush.run({});
        co_await std::move(join);
        if (includePreferences && self)
            co_await pushPreferencesForActiveProfile();
        co_return;
    }
    SingleFlight<void>::Factory start
        = [this, includePreferences] { return _pushHistoryForActiveProfile(includePreferences); };
    auto run = m_historyPush.run(std::move(start));
    co_await std::move(run);
}

QCoro::Task<> OrvanelRemoteSyncService::_pushHistoryForActiveProfile(bool includePreferences)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    const std::optional<ViewerProfile> profile = linkedActiveProfile();
    if (!profile)
        co_return;
    const QString localId = profile->id;
    // The linked profile is looked up before the session so that a push made while signed out
    // still leaves a dirty mark for a later flush.
    if (!hasSession()) {
        co_await markDirtyQuietly(localId);
        co_return;
    }
    std::exception_ptr failure;
    try {
        // Bound to the profile open now: a switch during the upload changes nothing here.
        const AccountSnapshots snapshots(targetOf(m_storage, m_storage.forProfile(localId)), m_clock);
        const QList<BackendHistoryEntry> history = snapshots.getBackendHistorySnapshot();
        const QString signature = _historySignature(history);
        const auto known = m_historySignatures.constFind(localId);
        // With no signature noted for the profile, the history is sent; an equal signature skips
        // the request but not the preferences below.
        if (known == m_historySignatures.constEnd() || *known != signature) {
            auto put = m_client.putHistory(*profile->remoteId, history);
            co_await std::move(put);
            if (!self)
                co_return;
            // Noted only after the account accepted the upload, so a failed one is sent again. The
            // signature belongs to the list that was sent; history recorded during the request
            // gives a different one next time.
            m_historySignatures.insert(localId, signature);
        }
        if (includePreferences) {
            auto preferences = pushPreferencesForActiveProfile();
            co_await std::move(preferences);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    syncLog(QStringLiteral("pushHistoryForActiveProfile failed \u2014 marked dirty: ") + exceptionText(failure));
    co_await markDirtyQuietly(localId);
}

QCoro::Task<> OrvanelRemoteSyncService::pushPreferencesForActiveProfile()
{
    return m_preferencesPush.request();
}

// Resolves the open profile when the upload starts, not when it was requested, so a repeat after a
// profile switch serves the profile open by then. A failure becomes a dirty mark and does not
// reach CoalescedUpload; without a session nothing is marked.
QCoro::Task<> OrvanelRemoteSyncService::uploadForActiveProfile(ProfileUpload upload)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    if (!hasSession())
        co_return;
    const std::optional<ViewerProfile> profile = linkedActiveProfile();
    if (!profile)
        co_return;
    const QString localId = profile->id;
    bool failed = false;
    try {
        auto send = (this->*upload)(m_storage.forProfile(localId), *profile->remoteId);
        co_await std::move(send);
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        co_await markDirtyQuietly(localId);
}

QCoro::Task<> OrvanelRemoteSyncService::sendChangedPreferences(ProfileStorage view, QString remoteId)
{
    return sendPreferences(std::move(view), std::move(remoteId), /*onlyWhenChanged=*/true);
}

// Sends the preference snapshot and then records that it was sent. With onlyWhenChanged a matching
// signature ends the call early; whole snapshots and clearing pass false and always send.
QCoro::Task<> OrvanelRemoteSyncService::sendPreferences(ProfileStorage view, QString remoteId, bool onlyWhenChanged)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    // The view must belong to a profile, since its optional id is dereferenced unchecked.
    const QString localId = *view.profileId();
    const PreferenceSyncState state(targetOf(m_storage, view), m_clock);
    const QList<BackendPreference> preferences = state.getBackendPreferencesSnapshot();
    // What the history metadata sent says, read with it: a pull tells by it this device's own
    // words of an older watch from the metadata of the account's record.
    const AccountSnapshots snapshots(targetOf(m_storage, view), m_clock);
    SentHistoryMetadata said = snapshots.historyMetadataSaid();
    const QString signature = _preferencesSignature(preferences);
    if (onlyWhenChanged) {
        const auto known = m_preferenceSignatures.constFind(localId);
        if (known != m_preferenceSignatures.constEnd() && *known == signature)
            co_return;
        co_await state.refreshPendingPreferenceChanges();
    }
    co_await m_client.putPreferences(remoteId, preferences);
    co_await snapshots.rememberSentHistoryMetadata(std::move(said));
    // Receives the very list that was sent, not a fresh snapshot, so a preference changed during
    // the request is not passed off as synced. An upload that throws skips this step and the
    // signature.
    co_await state.markPreferencesSynced(preferences);
    if (self)
        m_preferenceSignatures.insert(localId, signature);
}

QCoro::Task<> OrvanelRemoteSyncService::pushFavoritesForActiveProfile()
{
    return m_favoritesPush.request();
}

// Keeps no signature, so each favourites push sends the full list even when nothing changed.
QCoro::Task<> OrvanelRemoteSyncService::sendFavorites(ProfileStorage view, QString remoteId)
{
    // Read when this upload starts, so a repeat sends the latest list.
    const AccountSnapshots snapshots(targetOf(m_storage, view), m_clock);
    const QList<BackendFavorite> favorites = snapshots.getBackendFavoritesSnapshot();
    co_await m_client.putFavorites(remoteId, favorites);
}

// --- Whole-profile exchanges ---

QCoro::Task<std::optional<BackendSyncState>> OrvanelRemoteSyncService::fetchSyncState(ViewerProfile profile)
{
    // An empty result stands for "no exchange possible" and makes both pull and merge stop before
    // touching local data; a failed request throws instead.
    if (!hasSession() || !isLinked(profile))
        co_return std::nullopt;
    co_return co_await m_client.getSync(*profile.remoteId);
}

QCoro::Task<> OrvanelRemoteSyncService::pullProfileState(ViewerProfile profile)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    const std::optional<BackendSyncState> state = co_await fetchSyncState(profile);
    if (!state || !self)
        co_return;
    // applySyncState takes the state by value, so its coroutine frame holds a copy that does not
    // depend on this lambda's lifetime.
    auto apply = m_storage.withProfileScope(
        profile.id, [this, state](ProfileStorage view) { return applySyncState(view, *state); });
    const QSet<QString> keptLocal = co_await std::move(apply);
    // Preferences whose local value was kept still have to reach the account. The push works on
    // the open profile, so it is skipped when another one has been opened meanwhile.
    if (self && !keptLocal.isEmpty() && isActive(profile.id))
        co_await pushPreferencesForActiveProfile();
}

// Takes over the account's state: favourites are replaced, history is upserted and preferences are
// applied. Returns the set of preferences kept local, which pullProfileState uses to decide on a
// push back.
QCoro::Task<QSet<QString>> OrvanelRemoteSyncService::applySyncState(ProfileStorage view, BackendSyncState state)
{
    const ProfileTarget target = targetOf(m_storage, view);
    const AccountSnapshots snapshots(target, m_clock);
    co_await snapshots.replaceFavoritesFromBackend(state.favorites);
    co_await snapshots.upsertHistoryFromBackend(state.history, state.preferences);
    const PreferenceSyncState preferences(target, m_clock);
    co_return co_await preferences.applyBackendPreferences(state.preferences);
}

// The gentler counterpart of pullProfileState, meant to run before a snapshot upload: favourites
// are merged rather than replaced, and the account's preferences are not applied, so local
// settings stay.
QCoro::Task<> OrvanelRemoteSyncService::mergeProfileStateBeforePush(ViewerProfile profile)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    const std::optional<BackendSyncState> state = co_await fetchSyncState(profile);
    if (!state || !self)
        co_return;
    auto merge = m_storage.withProfileScope(
        profile.id, [this, state](ProfileStorage view) { return mergeSyncState(view, *state); });
    co_await std::move(merge);
}

QCoro::Task<> OrvanelRemoteSyncService::mergeSyncState(ProfileStorage view, BackendSyncState state)
{
    const AccountSnapshots snapshots(targetOf(m_storage, view), m_clock);
    co_await snapshots.mergeFavoritesFromBackend(state.favorites);
    co_await snapshots.upsertHistoryFromBackend(state.history, state.preferences);
}

// Uploads everything the profile holds. In contrast to the pushes for the open profile, a failure
// is passed on to the caller after the profile has been marked dirty.
QCoro::Task<> OrvanelRemoteSyncService::pushProfileSnapshot(ViewerProfile profile)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    if (!hasSession() || !isLinked(profile))
        co_return;
    const QString remoteId = *profile.remoteId;
    std::exception_ptr failure;
    try {
        auto upload = m_storage.withProfileScope(
            profile.id, [this, remoteId](ProfileStorage view) { return uploadSnapshot(view, remoteId); });
        co_await std::move(upload);
        // Reached only when all three parts were uploaded; a failure halfway keeps the whole
        // profile due for another attempt.
        auto clear = m_storage.clearRemoteProfileDirty(profile.id);
        co_await std::move(clear);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (self)
        co_await markDirtyQuietly(profile.id);
    std::rethrow_exception(failure);
}

QCoro::Task<> OrvanelRemoteSyncService::uploadSnapshot(ProfileStorage view, QString remoteId)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    const QString localId = *view.profileId();
    co_await sendFavorites(view, remoteId);
    const AccountSnapshots snapshots(targetOf(m_storage, view), m_clock);
    const QList<BackendHistoryEntry> history = snapshots.getBackendHistorySnapshot();
    co_await m_client.putHistory(remoteId, history);
    if (!self)
        co_return;
    // Noting what was just sent lets the next ordinary history push skip an identical list.
    m_historySignatures.insert(localId, _historySignature(history));
    co_await sendPreferences(view, remoteId, /*onlyWhenChanged=*/false);
}

QCoro::Task<> OrvanelRemoteSyncService::flushDirtyProfiles()
{
    QPointer<OrvanelRemoteSyncService> self(this);
    if (!hasSession())
        co_return;
    // Works on a copy of the ids, because marks are cleared in storage while the loop runs.
    QStringList dirty = m_storage.getDirtyRemoteProfileIds().values();
    // The set is stored sorted; keep that order.
    std::sort(dirty.begin(), dirty.end());
    for (const QString &id : dirty) {
        if (!self)
            co_return;
        const std::optional<ViewerProfile> profile = m_storage.getViewerProfile(id);
        // A profile that was removed or is no longer linked has nowhere to upload to, so its mark
        // is dropped; otherwise each flush would meet it again.
        if (!profile || !isLinked(*profile)) {
            co_await m_storage.clearRemoteProfileDirty(id);
            continue;
        }
        // A failure here leaves the loop, and the profiles not yet reached keep their marks for
        // the next flush.
        co_await pushProfileSnapshot(*profile);
    }
}

// ---------------------------------------------------------------------------------------------
// Provider

OrvanelRemoteSyncService *installOrvanelRemoteSyncService(Scope &scope)
{
    // Makes repeated calls return the same service. qobject_cast gives null both for no service
    // and for one of another type, so in either case a new one is installed.
    if (auto *existing = qobject_cast<OrvanelRemoteSyncService *>(orvanelRemoteSyncServiceProvider(scope)))
        return existing;
    auto *service = new OrvanelRemoteSyncService(*localStorageProvider(scope), *orvanelBackendClientProvider(scope));
    installRemoteSyncService(scope, service);
    return service;
}

} // namespace orvanel
