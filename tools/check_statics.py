#!/usr/bin/env python3
"""Checks that every static of the game is declared in game/Statics.cpp.

A static data member of a class under game/ (`static bool checkbool;`,
`static inline int levelnum;`, constants aside) keeps its value from one
session to the next, so the reset must know it: its "Class.field" name must
appear in the table of game/Statics.cpp, which the reset, the app's
`get static` and the tests read. So must a variable at namespace scope
that is not a constant. Prints each static that is missing and exits 1 when
there is one.

Usage: tools/check_statics.py [ROOT]
"""

import os
import re
import sys

TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|[{};]|[^{};"\'/]+|/', re.S)
CLASS = re.compile(r'\b(?:class|struct)\s+([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^;{]*)?$')
STATIC = re.compile(r'^\s*(?:template\s*<[^;{]*>\s*)?static\s+(?!constexpr\b)(?!const\b)(?:inline\s+)?(?!constexpr\b)(?!const\b)'
                    r'(?P<type>[\w:<>,\s\*&()]+?)\s+(?P<names>[A-Za-z_]\w*(?:\s*,\s*[A-Za-z_]\w*)*)\s*(?:=[^;]*|\{[^;]*\})?$')


def statements(text):
    """(statement text before a ';' or '{', the class it stands in or None, depth) for a source text."""
    stack = []  # class name or None per open brace
    current = ""
    init = 0  # depth inside a braced initialiser ("static std::atomic<int> n{0};")
    for tok in TOKENS.findall(text):
        if tok.startswith("//") or tok.startswith("/*"):
            continue
        if init:
            current += tok
            init += {"{": 1, "}": -1}.get(tok, 0)
            continue
        if tok == "{" and re.match(r"\s*(?:(?:public|private|protected)\s*:\s*)?static\b", current) and "(" not in current:
            current += tok
            init = 1
            continue
        if tok == "{":
            m = CLASS.search(current.strip())
            stack.append(m.group(1) if m and "(" not in current else None)
            yield current, stack[:-1], "{"
            current = ""
        elif tok == "}":
            if stack:
                stack.pop()
            current = ""
        elif tok == ";":
            yield current, list(stack), ";"
            current = ""
        else:
            current += tok


def declared_statics(game_dir):
    """{"Class.field": "file"} for every static data member declared under game/, and the statics outside classes."""
    found = {}
    loose = []
    for base, _, files in os.walk(game_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            file = os.path.join(base, name)
            with open(file, encoding="utf-8") as f:
                text = f.read()
            rel = os.path.relpath(file, os.path.dirname(game_dir))
            for stmt, stack, end in statements(text):
                s = " ".join(stmt.split())
                if end != ";":
                    continue
                s = re.sub(r"^(?:public|private|protected)\s*:\s*", "", s)
                m = STATIC.match(s)
                if not m or "(" in m.group("type") and not m.group("type").startswith("std::function"):
                    continue
                if "(" in s.split("=")[0].split("{")[0] and "std::function" not in s:
                    continue  # a member function
                declarators = s[m.start("names"):]
                declarators = re.sub(r"\{[^{}]*\}", "", declarators)  # braced initialisers
                declarators = re.sub(r"=[^,]*", "", declarators)      # = initialisers
                for field in [d.strip() for d in declarators.split(",") if d.strip()]:
                    if stack and stack[-1] is not None:
                        found.setdefault(f"{stack[-1]}.{field}", rel)
                    else:
                        loose.append(f"{rel}: the static {field} outside a class keeps its value from one session "
                                     "to the next; make it a static of its class, declared in game/Statics.cpp")
    return found, loose


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    table_file = os.path.join(root, "game", "Statics.cpp")
    with open(table_file, encoding="utf-8") as f:
        table = set(re.findall(r'value\(\s*"([^"]+)"', f.read()))
    statics, loose = declared_statics(os.path.join(root, "game"))
    for line in loose:
        print(line)
    missing = sorted(n for n in statics if n not in table)
    for n in missing:
        print(f"{statics[n]}: the static {n} is not declared in game/Statics.cpp (its start value, for the reset)")
    unknown = sorted(n for n in table if n not in statics)
    for n in unknown:
        print(f"game/Statics.cpp: {n} is declared but no class of the game has that static")
    if missing or unknown or loose:
        return 1
    print(f"every static of the game is declared in game/Statics.cpp ({', '.join(sorted(statics))})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
