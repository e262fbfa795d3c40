#!/usr/bin/env python3
"""Every row of the lesson guide's dispatcher stands in a shipped lesson: each
trigger tag it dispatches (but the one-tap parking walkthrough's "brake" and
"rewind") on both traffic sides of some lesson, and each name it removes on
the side it is named for ("leftside" on the left, "rightside" on the right,
"dontpass" and "passwithcare" on both), so a player meets every one of them."""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.environ.get("LESSON_SCENES", os.path.join(ROOT, "content", "scenes"))
sys.path.insert(0, os.path.join(ROOT, "tools", "scenegen"))  # flatten's own imports
sys.path.insert(0, os.path.join(ROOT, "tools"))
from scenegen import flatten  # noqa: E402

TAGS = ["indicator", "indicator1", "Givewaytrigger", "Stoptrigger", "orbitcam", "bcycle", "autoarbit",
        "trafficlight", "roundabout", "do not over take turning", "crossing", "onewaystreet", "road_closed",
        "no_u_turn", "no parking", "noparking", "nouturninstr", "u_turnTrigger", "left_turn_anytime",
        "onlyrightturn", "onlyleftturn", "dontpass", "no_left_turn", "no right turn", "no entry", "pass",
        "speedlimit", "School_zone", "construction_zone", "guidearrow", "pedestiran"]
NAMES = {"leftside": ("LeftHandTraffic",), "rightside": ("RightHandTraffic",),
         "dontpass": ("LeftHandTraffic", "RightHandTraffic"), "passwithcare": ("LeftHandTraffic", "RightHandTraffic")}


def main():
    with open(os.path.join(ROOT, "content", "lessons", "scenemap.json"), encoding="utf-8") as f:
        blocks = json.load(f)["lessonScenes"]
    tags, names = {}, {}  # what stands where: (lesson, side) pairs
    for block in blocks:
        scene = flatten.flatten(os.path.join(SCENES, "scene%d.json" % block["scene"]))
        for path, o in scene.items():
            parts = path.split("/")
            if len(parts) < 4 or parts[0] != "Lessons":
                continue
            lesson, side = int(parts[1][len("Lesson"):]), parts[2]
            tags.setdefault(o.get("tag"), set()).add((lesson, side))
            names.setdefault(parts[-1], set()).add((lesson, side))
    missing = []
    for tag in TAGS:
        where = tags.get(tag, set())
        lessons = {n for n, s in where if (n, "LeftHandTraffic") in where and (n, "RightHandTraffic") in where}
        if not lessons:
            missing.append("the tag %r stands on both sides of no lesson" % tag)
    for name, sides in NAMES.items():
        where = names.get(name, set())
        if not any(all((n, s) in where for s in sides) for n, _ in where):
            missing.append("the name %r stands on the %s side of no lesson" % (name, " and ".join(sides)))
    for line in missing:
        print(line)
    if not tags:
        print("no lesson scene was read")
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
