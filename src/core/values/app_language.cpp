/*
 * Turns the language mode into a locale and the locale into a TMDB language tag. A fixed mode maps
 * straight to its locale; the automatic one runs the system's list through resolveAppLocale().
 * That list's order outranks the order of the supported locales, which only settles ties within
 * one language.
 */
#include "core/values/app_language.h"

#include <QLocale>

namespace orvanel {

const QList<AppLocale> &supportedAppLocales()
{
    static const QList<AppLocale> locales
        = {AppLocale(QStringLiteral("en")), AppLocale(QStringLiteral("fr")), AppLocale(QStringLiteral("es"))};
    return locales;
}

QList<AppLocale> systemPreferredLocales()
{
    QList<AppLocale> out;
    for (const QString &tag : QLocale::system().uiLanguages())
        out.append(AppLocale::parse(tag));
    return out;
}

AppLocale resolveAppLocale(const std::optional<QList<AppLocale>> &preferred, const QList<AppLocale> &supported)
{
    if (supported.isEmpty())
        return AppLocale(QStringLiteral("en"));
    for (const AppLocale &wanted : preferred.value_or(QList<AppLocale> {})) {
        for (const AppLocale &candidate : supported) {
            // A candidate without a country fits any region: fr accepts a wanted fr-CA.
            if (candidate.languageCode() == wanted.languageCode()
                && (candidate.countryCode().isEmpty() || candidate.countryCode() == wanted.countryCode()))
                return candidate;
        }
        // No regional fit, so the language alone decides before the next preference is tried: a
        // wanted fr-CA takes fr-FR rather than falling through to a second choice of es.
        for (const AppLocale &candidate : supported) {
            if (candidate.languageCode() == wanted.languageCode())
                return candidate;
        }
    }
    // Reached when no preferred language is supported, or the list is absent or empty.
    for (const AppLocale &candidate : supported) {
        if (candidate.languageCode() == u"en")
            return candidate;
    }
    // Without English among them, the first supported locale wins; the check at the top guarantees
    // there is one.
    return supported.first();
}

AppLocale effectiveAppLocale(AppLanguageMode mode, const QList<AppLocale> &systemLocales)
{
    switch (mode) {
    case AppLanguageMode::french:
        return AppLocale(QStringLiteral("fr"));
    case AppLanguageMode::english:
        return AppLocale(QStringLiteral("en"));
    case AppLanguageMode::spanish:
        return AppLocale(QStringLiteral("es"));
    case AppLanguageMode::automatic:
        break;
    }
    return resolveAppLocale(systemLocales, supportedAppLocales());
}

QString tmdbContentLanguageForAppLocale(const AppLocale &locale)
{
    if (locale.languageCode() == u"fr")
        return QStringLiteral("fr-FR");
    if (locale.languageCode() == u"es")
        return QStringLiteral("es-ES");
    return QStringLiteral("en-US");
}

QString tmdbContentLanguageForAppLanguageMode(AppLanguageMode mode, const QList<AppLocale> &systemLocales)
{
    return tmdbContentLanguageForAppLocale(effectiveAppLocale(mode, systemLocales));
}

} // namespace orvanel
