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

print("%d library cases failed" % len(failed))
sys.exit(1 if failed else 0)
