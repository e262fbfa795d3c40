#!/usr/bin/env bash
# Sets up, builds and runs the game: in a window when a display is present ($DISPLAY or
# $WAYLAND_DISPLAY), headless otherwise. `--window` or `--headless` as the first argument
# chooses; the other arguments go to drivingschool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" --target drivingschool >/dev/null
mode=()
case "${1:-}" in
  --headless) shift ;;
  --window) shift; mode=(--window) ;;
  *) if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then mode=(--window); fi ;;
esac
for a in "$@"; do [ "$a" = prefs ] && mode=(); done  # printing the store opens no window
exec "$root/build/drivingschool" "${mode[@]}" "$@"
