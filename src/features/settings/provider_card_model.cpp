/*
 * Follows the credential in the services' scope and turns probe answers into the values the card
 * shows. A credential change reaches onCredential, which starts a new check only when the identity
 * differs; the check stores level, latency and account info, then emits statusChanged once for all
 * of them. The texts and colours are not stored: the getters compute them from those fields when
 * read, through the free functions above the class. A generation counter ties each answer to the
 * check that asked for it.
 */
#include "provider_card_model.h"

#include "settings_services.h"
#include "settings_style.h"

#include "core/models/credential_notifier.h"
#include "core/utils/async.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

// Two missing credentials count as the same, one missing and one present as different. The
// password is left out, so a new password alone gives true and onCredential starts no check.
bool sameIdentity(const std::optional<Credential> &a, const std::optional<Credential> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->baseUrl() == b->baseUrl() && a->username == b->username);
}

} // namespace

// Missing account info gives no text, while info without a date gives a translated phrase, so the
// card can tell "not known yet" from "known to have no date".
std::optional<QString> _providerExpirationText(const std::optional<XtreamAccountInfo> &info, const QDate &today)
{
    Q_UNUSED(today);
    if (!info)
        return std::nullopt;
    if (!info->expiresAt)
        return QCoreApplication::translate("ProviderCard", "Not provided");
    // "yMMMd": the year, the abbreviated month and the day, in the language's own order.
    const QLocale locale = AppLocalizations::of()->locale();
    // With 5 January 2030 the English form is "Jan 5, 2030", and the other languages put the day
    // first. The month name comes from the same locale.
    const QString format
        = locale.language() == QLocale::English ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy");
    // Converting to local time first can move the day: an expiry at 23:30 UTC shows as the next
    // day for a viewer one hour ahead.
    return locale.toString(info->expiresAt->toLocalTime().date(), format);
}

// An invalid colour means "no accent"; hasExpiryAccent tests exactly that, so each case without a
// warning must return a default QColor.
QColor _providerExpirationAccent(const std::optional<XtreamAccountInfo> &info, const QDate &today)
{
    if (!info)
        return {};
    const std::optional<std::int64_t> days = info->daysUntilExpiration(today);
    if (!days)
        return {};
    // The order of the two tests matters, since a negative count would also pass the second. So -1
    // is red, 0 to 7 amber, and 8 gets no accent.
    if (*days < 0)
        return QColor::fromRgba(kSettingsDangerRed);
    if (*days <= 7)
        return QColor::fromRgba(0xFFFFB74D);
    return {};
}

QString _serverStatusText(_ServerStatusLevel level, std::optional<qint64> latencyMs)
{
    // Without a default branch the compiler can warn when a new level is not handled here. A
    // latency of 42 while online gives "En ligne · 42ms"; a missing one drops the number.
    switch (level) {
    case _ServerStatusLevel::checking:
        return QStringLiteral("Vérification…");
    case _ServerStatusLevel::online:
        return latencyMs ? QStringLiteral("En ligne · %1ms").arg(*latencyMs) : QStringLiteral("En ligne");
    case _ServerStatusLevel::slow:
        return latencyMs ? QStringLiteral("Lent · %1ms").arg(*latencyMs) : QStringLiteral("Lent");
    case _ServerStatusLevel::unreachable:
        return QStringLiteral("Inaccessible");
    }
    return {};
}

QColor _serverStatusColor(_ServerStatusLevel level)
{
    switch (level) {
    case _ServerStatusLevel::checking:
        return QColor(0x9A, 0xA0, 0xA6);
    case _ServerStatusLevel::online:
        return QColor::fromRgba(0xFF4CAF50);
    case _ServerStatusLevel::slow:
        return QColor::fromRgba(0xFFFF9800);
    case _ServerStatusLevel::unreachable:
        return QColor::fromRgba(kSettingsDangerRed);
    }
    return {};
}

ProviderCardModel::ProviderCardModel(QObject *parent) : QObject(parent)
{
    // The expiry text is translated and formatted on each read, so a language change only has to
    // make QML read it again. No new probe is needed.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &ProviderCardModel::statusChanged);
}

QString ProviderCardModel::typeText() const
{
    if (!m_credential)
        return {};
    return m_credential->isM3u() ? QStringLiteral("M3U") : QStringLiteral("Xtream");
}

void ProviderCardModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    // The old connection goes before a new one is made, otherwise the previous scope's notifier
    // would still call onCredential. Disconnecting the empty handle on first use does nothing.
    m_services = services;
    disconnect(m_credentialConnection);
    Q_EMIT servicesChanged();
    if (!services)
        return;
    m_credentialConnection = connect(
        credentialProvider(services->scope()), &CredentialNotifier::changed, this, &ProviderCardModel::onCredential);
    // The first credential always checks.
    m_credential = credentialProvider(services->scope())->state();
    Q_EMIT credentialChanged();
    if (m_credential)
        startCheck();
}

void ProviderCardModel::onCredential()
{
    if (!m_services)
        return;
    std::optional<Credential> next = credentialProvider(m_services->scope())->state();
    // Compared before the move below, which overwrites the old credential. The new one is stored
    // even when the identity is equal, so the next check uses the new password.
    const bool recheck = !sameIdentity(m_credential, next);
    m_credential = std::move(next);
    Q_EMIT credentialChanged();
    if (recheck && m_credential)
        startCheck();
}

void ProviderCardModel::startCheck()
{
    // Starts the coroutine without waiting for it, because the callers are ordinary functions that
    // cannot await.
    runDetached(_checkServerStatus(), QStringLiteral("provider_card_check"));
}

QCoro::Task<> ProviderCardModel::_checkServerStatus()
{
    if (!m_services || !m_credential)
        co_return;
    // Raising the counter makes every check still waiting out of date. If check 1 waits while
    // check 2 starts, the counter is 2, so the answer to 1 is dropped whichever comes first.
    const int generation = ++m_checkGeneration;
    m_level = _ServerStatusLevel::checking;
    // The former results are cleared before the signal, so no old latency or expiry stands beside
    // the "checking" state.
    m_latencyMs.reset();
    m_accountInfo.reset();
    Q_EMIT statusChanged();

    // The card can be destroyed during the wait. This pointer and the local generation live in the
    // coroutine's frame, so both stay readable; `self` must be tested first, before a member is
    // touched.
    QPointer<ProviderCardModel> self(this);
    auto probe = m_services->probeHealth(*m_credential);
    const PlaylistHealth health = co_await std::move(probe);
    // Gone, or a newer check started meanwhile: this answer is out of date.
    if (!self || generation != m_checkGeneration)
        co_return;
    switch (health.status) {
    case PlaylistHealthStatus::online:
        m_level = _ServerStatusLevel::online;
        break;
    case PlaylistHealthStatus::slow:
        m_level = _ServerStatusLevel::slow;
        break;
    case PlaylistHealthStatus::unreachable:
        m_level = _ServerStatusLevel::unreachable;
        break;
    }
    m_latencyMs = health.latencyMs;
    m_accountInfo = health.accountInfo;
    Q_EMIT statusChanged();
}

void ProviderCardModel::tapStatus()
{
    // The level starts as checking, so taps have no effect until a first answer has been applied.
    if (isChecking())
        return;
    startCheck();
}

QDate ProviderCardModel::today() const
{
    const Clock &clock = m_services ? *m_services->clock : Clock::system();
    return clock.now().toLocalTime().date();
}

bool ProviderCardModel::hasExpiry() const
{
    return m_accountInfo.has_value();
}

QString ProviderCardModel::expiryText() const
{
    return _providerExpirationText(m_accountInfo, today()).value_or(QString());
}

QColor ProviderCardModel::expiryAccent() const
{
    return _providerExpirationAccent(m_accountInfo, today());
}

void ProviderCardModel::setWidth(double width)
{
    // qFuzzyCompare compares relatively and does not work against 0, which is the initial width;
    // adding 1 to both sides avoids that.
    if (qFuzzyCompare(m_width + 1, width + 1))
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

} // namespace orvanel
