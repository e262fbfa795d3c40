"""The parking levels' table (content/parking/levels.json), read and checked
for the parking generator and the menu generator (the level counts).

Each level is laid out in its own frame: the car starts at the origin facing
+z; a path is a list of legs [turn in degrees, metres], each leg turning from
the direction of the one before; its corners are the guide links and its end
the bay, which faces along the last leg.
"""

import json
import math
import os


class TableError(Exception):
    pass


def _fail(file, where, what):
    raise TableError("%s: %s: %s" % (file, where, what))


def walk(legs):
    """The corner points (x, z) and the direction (degrees) along each leg."""
    x = z = 0.0
    direction = 0.0
    points, dirs = [], []
    for turn, length in legs:
        direction += turn
        a = math.radians(direction)
        x += math.sin(a) * length
        z += math.cos(a) * length
        points.append((x, z))
        dirs.append(direction)
    return points, dirs


def inside_window(yaw, window):
    """Whether a yaw (any degrees) lies strictly inside a goal zone's window,
    yaw taken in 0..360 as the goal zone reads it."""
    y = yaw % 360.0
    return window[0] < y < window[1]


class Table:
    def __init__(self, data, file):
        self.file = file
        self.paths = data["paths"]
        self.one_tap_objective = data["oneTapObjective"]
        self.classic = data["classic"]
        self.onetap = data["onetap"]
        for mode in ("classic", "onetap"):
            for k, row in enumerate(getattr(self, mode)):
                where = "%s[%d] (level %s)" % (mode, k, row.get("level"))
                if row.get("path") not in self.paths:
                    _fail(file, where, "path %r is not in \"paths\"" % row.get("path"))
                if not (0 < float(row.get("width", 0)) < 10):
                    _fail(file, where, "\"width\" must be between 0 and 10 metres")
        for k, row in enumerate(self.classic):
            if row["level"] != k + 1:
                _fail(file, "classic[%d]" % k, "levels must run 1, 2, 3, ... in order")
            if "window" in row:
                _, dirs = walk(self.paths[row["path"]])
                if not inside_window(row["heading"] + dirs[-1], row["window"]):
                    _fail(file, "classic level %d" % row["level"], "its bay faces outside its heading window")
        for k, row in enumerate(self.onetap):
            if row["level"] != k:
                _fail(file, "onetap[%d]" % k, "levels must run 0, 1, 2, ... in order")

    @property
    def classic_count(self):
        return len(self.classic)

    @property
    def onetap_count(self):
        """The one-tap levels after the how-to-drive level 0."""
        return len(self.onetap) - 1

    def legs(self, row):
        return self.paths[row["path"]]


def load(root):
    file = os.path.join(root, "content", "parking", "levels.json")
    with open(file, encoding="utf-8") as f:
        return Table(json.load(f), os.path.relpath(file, root))
