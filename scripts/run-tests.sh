#!/usr/bin/env bash
# Sets up, builds with sanitizers and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" test
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$here/build-test"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
