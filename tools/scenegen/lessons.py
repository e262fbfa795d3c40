"""The lesson tables, read and checked for the lesson generator.

    t = lessons.load()
    t.count, t.headings[n], t.objectives[n]
    t.plans[n]            # lesson n's entry of the manager's `lessontable`, names turned into indices
    t.disable, t.enable   # the switchable objects' names, in the order of the manager's lists
    t.hints               # the hint objects (manager fields) the lessons name, in order
    t.layout[n]           # {"approach": metres, "path_left"/"path_right": pieces, "left": [...], "right": [...],
                          #  "bay": {...} or absent}
    t.hud                 # the lesson HUD's wiring (content/lessons/hud.json)
    place_rules(t, sc, parent, path, n, side, ap)  # lesson n's rule zones on one side's road

content/lessons/lessons.json holds the lessons (what the game reads of them),
content/lessons/layout.json where their pieces stand and the switchable
objects. A name that is no switchable object, a lesson without a layout or a
zone of no known kind stops the generator with the file and the entry at fault.
"""

import inspect
import json
import os
import re

from . import recipes
from .scene import ROOT

# What the manager's lesson table holds of each entry.
PLAN_KEYS = ("heading", "objective", "show", "hide", "left", "right", "showE", "hideE", "hintAt", "hints")
# The rule zones a side may list, and their recipes.
RULES = {"stop": recipes.stop, "giveway": recipes.giveway, "signal": recipes.signal, "turn": recipes.turn}
# Filled in by the generator, not the layout file.
_GIVEN = {"sc", "parent", "ap", "popups", "path", "indicator", "speed", "width"}


def _read(root, *parts):
    """A JSON file under root/content, and its path as messages name it."""
    path = os.path.join(root, "content", *parts)
    with open(path, encoding="utf-8") as f:
        return json.load(f), os.path.relpath(path, root)


def _fail(file, where, what):
    raise SystemExit("%s: %s: %s" % (file, where, what))


def snake(key):
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), key)


def rule_args(kind, params, file, where):
    """A zone's numbers from the layout file, as its recipe's arguments."""
    if kind not in RULES:
        _fail(file, where, "no rule zone %r (one of %s)" % (kind, ", ".join(sorted(RULES))))
    names = set(inspect.signature(RULES[kind]).parameters) - _GIVEN
    args = {}
    for key, value in params.items():
        if snake(key) not in names:
            _fail(file, where, "%s has no %r" % (kind, key))
        args[snake(key)] = value
    return args


def _side_path(entry, side):
    """A lesson side's path: "path" for both sides, or one per side under it;
    without a path, one straight piece of "approach" metres."""
    path = entry.get("path")
    if isinstance(path, dict):
        path = path.get(side)
    if path is None:
        return [{"straight": entry.get("approach", 0)}]
    return path


def check_path(path, file, where):
    """A road's path as its pieces (scenegen.recipes.Approach); a piece of no
    known kind, or with a number missing or out of range, stops the generator."""
    if not isinstance(path, list) or not path:
        _fail(file, where, "a path is a list of pieces")
    for k, piece in enumerate(path):
        here = "%s[%d]" % (where, k)
        kinds = [kind for kind in PIECES if isinstance(piece, dict) and kind in piece]
        if len(kinds) != 1:
            _fail(file, here, "a piece is one of %s" % ", ".join('{"%s": ...}' % kind for kind in PIECES))
        kind = kinds[0]
        ways, numbers = PIECES[kind]
        unknown = set(piece) - {kind} - set(numbers)
        if unknown:
            _fail(file, here, "a %s piece has no %r" % (kind, sorted(unknown)[0]))
        if ways is None:
            numbers = dict(numbers, **{kind: True})
        elif piece[kind] not in ways:
            _fail(file, here, "a %s goes %s, not %r" % (kind, " or ".join('"%s"' % w for w in ways), piece[kind]))
        for name, required in numbers.items():
            value = piece.get(name)
            if value is None and not required:
                continue
            if not isinstance(value, (int, float)) or isinstance(value, bool) or value <= 0:
                _fail(file, here, "a %s piece needs its \"%s\" in %s above 0"
                      % (kind, name, "degrees" if name == "angle" else "metres"))
        if kind == "turn" and piece.get("angle", 90) > 360:
            _fail(file, here, "a turn's \"angle\" is at most 360 degrees")
    return path


# The pieces a path is made of: the ways each goes (None: its value is its
# length) and its numbers (True: required).
PIECES = {
    "straight": (None, {}),
    "turn": (("left", "right"), {"radius": True, "angle": False}),
    "junction": (("left", "right"), {"radius": True}),
    "roundabout": (tuple(recipes.RING_EXITS), {"radius": True}),
}


class Tables:
    pass


def load(root=ROOT):
    data, lessons_file = _read(root, "lessons", "lessons.json")
    data = data["lessons"]
    layout, layout_file = _read(root, "lessons", "layout.json")
    t = Tables()
    t.count = len(data)
    if [e.get("lesson") for e in data] != list(range(t.count)):
        _fail(lessons_file, "lessons", "the lessons are numbered 0, 1, ... in order")
    t.headings = [tuple(e["heading"]) for e in data]
    t.objectives = [e["objective"] for e in data]
    t.disable = list(layout["switchables"]["disableobjects"])
    t.enable = list(layout["switchables"]["enableobject"])
    index = {k: {name: i for i, name in enumerate(names)} for k, names in
             (("disableobjects", t.disable), ("enableobject", t.enable))}

    def indices(names, lesson, key, table):
        out = []
        for name in names:
            if name not in index[table]:
                _fail(lessons_file, "lesson %d: %r" % (lesson, key),
                      "%r is no object of %s's \"%s\"" % (name, layout_file, table))
            out.append(index[table][name])
        return out

    t.plans = []
    for e in data:
        plan = {k: e[k] for k in PLAN_KEYS if k in e}
        for k in ("show", "hide"):
            if k in plan:
                plan[k] = indices(plan[k], e["lesson"], k, "disableobjects")
        for side in ("left", "right"):
            if side in plan:
                plan[side] = {k: indices(v, e["lesson"], side + "." + k, "disableobjects") for k, v in plan[side].items()}
        for k in ("showE", "hideE"):
            if k in plan:
                plan[k] = indices(plan[k], e["lesson"], k, "enableobject")
        t.plans.append(plan)
    t.hints = list(dict.fromkeys(h for e in data for h in e.get("hints", [])))

    t.layout = {}
    materials, materials_file = _read(root, "materials.json")
    materials = materials["materials"]
    for i, entry in enumerate(layout["lessons"]):
        n = entry.get("lesson")
        if not isinstance(n, int) or not 0 <= n < t.count or n in t.layout:
            _fail(layout_file, "lessons[%d]" % i, "\"lesson\" must be a lesson of lessons.json, each once")
        for side in ("left", "right"):
            for k, zone in enumerate(entry.get(side, [])):
                if not isinstance(zone, dict) or len(zone) != 1:
                    _fail(layout_file, "lesson %d: %s[%d]" % (n, side, k), "one rule zone, as {\"kind\": {numbers}}")
                (kind, params), = zone.items()
                rule_args(kind, params, layout_file, "lesson %d: %s[%d]" % (n, side, k))
        ahead = entry.get("ahead")
        if ahead is not None and (not isinstance(ahead, dict) or not isinstance(ahead.get("sign"), str)
                                  or set(ahead) - {"sign", "facing", "arrows"}):
            _fail(layout_file, "lesson %d: ahead" % n, "{\"sign\": a material, \"facing\": degrees, \"arrows\": true or false}")
        if ahead is not None:
            # A turned sign shows its picture mirrored on the left corner.
            for material in [ahead["sign"]] + ([ahead["sign"] + "Mirrored"] if ahead.get("facing") else []):
                if material not in materials:
                    _fail(layout_file, "lesson %d: ahead.sign" % n, "no material %r in %s" % (material, materials_file))
        entry = dict(entry)
        for side in ("left", "right"):
            where = "lesson %d: path" % n + ("." + side if isinstance(entry.get("path"), dict) else "")
            entry["path_" + side] = check_path(_side_path(entry, side), layout_file, where)
        t.layout[n] = entry
    missing = [n for n in range(t.count) if n not in t.layout]
    if missing:
        _fail(layout_file, "lessons", "no layout for lesson %d" % missing[0])
    t.hud = _read(root, "lessons", "hud.json")[0]
    t.file = layout_file
    return t


def place_rules(tables, sc, parent, path, n, side, ap, speed=recipes.ROUTE_SPEED):
    """The rule zones of lesson n on one traffic side's road, as the layout
    places them, under `parent` (its object path `path`). Returns the
    autopilot's points through them."""
    hud = tables.hud
    popups = {name: sc.late(name) for name in hud["zonePopUps"]}
    points = []
    for k, zone in enumerate(tables.layout[n].get(side, [])):
        (kind, params), = zone.items()
        args = rule_args(kind, params, tables.file, "lesson %d: %s[%d]" % (n, side, k))
        if kind == "signal":
            args["path"] = path
        if kind == "turn":
            args["indicator"] = hud["indicators"][args["direction"]]  # the turn zone shows no pop-up
        else:
            args["popups"] = popups
        points += RULES[kind](sc, parent, ap=ap, speed=speed, **args)
    return points
