#pragma once

// The app language: the chosen mode becomes a locale (automatic follows the system's
// preferred languages, English as the fallback), and the locale gives the language in
// which TMDB content is requested.

#include "core/values/preference_enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvanel {

// A language code with an optional country code, both held in canonical form: deprecated
// codes are replaced by their preferred values ("iw" -> "he", region "DD" -> "DE").
class AppLocale {
public:
    AppLocale() = default;
    explicit AppLocale(const QString &languageCode, const QString &countryCode = {});
    // Parses "fr", "fr-CA", "fr_CA", "zh-Hans-CN" (the script is ignored).
    static AppLocale parse(const QString &tag);

    const QString &languageCode() const { return m_language; }
    const QString &countryCode() const { return m_country; }
    // "fr" or "fr_CA"
    QString name() const;

    bool operator==(const AppLocale &) const = default;

private:
    QString m_language;
    QString m_country;
};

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

// The localisation of a locale. It carries no texts: each screen holds its three versions
// of a text and picks one by the variant (English for anything but French and Spanish).
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    const QString &localeName() const { return m_localeName; }

protected:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) { }

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) { }
};

class AppLocalizationsFr final : public AppLocalizations {
public:
    AppLocalizationsFr() : AppLocalizations(QStringLiteral("fr")) { }
};

class AppLocalizationsEs final : public AppLocalizations {
public:
    AppLocalizationsEs() : AppLocalizations(QStringLiteral("es")) { }
};

// Throws ProgrammingError naming the locale for a language other than en, fr, es.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale &locale);

// What the application frame asks for the localisation of a locale.
class AppLocalizationsDelegate {
public:
    bool isSupported(const AppLocale &locale) const;
    std::shared_ptr<const AppLocalizations> load(const AppLocale &locale) const
    {
        return lookupAppLocalizations(locale);
    }
    bool shouldReload(const AppLocalizationsDelegate &) const { return false; }
};

} // namespace orvanel
