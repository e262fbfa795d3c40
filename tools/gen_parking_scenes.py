#!/usr/bin/env python3
"""Writes the parking scenes: scene 7 (classic parking, levels 1 to 40) and
scene 8 (one-tap parking, the how-to-drive level 0 and levels 1 to 20).

The levels come from content/parking/levels.json (read by tools/parkingtable.py):
each level's start heading and spawn point per traffic side, objective, sky
box, guide path, corridor width, heading window, intermediate spot, gate and
level 0's walkthrough zones. The parking manager (`gamemangerparking`) gets
its scene's rows (`classictable` or `onetaptable`); each level is a root
object laid out by tools/scenegen/parking.py in the level's own frame (the car starts at the origin facing
+z, the root turned by the start heading):
  - a lot to drive on, cones lining the guide path on both sides, parked cars
    either side of the bay and a barrier behind it (all tagged "obstacle");
  - the guide chain: a drive-through link (`waypoint`) at each corner of the
    path, the first shown, each showing the next, the last showing the bay's
    marker; on the two-spot levels an intermediate spot (`waypointparking`
    with `checkparking1`) instead of one link;
  - the bay (content/templates/ParkingBay.json) with the goal zone
    (`lastwaypoint`) over it, whose first child is the heading hint on the
    levels that show one;
  - a barrier gate (`gatecontroller`, or `gatecontroller1` that cycles) on
    the levels that have one.
Classic levels stand side by side; the one-tap levels all start from spawn
point 1 (level 20's left-hand traffic start, spawn point 20, stands on its own
path), so their roots share one place and only the level's root is shown.

Cars: the garage's cars (content/garage/cars.json) as instances of
content/templates/ParkingCar.json (the car with the corner markers, the spot
markers, the gate cube, the obstacle sensor, the arrow, the hit counter, the
details loader and the trigger dispatcher), named as in the garage so its
materials carry over; in scene 8 they creep while the wheel is held and carry
the rewind recorder (`TimeBody`).

Interface: the lesson HUD (content/templates/LessonHUD.json) as `Canvas`, with
what content/parking/hud.json wires (the manager's buttons and, through
`EventCaller`'s `eventcaller`, the analytics calls of Next, Restart and
Retry); the scene adds the hit counters, the alarm, the hold bar, the sensor
view, the style name and, in scene 8, the walkthrough prompts and the rewind
button.

It also writes the autopilot's routes (content/routes/parking.json): per
level and traffic side, from the spawn point along the guide path into the bay.

Python 3 standard library only. Usage: tools/gen_parking_scenes.py [--out DIR]
Every build runs it (through tools/gen_content.py); its files are not kept in
the repository.
"""

import json
import os
import sys

import parkingtable

import scenegen
from scenegen import ROOT, Scene, content, load_json, parking, ref, refs, scenes_dir, write
from scenegen.recipes import RIDE_HEIGHT
from scenegen.ui import image, on, text, top_rect

TABLE = parkingtable.load(ROOT)
HUD = load_json("parking", "hud.json")
CAR_NAMES = [c["name"] for c in load_json("garage", "cars.json")["cars"]]

CLASSIC_SPACING = 240.0  # between neighbouring classic levels' start points
CLASSIC_COLUMNS = 8
ONE_TAP_START = (0.0, 0.0, 0.0)  # spawn point 1 of scene 8
CAR_PARK = (0.0, 0.0, -400.0)  # where the cars wait, inactive


def manager_binding(manager, method, arg=None):
    return on(manager, "gamemangerparking", method, arg)


def build_hud(sc, manager, one_tap):
    canvas = sc.place("LessonHUD", "Canvas")
    canvas.set("LessonComplete/Title", "Text", text="Well parked!")
    for path, calls in HUD["clicks"].items():
        canvas.add_bindings(path, "Button", "onClick", [manager_binding(manager, *call) for call in calls])
    for picker in HUD["pickers"]:
        for style, method in HUD["picks"]:
            if one_tap:
                # One-tap parking drives on the wheel only: the pickers' entries
                # stay hidden and call nothing (the manager still shows the pickers).
                canvas.objects(picker + "/" + style, active=False)
            else:
                canvas.add_bindings(picker + "/" + style, "Button", "onClick", [manager_binding(manager, method)])
    for path, method in HUD["toggles"].items():
        canvas.add_bindings(path, "Toggle", "onValueChanged", [manager_binding(manager, method)])
    # The scene-bound calls: a level started by Next, restarted by Restart or Retry.
    caller = sc.add("EventCaller", components=[{"type": "eventcaller"}])
    for path, methods in HUD["eventcaller"].items():
        canvas.add_bindings(path, "Button", "onClick", [on(caller, "eventcaller", m) for m in methods])
    hud = canvas.at("HUD")
    layouts = [canvas.at(p) for p in HUD["layouts"]]
    # Hit counters, one per layout, and the alarm of a counted contact.
    counters = []
    for k, layout in enumerate(layouts):
        backing = sc.add("HitBacking", layout, layer="UI",
                         components=[top_rect(830, 140, 260, 70), image(color=[0.05, 0.1, 0.2, 0.75])])
        counters.append(sc.add("HitCounter", backing, layer="UI",
                               components=[top_rect(830, 140, 260, 70), dict(text("0/0"), fontSize=44)]))
    alarm = sc.add("HitAlarm", hud, layer="UI", active=False,
                   components=[top_rect(660, 220, 600, 80), image(color=[0.8, 0.1, 0.1, 0.85]),
                                 dict(text("Careful! Obstacle hit"), fontSize=40)])
    style = sc.add("ControlStyleName", hud, layer="UI", components=[top_rect(1500, 100, 380, 50), text("")])
    sensor = sc.add("SensorView", hud, layer="UI", active=False,
                    components=[top_rect(30, 420, 440, 250), image("ParkingSensorView"), {"type": "CanvasGroup", "alpha": 0}])
    extras = {"counters": counters, "alarm": alarm, "style": style, "sensor": sensor, "canvas": canvas}
    if not one_tap:
        extras["hold"] = sc.add("HoldBar", hud, layer="UI", active=False,
                                components=[top_rect(660, 300, 600, 40), image(color=[0.15, 0.9, 0.3, 1], fillAmount=0)])
        sc.name_id("HoldBar", extras["hold"])
    else:
        for path in HUD["wheels"]:
            canvas.objects(path, name="Steering Wheel")
        prompt = lambda name, words, y: sc.add(name, hud, layer="UI", active=False, components=[
            top_rect(510, y, 900, 100), image(color=[0.05, 0.1, 0.2, 0.8]), dict(text(words), fontSize=44)])
        extras["howtodrive"] = prompt("HowToDrive", "Hold the steering wheel to drive", 380)
        extras["releasetobrake"] = prompt("ReleaseToBrake", "Let go of the wheel to brake", 380)
        extras["rewindgameplay"] = prompt("RewindPrompt", "Tap Rewind to undo the last five seconds", 380)
        extras["rewind"] = sc.add("Rewind", hud, layer="UI", components=[
            top_rect(1700, 480, 180, 120), image("button"), dict(text("Rewind"), fontSize=38),
            {"type": "Button", "onClick": [manager_binding(manager, "startrewind")]}])
    return extras


def build_scene(one_tap):
    index = 8 if one_tap else 7
    sc = Scene("scene%d" % index)
    sc.routes = {}
    manager = sc.add("ParkingManager", components=[{"type": "AudioSource", "clip": "music_lesson", "loop": True,
                                                    "playOnAwake": True}])
    carcam = sc.add("Main Camera", tag="MainCamera", position=[0, 3, -8],
                    components=[{"type": "Camera"}, {"type": "OrbitCamera"}, {"type": "VehicleCameraDrag"}])
    sc.add("LoadingHandOver", components=[{"type": "disableLaodingScreen"}])
    sc.add("ResultBanner", components=[{"type": "RectangleBannerAd_aa"}])
    complete_sound = sc.add("LevelCompleteSound", active=False,
                            components=[{"type": "AudioSource", "clip": "fanfare_level_complete", "playOnAwake": True}])
    # What the result screen's camera shows on layer 31.
    sc.add("ResultBackdrop", layer=31, position=[0, -50, 0], scale=[2000, 1, 2000],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "SkyboxOther"}])

    extras = build_hud(sc, manager, one_tap)
    canvas = extras["canvas"]

    cars_root = sc.add("Cars")
    cars = []
    for name in CAR_NAMES:
        comps = [{"type": "DetailsLoader", "CarName": name},
                 {"type": "car_hit_check", "hits": ref(extras["counters"][0]), "hit_america": ref(extras["counters"][1]),
                  "leveltext": ref(canvas.at(HUD["failText"])), "carhitalram": ref(extras["alarm"])}]
        if one_tap:
            comps.append({"type": "CarController", "inputMode": "HoldWheelToCreep"})
        car = sc.instance("ParkingCar", name, cars_root, comps, active=False,
                          position=[CAR_PARK[0], RIDE_HEIGHT, CAR_PARK[2]],
                          add_components=[{"type": "TimeBody"}] if one_tap else None,
                          objects={"Sensor": {"components": [{"type": "obstaclecheck", "rawimage": ref(extras["sensor"])}]},
                                   "SensorCamera": {"components": [{"type": "Camera", "targetTexture": {
                                       "name": "ParkingSensorView", "size": [440, 250]}}]}})
        cars.append(car)

    levels_root = sc.add("Levels")
    table = TABLE.onetap if one_tap else TABLE.classic
    count = (TABLE.onetap_count + 1) if one_tap else TABLE.classic_count + 1
    placeholder = sc.add("UnusedLevelSlot", active=False)
    roots = [placeholder] * count
    spawns = [placeholder] * max(count, 21)
    rows = []
    brake_parent = None
    if one_tap:
        spawns[1] = sc.add("Spawn01", position=[ONE_TAP_START[0], RIDE_HEIGHT, ONE_TAP_START[2]], rotation=[0, 90, 0])
    for row in table:
        n = row["level"]
        legs = TABLE.legs(row)
        points, dirs = parkingtable.walk(legs)
        if one_tap:
            origin, heading = ONE_TAP_START, 90.0
        else:
            origin = (((n - 1) % CLASSIC_COLUMNS) * CLASSIC_SPACING, 0.0, ((n - 1) // CLASSIC_COLUMNS) * CLASSIC_SPACING)
            heading = row["heading"]
        frame = parking.Frame(origin, heading)
        root = sc.add("Level%02d" % n, levels_root, active=False, position=[origin[0], 0, origin[2]], rotation=[0, heading, 0])
        roots[n] = root
        starts = {"left": (0.0, 0.0, 0), "right": (0.0, 0.0, 0)}
        if one_tap:
            spawn_l, spawn_r = row["spawn"]
            head_l, head_r = row["heading"]
            if spawn_l != 1:
                # A start of its own on the level's path, after the first two corners.
                sx, sz = points[1]
                wx, wz = frame.world(sx, sz)
                spawns[spawn_l] = sc.add("Spawn%02d" % spawn_l, position=[wx, RIDE_HEIGHT, wz], rotation=[0, head_l, 0])
                starts["left"] = (sx, sz, 2)
            rows.append({"level": n, "root": n, "spawn": [spawn_l, spawn_r], "heading": [head_l, head_r],
                         "key": row["key"], "objective": TABLE.one_tap_objective, "sky": row.get("sky", "")})
        else:
            spawns[n] = sc.add("Spawn%02d" % n, position=[origin[0], RIDE_HEIGHT, origin[2]], rotation=[0, heading, 0])
            rows.append({"level": n, "root": n, "spawn": [n, n], "heading": [heading, heading],
                         "key": row["key"], "objective": row["objective"]})
        if one_tap and n == 0:
            brake_parent, sc.routes[n] = parking.walkthrough(sc, root, row, legs, frame)
            continue
        sc.routes[n] = parking.level(sc, root, row, legs, row["width"], frame, one_tap, starts)

    if not one_tap:
        spawns = spawns[:count]

    fields = {"type": "gamemangerparking"}
    fields.update({f: ref(canvas.at(p)) for f, p in HUD["managerFields"].items()})
    fields.update({f: refs(canvas.at(p) for p in paths) for f, paths in HUD["managerLists"].items()})
    fields.update({
        "playervehicels": refs(cars),
        "spawnpositonsparking": refs(spawns),
        "parkinglevels": refs(roots),
        "controltextobject": ref(extras["style"]),
        "levelsobjectdisable": ref(levels_root),
        "cityobject": ref(sc.add("Surroundings")),
        "carcam": ref(carcam),
        "levelcompletesound": ref(complete_sound),
        "otherskybox": "SkyboxOther", "mountainskybox": "SkyboxMountain",
        "defaultskybox": "SkyboxDefault", "cityskybox": "SkyboxCity",
        "onetaptable" if one_tap else "classictable": rows,
    })
    if one_tap:
        fields.update({"howtodrive": ref(extras["howtodrive"]), "releasetobrake": ref(extras["releasetobrake"]),
                       "rewindgameplay": ref(extras["rewindgameplay"]), "releasetobraketrigger": ref(brake_parent)})
    sc.components(manager).append(fields)
    return sc


def write_routes(path, scenes):
    entries = []
    for mode, sc in scenes:
        for n, sides in sorted(sc.routes.items()):
            entries.append({"mode": mode, "level": n, "left": sides["left"], "right": sides["right"]})
    return scenegen.write_routes(path, "parking", entries)


def main(argv):
    out = scenes_dir(argv)
    routes = os.path.join(ROOT, "content", "routes") if out == content("scenes") else os.path.join(out, "routes")
    built = []
    for one_tap in (False, True):
        sc = build_scene(one_tap)
        print(write(sc, os.path.join(out, "scene%d.json" % (8 if one_tap else 7))))
        built.append(("onetap" if one_tap else "classic", sc))
    print(write_routes(os.path.join(routes, "parking.json"), built))


if __name__ == "__main__":
    main(sys.argv[1:])
