#!/usr/bin/env bash
# Sets up, builds with sanitizers and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" test
# The same settings as each test's own (tests/CMakeLists.txt), for ctest's listing of the tests.
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
cd "$here/build-test"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
