#!/usr/bin/env python3
"""The lesson generator's tables (tools/scenegen/lessons.py): the shipped
tables read, switch lists by name become the manager's indices, and a table
that does not fit stops with the file and the entry at fault."""

import copy
import json
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from scenegen import lessons  # noqa: E402

NAMES = ("lessons.json", "layout.json", "hud.json")
SHIPPED = {}
for _n in NAMES:
    with open(os.path.join(ROOT, "content", "lessons", _n), encoding="utf-8") as _f:
        SHIPPED[_n] = json.load(_f)


def changed(edit):
    tables = copy.deepcopy(SHIPPED)
    edit(tables["lessons.json"]["lessons"], tables["layout.json"])
    return tables


def set_zone(lesson, zone):
    def edit(_, layout):
        next(e for e in layout["lessons"] if e["lesson"] == lesson)["left"] = [zone]
    return edit


def set_path(lesson, path):
    def edit(_, layout):
        next(e for e in layout["lessons"] if e["lesson"] == lesson)["path"] = path
    return edit


def set_ahead(lesson, marks):
    def edit(_, layout):
        next(e for e in layout["lessons"] if e["lesson"] == lesson)["ahead"] = marks
    return edit


# (what is wrong, the change, the message)
CASES = [
    ("a switch list naming no object", lambda ls, _: ls[2].__setitem__("show", ["Switch02", "Lamp"]),
     "content/lessons/lessons.json: lesson 2: 'show': 'Lamp' is no object of content/lessons/layout.json's "
     "\"disableobjects\""),
    ("a side's list naming an object of the other list", lambda ls, _: ls[9]["left"].__setitem__("show", ["Extra01"]),
     "content/lessons/lessons.json: lesson 9: 'left.show': 'Extra01' is no object of content/lessons/layout.json's "
     "\"disableobjects\""),
    ("a zone of no known kind", set_zone(2, {"roundabout": {"zone": 10}}),
     "content/lessons/layout.json: lesson 2: left[0]: no rule zone 'roundabout' (one of giveway, signal, stop, turn)"),
    ("a number the zone does not take", set_zone(2, {"stop": {"zones": 22}}),
     "content/lessons/layout.json: lesson 2: left[0]: stop has no 'zones'"),
    ("two zones in one entry", set_zone(2, {"stop": {}, "turn": {}}),
     "content/lessons/layout.json: lesson 2: left[0]: one rule zone, as {\"kind\": {numbers}}"),
    ("a road piece of no known kind", set_path(0, [{"straight": 30}, {"bend": "left"}]),
     "content/lessons/layout.json: lesson 0: path[1]: a piece is one of {\"straight\": ...}, {\"turn\": ...}, "
     "{\"junction\": ...}, {\"roundabout\": ...}"),
    ("a junction without its radius", set_path(0, [{"straight": 30}, {"junction": "right"}]),
     "content/lessons/layout.json: lesson 0: path[1]: a junction piece needs its \"radius\" in metres above 0"),
    ("a roundabout left by no exit", set_path(4, [{"roundabout": "round", "radius": 18}]),
     "content/lessons/layout.json: lesson 4: path[0]: a roundabout goes \"left\" or \"right\" or \"ahead\" or "
     "\"back\", not 'round'"),
    ("a straight piece of no length", set_path(0, {"left": [{"straight": 0}], "right": [{"straight": 40}]}),
     "content/lessons/layout.json: lesson 0: path.left[0]: a straight piece needs its \"straight\" in metres above 0"),
    ("a sign at the way ahead of no material", set_ahead(19, {"sign": "SignNoEntree"}),
     "content/lessons/layout.json: lesson 19: ahead.sign: no material 'SignNoEntree' in content/materials.json"),
    ("a turned sign at the way ahead without its mirrored picture", set_ahead(5, {"sign": "SignNoEntry", "facing": 45}),
     "content/lessons/layout.json: lesson 5: ahead.sign: no material 'SignNoEntryMirrored' in content/materials.json"),
    ("marks of the way ahead with a key they do not take", set_ahead(19, {"sign": "SignNoEntry", "arrow": True}),
     "content/lessons/layout.json: lesson 19: ahead: {\"sign\": a material, \"facing\": degrees, \"arrows\": true "
     "or false}"),
    ("a lesson without a layout", lambda _, layout: layout["lessons"].pop(),
     "content/lessons/layout.json: lessons: no layout for lesson 29"),
]


def load(tables):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "content", "lessons"))
        shutil.copy(os.path.join(ROOT, "content", "materials.json"), os.path.join(root, "content"))
        for n in NAMES:
            with open(os.path.join(root, "content", "lessons", n), "w", encoding="utf-8") as f:
                json.dump(tables[n], f)
        return lessons.load(root)


def main():
    failed = 0
    t = lessons.load()  # the shipped tables read
    names = SHIPPED["lessons.json"]["lessons"][8]["left"]["show"]
    if t.plans[8]["left"]["show"] != [t.disable.index(n) for n in names] or t.plans[2]["show"] != [2, 32]:
        print("the switch lists' names became other indices: %r" % t.plans[8])
        failed += 1
    for what, edit, message in CASES:
        try:
            load(changed(edit))
            print("%s: accepted" % what)
            failed += 1
        except SystemExit as e:
            if str(e) != message:
                print("%s: %r, expected %r" % (what, str(e), message))
                failed += 1
    print("%d lesson table cases failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
