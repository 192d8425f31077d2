#pragma once

// The enumerations of the stored settings, with their storage texts.

#include <QString>
#include <QVariant>

#include <optional>

namespace orvanel {

enum class AppAppearanceMode { dark, light };
enum class AppLanguageMode { automatic, french, english, spanish };
enum class SubtitleSize { small, medium, large };

namespace app_appearance_mode {
// "dark" / "light"
QString toStorage(AppAppearanceMode mode);
// None gives dark; otherwise the value's text form, trimmed and lower-cased: "light" or
// "clair" give light, anything else dark.
AppAppearanceMode fromStorage(const std::optional<QVariant> &value);
// "AppAppearanceMode.dark"
QString toString(AppAppearanceMode mode);
} // namespace app_appearance_mode

namespace app_language_mode {
// "auto", "fr", "en", "es"
QString toStorage(AppLanguageMode mode);
// None gives automatic; otherwise the text form, trimmed and lower-cased: "fr"/"french",
// "en"/"english", "es"/"spanish"; anything else (the stored "auto" included) automatic.
AppLanguageMode fromStorage(const std::optional<QVariant> &value);
QString toString(AppLanguageMode mode);
} // namespace app_language_mode

namespace subtitle_size {
// The member's name: "small", "medium", "large".
QString toStorage(SubtitleSize size);
// "small" and "large" exactly; any other text medium.
SubtitleSize fromStorage(const QString &text);
QString toString(SubtitleSize size);
} // namespace subtitle_size

// The text form of a stored value, as the readers above compare it: text as it is, booleans
// "true"/"false", integers in decimal, reals with a fraction ("30.0"), null "null".
QString storedValueText(const QVariant &value);

} // namespace orvanel
