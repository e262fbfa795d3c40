#!/usr/bin/env bash
# Sets up, builds and runs every test (DS_SANITIZE and DS_VARIANT as for build.sh).
# Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
variant=${DS_VARIANT:-}
[ "${DS_SANITIZE:-0}" = 1 ] && variant=sanitize
cd "$root/build${variant:+-$variant}" && ctest --output-on-failure -j "$(nproc)" "$@"
