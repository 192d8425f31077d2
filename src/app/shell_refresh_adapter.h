#pragma once

// The shell's refresh pill over the open profile's background refresh engine.

#include "shared/widgets/top_nav_shell/top_nav_shell_services.h"

#include <memory>

namespace orvanel {

class Scope;

std::shared_ptr<ShellPlaylistRefresh> makeShellPlaylistRefresh(Scope &scope);

} // namespace orvanel
