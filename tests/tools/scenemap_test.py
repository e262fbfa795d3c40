#!/usr/bin/env python3
"""The generators' reader of the scene map (tools/scenemap.py): the shipped map
reads, and a map that does not fit stops with the file and the entry at fault."""

import json
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import scenemap  # noqa: E402

FILE = os.path.join("content", "lessons", "scenemap.json")


def blocks(*spans):
    return [{"scene": s, "lessons": list(span)} for s, span in spans]


GOOD = {"lessonScenes": blocks((2, (0, 2)), (3, (3, 5))), "freeDriving": {"scene": 2, "draws": 4}}

# (what is wrong, the map, the message's end)
CASES = [
    ("a lesson in two blocks", {**GOOD, "lessonScenes": blocks((2, (0, 3)), (3, (3, 5)))},
     "lessonScenes[1]: lesson 3 is played by scene 2 already"),
    ("a lesson in no block", {**GOOD, "lessonScenes": blocks((2, (0, 2)), (3, (4, 5)))},
     "lessonScenes: no scene plays lesson 3"),
    ("a scene listed twice", {**GOOD, "lessonScenes": blocks((2, (0, 2)), (2, (3, 5)))},
     "lessonScenes[1]: scene 2 is listed twice"),
    ("a span past the last lesson", {**GOOD, "lessonScenes": blocks((2, (0, 2)), (3, (3, 6)))},
     "lessonScenes[1]: \"lessons\" must be [first, last] within 0..5"),
    ("a span backwards", {**GOOD, "lessonScenes": blocks((2, (2, 0)), (3, (3, 5)))},
     "lessonScenes[0]: \"lessons\" must be [first, last] within 0..5"),
    ("a scene that is no number", {**GOOD, "lessonScenes": [{"scene": "2", "lessons": [0, 5]}]},
     "lessonScenes[0]: \"scene\" must be a build index"),
    ("free driving in no lesson scene", {**GOOD, "freeDriving": {"scene": 7, "draws": 4}},
     "freeDriving: \"scene\" must be one of the lesson scenes"),
    ("no draws", {**GOOD, "freeDriving": {"scene": 2, "draws": 0}},
     "freeDriving: \"draws\" must be a whole number in 1..6"),
]


def load(data):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "content", "lessons"))
        with open(os.path.join(root, FILE), "w", encoding="utf-8") as f:
            json.dump(data, f)
        return scenemap.load(root, 6)


def main():
    failed = 0
    scenemap.load(ROOT, 30)  # the shipped map reads
    m = load(GOOD)
    if (m.scene_of, m.lessons_of, m.free_scene, m.free_draws) != ([2, 2, 2, 3, 3, 3], {2: [0, 1, 2], 3: [3, 4, 5]}, 2, 4):
        print("a good map reads wrong: %r" % vars(m))
        failed += 1
    for what, data, message in CASES:
        try:
            load(data)
            print("%s: accepted" % what)
            failed += 1
        except SystemExit as e:
            if str(e) != FILE + ": " + message:
                print("%s: %r, expected %r" % (what, str(e), FILE + ": " + message))
                failed += 1
    print("%d of %d scene map cases failed" % (failed, len(CASES) + 1))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
