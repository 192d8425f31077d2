#pragma once

// The account services start-up drives: the session ping, the keep-alive and the quiet pull of
// the account's profiles, each over the application scope's own instance.

#include "app_services.h"

namespace orvanel {

class Scope;

// Plugs the session ping, the keep-alive and the profile pull of `scope` into `services`, and
// installs the scope's account synchronisation as its push service.
void plugAccountServices(AppBootstrapServices &services, Scope &scope);

} // namespace orvanel
