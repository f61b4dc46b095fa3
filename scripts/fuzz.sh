#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs them.
#   scripts/fuzz.sh                 every target, one after another, 60 s each
#   scripts/fuzz.sh <target> [s]    one target for s seconds (default 60)
#   scripts/fuzz.sh all [s]         every target at once, each a single process, for s seconds
# Targets: json answer sync xlsx xlsx_parts import typed. Each starts from the seeds the build
# writes (build-fuzz/fuzz/corpus/<target>) and keeps what it finds in build-fuzz/fuzz-runs/<target>/:
# the grown corpus, the log and any crash-* or leak-* input, which
#   build-test/fuzz/fuzz_replay <target> <file>
# replays in the sanitizer test build. A finding's input belongs in fuzz/regressions.cpp.
# FUZZ_BUILD_JOBS limits the build's jobs; FUZZ_NO_BUILD=1 runs what is built.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=(json answer sync xlsx xlsx_parts import typed)
what="${1:-each}"
seconds="${2:-60}"

[ "${FUZZ_NO_BUILD:-0}" = 1 ] || bash "$here/scripts/setup.sh" fuzz

run_one() {
  local t="$1" out="$here/build-fuzz/fuzz-runs/$1"
  mkdir -p "$out/corpus"
  local extra=()
  case "$t" in
    xlsx|xlsx_parts) extra+=(-dict="$here/fuzz/xlsx.dict") ;;
    json|answer|sync) extra+=(-dict="$here/fuzz/json.dict") ;;
  esac
  # Qt's and the system libraries' one-time allocations are not the project's leaks. A slow input
  # counts from two minutes: on a loaded machine a starved process took 25 s over a trivial one.
  local rc=0
  ASAN_OPTIONS="detect_leaks=1" \
  LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  QT_QPA_PLATFORM=offscreen \
    "$here/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=120 -rss_limit_mb=2560 \
      -artifact_prefix="$out/" "${extra[@]}" "$out/corpus" "$here/build-fuzz/fuzz/corpus/$t" >"$out/log" 2>&1 || rc=$?
  # libFuzzer ends a clean run with "Done <runs> runs in <seconds> second(s)".
  local summary
  summary="$(grep -E '^Done [0-9]+ runs in' "$out/log" | tail -1 || true)"
  echo "$t: exit $rc; ${summary:-no clean end, see $out/log}"
  return $rc
}

case "$what" in
  each)
    rc=0
    for t in "${targets[@]}"; do run_one "$t" || rc=1; done
    exit "$rc" ;;
  all)
    pids=()
    for t in "${targets[@]}"; do run_one "$t" & pids+=($!); done
    rc=0
    for p in "${pids[@]}"; do wait "$p" || rc=1; done
    exit "$rc" ;;
  *)
    printf '%s\n' "${targets[@]}" | grep -qx "$what" || { echo "usage: $0 [target|all] [seconds]" >&2; exit 2; }
    run_one "$what" ;;
esac
