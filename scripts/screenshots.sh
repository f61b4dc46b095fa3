#!/usr/bin/env bash
# Renders every page registered in tests/screenshots/pages.txt in the light and the dark
# theme under Xvfb (real OpenGL, so shadows and clips are drawn) into <build>/screenshots/.
#   scripts/screenshots.sh [--no-build] [build-dir] [--only NAME] [--settle MS]
# The build directory defaults to build-test (configured with -DSOLVENDARA_TESTS=ON).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build=1
if [ "${1:-}" = "--no-build" ]; then build=0; shift; fi
dir="$here/build-test"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then dir="$1"; shift; fi

if [ "$build" = 1 ]; then
  cmake --build "$dir" -j2 --target solvendara_screenshots
fi
program="$dir/tests/screenshots/solvendara_screenshots"
[ -x "$program" ] || { echo "screenshots: $program is not built" >&2; exit 1; }

# The test build carries AddressSanitizer; the GL driver leaks a little at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$program" --out "$dir/screenshots" "$@"
