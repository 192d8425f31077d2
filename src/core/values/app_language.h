#pragma once

// The app language: the chosen mode becomes a locale (automatic follows the system's
// preferred languages, English as the fallback), and the locale gives the language in
// which TMDB content is requested.

#include "core/values/preference_enums.h"
#include "l10n/app_localizations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

// "en", "fr", "es", in this order.
const QList<AppLocale> &supportedAppLocales();

// The system's preferred locales, most preferred first.
QList<AppLocale> systemPreferredLocales();

AppLocale resolveAppLocale(const std::optional<QList<AppLocale>> &preferred, const QList<AppLocale> &supported);

// The fixed locale of the mode; for automatic, the system's locales resolved against the
// supported ones.
AppLocale effectiveAppLocale(AppLanguageMode mode, const QList<AppLocale> &systemLocales = systemPreferredLocales());

// "fr-FR" for French, "es-ES" for Spanish, "en-US" for every other language.
QString tmdbContentLanguageForAppLocale(const AppLocale &locale);
QString tmdbContentLanguageForAppLanguageMode(
    AppLanguageMode mode, const QList<AppLocale> &systemLocales = systemPreferredLocales());

} // namespace orvanel
