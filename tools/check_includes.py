#!/usr/bin/env python3
"""Checks that no include cycle runs between the game's subsystem folders.

Every file under game/<subsystem>/ may include files of other subsystems, but
the folders must form no loop (driving -> frontend -> driving). The files
directly in game/ (the registration and reset of the whole game) may include
every folder and are not part of the check. Prints each cycle with one include
per step and exits 1 when there is one.

Usage: tools/check_includes.py [ROOT]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([A-Za-z0-9_]+)/[^"]+"', re.M)


def folder_graph(game_dir):
    """{folder: {included folder: "file: #include line"}} for game/<folder>/ files."""
    graph = {}
    for folder in sorted(os.listdir(game_dir)):
        path = os.path.join(game_dir, folder)
        if not os.path.isdir(path):
            continue
        edges = graph.setdefault(folder, {})
        for base, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(base, name)
                with open(file, encoding="utf-8") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    target = m.group(1)
                    if target != folder and target not in edges:
                        rel = os.path.relpath(file, os.path.dirname(game_dir))
                        edges[target] = f'{rel}: #include "game/{target}/..."'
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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    game_dir = os.path.join(root, "game")
    graph = folder_graph(game_dir)
    loops = cycles(graph)
    if not loops:
        edges = sorted(f"{a} -> {b}" for a in graph for b in graph[a])
        print("no include cycle between game folders (" + ", ".join(edges) + ")")
        return 0
    loops.sort(key=len)
    for loop in loops[:10]:
        print("include cycle: " + " -> ".join(loop + [loop[0]]))
        for a, b in zip(loop, loop[1:] + [loop[0]]):
            print("  " + graph[a][b])
    if len(loops) > 10:
        print(f"... and {len(loops) - 10} longer cycles")
    return 1


if __name__ == "__main__":
    sys.exit(main())
