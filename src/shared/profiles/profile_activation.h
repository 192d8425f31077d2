#pragma once

// Turns a chosen viewer profile into the open profile: checks the account session and the
// profile's link, activates it, puts its playlist credential in place (repairing an account
// playlist that cannot be read), reuses a catalog archived at sign-out, confirms the profile
// session, then starts the expiry warning, the background refresh and the account exchange
// without waiting, and goes home. Started from the picker, the shell's drawer and pairing.

#include "core/api/xtream_account_info.h"
#include "core/utils/clock.h"
#include "core/values/viewer_profile.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProfileFlowHost;
class Scope;

// The flow's texts in one language ("fr", "es", English for any other).
struct ProfileActivationTexts {
    QString notLinked;
    QString manage;
    QString noPlaylist;
};
ProfileActivationTexts profileActivationTexts(const QString &language);
// "Could not open <name>: <error>" and its translations.
QString profileOpenFailedText(const QString &language, const QString &name, const QString &error);
// The expiry date as the warning writes it: abbreviated weekday, month and day.
QString subscriptionExpiryDateText(const QString &language, const QDate &date);
// The warning for `days` left (below 0: expired).
QString subscriptionExpiryWarningText(const QString &language, qint64 days, const QDate &expiryDate);

inline constexpr int kSubscriptionWarningDays = 7;
inline constexpr Millis kSubscriptionWarningDuration {7000};
inline constexpr Millis kFirstRefreshDelay {1600};

// True when the session was confirmed (every step ran). Reports problems to the viewer itself.
QCoro::Task<bool> activateViewerProfileSession(
    std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile, bool navigateHome = true);

// The account exchange after opening; every error is swallowed.
QCoro::Task<> _syncProfileStateAfterOpen(
    QPointer<Scope> scope, ViewerProfile profile, bool hasPlaylist, bool refreshCredentialFromAccount);
// At most once per profile per run; a failed lookup is tried again at the next activation.
QCoro::Task<> _maybeShowSubscriptionExpirationWarning(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile);
// One keep-alive request to the account service (starting the keep-alive when it is not yet).
void sendKeepAlivePing(Scope &scope);
// A format error (a malformed URL, number or JSON), or a text naming an invalid Xtream URL.
bool _isInvalidRemotePlaylistError(const std::exception_ptr &error);

} // namespace orvanel
