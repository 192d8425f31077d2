/*
 * Turns language tags into locales with current codes and picks the string set for them. Parsing
 * splits a tag into language and region, and the AppLocale constructor replaces deprecated codes,
 * so the lookup and the support check both see the replaced ones. The two list the same languages
 * and have to change together. AppLocalizations::of() does no lookup of its own but returns the
 * set AppTranslations holds as current.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_translations.h"

#include "core/utils/errors.h"

#include <QHash>
#include <QRegularExpression>

namespace orvanel {

namespace {
// Deprecated subtags with their preferred values (IANA language subtag registry).
const QHash<QString, QString> &deprecatedLanguages()
{
    // Replacement is a single pass, so a value must never be a key of this table too. Keys match
    // by exact case, in lower case here and upper case for regions.
    static const QHash<QString, QString> table = {
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
        {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("no"), QStringLiteral("nb")},
        {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")},
        {QStringLiteral("aue"), QStringLiteral("ktz")},
        {QStringLiteral("ayx"), QStringLiteral("nun")},
        {QStringLiteral("bjd"), QStringLiteral("drl")},
        {QStringLiteral("ccq"), QStringLiteral("rki")},
        {QStringLiteral("cjr"), QStringLiteral("mom")},
        {QStringLiteral("cka"), QStringLiteral("cmr")},
        {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("drh"), QStringLiteral("khk")},
        {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")},
        {QStringLiteral("hrr"), QStringLiteral("jal")},
        {QStringLiteral("ibi"), QStringLiteral("opa")},
        {QStringLiteral("kgh"), QStringLiteral("kml")},
        {QStringLiteral("lcq"), QStringLiteral("ppr")},
        {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("myt"), QStringLiteral("mry")},
        {QStringLiteral("sca"), QStringLiteral("hle")},
        {QStringLiteral("tie"), QStringLiteral("ras")},
        {QStringLiteral("tkk"), QStringLiteral("twm")},
        {QStringLiteral("tlw"), QStringLiteral("weo")},
        {QStringLiteral("tnf"), QStringLiteral("prs")},
        {QStringLiteral("ybd"), QStringLiteral("rki")},
        {QStringLiteral("yma"), QStringLiteral("lrr")},
    };
    return table;
}

const QHash<QString, QString> &deprecatedRegions()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("BU"), QStringLiteral("MM")},
        {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")},
        {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")},
        {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return table;
}
} // namespace

// A code missing from its table is kept as it is: "iw" becomes "he", "en" stays "en". Case is not
// changed here; parse() does that first.
AppLocale::AppLocale(const QString &languageCode, const QString &countryCode)
    : m_language(deprecatedLanguages().value(languageCode, languageCode)),
      m_country(deprecatedRegions().value(countryCode, countryCode))
{
}

AppLocale AppLocale::parse(const QString &tag)
{
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    // Empty parts are dropped, so "" or "--" leaves no parts and gives the language "und".
    QStringList parts = tag.split(separator, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return AppLocale(QStringLiteral("und"));
    const QString language = parts.takeFirst().toLower();
    QString country;
    for (const QString &part : parts) {
        const bool alphaRegion = part.size() == 2;
        // The digit check accepts "419" in "es-419" but passes over "yue" in "zh-yue-HK", which
        // gives zh_HK. A four-letter script such as "Hant" matches neither test.
        const bool numericRegion = part.size() == 3 && part.at(0).isDigit();
        if (alphaRegion || numericRegion) {
            country = part.toUpper();
            // The first match wins. In "en-US-u-ca-gregory" the later "ca" also has two characters
            // and would otherwise replace "US".
            break;
        }
    }
    return AppLocale(language, country);
}

QString AppLocale::name() const
{
    // Joins with an underscore whatever separator the tag had: "iw-IL" parses to "he_IL".
    return m_country.isEmpty() ? m_language : m_language + QLatin1Char('_') + m_country;
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale &locale)
{
    // Only the language decides, so es_MX and es_ES get the same strings. Each call creates a new
    // object.
    const QString &language = locale.languageCode();
    if (language == u"en")
        return std::make_shared<AppLocalizationsEn>();
    if (language == u"es")
        return std::make_shared<AppLocalizationsEs>();
    if (language == u"fr")
        return std::make_shared<AppLocalizationsFr>();
    // An unsupported language throws instead of falling back to English, so check isSupported()
    // first.
    throw ProgrammingError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\"").arg(locale.name()));
}

bool AppLocalizationsDelegate::isSupported(const AppLocale &locale) const
{
    const QString &language = locale.languageCode();
    return language == u"en" || language == u"es" || language == u"fr";
}

std::shared_ptr<const AppLocalizations> AppLocalizations::of()
{
    return AppTranslations::instance().current();
}

} // namespace orvanel
