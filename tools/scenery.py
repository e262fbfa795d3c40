"""What the lesson scenes look like: the visible geometry over their physics.

add(sc) reads the objects a lesson scene generator placed (road boxes, kerbs,
rule zones, traffic lights, bays, goals) and appends, at the end of the scene
so no earlier object's id changes, a "Scenery" tree of mesh renderers: grass
under everything, the road surfaces with their lane markings, kerbs and
pavements, buildings along the streets, street lamps, stop and give-way signs
with their lines, traffic-light heads whose lamps light with the signal's
phase objects, bay markings that show with the parking plot, and a line at
each lesson's goal. Materials are named here and described in
content/materials.json.

Python 3 standard library only; used by tools/gen_lesson_scenes.py.
"""

import math
import random

ROAD_SURFACE_Y = 0.0  # the road boxes' top face
MARK_Y = 0.012
KERB_HEIGHT = 0.18
PAVEMENT_WIDTH = 3.0
FRONT_YARD = 6.0  # grass between the pavement and the houses, room for the intro orbit


def _yaw_of(o):
    r = o.get("rotation", [0, 0, 0])
    return r[1] if len(r) > 1 else 0.0


def _fwd(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def _right(yaw):
    f = _fwd(yaw)
    return (f[1], -f[0])


def _box_size(o):
    for c in o.get("components", []):
        if c.get("type") == "BoxCollider":
            return c.get("size", [1, 1, 1])
    return None


def _mesh(mesh, material):
    return {"type": "MeshRenderer", "mesh": mesh, "material": material}


class _Placer:
    def __init__(self, sc, root):
        self.sc = sc
        self.root = root

    def box(self, name, centre, yaw, size, material, parent=None, mesh="Cube"):
        return self.sc.add(name, self.root if parent is None else parent,
                           position=list(centre), rotation=[0, yaw, 0], scale=list(size),
                           components=[_mesh(mesh, material)])

    def at(self, origin, yaw, along, lateral, y):
        f, r = _fwd(yaw), _right(yaw)
        return (origin[0] + f[0] * along + r[0] * lateral, y, origin[1] + f[1] * along + r[1] * lateral)


class _Road:
    def __init__(self, o):
        p = o["position"]
        self.centre = (p[0], p[2])
        self.yaw = _yaw_of(o)
        size = _box_size(o)
        self.width, self.length = size[0], size[2]
        self.name = o["name"]

    def contains(self, x, z, margin):
        dx, dz = x - self.centre[0], z - self.centre[1]
        f, r = _fwd(self.yaw), _right(self.yaw)
        along = dx * f[0] + dz * f[1]
        lateral = dx * r[0] + dz * r[1]
        return abs(along) <= self.length / 2 + margin and abs(lateral) <= self.width / 2 + margin


def add(sc):
    objects = list(sc.objects)
    by_id = {o["id"]: o for o in objects}
    roots = {o["name"]: o["id"] for o in objects if "parent" not in o}
    roads_root = roots.get("Roads")
    roads = [_Road(o) for o in objects
             if o.get("parent") == roads_root and _box_size(o) and o.get("tag") != "failtrigger"]
    kerbs = [o for o in objects if o.get("parent") == roads_root and o.get("tag") == "failtrigger"]
    if not roads:
        return
    root = sc.add("Scenery")
    place = _Placer(sc, root)
    rng = random.Random(sc.name)

    # ---- grass under everything
    xs = [r.centre[0] for r in roads]
    zs = [r.centre[1] for r in roads]
    lo_x, hi_x, lo_z, hi_z = min(xs) - 250, max(xs) + 250, min(zs) - 250, max(zs) + 250
    place.box("Ground", ((lo_x + hi_x) / 2, -0.09, (lo_z + hi_z) / 2), 0,
              (hi_x - lo_x, 0.1, hi_z - lo_z), "Grass")

    # ---- roads: surface, centre dashes, edge lines
    for road in roads:
        c = (road.centre[0], -0.05, road.centre[1])
        place.box(road.name + "Surface", c, road.yaw, (road.width, 0.1, road.length), "Asphalt")
        mid = place.at(road.centre, road.yaw, 0, 0, MARK_Y)
        place.box(road.name + "CentreLine", mid, road.yaw, (0.16, 0.02, road.length), "LaneDashes")
        for side in (-1, 1):
            edge = place.at(road.centre, road.yaw, 0, side * (road.width / 2 - 0.45), MARK_Y)
            place.box(road.name + "EdgeLine", edge, road.yaw, (0.14, 0.02, road.length), "LaneLine")

    # ---- kerbs, pavements, lamps and buildings along them
    for k in kerbs:
        p = k["position"]
        yaw = _yaw_of(k)
        size = _box_size(k)
        length = size[2]
        place.box(k["name"] + "Stone", (p[0], KERB_HEIGHT / 2, p[2]), yaw, (size[0], KERB_HEIGHT, length), "Kerb")
        side = 1 if k["name"].endswith("R") else -1
        origin = (p[0], p[2])
        walk = place.at(origin, yaw, 0, side * (size[0] / 2 + PAVEMENT_WIDTH / 2), 0.07)
        place.box(k["name"] + "Pavement", walk, yaw, (PAVEMENT_WIDTH, 0.14, length), "Pavement")
        # Street lamps on the pavement, leaning over the road.
        n_lamps = max(1, int(length // 30))
        for i in range(n_lamps):
            along = -length / 2 + (i + 0.5) * length / n_lamps
            base = place.at(origin, yaw, along, side * (size[0] / 2 + 0.6), 3.0)
            place.box("LampPost", base, yaw, (0.14, 3.0, 0.14), "LampPost", mesh="Cylinder")
            head = place.at(origin, yaw, along, side * (size[0] / 2 - 0.4), 5.95)
            place.box("LampHead", head, yaw, (1.4, 0.12, 0.35), "LampHead")
        # Buildings behind the pavement, where no road runs.
        along = -length / 2 + 2
        while along < length / 2 - 6:
            width = rng.uniform(10, 18)
            depth = rng.uniform(10, 16)
            height = rng.choice([8, 10, 12, 16, 20, 24])
            lateral = side * (size[0] / 2 + PAVEMENT_WIDTH + FRONT_YARD + depth / 2)
            centre = place.at(origin, yaw, along + width / 2, lateral, height / 2)
            reach = max(width, depth) / 2 + 1
            if not any(r.contains(centre[0], centre[2], reach) for r in roads):
                material = rng.choice(["FacadeCream", "FacadeGrey", "FacadeBlue", "Bricks"])
                place.box("Building", centre, yaw, (width, height, depth), material)
                roof = (centre[0], height + 0.15, centre[2])
                place.box("Roof", roof, yaw, (width - 0.6, 0.3, depth - 0.6), "Roof")
            along += width + rng.uniform(3, 7)

    # ---- rule zones' signs and lines, traffic lights, bays, goals
    for o in objects:
        name = o["name"]
        p = o.get("position")
        if p is None:
            continue
        yaw = _yaw_of(o)
        origin = (p[0], p[2])
        half = 7.0  # the roads' half width
        if name == "StopCheckLine":
            place.box("StopLine", place.at(origin, yaw, -9, 0, MARK_Y), yaw, (half * 2 - 1, 0.02, 0.5), "LaneLine")
        elif name == "StopZone":
            _sign(place, origin, yaw, half, "StopSign", "STOP", "SignRed", (1, 1, 1, 1))
        elif name == "GiveWayZone":
            _sign(place, origin, yaw, half, "GiveWaySign", "GIVE\nWAY", "SignWhite", (0.8, 0.05, 0.05, 1))
            for k in range(7):
                tri = place.at(origin, yaw, 6, -half + 1 + k * 2, MARK_Y)
                place.box("GiveWayMark", tri, yaw, (1.0, 0.02, 0.6), "LaneLine")
        elif name == "SignalStopLine":
            place.box("SignalLine", place.at(origin, yaw, 0, 0, MARK_Y), yaw, (half * 2 - 1, 0.02, 0.5), "LaneLine")
        elif name == "TrafficLight":
            ground = place.at(origin, yaw, 0, 0, 0)
            place.box("SignalPole", (ground[0], 2.0, ground[2]), yaw, (0.18, 2.0, 0.18), "LampPost", mesh="Cylinder")
            place.box("SignalHousing", (ground[0], 4.3, ground[2]), yaw, (0.5, 1.3, 0.4), "SignalHousing")
            for lamp, y in (("Red", 4.7), ("Green", 3.9)):
                place.box("Signal%sOff" % lamp, place.at(origin, yaw, -0.2, 0, y), yaw, (0.32, 0.32, 0.1),
                          "Signal%sOff" % lamp, mesh="Sphere")
            _phase_lamps(sc, place, objects, o)
        elif name == "ParkingBay":
            plot = next((q for q in objects if q["name"] == "ParkingPlot" and q.get("parent") == o.get("parent")), None)
            _bay_lines(sc, place, plot["id"] if plot else None, origin, yaw, p)
        elif name == "Goal":
            place.box("GoalLine", place.at(origin, yaw, 0, 0, MARK_Y), yaw, (half * 2 - 1, 0.02, 0.6), "GoalLine")


def _sign(place, origin, yaw, half, name, text, board, text_colour):
    """A sign on a post at the right of the road, facing the oncoming driver."""
    for side in (1,):
        post = place.at(origin, yaw, -2, side * (half + 1.2), 1.25)
        place.box(name + "Post", post, yaw, (0.08, 1.25, 0.08), "LampPost", mesh="Cylinder")
        face = place.at(origin, yaw, -2.06, side * (half + 1.2), 2.7)
        sid = place.sc.add(name, place.root, position=list(face), rotation=[90, yaw, 0], scale=[0.9, 0.04, 0.9],
                           components=[_mesh("Cylinder", board)])
        del sid
        label = place.at(origin, yaw, -2.12, side * (half + 1.2), 2.7)
        place.sc.add(name + "Text", place.root, position=list(label), rotation=[0, yaw, 0],
                     components=[{"type": "TextMesh", "text": text, "color": list(text_colour),
                                  "fontSize": 40, "characterSize": 0.06}])


def _phase_lamps(sc, place, objects, light):
    """Lit lamps under the signal's phase objects, so they show with the phase."""
    lp = light["position"]
    yaw = _yaw_of(light)
    for phase_name, lamp, y in (("RedPhase", "Red", 4.7), ("GreenPhase", "Green", 3.9)):
        phase = next((q for q in objects if q["name"] == phase_name and q.get("parent") == light.get("parent")), None)
        if phase is None:
            continue
        world = place.at((lp[0], lp[2]), yaw, -0.24, 0, y)
        pp = phase["position"]
        pyaw = _yaw_of(phase)
        # The lamp's place in the phase object's space (it turns by yaw only).
        dx, dy, dz = world[0] - pp[0], world[1] - pp[1], world[2] - pp[2]
        a = math.radians(-pyaw)
        local = [dx * math.cos(a) + dz * math.sin(a), dy, -dx * math.sin(a) + dz * math.cos(a)]
        sc.add("Signal%sOn" % lamp, phase["id"], position=local, rotation=[0, yaw - pyaw, 0], scale=[0.34, 0.34, 0.12],
               components=[_mesh("Sphere", "Signal%sOn" % lamp)])


def _bay_lines(sc, place, plot_id, origin, yaw, p):
    """The bay's painted lines, shown with the parking plot when there is one."""
    parent = plot_id if plot_id is not None else place.root
    if plot_id is not None:
        # In the plot's space: it stands where the bay does.
        for x, z, w, d in ((-1.55, 0, 0.12, 5.4), (1.55, 0, 0.12, 5.4), (0, 2.7, 3.2, 0.12)):
            sc.add("BayLine", parent, position=[x, MARK_Y - p[1], z], scale=[w, 0.02, d],
                   components=[_mesh("Cube", "BayLine")])
    else:
        for x, z, w, d in ((-1.55, 0, 0.12, 5.4), (1.55, 0, 0.12, 5.4), (0, 2.7, 3.2, 0.12)):
            place.box("BayLine", place.at(origin, yaw, z, x, MARK_Y), yaw, (w, 0.02, d), "BayLine")
