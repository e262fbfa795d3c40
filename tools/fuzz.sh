#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time, all at once, on a
# scratch copy of its seed corpus (fuzz/corpus/<target>). Fails on any finding;
# the input that caused it is kept in build-fuzz/findings/<target>/.
#   tools/fuzz.sh [SECONDS] [TARGET...]      (default 30 s, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene script json prefs settings texts routes audio)
DS_VARIANT=fuzz "$root/tools/build.sh" >/dev/null
bin="$root/build-fuzz/fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$root/build-fuzz/findings/$t"
  dict=()
  case "$t" in scene|json) dict=(-dict="$root/fuzz/dict/scene.dict") ;; esac
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$root/build-fuzz/findings/$t/" "$work/$t" "$root/fuzz/corpus/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') runs, no finding"
  else
    failed=1
    echo "fuzz_$t: FINDING (input kept in build-fuzz/findings/$t/)"
    grep -E -A30 "ERROR|runtime error" "$work/$t.log" | head -60
  fi
done
exit $failed
