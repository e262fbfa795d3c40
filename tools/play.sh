#!/usr/bin/env bash
# Sets up, builds and runs the game headless from scene 0. Arguments go to drivingschool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" --target drivingschool >/dev/null
exec "$root/build/drivingschool" "$@"
