#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
dir="$root/build"
[ "${DS_SANITIZE:-0}" = 1 ] && dir="$root/build-sanitize"
cd "$dir" && ctest --output-on-failure -j "$(nproc)"
