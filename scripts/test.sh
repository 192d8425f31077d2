#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a window run under a private Xvfb.
# --sanitize: the same with address and undefined-behaviour sanitizers, in build-sanitize/
# (4 compile jobs, 4 tests at once, or $ORVANEL_SANITIZE_JOBS; CPU heavy), then the application's
# benchmark road at small scale (bench_app_scale, label sanitize).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
build_args=()
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  export ORVANEL_BUILD_DIR="${ORVANEL_BUILD_DIR:-$root/build-sanitize}"
  export ORVANEL_CMAKE_ARGS="-DORVANEL_SANITIZE=ON"
  # The tests carry the sanitizer options themselves (scripts/sanitize/environment); exported
  # here as well for the build's own tools that run sanitized (the avatar renderer).
  while IFS= read -r line; do
    case "$line" in [A-Z_]*=*) export "${line//@DIR@/$root/scripts/sanitize}" ;; esac
  done <"$root/scripts/sanitize/environment"
  # The sanitizers make the same work several times slower: QtTest's own limit per test
  # function (5 minutes) grows with CTest's (cmake/OrvanelLayer.cmake).
  export QTEST_FUNCTION_TIMEOUT=1200000
  # ORVANEL_SANITIZE_JOBS sets both on a shared machine.
  jobs="${ORVANEL_SANITIZE_JOBS:-4}"
  build_args=(-j "$jobs")
fi
build="${ORVANEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" "${build_args[@]}"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/orvanel-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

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
gui_env=()
swrast=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -1 || true)
if [ "$sanitize" = 1 ] && [ -n "$swrast" ]; then
  # Sanitizer run: Mesa's software GL driver is loaded and unloaded again while a window lives;
  # preloaded (after the sanitizer runtime, which must come first) it stays mapped, so what it
  # holds at exit is neither lost nor reported from an unnamed, unloaded module.
  gui_env=(LD_PRELOAD="$(gcc -print-file-name=libasan.so):$swrast")
fi
env "${gui_env[@]}" DISPLAY="$display" QT_QPA_PLATFORM=xcb ctest --test-dir "$build" -L gui --output-on-failure || status=1

if [ "$sanitize" = 1 ]; then
  # The whole application's road at small scale (bench_app_scale against the stand-ins), under
  # the same display and preloads as the window tests. Only the sanitizer tree has this test.
  env "${gui_env[@]}" DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="*.debug=false;*.info=false" \
    ctest --test-dir "$build" -L sanitize --output-on-failure || status=1
fi

exit $status
