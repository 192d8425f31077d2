#!/usr/bin/env bash
# Builds the player and opens it against the local stand-ins of the outside services.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"

# The demo keeps its data apart from a viewer's real data.
demo_home="$root/.demo"
mkdir -p "$demo_home"
export XDG_DATA_HOME="$demo_home/data" XDG_CONFIG_HOME="$demo_home/config" XDG_CACHE_HOME="$demo_home/cache"

exec "$build/bin/orvaneltv"
