#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds] [target...]
# Builds the fuzz configuration (clang 14, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs every target (or the ones named) for [seconds] (default
# 300) each, at most $ORVANEL_FUZZ_JOBS (4) at once. With ORVANEL_FUZZ_FORK=N each target runs
# in N worker processes (libFuzzer's -fork), for the slow ones. Each run starts from the
# checked-in corpus (fuzz/corpus/<t>) and the entries of earlier runs (build-fuzz/corpus/<t>);
# afterwards the entries that add coverage are merged into the checked-in corpus. Crashes land
# in build-fuzz/findings/<t>/.
# Replay one: build-fuzz/fuzz/fuzz_<t> <file>  (or the normal build's build/fuzz/fuzz_<t> <file>).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
shift || true
fork="${ORVANEL_FUZZ_FORK:-0}"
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
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DORVANEL_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
fi
cmake --build "$build" -j "${ORVANEL_BUILD_JOBS:-4}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue
    targets+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi
mkdir -p "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t="$1"
  local extra=()
  [ "$fork" -gt 0 ] && extra=(-fork="$fork")
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  "$build/fuzz/fuzz_$t" "$build/corpus/$t" "$root/fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" "${extra[@]}" >"$build/logs/$t.log" 2>&1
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
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  # Forked runs print only their running totals.
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-22s %12s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}"
  # Keep the entries that add coverage with the checked-in corpus.
  "$build/fuzz/fuzz_$t" -merge=1 -timeout=5 "$root/fuzz/corpus/$t" "$build/corpus/$t" \
    >"$build/logs/$t.merge.log" 2>&1 || true
done
exit $status
