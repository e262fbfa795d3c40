#!/usr/bin/env python3
"""Every picture the scenes and templates name is one the content draws: an SVG
under content/art/ or a sign of content/art/signs.json (or one drawn in code: "builtin:"
and the livery painter's "sticker/" pictures). Run after the build has
generated the scenes."""

import glob
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "content", "art")

# Component fields that hold a picture's name (or a list of them), besides Image.sprite;
# with the defaults the code gives them when a scene leaves them out.
PICTURE_FIELDS = {
    ("Image", "sprite"): None,
    ("SpriteRenderer", "sprite"): None,
    ("addpoints", "texture"): None,
    ("addpoints", "offengine"): None,
    ("addpoints", "belton"): None,
    ("gamemanger", "signs"): None,
    ("options", "selected"): "quality_selected",
    ("options", "deslected"): "quality_deselected",
}


def _components(obj):
    """An object's components, and those an instance's overrides give the objects inside it."""
    yield from obj.get("components", [])
    for inner in obj.get("objects", {}).values():
        yield from inner.get("components", [])


def drawn_in_code():
    """The pictures a scene's LookTextures component draws when the scene starts, and the
    render textures its cameras draw into (a camera's `targetTexture` made by name and size)."""
    names = set()
    for path in glob.glob(os.path.join(ROOT, "content", "scenes", "*.json")):
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        for obj in doc.get("objects", []):
            for comp in _components(obj):
                if comp.get("type") == "LookTextures":
                    names |= {t["name"] for t in comp.get("textures", [])}
                if comp.get("type") == "Camera" and isinstance(comp.get("targetTexture"), dict):
                    names.add(comp["targetTexture"]["name"])
    return names


def named_pictures():
    """(picture name, file and object) for every picture the content names."""
    found = []
    files = sorted(glob.glob(os.path.join(ROOT, "content", "scenes", "*.json")) +
                   glob.glob(os.path.join(ROOT, "content", "templates", "*.json")))
    for path in files:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        for obj in doc.get("objects", []):
            for comp in obj.get("components", []):
                for (kind, field), default in PICTURE_FIELDS.items():
                    if comp.get("type") != kind:
                        continue
                    value = comp.get(field, default)
                    for name in value if isinstance(value, list) else [value]:
                        if name:
                            found.append((name, "%s: %s %s.%s" % (os.path.relpath(path, ROOT), obj.get("name"), kind, field)))
    return found


def main():
    with open(os.path.join(ART, "signs.json"), encoding="utf-8") as f:
        signs = set(json.load(f)["signs"])
    drawn = {n[:-4] for n in os.listdir(ART) if n.endswith(".svg")} | signs | drawn_in_code()
    named = named_pictures()
    # "builtin:" pictures are drawn by the engine, "sticker/" ones by the livery painter's sticker art.
    missing = sorted({(n, where) for n, where in named
                      if n not in drawn and not n.startswith("builtin:") and not n.startswith("sticker/")})
    if not named:
        print("no pictures named: were the scenes generated?")
        return 1
    for name, where in missing:
        print("%s names the picture %r, which content/art does not draw" % (where, name))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
