#!/usr/bin/env python3
"""The include check (tools/check_includes.py) on small trees: a clean tree
passes, and each way of breaking the layers fails naming the file and include."""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_includes.py")

# A tree that keeps the layers: {file: its includes}.
CLEAN = {
    "engine/core/Engine.h": ['"engine/time/Time.h"', "<vector>"],
    "engine/time/Time.h": [],
    "engine/render/Draw.cpp": ['"engine/core/Engine.h"', "<epoxy/gl.h>"],
    "engine/Platform.cpp": ['"engine/render/Draw.h"'],
    "game/shared/State.h": ['"engine/core/Engine.h"'],
    "game/driving/Car.cpp": ['"game/shared/State.h"'],
    "game/parking/Bay.cpp": ['"game/driving/Car.h"'],
    "game/Statics.cpp": ['"game/parking/Bay.h"', '"game/driving/Car.h"'],
}

# (what is wrong, the file, the include added to it, a line the check must print)
CASES = [
    ("an engine file includes the game", "engine/core/Engine.cpp", '"game/driving/Car.h"',
     'engine/core/Engine.cpp: #include "game/driving/Car.h": an engine file includes game/'),
    ("an engine file includes the game past its root", "engine/render/Draw.cpp", '"../../game/shared/State.h"',
     "engine/render/Draw.cpp: #include \"../../game/shared/State.h\": an engine file includes a path with '..'"),
    ("an engine file includes a neighbour by ..", "engine/time/Time.h", '"../core/Engine.h"',
     "engine/time/Time.h: #include \"../core/Engine.h\": an engine file includes a path with '..'"),
    ("an engine file includes the app", "engine/Platform.cpp", "<app/Session.h>",
     "engine/Platform.cpp: #include <app/Session.h>: an engine file includes app/"),
    ("two engine folders include each other", "engine/time/Clock.cpp", '"engine/core/Engine.h"',
     "include cycle between engine folders: core -> time -> core"),
    ("three engine folders in a ring", "engine/time/Clock.cpp", '"engine/render/Draw.h"',
     "include cycle between engine folders: core -> time -> render -> core"),
    ("two game folders include each other", "game/driving/Hand.cpp", '"game/parking/Bay.h"',
     "include cycle between game folders: driving -> parking -> driving"),
]


def write(tree, root):
    for file, incs in tree.items():
        path = os.path.join(root, file)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write("#pragma once\n" + "".join(f"#include {i}\n" for i in incs))


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        write(tree, root)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return p.returncode, p.stdout


def main():
    failures = []
    code, out = run(CLEAN)
    if code != 0:
        failures.append(f"the clean tree fails:\n{out}")
    for what, file, include, expected in CASES:
        tree = {k: list(v) for k, v in CLEAN.items()}
        tree.setdefault(file, []).append(include)
        code, out = run(tree)
        if code != 1 or expected not in out.splitlines():
            failures.append(f"{what}: exit {code}, expected the line\n  {expected}\nin\n{out}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
