#!/usr/bin/env bash
# Runs a test program against the real system keychain: a private D-Bus session with its
# own unlocked gnome-keyring, home and runtime folders in a throwaway directory, so the
# user's own keyring is never touched. With --no-keyring the program gets a session bus
# address that leads nowhere, so no keychain can be reached.
#   run_with_keyring.sh [--no-keyring] <program> [arguments...]
set -euo pipefail
keyring=yes
if [ "${1:-}" = "--no-keyring" ]; then keyring=no; shift; fi
program="$1"; shift

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No display: libdbus must not start a bus of its own through X11.
unset DISPLAY WAYLAND_DISPLAY

if [ "$keyring" = no ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
  "$program" "$@"
  exit $?
fi

for tool in dbus-run-session gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "run_with_keyring: $tool is missing (scripts/setup.sh deps installs it)" >&2; exit 1; }
done
# An empty password on stdin creates and unlocks the login keyring.
dbus-run-session -- bash -c '
  printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"
' keyring-session "$program" "$@"
