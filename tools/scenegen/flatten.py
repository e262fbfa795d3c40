"""A scene as the engine builds it, template instances expanded, written by
object path, and the difference of two such scenes.

    python3 tools/scenegen/flatten.py OLD.json NEW.json   # the objects that differ, by path

Two files that build the same objects (the same tree, names, flags,
transforms and component fields, references naming the same objects) show no
difference, however their ids, order of ids or use of templates differ. A
path is the names from the root down; a name that repeats among siblings
gets its place among them ("Label[1]").
"""

import copy
import json
import os
import sys

from scene import content

DEFAULTS = {"tag": "Untagged", "layer": 0, "active": True, "position": [0, 0, 0], "rotation": [0, 0, 0],
            "scale": [1, 1, 1]}
OWN_KEYS = ("name", "tag", "layer", "active", "position", "rotation", "scale")


class _Obj:
    def __init__(self, src, parent):
        self.fields = {k: copy.deepcopy(src[k]) for k in OWN_KEYS if k in src}
        self.components = copy.deepcopy(src.get("components", []))
        self.parent = parent
        self.children = []


def _load_template(name, templates, cache):
    if name not in cache:
        with open(os.path.join(templates, name + ".json"), encoding="utf-8") as f:
            cache[name] = json.load(f)
    return cache[name]


def _retarget(value, ids):
    """References by id (`{"ref": id}`, a binding's `"target": id`) become the objects themselves."""
    if isinstance(value, dict):
        out = {}
        for k, v in value.items():
            if k in ("ref", "target") and isinstance(v, int) and not isinstance(v, bool):
                out[k] = ids[v]
            else:
                out[k] = _retarget(v, ids)
        return out
    if isinstance(value, list):
        return [_retarget(v, ids) for v in value]
    return value


def _override(obj, over, ids):
    for k in OWN_KEYS:
        if k in over:
            obj.fields[k] = copy.deepcopy(over[k])
    seen = {}
    for entry in over.get("components", []):
        t = entry["type"]
        k = seen.get(t, 0)
        seen[t] = k + 1
        same = [c for c in obj.components if c["type"] == t]
        if k >= len(same):
            raise ValueError("override of component %s the object lacks" % t)
        same[k].update(_retarget({f: v for f, v in entry.items() if f != "type"}, ids))
    obj.components += _retarget(copy.deepcopy(over.get("addComponents", [])), ids)


def _build(data, templates, cache):
    """The objects of a file, built: (roots, id -> object). Instances are expanded."""
    ids, roots, pending = {}, [], []

    def attach(o, p):
        o.parent = p
        (roots if p is None else p.children).append(o)

    for src in data["objects"]:
        p = ids[src["parent"]] if "parent" in src else None
        if "template" in src:
            t_roots, _ = _build(_load_template(src["template"], templates, cache), templates, cache)
            if len(t_roots) != 1:
                raise ValueError("template %s has %d roots" % (src["template"], len(t_roots)))
            root = t_roots[0]
            attach(root, p)
            ids[src["id"]] = root
            pending.append((root, src))
            inner = {}
            stack = [(c, c.fields["name"]) for c in root.children]
            while stack:
                o, path = stack.pop()
                inner.setdefault(path, []).append(o)
                stack += [(c, path + "/" + c.fields["name"]) for c in o.children]
            for path, over in src.get("objects", {}).items():
                if len(inner.get(path, [])) != 1:
                    raise ValueError("instance %s: path %s matches %d objects" % (src["id"], path,
                                                                                  len(inner.get(path, []))))
                if "id" in over:
                    ids[over["id"]] = inner[path][0]
                pending.append((inner[path][0], over))
        else:
            o = _Obj(src, p)
            ids[src["id"]] = o
            attach(o, p)
            o.components = None if not src.get("components") else src["components"]
            pending.append((o, None))
    for o, over in pending:
        if over is None:
            o.components = _retarget(copy.deepcopy(o.components or []), ids)
        else:
            _override(o, over, ids)
    return roots, ids


def _paths(roots):
    out = {}

    def walk(siblings, prefix):
        count, seen = {}, {}
        for o in siblings:
            count[o.fields["name"]] = count.get(o.fields["name"], 0) + 1
        for o in siblings:
            n = o.fields["name"]
            k = seen.get(n, 0)
            seen[n] = k + 1
            path = prefix + n + ("[%d]" % k if count[n] > 1 else "")
            out[id(o)] = path
            walk(o.children, path + "/")

    walk(roots, "")
    return out


def _named(value, paths):
    if isinstance(value, _Obj):
        return paths[id(value)]
    if isinstance(value, dict):
        return {k: _named(v, paths) for k, v in value.items()}
    if isinstance(value, list):
        return [_named(v, paths) for v in value]
    return value


def flatten(path, templates=None):
    """Path -> the object as built: its own keys (defaults filled in), its
    components (references as paths) and its children's paths."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    built_roots, _ = _build(data, templates or content("templates"), {})
    paths = _paths(built_roots)
    out = {}
    stack = list(built_roots)
    while stack:
        o = stack.pop()
        entry = dict(DEFAULTS)
        entry.update(o.fields)
        comps = []
        for c in _named(o.components, paths):
            c = dict(c)
            c.setdefault("enabled", True)
            comps.append(c)
        entry["components"] = comps
        entry["children"] = [paths[id(c)] for c in o.children]
        out[paths[id(o)]] = entry
        stack += o.children
    out[""] = {"roots": [paths[id(r)] for r in built_roots]}
    return out


def diff(a, b):
    """The lines that tell two flattened scenes apart."""
    lines = []
    for p in sorted(set(a) | set(b)):
        if p not in b:
            lines.append("only in the first: %s" % p)
        elif p not in a:
            lines.append("only in the second: %s" % p)
        elif a[p] != b[p]:
            for k in sorted(set(a[p]) | set(b[p])):
                if a[p].get(k) != b[p].get(k):
                    lines.append("%s: %s: %s -> %s" % (p or "(scene)", k, json.dumps(a[p].get(k))[:400],
                                                       json.dumps(b[p].get(k))[:400]))
    return lines


def main(argv):
    if len(argv) != 2:
        raise SystemExit("usage: flatten.py OLD.json NEW.json")
    lines = diff(flatten(argv[0]), flatten(argv[1]))
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
