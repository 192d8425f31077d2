/*
 * Backs the panel's controls straight from three preference notifiers, keeping no copy of their
 * values. A setter starts a detached coroutine that writes to a notifier, and the notifier's
 * signal comes back as changed(), which makes QML read the getters again. setServices() moves
 * those subscriptions from one scope to the next.
 */
#include "appearance_panel_model.h"

#include "core/preferences/preference_notifiers.h"
#include "core/utils/async.h"
#include "l10n/app_translations.h"
#include "shared/ambient/app_shell_ambient.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

const QList<AppLanguageMode> &languageModes()
{
    // This order is the link between rows and modes: labels, languageIndex() and setLanguage() all
    // go by it, so row 1 is French when shown and when chosen.
    static const QList<AppLanguageMode> modes {
        AppLanguageMode::automatic, AppLanguageMode::french, AppLanguageMode::english, AppLanguageMode::spanish};
    return modes;
}

} // namespace

QString _appLanguageModeLabel(AppLanguageMode mode)
{
    switch (mode) {
    case AppLanguageMode::automatic:
        return QCoreApplication::translate("AppearancePanel", "Automatic");
    case AppLanguageMode::french:
        return QStringLiteral("Français");
    case AppLanguageMode::english:
        return QStringLiteral("English");
    case AppLanguageMode::spanish:
        return QStringLiteral("Español");
    }
    return {};
}

AppearancePanelModel::AppearancePanelModel(QObject *parent) : QObject(parent)
{
    // The "Automatic" label is translated, so the labels must be read again when the interface
    // language changes, even if no preference did.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &AppearancePanelModel::changed);
}

void AppearancePanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    // Without this, the notifiers of the previous scope would go on triggering changed().
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        m_connections << connect(
            appLanguageModeProvider(scope), &StateNotifier::changed, this, &AppearancePanelModel::changed);
        m_connections << connect(
            appAppearanceModeProvider(scope), &StateNotifier::changed, this, &AppearancePanelModel::changed);
        m_connections << connect(ambientBackgroundHoverEnabledProvider(scope), &StateNotifier::changed, this,
            &AppearancePanelModel::changed);
    }
    // Sent for null services too, since the getters then fall back to row 0 and both switches off.
    Q_EMIT changed();
}

QStringList AppearancePanelModel::languageLabels() const
{
    QStringList labels;
    for (AppLanguageMode mode : languageModes())
        labels << _appLanguageModeLabel(mode);
    return labels;
}

int AppearancePanelModel::languageIndex() const
{
    // A mode absent from the list would give -1, which is no row.
    return m_services ? languageModes().indexOf(appLanguageModeProvider(m_services->scope())->state()) : 0;
}

bool AppearancePanelModel::lightMode() const
{
    return m_services && appAppearanceModeProvider(m_services->scope())->state() == AppAppearanceMode::light;
}

bool AppearancePanelModel::limitAnimations() const
{
    // The switch is the reverse of the stored preference: hover tint enabled reads as off. Without
    // services it is off as well, not the reverse of a missing value.
    return m_services && !ambientBackgroundHoverEnabledProvider(m_services->scope())->state();
}

void AppearancePanelModel::setLanguage(int index)
{
    // Ignores a row outside 0 to 3, such as the -1 a control may send when nothing is selected.
    if (index < 0 || index >= languageModes().size())
        return;
    runDetached(_setLanguage(languageModes().at(index)), QStringLiteral("settings_language"));
}

void AppearancePanelModel::setLightMode(bool on)
{
    runDetached(_setLightMode(on), QStringLiteral("settings_light_mode"));
}

void AppearancePanelModel::setLimitAnimations(bool on)
{
    runDetached(_setLimitAnimations(on), QStringLiteral("settings_limit_animations"));
}

QCoro::Task<> AppearancePanelModel::_setLanguage(AppLanguageMode mode)
{
    if (m_services)
        co_await appLanguageModeProvider(m_services->scope())->setMode(mode);
}

QCoro::Task<> AppearancePanelModel::_setLightMode(bool on)
{
    if (m_services)
        co_await appAppearanceModeProvider(m_services->scope())
            ->setMode(on ? AppAppearanceMode::light : AppAppearanceMode::dark);
}

QCoro::Task<> AppearancePanelModel::_setLimitAnimations(bool on)
{
    if (!m_services)
        co_return;
    // Stored reversed, so turning the limit on writes false. Nothing of the panel is read after
    // the wait, only the argument and the shared ambient notifier, so the panel may close
    // meanwhile.
    co_await ambientBackgroundHoverEnabledProvider(m_services->scope())->setEnabled(!on);
    // The tint under the page goes at once rather than fading with the next hover.
    if (on)
        AppShellAmbientNotifier::instance().clearNow();
}

} // namespace orvanel
