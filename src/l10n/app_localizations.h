#pragma once

// The localisation of the app's three languages. The screens' texts are English source texts
// (tr/qsTr) whose French and Spanish versions are compiled from i18n/*.ts into the binary;
// the localisation tells which language is current, so a screen that needs more than a
// translated sentence (a date form, a grammar rule) picks by its variant.

#include <QLocale>
#include <QString>

#include <memory>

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

// The localisation of a locale: English, French or Spanish.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    // "en", "fr" or "es".
    const QString &localeName() const { return m_localeName; }
    // The platform locale of the language, for dates and numbers.
    QLocale locale() const { return QLocale(m_localeName); }

    // The localisation the screens speak now: the one AppTranslations installed last,
    // English before any. View models and QML reach the current texts only through it.
    static std::shared_ptr<const AppLocalizations> of();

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
