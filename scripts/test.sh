#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a window run under a private Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVANEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/orvanel-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs="$(nproc)"

status=0
ctest --test-dir "$build" -L unit -j "$jobs" --output-on-failure || status=1

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY="$display" QT_QPA_PLATFORM=xcb ctest --test-dir "$build" -L gui --output-on-failure || status=1

exit $status
