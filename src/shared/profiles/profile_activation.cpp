/*
 * Opens a viewer profile: makes it the active one, settles which playlist it has, confirms the
 * session and starts the background work. A local playlist is used at once; without one, the
 * account's is loaded first if the profile is marked as having one. The opening ends early with
 * false when there is no session, the profile is not linked, the load fails for a reason other
 * than an unreadable playlist, or the host is gone. The expiry warning and the account sync run
 * detached, so the move to the home page does not wait for them.
 */
#include "profile_activation.h"

#include "profile_flow_host.h"
#include "profile_flow_services.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_keepalive_service.h"
#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_provider_invalidation.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "l10n/error_texts.h"
#include "l10n/translate_in.h"
#include "shared/router/app_router.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/card_generation.h"

#include <QLocale>
#include <QSet>

namespace orvanel {
namespace {

// The account answered with no playlist for a profile that should have one.
class NoRemotePlaylistError : public AppException {
public:
    using AppException::AppException;
};

// Process-wide for the run: profiles already warned, and profiles whose lookup is under way.
QSet<QString> &_subscriptionWarningProfilesShown()
{
    static QSet<QString> ids;
    return ids;
}

QSet<QString> &_subscriptionWarningProfilesInFlight()
{
    static QSet<QString> ids;
    return ids;
}

constexpr const char *kContext = "ProfileActivation";

// Matches on the prefix, so both "fr" and "fr_CA" count as French.
bool isFrench(const QString &language)
{
    return language.startsWith(u"fr");
}

bool isSpanish(const QString &language)
{
    return language.startsWith(u"es");
}

QString tl(const QString &language, const char *source)
{
    return translateIn(language, kContext, source);
}

// A date that ends in an abbreviation ("janv.") already closes the sentence.
QString endedOnce(QString sentence)
{
    // If the date ends in "janv." and the sentence adds its own full stop, the result "janv.."
    // loses one of the two.
    if (sentence.endsWith(QLatin1String("..")))
        sentence.chop(1);
    return sentence;
}

// Without a snack host the message is dropped silently.
void _showProfileSnack(ProfileFlowHost &host, const QString &message, const QString &actionLabel = {},
    std::function<void()> onAction = {}, int durationMs = 0)
{
    if (AppSnackHost *snacks = host.snackHost())
        snacks->showActionSnack({message, actionLabel, std::move(onAction), durationMs});
}

} // namespace

ProfileActivationTexts profileActivationTexts(const QString &language)
{
    return {tl(language,
                QT_TRANSLATE_NOOP("ProfileActivation", "This profile is not linked to your OrvanelTV account yet.")),
        tl(language, QT_TRANSLATE_NOOP("ProfileActivation", "Manage")),
        tl(language, QT_TRANSLATE_NOOP("ProfileActivation", "No playlist configured for this profile"))};
}

QString profileOpenFailedText(const QString &language, const QString &name, const QString &error)
{
    // Both values go in with one call: filled one after the other, a name containing "%2" would
    // receive the error text.
    return tl(language, QT_TRANSLATE_NOOP("ProfileActivation", "Could not open %1: %2")).arg(name, error);
}

// French and Spanish put the day before the month; every other language gets the US English order,
// month first.
QString subscriptionExpiryDateText(const QString &language, const QDate &date)
{
    // Written with fixed formats per language, so the text does not follow the system's locale.
    if (isFrench(language))
        return QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral("ddd d MMM"));
    if (isSpanish(language))
        return QLocale(QLocale::Spanish, QLocale::Spain).toString(date, QStringLiteral("ddd, d MMM"));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("ddd, MMM d"));
}

// The order of the tests picks the sentence: -1 gives the expired one, 0 the one for today, and 2
// reaches the plural form, which takes the number as its count.
QString subscriptionExpiryWarningText(const QString &language, qint64 days, const QDate &expiryDate)
{
    const QString date = subscriptionExpiryDateText(language, expiryDate);
    if (days < 0)
        return endedOnce(
            tl(language, QT_TRANSLATE_NOOP("ProfileActivation", "Your IPTV subscription expired on %1.")).arg(date));
    if (days == 0)
        return tl(
            language, QT_TRANSLATE_NOOP("ProfileActivation", "Heads up: your IPTV subscription expires today (%1)."))
            .arg(date);
    return translateIn(language, kContext,
        QT_TRANSLATE_N_NOOP("ProfileActivation", "Heads up: your IPTV subscription expires in %n day(s) (%1)."),
        static_cast<int>(days))
        .arg(date);
}

void sendKeepAlivePing(Scope &scope)
{
    // One health request: reading the provider the first time starts it with one.
    if (scope.contains(QStringLiteral("backendKeepAliveProvider")))
        runDetached(backendKeepAliveProvider(scope)->pingNow(), QStringLiteral("keepAlive"));
    else
        backendKeepAliveProvider(scope);
}

// Decides whether a failed load still opens the profile. True makes the caller delete the stored
// playlist and clear the profile's mark, so a passing failure such as a lost connection must give
// false.
bool _isInvalidRemotePlaylistError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CredentialFormatError &) {
        return true;
    } catch (const XtreamFormatError &) {
        return true;
    } catch (...) {
        // Covers errors that arrive as another type and can only be told by their text.
        return exceptionText(error).contains(QStringLiteral("Invalid Xtream URL"));
    }
}

// The host and the profile are taken by value because the coroutine uses them after its waits,
// when the caller's own may be gone.
QCoro::Task<bool> activateViewerProfileSession(
    std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile, bool navigateHome)
{
    Scope &scope = host->scope();
    const QString language = host->language();
    LocalStorage &storage = *localStorageProvider(scope);
    BackendSessionNotifier *session = backendSessionProvider(scope);

    if (!session->state()) {
        host->go(routes::account);
        co_return false;
    }

    sendKeepAlivePing(scope);

    // A missing id and an empty one both mean that the profile is not linked.
    if (profile.remoteId.value_or(QString()).isEmpty()) {
        const ProfileActivationTexts texts = profileActivationTexts(language);
        // The snack can outlast the page. A weak pointer keeps the button from holding the host
        // alive, and pressing it after the host is gone does nothing.
        std::weak_ptr<ProfileFlowHost> weakHost = host;
        _showProfileSnack(*host, texts.notLinked, texts.manage, [weakHost] {
            if (auto h = weakHost.lock())
                h->push(routes::profilesSettings);
        });
        co_return false;
    }

    OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(scope);
    CredentialNotifier *credentials = credentialProvider(scope);
    const bool remoteHasCredentials = profile.remoteHasCredentials;

    // Until the activation is over, no card opens: the views still hold the closed profile's.
    const CardSwitchGuard switching(scope);
    // The profile is active from here on, and the later returns with false do not switch back. It
    // must come before the credential and the invalidation below, so that what is read again
    // belongs to this profile.
    activeProfileIdProvider(scope)->activate(profile.id, storage);
    appSearchQueryProvider(scope)->clear();
    searchSessionActiveProvider(scope)->set(false);

    PlaylistState playlists(storage);
    // The account says there is no playlist, so a leftover local one is removed before the profile
    // opens.
    if (!remoteHasCredentials)
        co_await playlists.deletePlaylistForProfile(profile.id);

    // Stays empty when the account has no playlist; setting it then clears the credential of the
    // profile that was open before.
    const std::optional<Credential> local
        = remoteHasCredentials ? storage.getCredential(profile.id) : std::optional<Credential>();
    credentials->set(local);
    const bool localCredential = local.has_value();
    bool hasPlaylist = localCredential;
    invalidateProfileScopedContent(scope);

    // Only this case waits for the account. With a local credential the profile opens at once, and
    // _syncProfileStateAfterOpen() fetches the account's version later.
    if (remoteHasCredentials && !localCredential) {
        // The exception is kept and handled after the try because C++ does not allow co_await
        // inside a catch block, and the handling has to wait on storage.
        std::exception_ptr failure;
        try {
            auto load = sync->loadRemoteCredentials(profile);
            const std::optional<Credential> remote = co_await std::move(load);
            // An empty answer counts as a failure, but not as an unreadable playlist: the viewer
            // sees the message and the profile keeps its mark for the next attempt.
            if (!remote)
                throw NoRemotePlaylistError(profileActivationTexts(language).noPlaylist);
            credentials->set(remote);
            hasPlaylist = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!host->isMounted())
                co_return false;
            // The stored session can disappear during the load. The notifier is then brought in
            // line with storage and the viewer goes to the account page instead of seeing a
            // playlist error.
            if (!storage.getBackendSession()) {
                session->reloadFromStorage();
                host->go(routes::account);
                co_return false;
            }
            // The text is scrubbed before it is localised, so the snack is built from the scrubbed
            // form.
            if (!_isInvalidRemotePlaylistError(failure)) {
                _showProfileSnack(*host,
                    profileOpenFailedText(
                        language, profile.name, localizedErrorText(scrubSensitiveText(exceptionText(failure)))));
                co_return false;
            }
            // The account's playlist cannot be read: open the profile without one.
            credentials->set(std::nullopt);
            co_await playlists.deletePlaylistForProfile(profile.id);
            // The cleared mark is stored, so the next opening takes the path without a playlist
            // instead of failing on the same load. The profile list is refreshed only after the
            // write has ended.
            ViewerProfile::Changes changes;
            changes.remoteHasCredentials = false;
            co_await storage.upsertViewerProfile(profile.copyWith(changes));
            viewerProfilesProvider(scope)->refresh();
            hasPlaylist = false;
        }
    }
    if (!host->isMounted())
        co_return false;

    if (hasPlaylist) {
        const bool hasCatalog = co_await playlists.hasProfilePlaylistCatalog(profile.id);
        const std::optional<Credential> &active = credentials->state();
        // The archived catalog is adopted only if the profile has none and the archive belongs to
        // the same credential; otherwise it would show another playlist's titles.
        if (!hasCatalog && active && playlists.playlistArchiveMatchesCredential(*active)) {
            const bool copied = co_await playlists.adoptArchivedPlaylistForProfile(profile.id);
            if (copied && host->isMounted()) {
                invalidateProfileScopedContent(scope);
                // The catalog views read the profile's empty catalog when it opened; no refresh
                // is due to make them read again, so they must now.
                invalidateXtreamPlaylistWidgetProviders(scope);
            }
        }
        if (!host->isMounted())
            co_return false;
    }

    // Reached only once the playlist question is settled; each early return above leaves the
    // session unconfirmed.
    profileSessionGateProvider(scope)->confirmSession();

    if (hasPlaylist) {
        runDetached(_maybeShowSubscriptionExpirationWarning(host, profile), QStringLiteral("subscriptionWarning"));
        playlistBackgroundRefreshStarterProvider(scope)->start(false, kFirstRefreshDelay);
    }
    // The last argument asks for the account's credential again. It is true when the local one was
    // used and false when it was just loaded from the account, which would make a second load
    // pointless. The scope goes in as a QPointer because the task may outlive it.
    runDetached(
        _syncProfileStateAfterOpen(QPointer<Scope>(&scope), profile, hasPlaylist, localCredential && hasPlaylist),
        QStringLiteral("profileSync"));

    if (navigateHome && host->isMounted())
        host->go(routes::home);
    co_return true;
}

// Runs detached, so the scope can go away during a wait and is checked again before it is used. It
// first brings the credential up to date if asked, then the profile's state.
QCoro::Task<> _syncProfileStateAfterOpen(
    QPointer<Scope> scope, ViewerProfile profile, bool hasPlaylist, bool refreshCredentialFromAccount)
{
    try {
        if (!scope)
            co_return;
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(*scope);
        LocalStorage &storage = *localStorageProvider(*scope);
        if (refreshCredentialFromAccount) {
            auto load = sync->loadRemoteCredentials(profile);
            const std::optional<Credential> remote = co_await std::move(load);
            if (!scope)
                co_return;
            // A playlist changed on another device replaces the local one. Its catalog is
            // another playlist's from now on: the new one loads at once, not after the sync,
            // and nothing of the old one shows meanwhile (its files are no longer read).
            if (remote) {
                // An empty answer keeps the local credential. The immediate start is needed only
                // when the new credential has made the stored catalog unreadable; otherwise the
                // start at the end is enough.
                credentialProvider(*scope)->set(remote);
                if (!profileCatalogReadable(storage, profile.id))
                    playlistBackgroundRefreshStarterProvider(*scope)->start(false, Millis(0));
            }
        }
        // A dirty profile has local changes the account lacks. They are merged with the account's
        // state before the push, so the snapshot sent does not simply replace what other devices
        // stored; a profile that is not dirty only pulls.
        if (storage.getDirtyRemoteProfileIds().contains(profile.id)) {
            auto merge = sync->mergeProfileStateBeforePush(profile);
            co_await std::move(merge);
            auto push = sync->pushProfileSnapshot(profile);
            co_await std::move(push);
        } else {
            auto pull = sync->pullProfileState(profile);
            co_await std::move(pull);
        }
        if (!scope)
            co_return;
        // Content read before the sync may be out of date, so it is read again.
        invalidateProfileScopedContentIn(*scope);
        if (hasPlaylist)
            playlistBackgroundRefreshStarterProvider(*scope)->start(
                false, PlaylistBackgroundRefreshStarter::kDefaultInitialDelay);
    } catch (...) {
        // Silent: the next activation or the dirty flush catches up.
    }
}

// Warns at most once per profile in a run. A lookup that fails or finds nothing due leaves only
// the in-flight mark, which is removed, so a later opening asks again.
QCoro::Task<> _maybeShowSubscriptionExpirationWarning(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile)
{
    const QString id = profile.id;
    if (_subscriptionWarningProfilesShown().contains(id) || _subscriptionWarningProfilesInFlight().contains(id))
        co_return;
    _subscriptionWarningProfilesInFlight().insert(id);
    // The destructor clears the mark on every way out, including the early returns and exceptions;
    // a mark left behind would block this profile's warning for the rest of the run.
    struct InFlightMark {
        QString id;
        ~InFlightMark() { _subscriptionWarningProfilesInFlight().remove(id); }
    } mark {id};

    // Taken before any wait: the calling page may be gone when the answer comes.
    const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(host->scope())->service();
    QPointer<AppSnackHost> snacks = host->snackHost();
    const QString language = host->language();
    Clock &clock = host->clock();
    // An M3U playlist has no provider account to ask.
    if (!service || service->credential().isM3u() || !snacks)
        co_return;

    std::optional<XtreamAccountInfo> info;
    try {
        auto accountInfo = service->getAccountInfo();
        info = co_await std::move(accountInfo);
    } catch (...) {
        co_return;
    }
    // No known expiry means no warning. Only the upper limit is tested, so a negative count passes
    // and gives the text for an expired subscription.
    const std::optional<std::int64_t> days = info->daysUntilExpiration(clock);
    if (!days || !info->expiresAt || *days > kSubscriptionWarningDays)
        co_return;
    try {
        // The day is taken in local time: an expiry at 23:30 UTC falls on the next day for a
        // viewer one hour ahead.
        const QString text = subscriptionExpiryWarningText(language, *days, info->expiresAt->toLocalTime().date());
        if (snacks) {
            // Marked only if the snack host survived the wait, so a warning nobody could see is
            // not counted as shown.
            _subscriptionWarningProfilesShown().insert(id);
            snacks->showActionSnack({text, {}, {}, static_cast<int>(kSubscriptionWarningDuration.count())});
        }
    } catch (...) {
    }
}

} // namespace orvanel
