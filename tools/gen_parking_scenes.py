#!/usr/bin/env python3
"""Writes the parking scenes: scene 7 (classic parking, levels 1 to 40) and
scene 8 (one-tap parking, the how-to-drive level 0 and levels 1 to 20).

The levels come from content/parking/levels.json (read by tools/parkingtable.py):
each level's start heading and spawn point per traffic side, objective, sky
box, guide path, corridor width, heading window, intermediate spot, gate and
level 0's walkthrough zones. The parking manager (`gamemangerparking`) gets
its scene's rows (`classictable` or `onetaptable`); each level is a root
object laid out in the level's own frame (the car starts at the origin facing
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
what content/parking/hud.json wires; the scene adds the hit counters, the
alarm, the hold bar, the sensor view, the style name and, in scene 8, the
walkthrough prompts and the rewind button.

It also writes the autopilot's routes (content/routes/parking.json): per
level and traffic side, from the spawn point along the guide path into the bay.

Python 3 standard library only. Usage: tools/gen_parking_scenes.py [--out DIR]
Every build runs it (through tools/gen_content.py); its files are not kept in
the repository.
"""

import json
import math
import os
import sys

import parkingtable

from scenegen import ROOT, Scene, content, load_json, ref, refs, scenes_dir, write
from scenegen.recipes import RIDE_HEIGHT
from scenegen.ui import on, show, text, top_rect, ui_rect, image

TABLE = parkingtable.load(ROOT)
HUD = load_json("parking", "hud.json")
CAR_NAMES = [c["name"] for c in load_json("garage", "cars.json")["cars"]]

CLASSIC_SPACING = 240.0  # between neighbouring classic levels' start points
CLASSIC_COLUMNS = 8
ONE_TAP_START = (0.0, 0.0, 0.0)  # spawn point 1 of scene 8
CAR_PARK = (0.0, 0.0, -400.0)  # where the cars wait, inactive
CONE_SPACING = 3.0
BAY_SIDE = 3.3  # parked cars' centres beside the bay
BAY_BACK = 4.4  # the barrier behind the bay's centre
BEHIND = 8.0  # lot and cones behind the start
ROUTE_SPEED = 9.0  # km/h the autopilot drives a classic level at
BAY_SPEED = 5.0
SPOT_STAND = 0.5  # seconds the autopilot stands in an intermediate spot
WALKTHROUGH_ZONE = [8, 3, 2]
APRON = 12.0  # metres of a backing-out level's first leg left open for the turn
BACKOUT_SPEED = 4.0


def manager_binding(manager, method, arg=None):
    return on(manager, "gamemangerparking", method, arg)


class Frame:
    """A level's frame in the world: its origin and start heading."""

    def __init__(self, origin, heading):
        self.origin, self.heading = origin, heading

    def world(self, x, z):
        a = math.radians(self.heading)
        return (self.origin[0] + x * math.cos(a) + z * math.sin(a), self.origin[2] - x * math.sin(a) + z * math.cos(a))


def unit(d):
    a = math.radians(d)
    return (math.sin(a), math.cos(a))


def corridor(points, dirs, width, start=(0.0, 0.0), backout=False):
    """The cone places either side of a path: on each leg, `width` metres to
    each side, kept clear of the corners. A path that begins after backing
    out begins on an open apron, where the car turns from a standstill."""
    places = []
    prev = (start[0] - unit(0)[0] * BEHIND, start[1] - unit(0)[1] * BEHIND)
    legs = [(prev, start, 0.0)] + [((points[k - 1] if k else start), points[k], dirs[k]) for k in range(len(points))]
    if backout:
        legs = legs[1:]
    for k, (a, b, d) in enumerate(legs):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        f = unit(d)
        right = (f[1], -f[0])
        last = k == len(legs) - 1
        margin_a = APRON if backout and k == 0 else 0.0 if k == 0 else width + 0.5
        margin_b = 5.5 if last else (0.0 if k == 0 else width + 0.5)
        # Backing out, the car swings round toward where it started: the first
        # leg has no cones on that side.
        sides = [s for s in (-1, 1) if not (backout and k == 0 and right[1] * s > 0)]
        t = margin_a
        while t <= length - margin_b + 1e-6:
            cx, cz = a[0] + f[0] * t, a[1] + f[1] * t
            for s in sides:
                places.append((cx + right[0] * width * s, cz + right[1] * width * s))
            t += CONE_SPACING
    # Keep a cone only where it stands clear of every leg's driving line.
    def clear(p):
        for (a, b, _) in legs:
            vx, vz = b[0] - a[0], b[1] - a[1]
            l2 = vx * vx + vz * vz
            u = max(0.0, min(1.0, ((p[0] - a[0]) * vx + (p[1] - a[1]) * vz) / l2)) if l2 else 0.0
            if math.hypot(p[0] - a[0] - vx * u, p[1] - a[1] - vz * u) < width - 0.3:
                return False
        return True
    return [p for p in places if clear(p)]


def cone(sc, parent, name, x, z):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z],
                 components=[{"type": "BoxCollider", "size": [0.5, 0.8, 0.5], "center": [0, 0.4, 0]}])
    sc.add("Base", oid, position=[0, 0.03, 0], scale=[0.5, 0.06, 0.5],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkCone"}])
    sc.add("Body", oid, position=[0, 0.38, 0], scale=[0.3, 0.32, 0.3],
           components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "ParkCone"}])
    sc.add("Band", oid, position=[0, 0.45, 0], scale=[0.31, 0.06, 0.31],
           components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "ParkConeBand"}])
    return oid


def parked_car(sc, parent, name, x, z, yaw, material):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z], rotation=[0, yaw, 0],
                 components=[{"type": "BoxCollider", "size": [1.8, 1.4, 4.2], "center": [0, 0.7, 0]}])
    sc.add("Body", oid, position=[0, 0.55, 0], scale=[1.8, 0.7, 4.2],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": material}])
    sc.add("Cabin", oid, position=[0, 1.15, -0.2], scale=[1.6, 0.5, 2.2],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkedGlass"}])
    for k, (wx, wz) in enumerate(((-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3))):
        sc.add("Wheel%d" % k, oid, position=[wx, 0.33, wz], rotation=[0, 0, 90], scale=[0.66, 0.12, 0.66],
               components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "Tyre"}])
    return oid


def barrier(sc, parent, name, x, z, yaw, length):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z], rotation=[0, yaw, 0],
                 components=[{"type": "BoxCollider", "size": [length, 1.0, 0.4], "center": [0, 0.5, 0]}])
    stripes = max(2, int(length / 0.8))
    for k in range(stripes):
        sc.add("Stripe%d" % k, oid, position=[-length / 2 + (k + 0.5) * length / stripes, 0.6, 0],
               scale=[length / stripes, 0.35, 0.3],
               components=[{"type": "MeshRenderer", "mesh": "Cube",
                            "material": "ParkBarrier" if k % 2 == 0 else "ParkBarrierBand"}])
    for s in (-1, 1):
        sc.add("Leg", oid, position=[s * (length / 2 - 0.2), 0.22, 0], scale=[0.12, 0.44, 0.3],
               components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}])
    return oid


def lot(sc, parent, points, width):
    xs = [0.0] + [p[0] for p in points]
    zs = [-BEHIND] + [p[1] for p in points]
    margin = width + 8.0
    x0, x1, z0, z1 = min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin
    size = [x1 - x0, 1, z1 - z0]
    oid = sc.add("Lot", parent, layer=13, position=[(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
                 components=[{"type": "BoxCollider", "size": size}])
    sc.add("Surface", oid, scale=size, components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkLot"}])


def mark(sc, parent, name, x, z, yaw, size, material):
    return sc.add(name, parent, position=[x, 0.012, z], rotation=[0, yaw, 0], scale=[size[0], 0.02, size[1]],
                  components=[{"type": "MeshRenderer", "mesh": "Cube", "material": material}])


def gate(sc, parent, k, at, d, width, cycle):
    """A barrier gate across the path: its zone opens the bar for the car's
    gate cube; the bar's animation shows it up or down."""
    gid = sc.add("Gate", parent, position=[at[0], 0, at[1]], rotation=[0, d, 0])
    down = sc.add("BarDown", gid, position=[0, 1.0, 0], scale=[width * 2 - 1.0, 0.12, 0.12],
                  components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkBarrier"}])
    up = sc.add("BarUp", gid, active=False, position=[width - 0.5, 1.0 + width - 0.5, 0],
                scale=[0.12, width * 2 - 1.0, 0.12],
                components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkBarrier"}])
    sc.add("Post", gid, position=[width - 0.5, 0.55, 0], scale=[0.3, 1.1, 0.3],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}])
    controller = {"default": "closed",
                  "clips": [{"name": "closed", "length": 0.1, "loop": True,
                             "events": [{"time": 0, "call": show(down, True)}, {"time": 0, "call": show(up, False)}]},
                            {"name": "open", "length": 0.1, "loop": True,
                             "events": [{"time": 0, "call": show(down, False)}, {"time": 0, "call": show(up, True)}]}],
                  "transitions": [{"from": "closed", "when": "gateclose", "equals": 0, "to": "open"},
                                  {"from": "open", "when": "gateclose", "equals": 1, "to": "closed"}]}
    sc.component(gid, {"type": "Animator", "enabled": False, "controller": controller})
    zone = sc.add("GateZone", gid, position=[0, 1, 0],
                  components=[{"type": "BoxCollider", "isTrigger": True, "size": [width * 2, 2, 9]},
                              {"type": "gatecontroller1" if cycle else "gatecontroller",
                               "gatebar": ref(gid)}])
    return zone


def build_level(sc, root, row, legs, width, frame, oneTap, starts):
    """One level under `root`; returns the autopilot's local route (x, z, extras)."""
    points, dirs = parkingtable.walk(legs)
    back = float(row.get("backout", 0))
    start = (0.0, -back)
    points = [(x, z - back) for x, z in points]
    lot(sc, root, points + [start], width)
    obstacles = sc.add("Obstacles", root)
    for k, (x, z) in enumerate(corridor(points, dirs, width, start, backout=back > 0)):
        cone(sc, obstacles, "Cone%02d" % k, x, z)
    if back:
        # The car starts nose-in against a barrier, the way out behind it.
        barrier(sc, obstacles, "StartBarrier", 0.0, 3.4, 0.0, 4.0)
    bay_at, bay_dir = points[-1], dirs[-1]
    f = unit(bay_dir)
    right = (f[1], -f[0])
    materials = ["ParkedCarBlue", "ParkedCarGrey", "ParkedCarGreen"]
    for s, name in ((-1, "ParkedLeft"), (1, "ParkedRight")):
        parked_car(sc, obstacles, name, bay_at[0] + right[0] * BAY_SIDE * s, bay_at[1] + right[1] * BAY_SIDE * s,
                   bay_dir, materials[(row["level"] + s) % 3])
    barrier(sc, obstacles, "BayBarrier", bay_at[0] + f[0] * BAY_BACK, bay_at[1] + f[1] * BAY_BACK, bay_dir, 5.0)
    # A fuller car park from level 6 on: one more parked car on one side or both.
    if row["level"] >= 6 and not oneTap:
        for s, name in ((-1, "ParkedFarLeft"), (1, "ParkedFarRight")):
            if (row["level"] + (s > 0)) % 3 == 0:
                continue
            parked_car(sc, obstacles, name, bay_at[0] + right[0] * BAY_SIDE * 2 * s,
                       bay_at[1] + right[1] * BAY_SIDE * 2 * s, bay_dir, materials[(row["level"] + 2 * s) % 3])

    # The bay and the goal zone over it.
    bay = sc.place("ParkingBay", "Bay", root, position=[bay_at[0], 0.5, bay_at[1]], rotation=[0, bay_dir, 0])
    goal = sc.add("Goal", root, position=[bay_at[0], 1.0, bay_at[1]], rotation=[0, bay_dir, 0],
                  components=[{"type": "BoxCollider", "isTrigger": True, "size": [3.6, 2, 6.4]},
                              {"type": "lastwaypoint", "parkingwait": sc.late("HoldBar") if not oneTap else None}])
    if not oneTap and row.get("window") and row["window"][2]:
        # The heading hint: an arrow on the bay's floor showing the way in.
        hint = sc.add("HeadingHint", goal, position=[0, -0.98, -2.2])
        sc.add("Shaft", hint, scale=[0.3, 0.02, 1.6], components=[{"type": "MeshRenderer", "mesh": "Cube",
                                                                     "material": "SpotLine"}])
    if oneTap:
        sc.obj(goal)["components"][1].pop("parkingwait")
    marker = sc.add("BayMarker", root, tag="waypoint", active=False, position=[bay_at[0], 0.5, bay_at[1]])

    # The guide chain: a link at each corner, the last showing the bay's marker.
    chain = []
    spot_leg = row.get("spot")
    corners = points[:-1]
    for k, (x, z) in enumerate(corners):
        chain.append((k, x, z, dirs[k]))
    ids = []
    for n, (k, x, z, d) in enumerate(chain):
        remaining = len(chain) - n
        if spot_leg is not None and k == spot_leg - 1:
            oid = sc.add("Spot%d" % n, root, tag="waypoint", active=n == 0, position=[x, 1.0, z], rotation=[0, d, 0],
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [3.0, 2, 5.4]},
                                     {"type": "checkparking1"},
                                     {"type": "waypointparking", "totalpoints": remaining}])
            for s in (-1, 1):
                sc.add("SpotLine", oid, position=[s * 1.55, -0.988, 0], scale=[0.12, 0.02, 5.4],
                       components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "SpotLine"}])
            ids.append((oid, "waypointparking"))
        else:
            oid = sc.add("Link%d" % n, root, tag="waypoint", active=n == 0, position=[x, 1.0, z], rotation=[0, d, 0],
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [width * 2, 2, 1.5]},
                                     {"type": "waypoint", "totalpoints": remaining}])
            sc.add("Mark", oid, position=[0, -0.988, 0], scale=[1.2, 0.02, 1.2],
                   components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GuideMark"}])
            ids.append((oid, "waypoint"))
    for n, (oid, kind) in enumerate(ids):
        nxt = ids[n + 1][0] if n + 1 < len(ids) else marker
        sc.components(oid)[-1]["waypointobject"] = ref(nxt)
    if not ids:
        sc.obj(marker)["active"] = True
    if "gate" in row:
        g = row["gate"]
        a = points[g["segment"] - 1] if g["segment"] > 0 else (0.0, 0.0)
        b = points[g["segment"]]
        gate(sc, root, 0, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), dirs[g["segment"]], width, g.get("cycle", False))

    # The autopilot's route in the level's frame, for each start.
    routes = {}
    for side, (sx, sz, skip) in starts.items():
        pts = []
        if back:
            pts.append((start[0], start[1], {"speed": BACKOUT_SPEED, "stop": 0.3, "reverse": True}))
        for n, (k, x, z, d) in enumerate(chain):
            if n < skip:
                continue
            extra = {"speed": ROUTE_SPEED}
            if spot_leg is not None and k == spot_leg - 1:
                extra = {"speed": BAY_SPEED, "stop": SPOT_STAND}
            pts.append((x, z, extra))
        # Line up on the bay: a point 5 m before it on the last leg, then into it.
        before = (bay_at[0] - f[0] * 5.5, bay_at[1] - f[1] * 5.5)
        pts.append((before[0], before[1], {"speed": BAY_SPEED}))
        pts.append((bay_at[0], bay_at[1], {"speed": BAY_SPEED, "stop": 0}))
        routes[side] = [dict({"at": [round(c, 3) for c in frame.world(x, z)]}, **extra) for x, z, extra in pts]
    return routes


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
                            components=[{"type": "AudioSource", "playOnAwake": True}])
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
        frame = Frame(origin, heading)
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
            # The walkthrough: the brake zone (under the object shown while
            # "HTD" is 0), then the rewind zone, along a straight lane.
            points, dirs = parkingtable.walk(legs)
            lot(sc, root, points, row["width"])
            obstacles = sc.add("Obstacles", root)
            for k, (x, z) in enumerate(corridor(points, dirs, row["width"])):
                cone(sc, obstacles, "Cone%02d" % k, x, z)
            barrier(sc, obstacles, "LaneEnd", points[-1][0], points[-1][1] + 2, 0, row["width"] * 2)
            brake_parent = sc.add("BrakeZones", root, active=False)
            for tag, parent in (("brake", brake_parent), ("rewind", root)):
                at = row["zones"][tag]
                z = sc.add(tag.capitalize() + "Zone", parent, tag=tag, position=[0, 1, at],
                           components=[{"type": "BoxCollider", "isTrigger": True, "size": WALKTHROUGH_ZONE}])
                sc.add("Mark", z, position=[0, -0.985, 0], scale=[WALKTHROUGH_ZONE[0], 0.02, WALKTHROUGH_ZONE[2]],
                       components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "WalkthroughZone"}])
            route = [(0.0, row["zones"]["rewind"] + 4.0)]
            sc.routes[n] = {side: [{"at": [round(c, 3) for c in frame.world(x, z)], "stop": 0}] for side in ("left", "right")
                            for x, z in route}
            continue
        sc.routes[n] = build_level(sc, root, row, legs, row["width"], frame, one_tap, starts)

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
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write('{ "parking": [\n')
        f.write(",\n".join("  " + json.dumps(e) for e in entries))
        f.write("\n] }\n")
    return path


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
