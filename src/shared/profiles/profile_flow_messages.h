#pragma once

// The short messages of the profile flows: shown through the host's snack host, failures as a
// fixed prefix followed by the error's own text (secrets masked, known texts translated).

#include <QString>

#include <exception>

namespace orvanel {

class ProfileFlowHost;

// A message that leaves by itself after the default time.
void showProfileFlowSnack(ProfileFlowHost &host, const QString &text);
QString profileFlowErrorText(const std::exception_ptr &error);
// `prefix` + the error's text, only while the calling screen is still shown.
void reportProfileFlowFailure(ProfileFlowHost &host, const QString &prefix, const std::exception_ptr &error);

} // namespace orvanel
