#!/usr/bin/env python3
"""Checks the layers of the source tree by its #include lines.

- The game's subsystem folders (game/<folder>/) form no loop: a file may include
  files of other folders, but never round in a circle (driving -> frontend ->
  driving). The files directly in game/ put the folders together and are not
  part of the check.
- The engine's folders (engine/<folder>/) form no loop either; the files
  directly in engine/ (the platform and content assembly) are left out as well.
- No engine file includes game/ or app/, nor any path with "..", which would
  reach them (or anything else) past the engine's include root.

Prints each fault, a loop with one include per step, and exits 1 when there is
one.

Usage: tools/check_includes.py [ROOT]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def includes(top_dir):
    """(file relative to the root, include path, the include line) for every source under top_dir."""
    root = os.path.dirname(top_dir)
    for base, dirs, files in os.walk(top_dir):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            file = os.path.join(base, name)
            with open(file, encoding="utf-8", errors="replace") as f:
                text = f.read()
            rel = os.path.relpath(file, root)
            for m in INCLUDE.finditer(text):
                open_, path = m.group(1), m.group(2)
                close = ">" if open_ == "<" else '"'
                yield rel, path, f"#include {open_}{path}{close}"


def folder_graph(top_dir):
    """{folder: {included folder: "file: #include line"}} between <top>/<folder>/ files."""
    top = os.path.basename(top_dir)
    graph = {}
    if not os.path.isdir(top_dir):
        return graph
    for folder in sorted(os.listdir(top_dir)):
        if os.path.isdir(os.path.join(top_dir, folder)):
            graph[folder] = {}
    for rel, path, line in includes(top_dir):
        parts = rel.split(os.sep)
        if len(parts) < 3:
            continue  # directly in the top folder
        folder = parts[1]
        target = path.split("/")
        if len(target) < 3 or target[0] != top:
            continue
        edges = graph.setdefault(folder, {})
        if target[1] != folder and target[1] not in edges:
            edges[target[1]] = f"{rel}: {line}"
    return graph


def cycles(graph):
    """Each elementary cycle once, as a list of folders starting at its smallest name."""
    found = []
    seen = set()

    def walk(start, node, path):
        for nxt in sorted(graph.get(node, {})):
            if nxt == start:
                key = tuple(path)
                if key not in seen:
                    seen.add(key)
                    found.append(list(path))
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])

    for start in sorted(graph):
        walk(start, start, [start])
    return found


def report_cycles(kind, graph):
    """Prints the cycles of one graph; returns whether there was one."""
    loops = cycles(graph)
    if not loops:
        edges = sorted(f"{a} -> {b}" for a in graph for b in graph[a])
        print(f"no include cycle between {kind} folders (" + ", ".join(edges) + ")")
        return False
    loops.sort(key=len)
    for loop in loops[:10]:
        print(f"include cycle between {kind} folders: " + " -> ".join(loop + [loop[0]]))
        for a, b in zip(loop, loop[1:] + [loop[0]]):
            print("  " + graph[a][b])
    if len(loops) > 10:
        print(f"... and {len(loops) - 10} longer cycles")
    return True


def engine_reaches_out(engine_dir):
    """The engine's includes of game/, app/ or a path with ".."."""
    faults = []
    for rel, path, line in includes(engine_dir):
        parts = re.split(r"[/\\]", path)
        if ".." in parts:
            faults.append(f"{rel}: {line}: an engine file includes a path with '..'")
        elif parts[0] in ("game", "app"):
            faults.append(f"{rel}: {line}: an engine file includes {parts[0]}/")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    failed = report_cycles("game", folder_graph(os.path.join(root, "game")))
    failed = report_cycles("engine", folder_graph(os.path.join(root, "engine"))) or failed
    outward = engine_reaches_out(os.path.join(root, "engine"))
    for fault in outward:
        print(fault)
    if not outward:
        print("no engine file includes game/, app/ or a path with '..'")
    return 1 if failed or outward else 0


if __name__ == "__main__":
    sys.exit(main())
