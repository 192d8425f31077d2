#pragma once

// What the player asks of other subsystems, installed in the application scope.

namespace orvanel {

class Scope;

void installPlayerSeams(Scope &scope);

} // namespace orvanel
