"""The scene builder every generator writes its scenes with.

    sc = Scene("scene9")
    road = sc.add("Road", parent, position=[0, -0.5, 0], components=[box])
    car = sc.instance("Car", "Car07", parent, position=[3, 0, 12],
                      objects={"Body/Light": {"active": False}})
    sc.late("StopPlus")            # a reference to an id given later
    sc.name_id("StopPlus", oid)    # ... here
    write(sc, path)

Ids are handed out in the order objects are added. An instance of a template
is one entry; `objects` overrides objects inside it by path, and `ids` gives
paths inside it ids of this file so anything may refer to them.
"""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
_TRANSFORM = ("position", "rotation", "scale")


def content(*parts):
    """A path under content/."""
    return os.path.join(ROOT, "content", *parts)


def load_json(*parts):
    """A JSON file under content/, read."""
    with open(content(*parts), encoding="utf-8") as f:
        return json.load(f)


def r3(v):
    return [round(x, 4) for x in v]


def ref(oid):
    return {"ref": oid} if oid is not None else None


def refs(ids):
    return [ref(i) for i in ids]


class Late:
    """A reference to an object named later (`Scene.name_id`); it becomes
    `{"ref": id}` when the scene is written."""

    def __init__(self, key):
        self.key = key


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.next_id = 1
        self._by_id = {}
        self._named = {}

    # ---- objects
    def reserve(self):
        """An id for an object inside a template instance (given in `ids`)."""
        oid = self.next_id
        self.next_id += 1
        return oid

    def add(self, name, parent=None, components=None, **kw):
        """One object. Keys: tag, layer, active, position, rotation, scale
        (transforms rounded to 0.1 mm), template; only the keys given are written."""
        oid = self.reserve()
        o = {"id": oid}
        if parent is not None:
            o["parent"] = parent
        o["name"] = name
        for key in ("tag", "layer", "active") + _TRANSFORM:
            if kw.get(key) is not None:
                o[key] = r3(kw[key]) if key in _TRANSFORM else kw[key]
        unknown = set(kw) - {"tag", "layer", "active", "template"} - set(_TRANSFORM)
        if unknown:
            raise TypeError("Scene.add: unknown keys %s" % sorted(unknown))
        if components:
            o["components"] = components
        if kw.get("template") is not None:
            o["template"] = kw["template"]
        self.objects.append(o)
        self._by_id[oid] = o
        return oid

    def instance(self, template, name=None, parent=None, components=None, objects=None, ids=None,
                 add_components=None, **kw):
        """An instance of content/templates/<template>.json: its root takes the
        name, transform and flags given, `components` override fields of the
        root's components, `objects` maps paths inside to overrides, `ids`
        maps paths inside to ids of this file (`reserve`). Returns the root's id."""
        oid = self.add(name if name is not None else template, parent, components, template=template, **kw)
        o = self._by_id[oid]
        if name is None:
            del o["name"]
        if add_components:
            o["addComponents"] = list(add_components)
        inner = {}
        for path, override in (objects or {}).items():
            inner[path] = dict(override)
        for path, inner_id in (ids or {}).items():
            inner.setdefault(path, {})["id"] = inner_id
        if inner:
            o["objects"] = inner
        return oid

    def obj(self, oid):
        return self._by_id[oid]

    def components(self, oid):
        """The component list of an object, to append to or edit."""
        return self._by_id[oid].setdefault("components", [])

    def component(self, oid, comp):
        self.components(oid).append(comp)

    # ---- references by name
    def late(self, key):
        return Late(key)

    def name_id(self, key, oid):
        if key in self._named:
            raise KeyError("%s: %r is named twice" % (self.name, key))
        self._named[key] = oid

    def named(self, key):
        return self._named[key]

    def _resolve(self, v):
        if isinstance(v, Late):
            if v.key not in self._named:
                raise KeyError("%s: nothing is named %r" % (self.name, v.key))
            return {"ref": self._named[v.key]}
        if isinstance(v, dict):
            return {k: self._resolve(x) for k, x in v.items()}
        if isinstance(v, list):
            return [self._resolve(x) for x in v]
        return v

    def json(self):
        return {"name": self.name, "objects": [self._resolve(o) for o in self.objects]}


def dumps(sc):
    """The scene file's text: one object a line, so the file stays readable
    and a change shows as the lines of the objects it touched."""
    data = sc.json()
    lines = [json.dumps(o, ensure_ascii=False) for o in data["objects"]]
    return '{ "name": %s,\n  "objects": [\n    %s\n  ] }\n' % (json.dumps(data["name"]), ",\n    ".join(lines))


def write(sc, path):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(sc))
    return path


def scenes_dir(argv):
    """Where a generator writes its scenes: content/scenes, or the folder
    after `--out` (to compare a change with what the build made)."""
    if "--out" in argv:
        i = argv.index("--out")
        if i + 1 >= len(argv):
            raise SystemExit("--out needs a folder")
        out = argv[i + 1]
        del argv[i:i + 2]
        return out
    return content("scenes")
