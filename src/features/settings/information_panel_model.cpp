/*
 * Supplies the links of the information panel and opens them through SettingsServices. Addresses
 * and document links are worked out on each read, so changed is emitted when the services or the
 * language change. Opening runs in detached coroutines that wait for the launcher's result and
 * show a snack when it reports failure. They check that the panel still exists before touching it
 * again.
 */
#include "information_panel_model.h"

#include "settings_style.h"

#include "core/backend/backend_providers.h"
#include "core/utils/async.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "shared/legal/legal_links.h"

#include <QUrlQuery>

namespace orvanel {

InformationPanelModel::InformationPanelModel(QObject *parent) : QObject(parent)
{
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &InformationPanelModel::changed);
}

// The services property has its own notify signal; the second one makes QML read again all the
// values derived from the services.
void InformationPanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    Q_EMIT changed();
}

bool InformationPanelModel::communityVisible() const
{
    return m_services && !m_services->communityInvite().isEmpty();
}

// Also false without services, as the address is then empty. _openMail relies on this to know that
// m_services is set.
bool InformationPanelModel::supportVisible() const
{
    return !supportAddress().isEmpty();
}

QString InformationPanelModel::supportAddress() const
{
    return m_services ? m_services->supportAddress() : QString();
}

// The language goes into the link, so this must be read again after a language change. Without
// services the result is an empty string.
QString InformationPanelModel::termsUrl() const
{
    if (!m_services)
        return {};
    return legalLinksProvider(m_services->scope())
        .terms(AppLocalizations::of()->localeName())
        .toString(QUrl::FullyEncoded);
}

QString InformationPanelModel::privacyUrl() const
{
    if (!m_services)
        return {};
    return legalLinksProvider(m_services->scope())
        .privacy(AppLocalizations::of()->localeName())
        .toString(QUrl::FullyEncoded);
}

// The query is built apart from the address so that QUrl does the escaping: fully encoded, the
// subject becomes "Support%20OrvanelTV".
QUrl InformationPanelModel::mailUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Support OrvanelTV"));
    url.setQuery(query);
    return url;
}

void InformationPanelModel::openCommunity()
{
    runDetached(_openCommunity(), QStringLiteral("settings_open_community"));
}

QCoro::Task<> InformationPanelModel::_openCommunity()
{
    // A second click while the first launch is pending ends here, so the link opens once. The
    // visibility check also guarantees non-null services for the launch below.
    if (m_communityBusy || !communityVisible())
        co_return;
    // The panel can be closed while the launcher works; without this guard the lines after the
    // wait would write to a deleted object.
    QPointer<InformationPanelModel> self(this);
    m_communityBusy = true;
    Q_EMIT changed();
    auto request = m_services->launch(m_services->communityInvite());
    const bool opened = co_await std::move(request);
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the snack, or the card would stay busy and
    // refuse later clicks.
    m_communityBusy = false;
    Q_EMIT changed();
    if (!opened)
        settingsSnack(this, tr("Unable to open Discord."));
}

void InformationPanelModel::openMail()
{
    runDetached(_openMail(), QStringLiteral("settings_open_mail"));
}

// Follows the same steps as _openCommunity but with its own flag, so one card can be used while
// the other is busy.
QCoro::Task<> InformationPanelModel::_openMail()
{
    if (m_mailBusy || !supportVisible())
        co_return;
    QPointer<InformationPanelModel> self(this);
    m_mailBusy = true;
    Q_EMIT changed();
    auto request = m_services->launch(mailUrl().toString(QUrl::FullyEncoded));
    const bool opened = co_await std::move(request);
    if (!self)
        co_return;
    m_mailBusy = false;
    Q_EMIT changed();
    if (!opened)
        settingsSnack(this, tr("Unable to open your mail app."));
}

void InformationPanelModel::openDocument(const QString &url)
{
    runDetached(_openDocument(url), QStringLiteral("settings_open_document"));
}

// Has no busy flag, so every call starts a launch. The link is taken by value since the caller's
// string may be gone before the coroutine ends.
QCoro::Task<> InformationPanelModel::_openDocument(QString url)
{
    if (!m_services)
        co_return;
    QPointer<InformationPanelModel> self(this);
    auto request = m_services->launch(std::move(url));
    const bool opened = co_await std::move(request);
    if (self && !opened)
        settingsSnack(this, tr("This document could not be opened."));
}

} // namespace orvanel
