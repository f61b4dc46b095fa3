#!/usr/bin/env bash
# Sets up, builds and starts the application. Extra arguments go to the application
# (for example: -platform offscreen).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" app
exec "$here/build/src/program/Solvendara" "$@"
