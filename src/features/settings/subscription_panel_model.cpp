/*
 * Shows the profile's playlist, refresh and frequency state and turns the panel's buttons into
 * calls on the scope's providers. Only the services, the router and the two removal flags are kept
 * here; the rest is read from the providers on request, and their change signals are passed on so
 * that QML reads again. Removal runs from removePlaylist through answerRemoval to
 * _removeConfirmed, which deletes remotely, then locally, then renews the providers that depend on
 * the playlist. Steps that wait are detached coroutines which watch the panel, and where needed
 * the scope, through QPointer.
 */
#include "subscription_panel_model.h"

#include "settings_services.h"
#include "settings_style.h"

#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/refresh/playlist_refresh_labels.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"
#include "shared/utils/external_player.h"

#include <QCoreApplication>
#include <QQuickItem>

namespace orvanel {

// The position in this list is the dropdown's index: frequencyLabels() follows it,
// frequencyIndex() returns it and setFrequency() takes it. A new frequency must be added here and
// in the label switch.
const QList<PlaylistRefreshFrequency> &_playlistRefreshFrequencies()
{
    static const QList<PlaylistRefreshFrequency> list {PlaylistRefreshFrequency::manualOnly,
        PlaylistRefreshFrequency::everyOpen, PlaylistRefreshFrequency::daily, PlaylistRefreshFrequency::weekly,
        PlaylistRefreshFrequency::monthly};
    return list;
}

QString _playlistRefreshFrequencyLabel(PlaylistRefreshFrequency frequency)
{
    switch (frequency) {
    case PlaylistRefreshFrequency::manualOnly:
        return QCoreApplication::translate("SubscriptionPanel", "Manual only");
    case PlaylistRefreshFrequency::everyOpen:
        return QCoreApplication::translate("SubscriptionPanel", "Every opening");
    case PlaylistRefreshFrequency::daily:
        // The suffix is a translation key of its own and carries the leading space, so
        // translations must keep that space.
        return QCoreApplication::translate("SubscriptionPanel", "Once per day")
            + QCoreApplication::translate("SubscriptionPanel", " (recommended)");
    case PlaylistRefreshFrequency::weekly:
        return QCoreApplication::translate("SubscriptionPanel", "Once per week");
    case PlaylistRefreshFrequency::monthly:
        return QCoreApplication::translate("SubscriptionPanel", "Once per month");
    }
    return {};
}

double _refreshBarValue(double progress)
{
    // 0 counts as no known progress: 0 and -0.2 give -1, 0.4 stays 0.4 and 1.3 becomes 1. NaN
    // fails the comparison and gives -1 as well.
    return progress > 0 ? qBound(0.0, progress, 1.0) : -1;
}

QString _playlistLastRefreshText(const std::optional<QDateTime> &time, const QLocale &locale)
{
    if (!time || !time->isValid())
        return QCoreApplication::translate("SubscriptionPanel", "Last refresh: never");
    // Converted before date and time are taken apart, since the day can change: 23:30 UTC is 01:30
    // of the next day at UTC+2.
    const QDateTime local = time->toLocalTime();
    // The medium date: abbreviated weekday, abbreviated month and day, no year.
    QString dateFormat;
    switch (locale.language()) {
    case QLocale::French:
        dateFormat = QStringLiteral("ddd d MMM");
        break;
    case QLocale::Spanish:
        dateFormat = QStringLiteral("ddd, d MMM");
        break;
    default:
        dateFormat = QStringLiteral("ddd, MMM d");
        break;
    }
    // 14:05 reads "2:05 PM" in English and "14:05" in the other languages.
    const QString timeFormat
        = locale.language() == QLocale::English ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm");
    return QCoreApplication::translate("SubscriptionPanel", "Last refresh: ")
        + locale.toString(local.date(), dateFormat) + QLatin1Char(' ') + locale.toString(local.time(), timeFormat);
}

SubscriptionPanelModel::SubscriptionPanelModel(QObject *parent) : QObject(parent)
{
    // The labels, the last refresh text and the progress text are translated when read. Each hangs
    // on a different notify signal, so a language change has to send all three.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT frequencyChanged();
        Q_EMIT refreshChanged();
    });
}

void SubscriptionPanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    // Disconnected first, or the previous scope's providers would still drive this panel.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        m_connections << connect(
            credentialProvider(scope), &CredentialNotifier::changed, this, &SubscriptionPanelModel::credentialChanged);
        m_connections << connect(playlistBackgroundRefreshProvider(scope),
            &PlaylistBackgroundRefreshNotifier::stateChanged, this, &SubscriptionPanelModel::refreshChanged);
        m_connections << connect(playlistRefreshFrequencyProvider(scope), &StateNotifier::changed, this,
            &SubscriptionPanelModel::frequencyChanged);
        // The last refresh text shares frequencyChanged with the index, so both notifiers lead to
        // the same signal.
        m_connections << connect(playlistLastSuccessfulRefreshProvider(scope), &StateNotifier::changed, this,
            &SubscriptionPanelModel::frequencyChanged);
    }
    // Sent for null services too: the getters then answer no credential, indeterminate progress,
    // index -1 and "never", and QML has to pick that up.
    Q_EMIT credentialChanged();
    Q_EMIT refreshChanged();
    Q_EMIT frequencyChanged();
}

void SubscriptionPanelModel::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT routerChanged();
}

bool SubscriptionPanelModel::hasCredential() const
{
    return m_services && credentialProvider(m_services->scope())->hasCredential();
}

bool SubscriptionPanelModel::refreshing() const
{
    return m_services && playlistBackgroundRefreshProvider(m_services->scope())->isRefreshing();
}

double SubscriptionPanelModel::progress() const
{
    if (!m_services)
        return -1;
    return _refreshBarValue(playlistBackgroundRefreshProvider(m_services->scope())->progress());
}

QString SubscriptionPanelModel::progressText() const
{
    // Without services, or while the refresh has no label, the general text is shown.
    const QString label = m_services ? playlistBackgroundRefreshProvider(m_services->scope())->label() : QString();
    return label.isEmpty() ? tr("Refreshing playlist") : localizedPlaylistRefreshLabel(label);
}

QStringList SubscriptionPanelModel::frequencyLabels() const
{
    QStringList labels;
    for (PlaylistRefreshFrequency f : _playlistRefreshFrequencies())
        labels << _playlistRefreshFrequencyLabel(f);
    return labels;
}

int SubscriptionPanelModel::frequencyIndex() const
{
    if (!m_services)
        return -1;
    // A stored value that is not in the list gives -1, the same answer as without services.
    return _playlistRefreshFrequencies().indexOf(playlistRefreshFrequencyProvider(m_services->scope())->state());
}

QString SubscriptionPanelModel::lastRefreshText() const
{
    const std::optional<QDateTime> last
        = m_services ? playlistLastSuccessfulRefreshProvider(m_services->scope())->state() : std::nullopt;
    return _playlistLastRefreshText(last, AppLocalizations::of()->locale());
}

// Built from the current credential and live format at each call. Without services or a credential
// it is empty, which _copyUrl() takes as nothing to copy.
QString SubscriptionPanelModel::m3uUrl() const
{
    if (!m_services)
        return {};
    const auto &credential = credentialProvider(m_services->scope())->state();
    if (!credential)
        return {};
    return credential->m3uPlusPlaylistUrl(defaultLiveStreamExtProvider(m_services->scope())->state());
}

QString SubscriptionPanelModel::playerApiUrl() const
{
    if (!m_services)
        return {};
    const auto &credential = credentialProvider(m_services->scope())->state();
    return credential ? credential->playerApiUrl() : QString();
}

void SubscriptionPanelModel::_copyUrl(const QString &label, const QString &url)
{
    if (!m_services || url.isEmpty())
        return;
    m_services->clipboardWriter().setText(url);
    // The message names the link but does not show the address itself.
    settingsSnack(this, label + tr(" copied"));
}

void SubscriptionPanelModel::copyM3uUrl()
{
    _copyUrl(tr("Playlist URL"), m3uUrl());
}

void SubscriptionPanelModel::copyPlayerApiUrl()
{
    _copyUrl(tr("Player API URL"), playerApiUrl());
}

void SubscriptionPanelModel::setRemoving(bool removing)
{
    if (m_removing == removing)
        return;
    m_removing = removing;
    Q_EMIT removingChanged();
}

void SubscriptionPanelModel::removePlaylist()
{
    // A second press while the question is open or a removal runs changes nothing.
    if (m_removing || m_confirming)
        return;
    m_confirming = true;
    Q_EMIT removingChanged();
}

void SubscriptionPanelModel::answerRemoval(bool confirmed)
{
    if (!m_confirming)
        return;
    // Lowered before the removal starts, so a second answer to the same question stops at the
    // check above.
    m_confirming = false;
    Q_EMIT removingChanged();
    if (confirmed && !m_removing)
        runDetached(_removeConfirmed(), QStringLiteral("settings_remove_playlist"));
}

// Needs m_services to be set; both callers check it first. Without a chosen profile id, the
// storage's own active profile is used instead.
std::optional<ViewerProfile> SubscriptionPanelModel::activeProfile() const
{
    Scope &scope = m_services->scope();
    const LocalStorage &storage = *localStorageProvider(scope);
    const std::optional<QString> id = activeProfileIdProvider(scope)->state();
    return id ? storage.getViewerProfile(*id) : storage.getActiveViewerProfile();
}

QCoro::Task<> SubscriptionPanelModel::_removeConfirmed()
{
    if (!m_services || m_removing)
        co_return;
    // Panel and scope are watched separately: once begun, the removal goes on after the panel is
    // closed, as long as the scope lives. Only the messages and the flag need the panel.
    QPointer<SubscriptionPanelModel> self(this);
    QPointer<Scope> scope(&m_services->scope());
    setRemoving(true);
    try {
        // A run still downloading this playlist would write its files, caches and signature
        // again after they were deleted: stop it first (a cancelled run writes nothing).
        playlistBackgroundRefreshProvider(*scope)->cancel();
        // Read before the waits, because the user may switch profiles while the removal runs; the
        // comparison further down must use the id that was active at the start.
        const std::optional<QString> activeId = activeProfileIdProvider(*scope)->state();
        const std::optional<ViewerProfile> profile = activeProfile();
        // Thrown so that a missing profile takes the same way as other failures: the message in
        // the catch block, then the flag lowered.
        if (!profile)
            throw AppException(tr("No playlist configured for this profile"));
        // The remote credentials go first: if that fails, the exception skips the local deletion
        // and the playlist stays usable on this device.
        auto remote = installOrvanelRemoteSyncService(*scope)->removeRemoteCredentialsForProfile(*profile);
        co_await std::move(remote);
        if (!scope)
            co_return;
        // Named, not a temporary: the deletion waits, and it reads the state after each wait.
        PlaylistState state(*localStorageProvider(*scope));
        auto local = state.deletePlaylistForProfile(profile->id);
        co_await std::move(local);
        if (!scope)
            co_return;
        // The credential is cleared only when the deleted playlist belongs to the chosen profile.
        // With no id chosen, the profile came from storage and the credential is left as it is.
        if (activeId && profile->id == *activeId)
            credentialProvider(*scope)->set(std::nullopt);
        // Must follow the deletion: providers read again before it could take up the old playlist
        // once more.
        invalidateXtreamPlaylistWidgetProviders(*scope);
        viewerProfilesProvider(*scope)->refresh();
        playlistRefreshFrequencyProvider(*scope)->invalidate();
        playlistLastSuccessfulRefreshProvider(*scope)->invalidate();
        // Refreshing is not blocked during a removal, so a run may have started while the
        // deletions waited; this stops it.
        playlistBackgroundRefreshProvider(*scope)->cancel();
        if (self)
            settingsSnack(self.data(), tr("Playlist removed from this profile"));
    } catch (...) {
        // With the panel closed there is nobody to tell, and the error ends here.
        if (self) {
            // The error's own message, scrubbed: never a raw network error with a URL in it.
            QString message = scrubSensitiveText(exceptionText(std::current_exception()));
            message.remove(QStringLiteral("Exception: "));
            settingsSnack(self.data(), tr("Could not remove playlist: ") + message);
        }
    }
    if (self)
        self->setRemoving(false);
}

void SubscriptionPanelModel::refreshNow()
{
    if (!m_services)
        return;
    PlaylistBackgroundRefreshNotifier *refresh = playlistBackgroundRefreshProvider(m_services->scope());
    // A running refresh is left to finish rather than started again.
    if (refresh->isRefreshing())
        return;
    refresh->startDetached(true, 0);
}

void SubscriptionPanelModel::cancelRefresh()
{
    if (m_services)
        playlistBackgroundRefreshProvider(m_services->scope())->cancel();
}

void SubscriptionPanelModel::setFrequency(int index)
{
    // A dropdown without a selection may send -1; this check also keeps at() within the list.
    if (index < 0 || index >= _playlistRefreshFrequencies().size())
        return;
    runDetached(_setFrequency(_playlistRefreshFrequencies().at(index)), QStringLiteral("settings_refresh_frequency"));
}

QCoro::Task<> SubscriptionPanelModel::_setFrequency(PlaylistRefreshFrequency frequency)
{
    if (!m_services)
        co_return;
    QPointer<SubscriptionPanelModel> self(this);
    try {
        auto store = playlistRefreshFrequencyProvider(m_services->scope())->setFrequency(frequency);
        co_await std::move(store);
    } catch (const std::exception &) {
        // The dropdown keeps showing the stored value; no message.
        if (self)
            Q_EMIT self->frequencyChanged();
        // Leaves before "Saved" is posted, since nothing was stored.
        co_return;
    }
    if (self)
        settingsSnack(self.data(), tr("Saved"));
}

void SubscriptionPanelModel::editPlaylist(QQuickItem *context)
{
    if (!m_services)
        return;
    runDetached(m_services->showPlaylistDialog(context, std::nullopt), QStringLiteral("settings_edit_playlist"));
}

void SubscriptionPanelModel::addPlaylist(QQuickItem *context)
{
    runDetached(_addPlaylist(context), QStringLiteral("settings_add_playlist"));
}

QCoro::Task<> SubscriptionPanelModel::_addPlaylist(QQuickItem *context)
{
    if (!m_services)
        co_return;
    QPointer<SubscriptionPanelModel> self(this);
    QPointer<Scope> scope(&m_services->scope());
    // Taken before the first wait, while m_services is known to be set.
    const std::optional<ViewerProfile> profile = activeProfile();
    // Only a profile with a non-empty remote id gets the dialog here; without a profile or such an
    // id the user is sent to the profile settings instead.
    if (profile && profile->remoteId && !profile->remoteId->isEmpty()) {
        auto dialog = m_services->showPlaylistDialog(context, profile);
        co_await std::move(dialog);
        // The profiles are read again however the dialog ended, because its result is not looked
        // at here.
        if (self && scope)
            viewerProfilesProvider(*scope)->refresh();
        co_return;
    }
    // This path has not waited, so the members can be used without checking self.
    if (m_router)
        m_router->push(routes::profilesSettings);
}

} // namespace orvanel
