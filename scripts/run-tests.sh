#!/usr/bin/env bash
# Sets up, builds with sanitizers and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" deps
# Phase stamps for scripts/ci-time.sh (seconds since the epoch).
echo "ci-phase build-start $(date +%s)"
bash "$here/scripts/setup.sh" test
echo "ci-phase build-end $(date +%s)"
# Each test brings its own environment (SOLVENDARA_TEST_ENV in the top CMakeLists.txt) and ctest
# lists the programs' tests under it; nothing is exported here, so CI runs what a plain ctest runs.
cd "$here/build-test"
echo "ci-phase tests-start $(date +%s)"
rc=0
# Two jobs more than cores: the screenshots' entry, the journeys and the server tests spend
# much of their time waiting on timers and sockets, and a core left idle by one of them is
# taken by the next test instead of waiting for it.
cores="$(nproc 2>/dev/null || echo 2)"
ctest --output-on-failure -j "$((cores + 2))" "$@" || rc=$?
echo "ci-phase tests-end $(date +%s)"
exit "$rc"
