#!/usr/bin/env bash
# Sets up, builds with sanitizers and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" test
# Each test brings its own environment (SOLVENDARA_TEST_ENV in the top CMakeLists.txt) and ctest
# lists the programs' tests under it; nothing is exported here, so CI runs what a plain ctest runs.
cd "$here/build-test"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
