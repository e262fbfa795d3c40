#!/usr/bin/env python3
"""The scene-generation library (tools/scenegen): template instances named
inside by path, bindings added to a template's own, late references, and the
flattened comparison that sees through templates and ids."""

import json
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools", "scenegen"))
from scenegen import Scene, dumps, ref  # noqa: E402
from scenegen.ui import on  # noqa: E402
import flatten  # noqa: E402

failed = []


def check(what, ok, detail=""):
    if not ok:
        failed.append(what)
        print("%s: %s" % (what, detail))


def stops(what, fn, message):
    try:
        fn()
        check(what, False, "accepted")
    except (SystemExit, KeyError) as e:
        text = e.args[0] if isinstance(e, KeyError) else str(e)
        check(what, message in text, "%r, expected to contain %r" % (text, message))


# A scene that places the lesson HUD and wires into it.
sc = Scene("test")
manager = sc.add("Manager")
hud = sc.place("LessonHUD", "Canvas")
hud.add_bindings("PausePanel/Resume", "Button", "onClick", [on(manager, "gamemanger", "setfunc", "resume")])
hud.add_bindings("PausePanel/Resume", "Button", "onClick", [on(manager, "gamemanger", "first")])
sc.component(manager, {"type": "gamemanger", "HUD": ref(hud.at("HUD")), "loadingscreen": sc.late("Loading")})
sc.name_id("Loading", hud.at("LoadingScreen"))
data = json.loads(dumps(sc))
entry = data["objects"][1]
resume = entry["objects"]["PausePanel/Resume"]["components"][0]["onClick"]
check("the scene's bindings come first, the template's own after them",
      [b["method"] for b in resume] == ["first", "setfunc", "SetActive"], resume)
check("the template's own binding names the scene's id of its target",
      resume[2]["target"] == entry["objects"]["PausePanel"]["id"], resume)
check("a late reference becomes the id named later",
      data["objects"][0]["components"][0]["loadingscreen"] == {"ref": entry["objects"]["LoadingScreen"]["id"]})
stops("a path inside that names no object", lambda: hud.at("HUD/Nowhere"), "LessonHUD.json: the path 'HUD/Nowhere'")
stops("a path that names three objects", lambda: sc.place("ParkingBay").at("Lines/BayLine"),
      "ParkingBay.json: the path 'Lines/BayLine' names 3 objects, not one")


def unnamed():
    s = Scene("s")
    s.add("A", components=[{"type": "Lamp", "target": s.late("Gone")}])
    return s.json()


stops("a late reference never named", unnamed, "s: nothing is named 'Gone'")


# The flattened scene: an instance and the same objects written out build alike.
with tempfile.TemporaryDirectory() as d:
    a, b = os.path.join(d, "a.json"), os.path.join(d, "b.json")
    s1 = Scene("s")
    root = s1.add("Root")
    s1.instance("RoadSign", "Sign", root, position=[1, 0, 2])
    with open(a, "w") as f:
        f.write(dumps(s1))
    s2 = Scene("s")
    root = s2.add("Root")
    sign = s2.add("Sign", root, position=[1, 0, 2])
    with open(os.path.join(ROOT, "content", "templates", "RoadSign.json")) as f:
        inner = json.load(f)["objects"][1:]
    ids = {1: sign}
    for o in inner:
        o = dict(o)
        oid, name, parent, comps = o.pop("id"), o.pop("name"), o.pop("parent"), o.pop("components", None)
        ids[oid] = s2.add(name, ids[parent], comps, **o)
    with open(b, "w") as f:
        f.write(dumps(s2))
    check("an instance and its objects written out show no difference", flatten.diff(flatten.flatten(a),
                                                                                     flatten.flatten(b)) == [],
          flatten.diff(flatten.flatten(a), flatten.flatten(b)))
    s2.add("Extra", root, active=False)
    with open(b, "w") as f:
        f.write(dumps(s2))
    check("an object more shows by its path", "only in the second: Root/Extra" in
          flatten.diff(flatten.flatten(a), flatten.flatten(b)))

# The roads along a path: the car's lane, on either traffic side, runs on road
# boxes all the way from behind the spawn point to past the goal, and never
# over a kerb; the path ends where the goal is and heads as its turns add up.
from scenegen import recipes, roads  # noqa: E402


def _inside(note, x, z, margin=0.0):
    f = recipes.forward(note["yaw"])
    dx, dz = x - note["centre"][0], z - note["centre"][2]
    return (abs(dx * f[0] + dz * f[2]) <= note["size"][1] / 2 + margin and
            abs(dx * f[2] - dz * f[0]) <= note["size"][0] / 2 + margin)


PATHS = [  # (what, path, the heading at the goal for left-hand traffic from heading 0)
    ("a straight road", [{"straight": 40}], 0),
    ("a bend", [{"straight": 30}, {"turn": "right", "radius": 20, "angle": 60}, {"straight": 20}], 60),
    ("a right turn at a crossroads", [{"straight": 40}, {"junction": "right", "radius": 12}, {"straight": 30}], 90),
    ("a way round by two junctions", [{"straight": 30}, {"junction": "left", "radius": 12}, {"straight": 30},
                                      {"junction": "right", "radius": 12}, {"straight": 30}], 0),
    ("across a roundabout", [{"straight": 50}, {"roundabout": "ahead", "radius": 18}, {"straight": 30}], 0),
    ("right at a roundabout", [{"straight": 50}, {"roundabout": "right", "radius": 18}, {"straight": 30}], 90),
    ("back round a turning circle", [{"straight": 50}, {"roundabout": "back", "radius": 10}, {"straight": 25}], 180),
]
for what, path, heading in PATHS:
    for side, lane in (("left", -recipes.DRIVE_LANE), ("right", recipes.DRIVE_LANE)):
        sc = Scene("roads")
        root = sc.add("Roads")
        ap = recipes.Approach.to_goal((100.0, 0.0, 50.0), 0.0, path=path, side=side, lane=lane)
        roads.path_road(sc, root, "Road", ap, 25.0)
        end = ap.before(0)
        check("%s, %s-hand traffic: the path ends at the goal" % (what, side),
              abs(end[0] - 100) < 1e-6 and abs(end[2] - 50) < 1e-6, end)
        if side == "left":
            check("%s: the heading at the goal" % what, abs((ap.goal_yaw - heading + 180) % 360 - 180) < 1e-6,
                  ap.goal_yaw)
        off_road, on_kerb = [], []
        m = ap.length + recipes.ROAD_BEHIND - 3
        while m > -25 + 3:
            p = ap.drive(m)
            if not any(_inside(n, p[0], p[2]) for n in sc.notes["roads"]):
                off_road.append(round(m, 1))
            if any(_inside(n, p[0], p[2], 1.0) for n in sc.notes.get("kerbs", [])):  # a car's half width
                on_kerb.append(round(m, 1))
            m -= 0.5
        check("%s, %s-hand traffic: the lane runs on the road" % (what, side), not off_road, off_road[:5])
        check("%s, %s-hand traffic: the lane keeps off the kerbs" % (what, side), not on_kerb, on_kerb[:5])

print("%d library cases failed" % len(failed))
sys.exit(1 if failed else 0)
