#!/usr/bin/env python3
"""The lesson scenes place what content/lessons/layout.json says: each rule
zone, check line and light of every lesson and traffic side stands its
number of metres before the lesson's goal along that side's road (the light
that far and its side distance to the right of the road's centre), the road
followed back from the goal along the side's path, turns and all; the way
straight on at a lesson's first junction has the signs and arrows its layout
asks for."""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.environ.get("LESSON_SCENES", os.path.join(ROOT, "content", "scenes"))  # or where a generator run wrote
sys.path.insert(0, os.path.join(ROOT, "tools", "scenegen"))  # flatten's own imports
sys.path.insert(0, os.path.join(ROOT, "tools"))
from scenegen import flatten, lessons, recipes  # noqa: E402

# The objects each zone kind places under the side's object, and the layout key of each.
PARTS = {
    "stop": [("StopZone", "zone"), ("StopCheckLine", "line")],
    "giveway": [("GiveWayZone", "zone"), ("GiveWayCheckLine", "line")],
    "signal": [("SignalStopLine", "stopLine"), ("SignalCheckLine", "checkLine"), ("RedPhase", "phases"),
               ("GreenPhase", "phases"), ("TrafficLight", "light"), ("SignalReArm", "rearm")],
    "turn": [("TurnZone", "zone"), ("GuideArrows", "arrows")],
}


def read(*parts):
    with open(os.path.join(ROOT, "content", *parts), encoding="utf-8") as f:
        return json.load(f)


def ahead_faults(scene, n, side, ap, marks):
    """What stands wrong of the marks of the way straight on at the first
    junction (layout "ahead"): a sign of the layout's material on each corner
    of its mouth, off the road, facing the car that comes to the junction
    (within the layout's turn), and, where asked, arrows in each of its lanes
    pointing out of it."""
    road = "Roads/Road%s%02dAhead" % ("Right" if side == "right" and "Roads/RoadRight%02d" % n in scene else "Left", n)
    _, first, numbers = ap.features[0]
    x, z, yaw = ap.pose(sum(p[1] for p in ap.pieces[:first]))
    f = recipes.forward(yaw)
    mouth = numbers["radius"] + recipes.ROAD_WIDTH / 2  # from where the car turns

    def place(p):  # (metres into the way ahead, metres to the right of its centre line)
        dx, dz = p[0] - x, p[2] - z
        return dx * f[0] + dz * f[2] - mouth, dx * f[2] - dz * f[0]

    def turned(a, b):
        return abs((a - b + 180.0) % 360.0 - 180.0)

    out = []
    for corner, sign in ((-1, "L"), (1, "R")):
        obj = scene.get(road + "Sign" + sign)
        if obj is None:
            out.append("no sign on the %s corner of the way ahead" % ("left", "right")[corner > 0])
            continue
        into, aside = place(obj["position"])
        material = scene[road + "Sign" + sign + "/Board"]["components"][0]["material"]
        if not (0 <= into <= 3 and recipes.ROAD_WIDTH / 2 < aside * corner < recipes.ROAD_WIDTH / 2 + 3):
            out.append("its %s sign stands %.1f m into the way ahead, %.1f m aside" % (sign, into, aside))
        if turned(obj["rotation"][1], yaw) > marks.get("facing", 0) + 0.5:
            out.append("its %s sign faces %.1f degrees, the car comes heading %.1f" % (sign, obj["rotation"][1], yaw))
        if not material.startswith(marks["sign"]):
            out.append("its %s sign shows %s, not %s" % (sign, material, marks["sign"]))
    lanes = set()
    for name, obj in scene.items():
        if name.startswith(road + "Arrow"):
            into, aside = place(obj["position"])
            lanes.add(round(aside, 2))
            if not 0 < into < 20 or turned(obj["rotation"][1], yaw + 180.0) > 0.5:
                out.append("%s stands %.1f m into the way ahead, pointing %.1f" % (name, into, obj["rotation"][1]))
    want = {-5.25, -1.75, 1.75, 5.25} if marks.get("arrows") else set()
    if lanes != want:
        out.append("arrows in the lanes %s of the way ahead, not %s" % (sorted(lanes), sorted(want)))
    return ["lesson %d %s: %s" % (n, side, o) for o in out]


def main():
    layout = lessons.load(ROOT).layout
    headings = [e["heading"] for e in read("lessons", "lessons.json")["lessons"]]
    blocks = read("lessons", "scenemap.json")["lessonScenes"]
    failed = checked = 0
    for block in blocks:
        scene = flatten.flatten(os.path.join(SCENES, "scene%d.json" % block["scene"]))
        for n in range(block["lessons"][0], block["lessons"][1] + 1):
            for k, side in enumerate(("left", "right")):
                folder = "Lessons/Lesson%02d/%s" % (n, ("LeftHandTraffic", "RightHandTraffic")[k])
                goal = scene[folder + "/Goal"]["position"]
                lane = recipes.DRIVE_LANE * (1 if side == "right" else -1)
                # The road is found back from the spawn point, which stands in its side's lane.
                spawn = scene["SpawnLeft%02d" % n if k == 0 else "SpawnRight%02d" % n]["position"]
                f = recipes.forward(headings[n][k])
                centre = [spawn[0] - f[2] * lane, 0.0, spawn[2] + f[0] * lane]
                ap = recipes.Approach(centre, headings[n][k], path=layout[n]["path_" + side], side=side)
                end = ap.before(0)
                off = math.hypot(end[0] - goal[0], end[2] - goal[2])
                # A goal across one lane stands in the middle of it.
                width = scene[folder + "/Goal"]["components"][0]["size"][0]
                want_off = 0.0 if width == recipes.ROAD_WIDTH else recipes.ROAD_WIDTH / 4
                checked += 1
                if abs(off - want_off) > 0.01:
                    failed += 1
                    print("lesson %d %s: the road from the spawn point ends %.2f m from the goal, not %.2f m"
                          % (n, side, off, want_off))
                if "ahead" in layout[n]:
                    faults = ahead_faults(scene, n, side, ap, layout[n]["ahead"])
                    checked += 1
                    failed += bool(faults)
                    for fault in faults:
                        print(fault)
                for zone in layout[n].get(side, []):
                    (kind, numbers), = zone.items()
                    for name, key in PARTS[kind]:
                        p = scene[folder + "/" + name]["position"]
                        want = ap.before(numbers[key])
                        yaw = math.radians(ap.yaw_before(numbers[key]))
                        fwd, right = (math.sin(yaw), math.cos(yaw)), (math.cos(yaw), -math.sin(yaw))
                        dx, dz = want[0] - p[0], want[2] - p[2]
                        before = numbers[key] + dx * fwd[0] + dz * fwd[1]
                        aside = -(dx * right[0] + dz * right[1])
                        want_aside = numbers.get("lightSide", 8) if name == "TrafficLight" else 0
                        checked += 1
                        if abs(before - numbers[key]) > 0.01 or abs(aside - want_aside) > 0.01:
                            failed += 1
                            print("lesson %d %s: %s stands %.2f m before the goal, %.2f m aside; the layout says "
                                  "%s m, %s m" % (n, side, name, before, aside, numbers[key], want_aside))
    if not checked:
        print("no placement was checked")
        return 1
    print("%d placements stand elsewhere than the layout says" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
