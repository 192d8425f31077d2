#!/usr/bin/env bash
# Times `bash scripts/test.sh` in a fresh clone of this checkout's HEAD, as CI runs it.
#
#   scripts/build-time.sh [--two-cores] [--cold-only|--warm-only]
#
# cold: the clone builds with an empty compiler cache of its own (a first CI run);
# warm: a second fresh clone, in another folder, builds with the cache the cold run filled
#       (CI building a commit that was built once before); with --warm-only, with this
#       machine's own cache ($CCACHE_DIR or ~/.cache/ccache), which a build of HEAD has filled.
# --two-cores runs everything under `taskset -c 0,1`, with two jobs, as on CI's smallest machine.
# Prints, per run: build time, test time, build folder size and the ten slowest build steps
# (from .ninja_log). The clones and the cache live under $ORVANEL_BUILD_TIME_DIR (default a
# temporary folder, removed at the end).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pin=()
cores="$(nproc)"
runs=(cold warm)
for arg in "$@"; do
  case "$arg" in
  --two-cores) pin=(taskset -c 0,1); cores=2 ;;
  --cold-only) runs=(cold) ;;
  --warm-only) runs=(warm) ;;
  *) sed -n 2,13p "$0"; exit 2 ;;
  esac
done

bash "$root/scripts/install-deps.sh"
work="${ORVANEL_BUILD_TIME_DIR:-$(mktemp -d /tmp/orvanel-build-time.XXXXXX)}"
[ -n "${ORVANEL_BUILD_TIME_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ccache"
shared="$(cd "$root/../shared" 2>/dev/null && pwd || true)"

seconds_since() { echo $(($(date +%s) - $1)); }
# Compiler cache hits and misses so far, as "hits misses".
cache_counts() {
  CCACHE_DIR="$1" ccache --print-stats |
    awk '$1 ~ /^(direct|preprocessed)_cache_hit$/ { h += $2 } $1 == "cache_miss" { m = $2 } END { print h + 0, m + 0 }'
}

one_run() {
  local name="$1"
  local clone="$work/$name/main"
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  git clone -q "$root" "$clone"
  # Tests may read the shared folder beside the checkout, as on CI.
  [ -n "$shared" ] && ln -s "$shared" "$work/$name/shared"
  local cache="$work/ccache"
  if [ "$name" = cold ]; then
    rm -rf "$cache" && mkdir -p "$cache"
  elif [ "${runs[*]}" = warm ]; then
    cache="${CCACHE_DIR:-$HOME/.cache/ccache}"
  fi

  local start build_s test_s status=0 before after
  before=$(cache_counts "$cache")
  start=$(date +%s)
  CCACHE_DIR="$cache" "${pin[@]}" bash "$clone/scripts/build.sh" -j "$cores" >"$work/$name.build.log" 2>&1 ||
    { tail -n 30 "$work/$name.build.log"; return 1; }
  build_s=$(seconds_since "$start")
  after=$(cache_counts "$cache")
  start=$(date +%s)
  # test.sh builds again (nothing left to do) and runs every test.
  CCACHE_DIR="$cache" "${pin[@]}" bash "$clone/scripts/test.sh" >"$work/$name.test.log" 2>&1 || status=$?
  test_s=$(seconds_since "$start")

  echo "== $name fresh clone, $cores cores (load average before: $load_before)"
  printf 'build %dm%02ds, tests %dm%02ds, tests %s\n' $((build_s / 60)) $((build_s % 60)) \
    $((test_s / 60)) $((test_s % 60)) "$([ $status = 0 ] && echo passed || echo FAILED)"
  echo "build folder: $(du -sh "$clone/build" | cut -f1)"
  grep -E 'tests passed|tests failed' "$work/$name.test.log" || true
  echo "slowest build steps (s):"
  # .ninja_log: start ms, end ms, mtime, output, hash.
  awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$clone/build/.ninja_log" |
    sort -rn | head -n 10 || true # head closing the pipe early is not a failure
  echo "job time in all: $(awk -F'\t' 'NR > 1 { t += $2 - $1 } END { printf "%.1f min", t / 60000 }' \
    "$clone/build/.ninja_log")"
  read -r h0 m0 <<<"$before"
  read -r h1 m1 <<<"$after"
  echo "compiler cache: $((h1 - h0)) hits, $((m1 - m0)) misses"
}

for r in "${runs[@]}"; do
  load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
  one_run "$r"
done
