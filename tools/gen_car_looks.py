#!/usr/bin/env python3
"""Writes content/materials_cars.json from content/garage/looks.json: the body
material of each garage car, Car/Car00..Car20, in its factory colour 0, and its
flag and plate materials, Flag/CarNN and Plate/CarNN, white (the garage's
screens put the pictures on them). Every level scene's cars and the garage's
use these materials, so a car looks the same everywhere until the player
changes it.

Python 3 standard library only. Every build runs it (through
tools/gen_content.py); its file is not kept in the repository.
"""

import json
import os
import sys

from scenegen import ROOT, write_text


def rgba(hex_colour):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [1]


def main(argv):
    with open(os.path.join(ROOT, "content", "garage", "looks.json"), encoding="utf-8") as f:
        looks = json.load(f)
    with open(os.path.join(ROOT, "content", "garage", "cars.json"), encoding="utf-8") as f:
        cars = json.load(f)["cars"]
    assert len(looks["factory"]) == len(cars), "one list of factory colours per car"
    materials = {}
    for car, colours in zip(cars, looks["factory"]):
        materials["Car/" + car["name"]] = {"color": rgba(colours[0])}
        materials["Flag/" + car["name"]] = {"color": [1, 1, 1, 1], "mainTexture": "flag_own"}
        materials["Plate/" + car["name"]] = {"color": [1, 1, 1, 1], "mainTexture": "plate_own"}
    out_dir = argv[argv.index("--out") + 1] if "--out" in argv else os.path.join(ROOT, "content")
    out = os.path.join(out_dir, "materials_cars.json")
    write_text(out, '{"materials": {\n' + ",\n".join("  %s: %s" % (json.dumps(k), json.dumps(v))
                                                   for k, v in materials.items()) + "\n}}\n")
    print("wrote", os.path.relpath(out, ROOT), "with", len(materials), "materials")


if __name__ == "__main__":
    main(sys.argv[1:])
