#!/usr/bin/env bash
# Resident memory of the application at the sign-in page, home and the giving list, on the
# generated church (made on the first run, as scripts/run-bench.sh makes it), signed in
# offline as the church's administrator, which the generator seeds into a copy of the file.
# The window draws under Xvfb with Mesa's software rasteriser. Linux only.
#   bash bench/resident-memory.sh [--build=build-bench] [generator options] [--settle-ms=N]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-bench"
args=()
for a in "$@"; do
  case "$a" in
    --build=*) build="${a#--build=}" ;;
    *) args+=("$a") ;;
  esac
done
tool="$build/bench/resident_memory"
[ -x "$tool" ] || { echo "resident-memory: build $tool first (ninja -C $build resident_memory)" >&2; exit 1; }
cd "$build/bench"
export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$tool" "${args[@]}"
