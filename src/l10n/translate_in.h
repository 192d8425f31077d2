#pragma once

// Texts of a language given as a value, whatever language is installed: for screens that are
// handed their language. The texts come from the same translation files as every tr().

#include <QString>

namespace orvanel {

// `sourceText` of `context` in `language` ("fr", "fr_FR", "es", ...; English for any other);
// `%n` becomes `n` when `n` is not negative.
QString translateIn(const QString &language, const char *context, const char *sourceText, int n = -1);

} // namespace orvanel
