#!/usr/bin/env python3
"""Rasterises the game's pictures into the build folder: every content/art/*.svg,
and the lesson signs composed from content/art/signs.json, as PNG files the
engine loads by name (content/art/button.svg -> <out>/button.png).

Each picture is drawn at the size its SVG gives (width, height), which is its
size in canvas units. A picture drawn in nine parts says how many pixels its
corners take with `data-slice="N"` on its <svg> element; an icon that keeps
its shape on any rectangle (drawn as large as fits, centred) says
`data-fit="1"`. Both go into <out>/pictures.json for the engine.

Pictures are made again only when their SVG (or this tool, or the sign table)
is newer than the PNG. Needs rsvg-convert (librsvg2-bin; tools/setup.sh).

Usage: tools/make_pictures.py --out DIR
"""

import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "content", "art")
SIGNS = os.path.join(ART, "signs.json")

# ---- the lesson signs, composed from a few shapes

RED, BLUE, WHITE, BLACK, YELLOW = "#d32a2a", "#1f5fbf", "#ffffff", "#1b1b1b", "#f4c51c"


def sign_svg(kind, arg):
    """The SVG text of a 180 x 180 road sign of one kind."""
    body = []
    add = body.append
    if kind == "stop":
        pts = " ".join("%.1f,%.1f" % (90 + 84 * math.cos(math.radians(22.5 + 45 * k)),
                                      90 + 84 * math.sin(math.radians(22.5 + 45 * k))) for k in range(8))
        add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="6"/>' % (pts, RED, WHITE))
        add('<text x="90" y="108" font-family="DejaVu Sans" font-weight="bold" font-size="48" fill="%s" '
            'text-anchor="middle">STOP</text>' % WHITE)
    elif kind == "giveway":
        add('<polygon points="8,22 172,22 90,164" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (RED, WHITE))
        add('<polygon points="40,40 140,40 90,127" fill="%s"/>' % WHITE)
    elif kind in ("warning",):
        add('<polygon points="90,10 174,158 6,158" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>' % (RED, WHITE))
        add('<polygon points="90,42 146,140 34,140" fill="%s"/>' % WHITE)
        add(PICTOGRAMS[arg] % {"c": BLACK})
    elif kind == "speed":
        add('<circle cx="90" cy="90" r="84" fill="%s"/><circle cx="90" cy="90" r="64" fill="%s"/>' % (RED, WHITE))
        add('<text x="90" y="112" font-family="DejaVu Sans" font-weight="bold" font-size="64" fill="%s" '
            'text-anchor="middle">%s</text>' % (BLACK, arg))
    elif kind == "forbid":
        add('<circle cx="90" cy="90" r="84" fill="%s"/><circle cx="90" cy="90" r="64" fill="%s"/>' % (RED, WHITE))
        add(PICTOGRAMS[arg] % {"c": BLACK})
        add('<line x1="45" y1="45" x2="135" y2="135" stroke="%s" stroke-width="14"/>' % RED)
    elif kind == "noentry":
        add('<circle cx="90" cy="90" r="84" fill="%s"/><rect x="30" y="76" width="120" height="28" fill="%s"/>' % (RED, WHITE))
    elif kind == "noparking":
        add('<circle cx="90" cy="90" r="84" fill="%s"/><circle cx="90" cy="90" r="64" fill="%s"/>' % (RED, BLUE))
        add('<line x1="45" y1="45" x2="135" y2="135" stroke="%s" stroke-width="14"/>' % RED)
    elif kind == "order":
        add('<circle cx="90" cy="90" r="84" fill="%s" stroke="%s" stroke-width="4"/>' % (BLUE, WHITE))
        add(PICTOGRAMS[arg] % {"c": WHITE})
    elif kind == "info":
        add('<rect x="8" y="8" width="164" height="164" rx="16" fill="%s" stroke="%s" stroke-width="4"/>' % (BLUE, WHITE))
        add(PICTOGRAMS[arg] % {"c": WHITE})
    elif kind == "test":
        colour = RED if arg == "red" else "#2e9d45"
        add('<rect x="8" y="8" width="164" height="164" rx="16" fill="%s" stroke="%s" stroke-width="4"/>' % (WHITE, colour))
        add('<text x="90" y="128" font-family="DejaVu Sans" font-weight="bold" font-size="110" fill="%s" '
            'text-anchor="middle">P</text>' % colour)
    else:
        raise ValueError("unknown sign kind %r" % kind)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="180" height="180" viewBox="0 0 180 180">%s</svg>'
            % "".join(body))


# Pictograms in the 180 x 180 frame; %(c)s is their colour.
ARROW_UP = '<path d="M90,34 L124,76 H102 V146 H78 V76 H56 Z" fill="%(c)s"/>'
PICTOGRAMS = {
    "left": '<path d="M40,88 L82,52 V74 H136 V146 H112 V100 H82 V124 Z" fill="%(c)s"/>',
    "right": '<path d="M140,88 L98,52 V74 H44 V146 H68 V100 H98 V124 Z" fill="%(c)s"/>',
    "uturn": '<path d="M62,146 V78 A28,28 0 0 1 118,78 V100 H136 L106,136 L76,100 H94 V78 A4,4 0 0 0 86,78 V146 Z" fill="%(c)s"/>',
    "ahead": ARROW_UP,
    "oneway": '<rect x="26" y="70" width="128" height="40" fill="%(c)s"/><path d="M30,90 L70,60 V120 Z" fill="%(c)s" transform="translate(160,180) rotate(180)"/>',
    "roundabout": '<g fill="none" stroke="%(c)s" stroke-width="14"><path d="M60,70 A40,40 0 1 1 62,112"/></g>'
                  '<path d="M44,100 L80,104 L60,130 Z" fill="%(c)s"/>',
    "lights": '<rect x="70" y="50" width="40" height="96" rx="8" fill="%(c)s"/><circle cx="90" cy="68" r="10" fill="#d32a2a"/>'
              '<circle cx="90" cy="98" r="10" fill="#f4c51c"/><circle cx="90" cy="128" r="10" fill="#2e9d45"/>',
    "school": '<circle cx="70" cy="70" r="10" fill="%(c)s"/><path d="M62,84 H80 L84,118 L92,138 H82 L74,120 L66,138 H56 L62,116 Z" fill="%(c)s"/>'
              '<circle cx="108" cy="78" r="8" fill="%(c)s"/><path d="M102,90 H116 L118,120 L124,138 H116 L110,122 L104,138 H96 L102,118 Z" fill="%(c)s"/>',
    "works": '<circle cx="82" cy="68" r="10" fill="%(c)s"/><path d="M74,82 L94,84 L104,112 L118,132 L110,138 L94,118 L86,138 H74 L80,110 L66,104 Z" fill="%(c)s"/>'
             '<path d="M104,124 L132,124 L128,136 L108,136 Z" fill="%(c)s"/>',
    "walker": '<circle cx="90" cy="62" r="11" fill="%(c)s"/><path d="M82,78 H98 L104,110 L114,138 H102 L92,114 L82,138 H70 L80,108 Z" fill="%(c)s"/>',
    "bicycle": '<g fill="none" stroke="%(c)s" stroke-width="7"><circle cx="60" cy="116" r="20"/><circle cx="120" cy="116" r="20"/>'
               '<path d="M60,116 L82,84 H112 L120,116 M82,84 L96,116 H60 M104,72 H118"/></g>',
    "overtake": '<rect x="48" y="64" width="34" height="56" rx="8" fill="%(c)s"/><rect x="98" y="64" width="34" height="56" rx="8" fill="#d32a2a"/>',
    "solid": '<rect x="84" y="38" width="12" height="104" fill="%(c)s"/><rect x="50" y="90" width="26" height="40" rx="6" fill="%(c)s"/>'
             '<rect x="104" y="60" width="26" height="40" rx="6" fill="%(c)s"/>',
}


def svg_size(text, path):
    m = re.search(r"<svg\b[^>]*>", text)
    if not m:
        raise ValueError("%s: no <svg> element" % path)
    tag = m.group(0)
    w = re.search(r'\swidth="(\d+)"', tag)
    h = re.search(r'\sheight="(\d+)"', tag)
    if not w or not h:
        raise ValueError("%s: the <svg> element needs a width and a height in pixels" % path)
    s = re.search(r'\sdata-slice="(\d+)"', tag)
    fit = re.search(r'\sdata-fit="1"', tag) is not None
    return int(w.group(1)), int(h.group(1)), int(s.group(1)) if s else 0, fit


def rasterise(rsvg, svg_path, png_path, w, h):
    tmp = png_path + ".tmp"
    run = subprocess.run([rsvg, "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp, svg_path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        raise ValueError("%s: cannot be drawn: %s" % (svg_path, run.stdout.strip()))
    os.replace(tmp, png_path)


def main(argv):
    if len(argv) != 2 or argv[0] != "--out":
        sys.stderr.write("usage: tools/make_pictures.py --out DIR\n")
        return 2
    out = argv[1]
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        sys.stderr.write("make_pictures: rsvg-convert is missing (librsvg2-bin): run tools/setup.sh\n")
        return 1
    os.makedirs(out, exist_ok=True)
    tool_time = os.path.getmtime(os.path.abspath(__file__))
    table = {}
    try:
        for name in sorted(os.listdir(ART)):
            if not name.endswith(".svg"):
                continue
            path = os.path.join(ART, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            w, h, slice_px, fit = svg_size(text, path)
            if slice_px:
                table[name[:-4]] = {"slice": slice_px}
            elif fit:
                table[name[:-4]] = {"fit": True}
            png = os.path.join(out, name[:-4] + ".png")
            if not os.path.exists(png) or os.path.getmtime(png) < max(os.path.getmtime(path), tool_time):
                rasterise(rsvg, path, png, w, h)
        with open(SIGNS, encoding="utf-8") as f:
            signs = json.load(f)
        signs_time = max(os.path.getmtime(SIGNS), tool_time)
        with tempfile.TemporaryDirectory() as tmp:
            for name, entry in sorted(signs["signs"].items()):
                where = "%s: sign %s" % (SIGNS, name)
                if not isinstance(entry, list) or not entry or len(entry) > 2:
                    raise ValueError("%s: give [kind] or [kind, detail]" % where)
                png = os.path.join(out, name + ".png")
                if os.path.exists(png) and os.path.getmtime(png) >= signs_time:
                    continue
                try:
                    text = sign_svg(entry[0], entry[1] if len(entry) > 1 else None)
                except (KeyError, ValueError) as e:
                    raise ValueError("%s: %s" % (where, e))
                svg = os.path.join(tmp, name + ".svg")
                with open(svg, "w", encoding="utf-8") as f:
                    f.write(text)
                rasterise(rsvg, svg, png, 180, 180)
    except (OSError, ValueError) as e:
        sys.stderr.write("make_pictures: %s\n" % e)
        return 1
    pictures = os.path.join(out, "pictures.json")
    with open(pictures + ".tmp", "w", encoding="utf-8") as f:
        json.dump(table, f, indent=1, sort_keys=True)
    os.replace(pictures + ".tmp", pictures)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
