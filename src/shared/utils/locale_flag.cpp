/*
 * Turns a country code, or else a language code looked up in a fixed table, into a flag emoji,
 * with the globe as the answer for whatever cannot be mapped.
 */
#include "shared/utils/locale_flag.h"

#include <QHash>

namespace orvanel {
namespace {

const QHash<QString, QString> &languageCountries()
{
    static const QHash<QString, QString> table = [] {
        static const char *const pairs[][2] = {{"fr", "FR"}, {"de", "DE"}, {"en", "US"}, {"es", "ES"}, {"it", "IT"},
            {"pt", "PT"}, {"nl", "NL"}, {"pl", "PL"}, {"ru", "RU"}, {"ja", "JP"}, {"ko", "KR"}, {"zh", "CN"},
            {"ar", "SA"}, {"tr", "TR"}, {"hi", "IN"}, {"sv", "SE"}, {"da", "DK"}, {"no", "NO"}, {"fi", "FI"},
            {"cs", "CZ"}, {"hu", "HU"}, {"ro", "RO"}, {"bg", "BG"}, {"el", "GR"}, {"he", "IL"}, {"uk", "UA"},
            {"vi", "VN"}, {"th", "TH"}, {"id", "ID"}, {"ms", "MY"}, {"fa", "IR"}, {"sk", "SK"}, {"sl", "SI"},
            {"hr", "HR"}, {"sr", "RS"}, {"bs", "BA"}, {"mk", "MK"}, {"sq", "AL"}, {"lt", "LT"}, {"lv", "LV"},
            {"et", "EE"}, {"is", "IS"}, {"ga", "IE"}, {"cy", "GB"}, {"eu", "ES"}, {"ca", "ES"}, {"gl", "ES"}};
        QHash<QString, QString> map;
        for (const auto &pair : pairs)
            map.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return map;
    }();
    return table;
}

} // namespace

QString flagEmojiForLanguage(const QString &languageCode, const std::optional<QString> &countryCode)
{
    static const QString globe = QString::fromUcs4(U"\U0001F310");
    QString code = countryCode.value_or(QString()).trimmed().toUpper();
    // A country that is absent or not two characters long gives way to the language: "en" leads to
    // "US", while "pt-br" has no entry, yields an empty string and ends as the globe.
    if (code.size() != 2)
        code = languageCountries().value(languageCode.toLower());
    if (code.size() != 2)
        return globe;
    code = code.toUpper();
    char32_t symbols[2];
    for (int i = 0; i < 2; ++i) {
        const QChar c = code.at(i);
        // Two characters are not yet two letters: "1A" passes the size check and is stopped here.
        if (c < u'A' || c > u'Z')
            return globe;
        // Shifts A to Z onto the regional indicators: F is 70 and becomes 127467 (U+1F1EB), so
        // "FR" gives U+1F1EB U+1F1F7.
        symbols[i] = static_cast<char32_t>(c.unicode()) + 127397;
    }
    return QString::fromUcs4(symbols, 2);
}

} // namespace orvanel
