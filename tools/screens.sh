#!/usr/bin/env bash
# Takes the screenshots in docs/screens/ by scripted headless runs, each in a fresh
# data folder: the player's walk (content/scripts/walk.txt: first start, menu,
# options, daily reward, controls, garage, level list, lesson start, driving, pause,
# won, Next, failed, Home), then a lesson's intro orbit, a stop-sign lesson and
# free driving.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" --target drivingschool >/dev/null
app="$root/build/drivingschool"
out="$root/docs/screens"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The walk writes its screenshots into the folder it runs in.
(cd "$out" && "$app" --data "$work/walk" --clock "2026-03-02 09:00:00" --script "$root/content/scripts/walk.txt") \
  > "$work/walk.log" || { cat "$work/walk.log"; exit 1; }
if grep -q "drawn as a placeholder" "$work/walk.log"; then grep "drawn as a placeholder" "$work/walk.log"; exit 1; fi
grep -o "screenshot [a-z_]*\.png" "$work/walk.log" | sed "s|screenshot |$out/|"

shoot() {  # name, script text, app arguments...
  local name=$1 text=$2
  shift 2
  printf '%s\nscreenshot %s\n' "$text" "$out/$name.png" > "$work/$name.txt"
  "$app" --data "$work/$name" --script "$work/$name.txt" "$@" > "$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  echo "$out/$name.png"
  grep "drawn as a placeholder" "$work/$name.log" | sed "s|^|  $name: |" >&2 || true
}

shoot lesson_intro $'wait 1' --scene 2 --level 0 --mode lesson --intro
shoot lesson_stop_sign $'set int pakistani_style 1\nset int chooseside 1\nscene 3\nautopilot\nwait 1.5' --level 6 --mode lesson
shoot free_driving $'set int pakistani_style 1\nset int chooseside 1\nscene 2\nkey tap E\nkey hold UpArrow\nwait 4' --mode free
# The road world: a red light the car and the traffic wait at, walkers on a
# crossing, the lesson guide's sign panel, the sign preview of a stop sign
# ahead, coins over the road.
road=$'set int pakistani_style 1\nset int chooseside 1\nset int engineon 1\nset int blinbker 1\nset int gas 1\nset int seatbelt 1'
# The change-view button's hood and wheel views.
shoot view_hood "$road"$'\nscene 2\nwait 2\ntap Canvas/HUD/DashboardButtons/ChangeView\nwait 0.5' --level 1 --mode lesson
shoot view_wheel "$road"$'\nscene 2\nwait 2\ntap Canvas/HUD/DashboardButtons/ChangeView\ntap Canvas/HUD/DashboardButtons/ChangeView\nwait 0.5' --level 1 --mode lesson
shoot road_red_light "$road"$'\nscene 2\nautopilot\nwait 6' --level 3 --mode lesson
shoot road_crossing "$road"$'\nscene 4\nwait 12' --level 14 --mode lesson
shoot road_guide_panel "$road"$'\nscene 4\nautopilot\nwait 2.5' --level 13 --mode lesson
shoot road_sign_preview "$road"$'\nscene 2\nautopilot\nwait 1.5' --level 2 --mode lesson
shoot road_coins "$road"$'\nscene 5\nwait 1' --level 23 --mode lesson
# The roads the lessons take: round a roundabout, back round a turning circle, and the
# way round a one-way street with its signs and painted arrows.
shoot road_roundabout "$road"$'\nscene 2\nautopilot\nwait 21' --level 4 --mode lesson
shoot road_u_turn "$road"$'\nscene 3\nautopilot\nwait 14' --level 8 --mode lesson
shoot road_one_way "$road"$'\nscene 2\nautopilot\nwait 10' --level 5 --mode lesson

# The garage's look screens, on car 2 bought by a rich player, and a lesson car
# wearing what was bought there.
garage=$'wait 3\ntap Canvas/PrivacyPolicy/Accept\nset int Money 20000\ntap Canvas/Menu/Buttons/Garage\ntap Canvas/Garage/Next\ntap Canvas/Garage/Next\ntap Canvas/Garage/Buy\ntap Canvas/Garage/Select/ForGarage\nwait 0.2'
shoot garage_paint "$garage"$'\ntap Canvas/Garage/PaintButton\ntap Canvas/Garage/Paint/Palette/Colour12\nwait 0.5'
shoot garage_skins "$garage"$'\ntap Canvas/Garage/SkinsButton\ntap Canvas/Garage/Skins/SkinList/Skin1\nwait 0.5'
shoot garage_flags "$garage"$'\ntap Canvas/Garage/SkinsButton\ntap Canvas/Garage/Skins/FlagsTab\ntap Canvas/Garage/Skins/FlagList/Flag4\nwait 0.5'
shoot garage_plates "$garage"$'\ntap Canvas/Garage/PlatesButton\ntap Canvas/Garage/Plates/Designs/Plate8\ntap Canvas/Garage/Plates/PlateText\ntype Canvas/Garage/Plates/PlateText DS 2026\ntap Canvas/Garage/Plates/Done\nwait 0.5'
shoot garage_engines "$garage"$'\ntap Canvas/Garage/EnginesButton\ntap Canvas/Garage/Engines/EngineCards/Set1/Engine2\nwait 0.5'
shoot garage_horns "$garage"$'\ntap Canvas/Garage/HornsButton\ntap Canvas/Garage/Horns/HornCards/Horn7\nwait 0.5'
shoot garage_suspension $'set int suspenionunlocked 1\nwait 3\ntap Canvas/PrivacyPolicy/Accept\ntap Canvas/Menu/Buttons/Garage\ntap Canvas/Garage/TuningButton\ndrag Canvas/Garage/Tuning/Suspension 1\nwait 1'
shoot garage_tuning_locked "$garage"$'\ntap Canvas/Garage/TuningButton\ntap Canvas/Garage/Tuning/CamberLock\nwait 0.5'
shoot lesson_car_looks "$garage"$'\ntap Canvas/Garage/PaintButton\ntap Canvas/Garage/Paint/Palette/Colour0\ntap Canvas/Garage/Paint/Buy\ntap Canvas/Garage/Paint/Back\ntap Canvas/Garage/SkinsButton\ntap Canvas/Garage/Skins/SkinList/Skin9\ntap Canvas/Garage/Skins/Buy\ntap Canvas/Garage/Skins/FlagsTab\ntap Canvas/Garage/Skins/FlagList/Flag0\ntap Canvas/Garage/Skins/Buy\ntap Canvas/Garage/Skins/Back\ntap Canvas/Garage/PlatesButton\ntap Canvas/Garage/Plates/Designs/Plate3\ntap Canvas/Garage/Plates/Buy\ntap Canvas/Garage/Plates/PlateText\ntype Canvas/Garage/Plates/PlateText DS 2026\ntap Canvas/Garage/Plates/Done\ntap Canvas/Garage/Plates/Back\ntap Canvas/Garage/Back\nset int pakistani_style 1\nset int chooseside 1\nset int engineon 1\nset int blinbker 1\nset int gas 1\nset int seatbelt 1\ntap Canvas/Menu/Buttons/Play\ntap Canvas/Modes/Lessons\ntap Canvas/Garage/Select/ForLessons\ntap Canvas/LevelSelection/Lessons/Lesson0\nwait 1.5\nwait 0.5'

# The livery painter on car 2: stickers stamped on the roof from the top view,
# the save slots, and the lesson car wearing the livery saved in slot 1 (the intro
# orbit, which a stamp applied in the painter asks for, shows it from outside).
painter="$garage"$'\ntap Canvas/Garage/LiveryButton\nwait 0.2\ntap Canvas/GalleryPermission/Ok\nwait 0.2\ntap Canvas/Garage/Livery/Panels/Stickers/Page0/Sticker0\nwait 0.1\ntap Canvas/Garage/Livery/Explain/Ok\ntap Canvas/Garage/Livery/ViewHint/GotIt\nwait 0.1\ntap Canvas/Garage/Livery/Sides/Hood\nwait 1.5\ntouch 1160 684\ntouch 1160 684\ntap Canvas/Garage/Livery/Panels/Stickers/Page0/Sticker1\ntouch 1230 640\ntap Canvas/Garage/Livery/Panels/Stickers/Page0/Sticker2\ntouch 712 394\nwait 0.3'
shoot livery_painter "$painter" --set "galleryFolder=$work/gallery_painter"
shoot livery_slots "$painter"$'\ntap Canvas/Garage/Livery/Tools/Save\nwait 0.2' --set "galleryFolder=$work/gallery_slots"
shoot lesson_livery "$painter"$'\ntap Canvas/Garage/Livery/Sides/Apply\ntap Canvas/Garage/Livery/Tools/Save\ntap Canvas/Garage/Livery/SaveSlots/Slot1\nwait 3.2\ntap Canvas/Garage/Livery/Back\ntap Canvas/Garage/Back\nset int pakistani_style 1\nset int chooseside 1\ntap Canvas/Menu/Buttons/Play\ntap Canvas/Modes/Lessons\ntap Canvas/Garage/Select/ForLessons\ntap Canvas/LevelSelection/Lessons/Lesson0\nwait 1.5' --set "galleryFolder=$work/gallery_lesson"

# Parking: a classic level's start with the guide arrow, the parking sensor's view
# near the bay, the hold bar, the won and failed panels; one-tap parking's
# how-to-drive prompt and a rewind playing back.
parking=$'set int pakistani_style 1\nset int control_pakistani_style 1\nset int chooseside 1\nscene 7\nwait 1.5'
shoot parking_classic_start "$parking" --mode classic --level 12
shoot parking_sensor_view "$parking"$'\nautopilot\nwait until Canvas/HUD/SensorView active 60\nwait 0.4' --mode classic --level 12
shoot parking_hold_bar "$parking"$'\nautopilot\nwait until Canvas/HUD/HoldBar active 60\nwait 0.6' --mode classic --level 12
shoot parking_won "$parking"$'\nautopilot\nwait until Canvas/LessonComplete active 60\nwait 0.3' --mode classic --level 12
shoot parking_failed "$parking"$'\nkey tap E\nkey hold UpArrow\nkey hold RightArrow\nwait until Canvas/LessonFailed active 20\nwait 0.3' --mode classic --level 40
onetap=$'set int pakistani_style 1\nset int control_pakistani_style 1\nscene 8\nwait 1.5'
shoot parking_onetap_howtodrive "$onetap" --mode onetap --level 0
shoot parking_rewind "$onetap"$'\npress "Canvas/HUD/ControlsLeftHandTraffic/Steering Wheel"\nwait 4\nrelease "Canvas/HUD/ControlsLeftHandTraffic/Steering Wheel"\nwait 0.5\ntap Canvas/HUD/Rewind\nwait 1.5' --mode onetap --level 3
