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


class Template:
    """A template file's objects by path (the names below its root, as an
    instance's overrides name them), its nested instances' objects included."""

    _cache = {}

    def __init__(self, name):
        self.name = name
        self.file = content("templates", name + ".json")
        with open(self.file, encoding="utf-8") as f:
            self.data = json.load(f)
        objects = self.data["objects"]
        roots = [o for o in objects if "parent" not in o]
        if len(roots) != 1:
            raise SystemExit("%s: a template has one root, this one %d" % (self.file, len(roots)))
        by_id = {o["id"]: o for o in objects}
        self.path_of = {}  # the file's own ids -> path ("" the root)
        self.paths = {}  # path -> how many objects it names
        for o in objects:
            if o is roots[0]:
                path = ""
            else:
                parent = self.path_of[o["parent"]]
                path = (parent + "/" if parent else "") + o["name"]
            self.path_of[o["id"]] = path
            self.paths[path] = self.paths.get(path, 0) + 1
            if "template" in o:
                for inner, count in Template.get(o["template"]).paths.items():
                    if inner:
                        full = (path + "/" if path else "") + inner
                        self.paths[full] = self.paths.get(full, 0) + count
        self.by_path = {p: by_id[i] for i, p in self.path_of.items()}

    @classmethod
    def get(cls, name):
        if name not in cls._cache:
            cls._cache[name] = Template(name)
        return cls._cache[name]

    def check(self, path):
        if self.paths.get(path, 0) != 1:
            raise SystemExit("%s: the path %r names %d objects, not one" % (self.file, path, self.paths.get(path, 0)))

    def field(self, path, kind, field):
        """The value the template's own object at `path` gives a field of its
        first component of type `kind`, or None."""
        self.check(path)
        o = self.by_path.get(path)
        for c in (o or {}).get("components", []):
            if c["type"] == kind:
                return c.get(field)
        return None


class Instance:
    """A template instance placed in a scene (`Scene.place`): objects inside
    are named by path, given ids of the scene, and overridden."""

    def __init__(self, sc, oid, template):
        self.sc, self.id, self.template = sc, oid, Template.get(template)
        self._entry = sc.obj(oid)

    def _over(self, path):
        self.template.check(path)
        if path == "":
            return self._entry
        return self._entry.setdefault("objects", {}).setdefault(path, {})

    def at(self, path):
        """The scene's id of the object at `path` inside the instance."""
        over = self._over(path)
        if path == "":
            return self.id
        if "id" not in over:
            over["id"] = self.sc.reserve()
        return over["id"]

    def set(self, path, kind, **fields):
        """Override fields of the first component of type `kind` at `path`."""
        over = self._over(path)
        comps = over.setdefault("components", [])
        entry = next((c for c in comps if c["type"] == kind), None)
        if entry is None:
            entry = {"type": kind}
            comps.append(entry)
        entry.update(fields)

    def objects(self, path, **keys):
        """Override an object's own keys (name, tag, layer, active, position,
        rotation, scale) at `path`."""
        over = self._over(path)
        for k, v in keys.items():
            over[k] = r3(v) if k in _TRANSFORM else v

    def _inside(self, value):
        """A value of the template's own, its references turned into the scene's ids."""
        if isinstance(value, dict):
            return {k: (self.at(self.template.path_of[v]) if k in ("ref", "target") and isinstance(v, int)
                        else self._inside(v)) for k, v in value.items()}
        if isinstance(value, list):
            return [self._inside(v) for v in value]
        return value

    def add_bindings(self, path, kind, field, bindings, first=True):
        """A binding list (`onClick`, `onValueChanged`) of the template's object
        at `path` with `bindings` before (or after) the template's own."""
        over = self._over(path)
        mine = next((c for c in over.get("components", []) if c["type"] == kind and field in c), None)
        own = mine[field] if mine else self._inside(self.template.field(path, kind, field) or [])
        self.set(path, kind, **{field: list(bindings) + own if first else own + list(bindings)})


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.next_id = 1
        self._by_id = {}
        self._named = {}
        self.notes = {}  # what recipes leave for a later pass (the roads for the scenery)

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
        name (by default the template root's), transform and flags given, `components` override fields of the
        root's components, `objects` maps paths inside to overrides, `ids`
        maps paths inside to ids of this file (`reserve`). Returns the root's id."""
        if name is None:
            name = Template.get(template).by_path[""]["name"]  # written, so the file reads on its own
        oid = self.add(name, parent, components, template=template, **kw)
        o = self._by_id[oid]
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

    def place(self, template, name=None, parent=None, **kw):
        """An instance, as `instance`, whose objects inside are then named by
        path: `Instance.at(path)` gives one an id of this scene."""
        return Instance(self, self.instance(template, name, parent, **kw), template)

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


def write_text(path, text):
    """Writes a generated file whole: into a temporary file beside it, then
    renamed over it, so a reader never sees half a file."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(part, path)
    return path


def write(sc, path):
    return write_text(path, dumps(sc))


def write_routes(path, key, entries):
    """An autopilot route file: {key: [one entry per line]}."""
    return write_text(path, '{ "%s": [\n%s\n] }\n' % (key, ",\n".join("  " + json.dumps(e) for e in entries)))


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
