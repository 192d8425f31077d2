/*
 * Maps the stored settings' enumerations to and from their texts. The appearance and language
 * readers accept a QVariant of varying type, so they first turn it into one text form, then trim
 * and lower-case it before comparing. The subtitle size reader takes plain text and compares it
 * directly. Unrecognised input gives a default in all three, so reading has no failure result.
 */
#include "core/values/preference_enums.h"

#include "core/utils/text.h"

#include <QLocale>

#include <cmath>

namespace orvanel {

QString storedValueText(const QVariant &value)
{
    switch (value.typeId()) {
    // An invalid variant and a null pointer share the text "null", which matches no accepted word
    // below and so leads to the default.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Handled before formatting, because "nan" and "inf" contain neither a point nor an "e"
        // and would get ".0" appended below.
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // Uses the fewest digits that still read back as the same number. 30 formats as "30" and
        // becomes "30.0"; 4.5 stays as it is, and so does "1e+20", since a suffix after an
        // exponent would break the number.
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return value.toString();
    }
}

namespace {
QString normalisedText(const QVariant &value)
{
    return trimUnicode(storedValueText(value)).toLower();
}
} // namespace

namespace app_appearance_mode {
QString toStorage(AppAppearanceMode mode)
{
    return mode == AppAppearanceMode::light ? QStringLiteral("light") : QStringLiteral("dark");
}

AppAppearanceMode fromStorage(const std::optional<QVariant> &value)
{
    if (!value)
        return AppAppearanceMode::dark;
    const QString text = normalisedText(*value);
    if (text == u"light" || text == u"clair")
        return AppAppearanceMode::light;
    return AppAppearanceMode::dark;
}

QString toString(AppAppearanceMode mode)
{
    // Can reuse the storage text because it equals the enumerator's name. The language version
    // needs its own switch, as "fr" is not "french".
    return QStringLiteral("AppAppearanceMode.") + toStorage(mode);
}
} // namespace app_appearance_mode

namespace app_language_mode {
QString toStorage(AppLanguageMode mode)
{
    switch (mode) {
    case AppLanguageMode::french:
        return QStringLiteral("fr");
    case AppLanguageMode::english:
        return QStringLiteral("en");
    case AppLanguageMode::spanish:
        return QStringLiteral("es");
    // Without a default label the compiler can warn when a new enumerator is not handled.
    // Automatic and values outside the enumeration reach the final return.
    case AppLanguageMode::automatic:
        break;
    }
    return QStringLiteral("auto");
}

AppLanguageMode fromStorage(const std::optional<QVariant> &value)
{
    if (!value)
        return AppLanguageMode::automatic;
    const QString text = normalisedText(*value);
    if (text == u"fr" || text == u"french")
        return AppLanguageMode::french;
    if (text == u"en" || text == u"english")
        return AppLanguageMode::english;
    if (text == u"es" || text == u"spanish")
        return AppLanguageMode::spanish;
    return AppLanguageMode::automatic;
}

QString toString(AppLanguageMode mode)
{
    switch (mode) {
    case AppLanguageMode::french:
        return QStringLiteral("AppLanguageMode.french");
    case AppLanguageMode::english:
        return QStringLiteral("AppLanguageMode.english");
    case AppLanguageMode::spanish:
        return QStringLiteral("AppLanguageMode.spanish");
    case AppLanguageMode::automatic:
        break;
    }
    return QStringLiteral("AppLanguageMode.automatic");
}
} // namespace app_language_mode

namespace subtitle_size {
QString toStorage(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return QStringLiteral("small");
    case SubtitleSize::large:
        return QStringLiteral("large");
    case SubtitleSize::medium:
        break;
    }
    return QStringLiteral("medium");
}

SubtitleSize fromStorage(const QString &text)
{
    // Unlike the readers above, this neither trims nor lower-cases: "Large" gives medium.
    if (text == u"small")
        return SubtitleSize::small;
    if (text == u"large")
        return SubtitleSize::large;
    return SubtitleSize::medium;
}

QString toString(SubtitleSize size)
{
    return QStringLiteral("SubtitleSize.") + toStorage(size);
}
} // namespace subtitle_size

} // namespace orvanel
