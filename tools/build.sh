#!/usr/bin/env bash
# Builds into build/, or into build-<variant>/ for another variant:
#   DS_SANITIZE=1        AddressSanitizer and UndefinedBehaviorSanitizer (g++), build-sanitize/
#   DS_VARIANT=clang     the same build as build/, compiled with clang, build-clang/
#   DS_VARIANT=tsan      ThreadSanitizer (clang), build-tsan/
#   DS_VARIANT=fuzz      the fuzz targets only (clang, libFuzzer, ASan and UBSan), build-fuzz/
# DS_JOBS sets the number of parallel compile jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
variant=${DS_VARIANT:-}
[ "${DS_SANITIZE:-0}" = 1 ] && variant=sanitize
dir="$root/build${variant:+-$variant}"
flags=()
case "$variant" in
  "") ;;
  sanitize) flags+=(-DDS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  clang) ;;
  tsan) flags+=(-DDS_TSAN=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  fuzz) flags+=(-DDS_FUZZ=ON) ;;
  *) echo "unknown DS_VARIANT '$variant'" >&2; exit 2 ;;
esac
case "$variant" in
  clang|tsan|fuzz) "$root/tools/setup.sh" clang; flags+=(-DCMAKE_CXX_COMPILER=clang++) ;;
  *) "$root/tools/setup.sh" ;;
esac
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "${DS_JOBS:-$(nproc)}" "$@"
