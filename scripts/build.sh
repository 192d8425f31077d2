#!/usr/bin/env bash
# Configures and builds the tree incrementally (ccache) in build/ or $ORVANEL_BUILD_DIR.
# $ORVANEL_CMAKE_ARGS adds configuration options (first configuration only).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if [ ! -f "$build/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORVANEL_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" "$@"
