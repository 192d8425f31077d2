#pragma once

#include <QString>

#include <optional>

namespace orvanel {

// The flag of a language (or of the given two-letter country) as two regional indicator
// symbols; the globe when no country can be told.
QString flagEmojiForLanguage(const QString &languageCode, const std::optional<QString> &countryCode = std::nullopt);

} // namespace orvanel
