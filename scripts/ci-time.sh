#!/usr/bin/env bash
# Times what CI does on a machine with two cores: a fresh clone of this repository's
# committed state, `.ci/run` pinned to cores 0 and 1, ccache off. Prints the build's and
# the tests' wall times (the package install, when one happens, counts in neither).
#   scripts/ci-time.sh [--keep] [ref]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi
ref="${1:-HEAD}"
work="$(mktemp -d "${TMPDIR:-/tmp}/solvendara-ci.XXXXXX")"
cleanup() { [ "$keep" -eq 1 ] && echo "kept: $work" || rm -rf "$work"; }
trap cleanup EXIT

git clone -q --no-local "$here" "$work/src"
git -C "$work/src" checkout -q "$ref"
log="$work/ci.log"
start=$(date +%s)
set +e
CCACHE_DISABLE=1 taskset -c 0,1 bash "$work/src/.ci/run" >"$log" 2>&1
rc=$?
set -e
end=$(date +%s)
# run-tests.sh stamps its phases; read them back.
grep -E '^ci-phase ' "$log" || true
awk '/^ci-phase / { t[$2] = $3 } END {
  if (("build-start" in t) && ("build-end" in t)) printf "build: %d s\n", t["build-end"] - t["build-start"];
  if (("tests-start" in t) && ("tests-end" in t)) printf "tests: %d s\n", t["tests-end"] - t["tests-start"];
}' "$log"
echo "whole run: $((end - start)) s, exit $rc"
if [ -d "$work/src/build-test" ]; then
  echo "test build on disk: $(du -sh "$work/src/build-test" | cut -f1)"
fi
# What took the time, kept after the clone is gone: each build step's and each test's seconds.
keepdir="${TMPDIR:-/tmp}/solvendara-ci-last"
rm -rf "$keepdir"; mkdir -p "$keepdir"
cp "$log" "$keepdir/ci.log"
if [ -f "$work/src/build-test/.ninja_log" ]; then
  awk 'NR > 1 { printf "%.1f %s\n", ($2 - $1) / 1000, $4 }' "$work/src/build-test/.ninja_log" | sort -rn >"$keepdir/build-steps.txt"
fi
grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" | sed -E 's/^.*Test +#[0-9]+: ([^ ]+).* ([0-9.]+) sec$/\2 \1/' | sort -rn >"$keepdir/tests.txt" || true
echo "step and test times: $keepdir"
tail -n 5 "$log"
if [ "$rc" -ne 0 ]; then cp "$log" "${TMPDIR:-/tmp}/solvendara-ci-failed.log"; echo "log: ${TMPDIR:-/tmp}/solvendara-ci-failed.log"; fi
exit "$rc"
