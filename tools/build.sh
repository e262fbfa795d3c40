#!/usr/bin/env bash
# Builds into build/ (or build-<variant>/ with DS_SANITIZE=1 for the sanitizer build).
# DS_JOBS sets the number of parallel compile jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
dir="$root/build"
flags=()
if [ "${DS_SANITIZE:-0}" = 1 ]; then dir="$root/build-sanitize"; flags+=(-DDS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug); fi
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "${DS_JOBS:-$(nproc)}" "$@"
