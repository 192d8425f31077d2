#!/usr/bin/env bash
# From exec to the first visible window of the application, as a viewer sees it: empty data
# folders, software rendering, `xdotool search --onlyvisible` polled every 20 ms. Prints each run
# and the median.
#
#   DISPLAY=:N bash bench/startup_window.sh [binary] [runs]
set -euo pipefail
binary="${1:-build/bin/orvaneltv}"
runs="${2:-7}"
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 1; }
times=()
for ((i = 1; i <= runs; i++)); do
  home="$(mktemp -d)"
  # Loopback addresses nothing answers: no run reaches a real service.
  printf 'ORVANEL_BACKEND_URL=http://127.0.0.1:9\nTMDB_API_URL=http://127.0.0.1:9\nTMDB_IMAGE_URL=http://127.0.0.1:9\n' \
    >"$home/.env"
  start=$(date +%s%N)
  XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    ORVANEL_ENV_FILE="$home/.env" "$binary" >"$home/log" 2>&1 &
  pid=$!
  shown=""
  for ((t = 0; t < 500; t++)); do
    if xdotool search --onlyvisible --name OrvanelTV >/dev/null 2>&1; then
      shown=$(( ($(date +%s%N) - start) / 1000000 ))
      break
    fi
    sleep 0.02
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  if [ -z "$shown" ]; then
    echo "run $i: no visible window in 10 s" >&2
    exit 1
  fi
  echo "run $i: ${shown} ms"
  times+=("$shown")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median ${median} ms over ${runs} runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
