/*
 * Relays the language changes of AppTranslations to QML bindings and to engines through one
 * process-wide object. It stores no language itself: the getters read AppLocalizations on each
 * call.
 */
#include "app_l10n.h"

#include "l10n/app_translations.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace orvanel {

AppL10n::AppL10n(QObject *parent) : QObject(parent)
{
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &AppL10n::languageChanged);
}

AppL10n &AppL10n::instance()
{
    // Never destroyed: QML holds it with C++ ownership for the life of the process.
    static AppL10n *l10n = new AppL10n;
    return *l10n;
}

AppL10n *AppL10n::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would take ownership of the singleton and delete an object that
    // instance() still hands out.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString AppL10n::localeName() const
{
    return AppLocalizations::of()->localeName();
}

QLocale AppL10n::locale() const
{
    return AppLocalizations::of()->locale();
}

void AppL10n::followAppLanguage(QQmlEngine &engine)
{
    const auto apply = [&engine] {
        engine.setUiLanguage(AppLocalizations::of()->localeName());
        engine.retranslate();
    };
    apply();
    // The engine is also the connection's context, so destroying it ends the connection before the
    // captured reference can dangle.
    QObject::connect(&AppTranslations::instance(), &AppTranslations::languageChanged, &engine, apply);
}

} // namespace orvanel
