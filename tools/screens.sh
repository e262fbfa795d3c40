#!/usr/bin/env bash
# Takes the screenshots in docs/screens/ by scripted headless runs (each in a fresh
# data folder): the menu, a lesson's intro and its start from the car camera, a won
# lesson and free driving.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" --target drivingschool >/dev/null
app="$root/build/drivingschool"
out="$root/docs/screens"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shoot() {  # name, script text, app arguments...
  local name=$1 text=$2
  shift 2
  printf '%s\nscreenshot %s\n' "$text" "$out/$name.png" > "$work/$name.txt"
  "$app" --data "$work/$name" --script "$work/$name.txt" "$@" > "$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  echo "$out/$name.png"
}

shoot menu $'wait 3\ntap Canvas/PrivacyPolicy/Accept\nwait 0.5'
shoot lesson_intro $'wait 1' --scene 2 --level 0 --mode lesson --intro
shoot lesson_start $'set int pakistani_style 1\nset int chooseside 1\nscene 2\nwait 2' --level 0 --mode lesson
shoot lesson_won $'set int pakistani_style 1\nset int chooseside 1\nscene 2\nautopilot\nwait 10' --level 0 --mode lesson
shoot lesson_stop_sign $'set int pakistani_style 1\nset int chooseside 1\nscene 3\nautopilot\nwait 1.5' --level 6 --mode lesson
shoot free_driving $'set int pakistani_style 1\nset int chooseside 1\nscene 2\nkey tap E\nkey hold UpArrow\nwait 4' --mode free
