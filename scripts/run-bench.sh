#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them on a generated church.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" bench
cd "$here/build-bench/bench"
for b in ./bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
