#!/usr/bin/env python3
"""Writes the menu scene (content/scenes/scene1.json).

For now the menu holds the level selection and the mode buttons:
  - `Levelselection` on Canvas/LevelSelection with its three lists of level
    buttons: 30 lessons (element k = lesson k), 41 classic parking entries
    (element k = level k, element 0 an inactive placeholder) and 21 one-tap
    entries (element k = level k, element 0 the how-to-drive set-up, level 0);
  - every level button has its lock image as its first child and calls
    `levelselected` with its level number;
  - the scene leaves open lesson 0 and elements 0 and 1 of both parking
    lists; the other buttons start locked (lock shown, not interactable);
  - `unlockmodes` on Canvas/Modes with the classic, one-tap and free-driving
    buttons (their actions come with the garage and the menu);
  - the loading panel, hidden, last on the canvas so that it covers the rest.

Python 3 standard library only. Usage: tools/gen_menu_scene.py. The file is
committed; nothing runs this in CI.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "scenes", "scene1.json")

LESSONS = 30
CLASSIC = 40
ONE_TAP = 20
SCREEN = (1920, 1080)


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []

    def add(self, name, parent=None, active=True, layer=None, components=(), tag=None, position=None):
        obj = {"id": len(self.objects) + 1, "name": name}
        if parent is not None:
            obj["parent"] = parent
        if tag is not None:
            obj["tag"] = tag
        if position is not None:
            obj["position"] = position
        if layer is not None:
            obj["layer"] = layer
        if not active:
            obj["active"] = False
        if components:
            obj["components"] = list(components)
        self.objects.append(obj)
        return obj["id"]

    def ui(self, name, parent, rect, components=(), active=True, raycast=True):
        rect_component = {"type": "UiRect", "rect": list(rect)}
        if not raycast:
            rect_component["raycastTarget"] = False
        return self.add(name, parent, active, "UI", [rect_component, *components])

    def component(self, obj_id, component):
        self.objects[obj_id - 1].setdefault("components", []).append(component)

    def json(self):
        return {"name": self.name, "objects": self.objects}


def grid(panel, index, columns, cell, size):
    """The rectangle of grid cell `index`, rows from the top of the panel."""
    x, y, _, h = panel
    col, row = index % columns, index // columns
    return [x + col * cell, y + h - (row + 1) * cell, size, size]


def level_button(sc, parent, name, rect, level, selection, is_open, active=True):
    """A level button: its lock image first, then its label."""
    button = {"type": "Button"}
    if not is_open:
        button["interactable"] = False
    if level is not None:
        button["onClick"] = [
            {"target": selection, "component": "Levelselection", "method": "levelselected", "arg": level}]
    bid = sc.ui(name, parent, rect, [{"type": "Image", "sprite": "level_button"}, button], active=active)
    sc.ui("Lock", bid, rect, [{"type": "Image", "sprite": "lock"}], active=not is_open, raycast=False)
    label = "" if level is None else ("How to drive" if name == "HowToDrive" else str(level))
    sc.ui("Label", bid, rect, [{"type": "Text", "text": label}], raycast=False)
    return bid


def build():
    sc = Scene("menu")
    sc.add("Main Camera", tag="MainCamera", position=[0, 1, -10], components=[{"type": "Camera"}])
    canvas = sc.add("Canvas", layer="UI", components=[
        {"type": "Canvas"}, {"type": "UiRect", "rect": [0, 0, *SCREEN], "raycastTarget": False}])
    sc.ui("Title", canvas, [660, 960, 600, 100], [{"type": "Text", "text": "Driving School"}], raycast=False)

    # The mode buttons that open by progress.
    modes = sc.ui("Modes", canvas, [0, 860, SCREEN[0], 80], raycast=False)
    mode_ids = {}
    for i, (field, name, label) in enumerate([("parkingmode", "ClassicParking", "Classic parking"),
                                               ("newparkingmode", "OneTapParking", "One-tap parking"),
                                               ("freemode", "FreeDriving", "Free driving")]):
        rect = [460 + i * 350, 860, 300, 80]
        bid = sc.ui(name, modes, rect, [{"type": "Image", "sprite": "mode_button"},
                                        {"type": "Button", "interactable": False}])
        sc.ui("Label", bid, rect, [{"type": "Text", "text": label}], raycast=False)
        mode_ids[field] = bid
    sc.component(modes, {"type": "unlockmodes", **{f: {"ref": i} for f, i in mode_ids.items()}})

    # The level selection and its three lists.
    selection = sc.ui("LevelSelection", canvas, [0, 0, SCREEN[0], 840], raycast=False)
    lessons_panel = [40, 60, 600, 760]
    lessons = sc.ui("Lessons", selection, lessons_panel, raycast=False)
    array = [level_button(sc, lessons, "Lesson%d" % k, grid(lessons_panel, k, 5, 120, 100), k, selection,
                          is_open=k == 0)
             for k in range(LESSONS)]

    classic_panel = [680, 60, 600, 760]
    classic = sc.ui("Classic", selection, classic_panel, raycast=False)
    parking = [level_button(sc, classic, "Placeholder", grid(classic_panel, 0, 6, 100, 80), None, selection,
                            is_open=True, active=False)]
    parking += [level_button(sc, classic, "Level%d" % k, grid(classic_panel, k, 6, 100, 80), k, selection,
                             is_open=k == 1)
                for k in range(1, CLASSIC + 1)]

    one_tap_panel = [1320, 60, 560, 760]
    one_tap = sc.ui("OneTap", selection, one_tap_panel, raycast=False)
    steering = [level_button(sc, one_tap, "HowToDrive", grid(one_tap_panel, 0, 5, 110, 90), 0, selection,
                             is_open=True)]
    steering += [level_button(sc, one_tap, "Level%d" % k, grid(one_tap_panel, k, 5, 110, 90), k, selection,
                              is_open=k == 1)
                 for k in range(1, ONE_TAP + 1)]

    # Last on the canvas: drawn over everything else.
    loading = sc.ui("LoadingScreen", canvas, [0, 0, *SCREEN], [{"type": "Image", "sprite": "loading_background"}],
                    active=False)
    sc.ui("LoadingText", loading, [760, 500, 400, 80], [{"type": "Text", "text": "Loading..."}], raycast=False)

    sc.component(selection, {
        "type": "Levelselection",
        "array": [{"ref": i} for i in array],
        "parkinglevels": [{"ref": i} for i in parking],
        "parkinglevels_steering": [{"ref": i} for i in steering],
        "loadingscreen": {"ref": loading},
    })
    return sc


def main():
    sc = build()
    # One object a line: the file stays readable and diffs stay small.
    lines = [json.dumps(o, ensure_ascii=False) for o in sc.json()["objects"]]
    with open(OUT, "w", encoding="utf-8") as f:
        f.write('{ "name": %s,\n  "objects": [\n    ' % json.dumps(sc.name))
        f.write(",\n    ".join(lines))
        f.write("\n  ] }\n")
    print("wrote", os.path.relpath(OUT, ROOT), "with", len(sc.objects), "objects")


if __name__ == "__main__":
    main()
