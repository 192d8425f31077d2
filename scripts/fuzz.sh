#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds] [target...]
#        scripts/fuzz.sh --minimize [target...]
# Builds the fuzz targets (clang 14, libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs every target (or the ones named) for [seconds] (default 300; 0: no limit)
# each, at most $ORVANEL_FUZZ_JOBS (4) at once. ORVANEL_FUZZ_RUNS=N also stops each after N
# executions (with seconds 0, a run of a fixed size: ORVANEL_FUZZ_RUNS=1000000 scripts/fuzz.sh 0).
# With ORVANEL_FUZZ_WORKERS=N each target runs as N processes sharing one corpus (libFuzzer's
# -jobs), for the slow ones; their figures add up. ORVANEL_FUZZ_TIMEOUT (1 s) is the time one
# input may take: on a machine loaded past its cores, inputs that replay in milliseconds can pass it.
# Each run starts from the checked-in corpus (fuzz/corpus/<t>) and the entries of earlier runs
# (build-fuzz/corpus/<t>); afterwards the checked-in corpus is rewritten to the entries of both
# that add coverage, as --minimize does, so it grows only with coverage. Crashes land in
# build-fuzz/findings/<t>/.
# Replay one: build-fuzz/fuzz/fuzz_<t> <file>  (or the normal build's build/fuzz/fuzz_<t> <file>).
# --minimize rewrites each checked-in corpus to the entries that add coverage. Entries whose name
# is not a 40-digit hash (seed-*, crash-*, timeout-*, found-*: the inputs of fixed findings) are
# always kept, so every finding still replays in CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minimize=0
if [ "${1:-}" = "--minimize" ]; then
  minimize=1
  seconds=0
else
  seconds="${1:-300}"
fi
shift || true
workers="${ORVANEL_FUZZ_WORKERS:-1}"
jobs="${ORVANEL_FUZZ_JOBS:-4}"
build="${ORVANEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"

bash "$root/scripts/install-deps.sh"
# Only the fuzz configuration needs these, so the normal install leaves them out.
extra=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# As in scripts/build.sh: paths hashed relative to the checkout, so any clone shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DORVANEL_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
fi
# Only the targets and the core layer they link; the screens are never fuzzed.
cmake --build "$build" -j "${ORVANEL_BUILD_JOBS:-4}" --target orvanel_fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue
    targets+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi
mkdir -p "$build/logs"

# Rewrites target $1's checked-in corpus to the entries of it and of the folders after it that
# add coverage: a merge into an empty folder holding only the named inputs, which then takes the
# checked-in folder's place. A merge that fails leaves the checked-in corpus as it was. The set
# cover merge keeps the same features as -merge=1 with about half the entries: that one takes,
# smallest first, every entry with a feature not seen yet, so many end up covered by later ones.
minimize_corpus() {
  local t="$1"
  shift
  local corpus="$root/fuzz/corpus/$t"
  local fresh="$build/minimize/$t"
  mkdir -p "$corpus"
  rm -rf "$fresh"
  mkdir -p "$fresh"
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$fresh/" \;
  local before
  before=$(find "$corpus" -type f | wc -l)
  if ! "$build/fuzz/fuzz_$t" -set_cover_merge=1 -timeout=5 -rss_limit_mb=2560 "$fresh" "$corpus" "$@" \
    >"$build/logs/$t.merge.log" 2>&1; then
    echo "$t: the merge failed (see $build/logs/$t.merge.log); its corpus stays as it was"
    return 1
  fi
  rm -rf "$corpus"
  mv "$fresh" "$corpus"
  echo "$t: $before -> $(find "$corpus" -type f | wc -l) entries"
}

if [ "$minimize" = 1 ]; then
  for t in "${targets[@]}"; do
    minimize_corpus "$t"
  done
  exit 0
fi
# Qt and the C++ library are built without frame pointers, so a malloc's stack read past its
# caller is whatever their registers held: nearly every stack is new, and the sanitizer's store of
# them grows until it takes most of the time (a third of the speed after a few minutes). Two
# frames keep the caller in reports; replay a finding with the default to see the whole stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:malloc_context_size=2}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen
# Targets that write scratch files (the catalog readers) run twice as fast on a memory disk.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

# List readers meet replies of hundreds of KB; the rest read short texts.
max_len_of() {
  case "$1" in
    xtream_stream_lists|xtream_categories|xtream_series_info|xtream_movie_info|m3u_parser|catalog_jsonl|\
    backend_records|backend_replies|tmdb_records) echo 524288 ;;
    *) echo 65536 ;;
  esac
}

run_one() {
  local t="$1"
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  rm -rf "$build/logs/$t.workers"
  local args=("$build/corpus/$t" "$root/fuzz/corpus/$t" -max_total_time="$seconds" -max_len="$(max_len_of "$t")"
    -timeout="${ORVANEL_FUZZ_TIMEOUT:-1}"
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$build/findings/$t/")
  if [ -n "${ORVANEL_FUZZ_RUNS:-}" ]; then args+=(-runs="$ORVANEL_FUZZ_RUNS"); fi
  if [ "$workers" -gt 1 ]; then
    # Each worker writes fuzz-<n>.log in the folder it starts in.
    mkdir -p "$build/logs/$t.workers"
    (cd "$build/logs/$t.workers" && "$build/fuzz/fuzz_$t" "${args[@]}" -jobs="$workers" -workers="$workers") \
      >"$build/logs/$t.log" 2>&1
    ! grep -q -E '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' "$build/logs/$t.workers"/fuzz-*.log
  else
    "$build/fuzz/fuzz_$t" "${args[@]}" >"$build/logs/$t.log" 2>&1
  fi
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  echo "fuzzing $t for ${seconds}s"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "FINDING in ${names[$i]}: see $build/logs/${names[$i]}.log and $build/findings/${names[$i]}/"
    status=1
  fi
done

printf '%-22s %12s %8s %8s\n' target executions cov ft
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  logs=("$log")
  [ -d "$build/logs/$t.workers" ] && logs=("$build/logs/$t.workers"/fuzz-*.log)
  # Executions add up over the workers; coverage is the best any of them reached.
  execs=$(cat "${logs[@]}" | sed -n 's/^stat::number_of_executed_units: //p' | awk '{n += $1} END {print n}')
  last=$(cat "${logs[@]}" | grep -E '^#[0-9]+' | sort -t: -k2 -n | tail -1)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-22s %12s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}"
done
# The checked-in corpus keeps what adds coverage, of its own entries and of this run's.
for t in "${targets[@]}"; do
  minimize_corpus "$t" "$build/corpus/$t" || status=1
done
exit $status
