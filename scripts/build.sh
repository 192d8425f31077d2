#!/usr/bin/env bash
# Configures and builds the tree incrementally (ccache) in build/ or $ORVANEL_BUILD_DIR.
# $ORVANEL_CMAKE_ARGS adds configuration options (first configuration only).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths are hashed relative to the checkout and the build folder is left out of the hash, so a
# fresh clone elsewhere (CI's) compiles from what an earlier build of the same sources cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
if [ ! -f "$build/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORVANEL_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" "$@"
