#!/usr/bin/env python3
"""Checks that every generated content file is what its generator writes now.

Copies tools/ and content/ into a temporary folder, runs every tools/gen_*.py
there, and compares the content it leaves with the committed content/. Prints
each file that differs (or that a generator adds) and exits 1 when there is
one: run the generator and commit its output.

Usage: tools/check_generated.py [ROOT]
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def differing(committed, generated, rel=""):
    """Paths under `generated` whose file is missing from or differs in `committed`."""
    out = []
    cmp = filecmp.dircmp(os.path.join(generated, rel), os.path.join(committed, rel))
    for name in sorted(cmp.left_only):
        out.append(os.path.join(rel, name) + " (not committed)")
    for name in sorted(cmp.common_files):
        a = os.path.join(generated, rel, name)
        b = os.path.join(committed, rel, name)
        if not filecmp.cmp(a, b, shallow=False):
            out.append(os.path.join(rel, name))
    for name in sorted(cmp.common_dirs):
        out.extend(differing(committed, generated, os.path.join(rel, name)))
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    generators = sorted(n for n in os.listdir(os.path.join(root, "tools")) if n.startswith("gen_") and n.endswith(".py"))
    failed = False
    with tempfile.TemporaryDirectory(prefix="check_generated_") as tmp:
        for folder in ("tools", "content"):
            shutil.copytree(os.path.join(root, folder), os.path.join(tmp, folder))
        for gen in generators:
            run = subprocess.run([sys.executable, os.path.join(tmp, "tools", gen)], cwd=tmp,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                print(f"tools/{gen} failed:\n{run.stdout}")
                failed = True
        stale = differing(os.path.join(root, "content"), os.path.join(tmp, "content"))
    for path in stale:
        print("content/" + path + " differs from what its generator writes")
    if stale:
        print("run " + ", ".join("tools/" + g for g in generators) + " and commit the files")
    if failed or stale:
        return 1
    print("every generated file is up to date (" + ", ".join(generators) + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main())
