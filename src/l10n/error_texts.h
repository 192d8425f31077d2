#pragma once

// What a screen shows for a failure. Errors keep their English texts for logs and crash
// reports; only the text put on screen is translated, here, in the current language.

#include <QString>

namespace orvanel {

// The error's own text in the current language: a known fixed text is translated, and so is
// the known lead of "<lead>: <detail>" texts (the detail stays as it is); any other text is
// shown unchanged.
QString localizedErrorText(const QString &message);

// The failure line of snack bars and status messages: "Error: " (French "Erreur : ",
// Spanish "Error: ") followed by the localised error text.
QString errorMessage(const QString &message);

} // namespace orvanel
