#!/usr/bin/env bash
# Sets up, builds and runs every test (DS_SANITIZE and DS_VARIANT as for build.sh).
# Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
variant=${DS_VARIANT:-}
if [ "${DS_SANITIZE:-0}" = 1 ]; then
  variant=sanitize
  # The software rasteriser's worker threads now and then make LeakSanitizer's
  # stop-the-world fail at exit; under the sanitizers it draws on the calling thread.
  export LP_NUM_THREADS=0
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
cd "$root/build${variant:+-$variant}" && ctest --output-on-failure -j "$(nproc)" "$@"
