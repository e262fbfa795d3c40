"""The town around the roads: what the road recipe's roads look like.

town(sc) reads the roads and kerbs `roads` noted (`sc.notes`) and
appends, at the end of the scene, a "Scenery" tree of mesh renderers: grass
under everything, the road surfaces with their lane markings, kerbs and
pavements, street lamps and buildings along the streets where no road runs,
houses along the town's streets (`roads.town`),
and the islands of the roundabouts (noted by `roads.ring`); a junction's
middle and corners carry no markings.
The rule zones, lights, bays and goals carry their own visible parts (their
recipes and templates write them). Materials are named here and described in
content/materials.json.
"""

import math
import random

ROAD_SURFACE_Y = 0.0  # the road boxes' top face
MARK_Y = 0.012
KERB_HEIGHT = 0.18
PAVEMENT_WIDTH = 3.0
ISLAND_KERB = 0.5  # the kerb stone round a roundabout's island
FRONT_YARD = 6.0  # grass between the pavement and the houses, room for the intro orbit


def _fwd(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def _right(yaw):
    f = _fwd(yaw)
    return (f[1], -f[0])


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
    def __init__(self, note):
        p = note["centre"]
        self.centre = (p[0], p[2])
        self.yaw = round(note["yaw"], 4)
        self.width, self.length = note["size"]
        self.name = note["name"]
        self.lines = note.get("lines", True)
        self.street = note.get("street", False)

    def contains(self, x, z, margin):
        dx, dz = x - self.centre[0], z - self.centre[1]
        f, r = _fwd(self.yaw), _right(self.yaw)
        along = dx * f[0] + dz * f[1]
        lateral = dx * r[0] + dz * r[1]
        return abs(along) <= self.length / 2 + margin and abs(lateral) <= self.width / 2 + margin


def town(sc):
    roads = [_Road(n) for n in sc.notes.get("roads", [])]
    kerbs = sc.notes.get("kerbs", [])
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

    # ---- roads: surface, centre dashes, lane dashes, edge lines
    for road in roads:
        c = (road.centre[0], -0.05, road.centre[1])
        place.box(road.name + "Surface", c, road.yaw, (road.width, 0.1, road.length), "Asphalt")
        if not road.lines:
            continue  # a junction's middle and corners, where the roads meet a ring
        if road.lines is True:  # a ring's pieces keep the line of their outer edge only
            mid = place.at(road.centre, road.yaw, 0, 0, MARK_Y)
            place.box(road.name + "CentreLine", mid, road.yaw, (0.16, 0.02, road.length), "LaneDashes")
            for side in (-1, 1):  # between the two lanes of each way
                lane = place.at(road.centre, road.yaw, 0, side * road.width / 4, MARK_Y)
                place.box(road.name + "LaneLine", lane, road.yaw, (0.12, 0.02, road.length), "LaneDashes")
        for side in (-1, 1) if road.lines is True else (-1,):
            edge = place.at(road.centre, road.yaw, 0, side * (road.width / 2 - 0.45), MARK_Y)
            place.box(road.name + "EdgeLine", edge, road.yaw, (0.14, 0.02, road.length), "LaneLine")

    # ---- roundabout islands: grass inside a kerb stone
    for island in sc.notes.get("islands", []):
        x, z = island["centre"]
        d = 2 * island["radius"]
        place.box(island["name"] + "Kerb", (x, KERB_HEIGHT / 2, z), 0, (d, KERB_HEIGHT / 2, d), "Kerb", mesh="Cylinder")
        place.box(island["name"] + "Lawn", (x, KERB_HEIGHT / 2 + 0.01, z), 0,
                  (d - 2 * ISLAND_KERB, KERB_HEIGHT / 2, d - 2 * ISLAND_KERB), "Grass", mesh="Cylinder")

    # ---- kerbs, pavements, lamps and buildings along them
    for k in kerbs:
        p = k["centre"]
        yaw = round(k["yaw"], 4)
        size = k["size"]
        length = size[1]
        place.box(k["name"] + "Stone", (p[0], KERB_HEIGHT / 2, p[2]), yaw, (size[0], KERB_HEIGHT, length), "Kerb")
        side = 1 if k["side"] > 0 else -1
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

    # ---- houses along the town's streets (kerbless: they join the lesson roads to the ring road)
    for road in roads:
        if not road.street:
            continue
        for side in (-1, 1):
            along = -road.length / 2 + 4
            while along < road.length / 2 - 10:
                width = rng.uniform(10, 18)
                depth = rng.uniform(10, 16)
                height = rng.choice([8, 10, 12, 16])
                lateral = side * (road.width / 2 + PAVEMENT_WIDTH + FRONT_YARD + depth / 2)
                centre = place.at(road.centre, road.yaw, along + width / 2, lateral, height / 2)
                if not any(r.contains(centre[0], centre[2], max(width, depth) / 2 + 1) for r in roads):
                    material = rng.choice(["FacadeCream", "FacadeGrey", "FacadeBlue", "Bricks"])
                    place.box("House", centre, road.yaw, (width, height, depth), material)
                    place.box("Roof", (centre[0], height + 0.15, centre[2]), road.yaw, (width - 0.6, 0.3, depth - 0.6),
                              "Roof")
                along += width + rng.uniform(15, 35)
