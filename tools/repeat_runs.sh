#!/usr/bin/env bash
# Runs the same headless session N times, each in a fresh data folder, and counts
# the different outputs; a run that repeats gives 1. Advert events arrive on the
# advertising stand-in's worker thread and every run plays the same script.
#   tools/repeat_runs.sh [N] [extra drivingschool options...]
# Default: 200 runs of content/scripts/journey.txt with a fixed clock.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200}
shift || true
"$root/tools/build.sh" --target drivingschool >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$runs"); do
  rm -rf "$work/data"
  "$root/build/drivingschool" --data "$work/data" --set standIn.eventThread=worker \
    --clock "2026-03-02 09:00:00" --script "$root/content/scripts/journey.txt" "$@" >"$work/out" 2>&1 || true
  sha256sum <"$work/out" | cut -d' ' -f1 >>"$work/hashes"
  [ "$i" -eq 1 ] && cp "$work/out" "$work/first"
done
distinct=$(sort -u "$work/hashes" | wc -l)
echo "runs: $runs, distinct outputs: $distinct, lines per run: $(wc -l <"$work/first")"
grep -c -E "banner|interstitial|rewarded|Handle" "$work/first" | sed 's/^/advert lines per run: /'
[ "$distinct" -eq 1 ]
