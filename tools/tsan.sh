#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (clang) and runs those that touch other
# threads (the advertising stand-in's worker, the analytics start-up check, the
# store, and the game and app runs that use them) REPEAT times (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeat=${1:-20}
DS_VARIANT=tsan "$root/tools/build.sh" --target engine_tests game_tests >/dev/null
dir="$root/build-tsan"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$dir/engine_tests" --gtest_brief=1 --gtest_repeat="$repeat" \
  --gtest_filter='AdsStandIn.*:Analytics*:Prefs*:-PrefsKill.*'
# A killed writer is a separate process; once is enough to see its threads.
"$dir/engine_tests" --gtest_brief=1 --gtest_filter='PrefsKill.*'
"$dir/game_tests" --gtest_brief=1 --gtest_repeat="$repeat" \
  --gtest_filter='AdsManager.*:Banner*:AdvertRun.*:StoreFaults.*'
