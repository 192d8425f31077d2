#pragma once

// Hands the application scope to the shared QML singletons of the shell and the cards: the
// search text, the card menu's services and the visual effects switch.

namespace orvanel {

class Scope;

void installShellServices(Scope &scope);

} // namespace orvanel
