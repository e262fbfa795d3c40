"""The parking levels' pieces: a level's frame, the cone corridor along its
guide path, cones, parked cars, barriers, the lot, the barrier gate, and
`level`, which lays out one classic or one-tap level under its root and
returns the autopilot's route for each start; `walkthrough` lays out the
one-tap how-to-drive level. tools/gen_parking_scenes.py puts them in scenes
7 and 8.
"""

import math

import parkingtable

from .ui import show
from .scene import ref

CONE_SPACING = 3.0
BAY_SIDE = 3.3  # parked cars' centres beside the bay
BAY_BACK = 4.4  # the barrier behind the bay's centre
BEHIND = 8.0  # lot and cones behind the start
ROUTE_SPEED = 9.0  # km/h the autopilot drives a classic level at
BAY_SPEED = 5.0
SPOT_STAND = 0.5  # seconds the autopilot stands in an intermediate spot
WALKTHROUGH_ZONE = [8, 3, 2]
APRON = 12.0  # metres of a backing-out level's first leg left open for the turn
BACKOUT_SPEED = 4.0


class Frame:
    """A level's frame in the world: its origin and start heading."""

    def __init__(self, origin, heading):
        self.origin, self.heading = origin, heading

    def world(self, x, z):
        a = math.radians(self.heading)
        return (self.origin[0] + x * math.cos(a) + z * math.sin(a), self.origin[2] - x * math.sin(a) + z * math.cos(a))


def unit(d):
    a = math.radians(d)
    return (math.sin(a), math.cos(a))


def corridor(points, dirs, width, start=(0.0, 0.0), backout=False):
    """The cone places either side of a path: on each leg, `width` metres to
    each side, kept clear of the corners. A path that begins after backing
    out begins on an open apron, where the car turns from a standstill."""
    places = []
    prev = (start[0] - unit(0)[0] * BEHIND, start[1] - unit(0)[1] * BEHIND)
    legs = [(prev, start, 0.0)] + [((points[k - 1] if k else start), points[k], dirs[k]) for k in range(len(points))]
    if backout:
        legs = legs[1:]
    for k, (a, b, d) in enumerate(legs):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        f = unit(d)
        right = (f[1], -f[0])
        last = k == len(legs) - 1
        margin_a = APRON if backout and k == 0 else 0.0 if k == 0 else width + 0.5
        margin_b = 5.5 if last else (0.0 if k == 0 else width + 0.5)
        # Backing out, the car swings round toward where it started: the first
        # leg has no cones on that side.
        sides = [s for s in (-1, 1) if not (backout and k == 0 and right[1] * s > 0)]
        t = margin_a
        while t <= length - margin_b + 1e-6:
            cx, cz = a[0] + f[0] * t, a[1] + f[1] * t
            for s in sides:
                places.append((cx + right[0] * width * s, cz + right[1] * width * s))
            t += CONE_SPACING
    # Keep a cone only where it stands clear of every leg's driving line.
    def clear(p):
        for (a, b, _) in legs:
            vx, vz = b[0] - a[0], b[1] - a[1]
            l2 = vx * vx + vz * vz
            u = max(0.0, min(1.0, ((p[0] - a[0]) * vx + (p[1] - a[1]) * vz) / l2)) if l2 else 0.0
            if math.hypot(p[0] - a[0] - vx * u, p[1] - a[1] - vz * u) < width - 0.3:
                return False
        return True
    return [p for p in places if clear(p)]


def cone(sc, parent, name, x, z):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z],
                 components=[{"type": "BoxCollider", "size": [0.5, 0.8, 0.5], "center": [0, 0.4, 0]}])
    sc.add("Base", oid, position=[0, 0.03, 0], scale=[0.5, 0.06, 0.5],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkCone"}])
    sc.add("Body", oid, position=[0, 0.38, 0], scale=[0.3, 0.32, 0.3],
           components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "ParkCone"}])
    sc.add("Band", oid, position=[0, 0.45, 0], scale=[0.31, 0.06, 0.31],
           components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "ParkConeBand"}])
    return oid


def parked_car(sc, parent, name, x, z, yaw, material):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z], rotation=[0, yaw, 0],
                 components=[{"type": "BoxCollider", "size": [1.8, 1.4, 4.2], "center": [0, 0.7, 0]}])
    sc.add("Body", oid, position=[0, 0.55, 0], scale=[1.8, 0.7, 4.2],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": material}])
    sc.add("Cabin", oid, position=[0, 1.15, -0.2], scale=[1.6, 0.5, 2.2],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkedGlass"}])
    for k, (wx, wz) in enumerate(((-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3))):
        sc.add("Wheel%d" % k, oid, position=[wx, 0.33, wz], rotation=[0, 0, 90], scale=[0.66, 0.12, 0.66],
               components=[{"type": "MeshRenderer", "mesh": "Cylinder", "material": "Tyre"}])
    return oid


def barrier(sc, parent, name, x, z, yaw, length):
    oid = sc.add(name, parent, tag="obstacle", position=[x, 0, z], rotation=[0, yaw, 0],
                 components=[{"type": "BoxCollider", "size": [length, 1.0, 0.4], "center": [0, 0.5, 0]}])
    stripes = max(2, int(length / 0.8))
    for k in range(stripes):
        sc.add("Stripe%d" % k, oid, position=[-length / 2 + (k + 0.5) * length / stripes, 0.6, 0],
               scale=[length / stripes, 0.35, 0.3],
               components=[{"type": "MeshRenderer", "mesh": "Cube",
                            "material": "ParkBarrier" if k % 2 == 0 else "ParkBarrierBand"}])
    for s in (-1, 1):
        sc.add("Leg", oid, position=[s * (length / 2 - 0.2), 0.22, 0], scale=[0.12, 0.44, 0.3],
               components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}])
    return oid


def lot(sc, parent, points, width):
    xs = [0.0] + [p[0] for p in points]
    zs = [-BEHIND] + [p[1] for p in points]
    margin = width + 8.0
    x0, x1, z0, z1 = min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin
    size = [x1 - x0, 1, z1 - z0]
    oid = sc.add("Lot", parent, layer=13, position=[(x0 + x1) / 2, -0.5, (z0 + z1) / 2],
                 components=[{"type": "BoxCollider", "size": size}])
    sc.add("Surface", oid, scale=size, components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkLot"}])


def gate(sc, parent, k, at, d, width, cycle):
    """A barrier gate across the path: its zone opens the bar for the car's
    gate cube; the bar's animation shows it up or down."""
    gid = sc.add("Gate", parent, position=[at[0], 0, at[1]], rotation=[0, d, 0])
    down = sc.add("BarDown", gid, position=[0, 1.0, 0], scale=[width * 2 - 1.0, 0.12, 0.12],
                  components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkBarrier"}])
    up = sc.add("BarUp", gid, active=False, position=[width - 0.5, 1.0 + width - 0.5, 0],
                scale=[0.12, width * 2 - 1.0, 0.12],
                components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "ParkBarrier"}])
    sc.add("Post", gid, position=[width - 0.5, 0.55, 0], scale=[0.3, 1.1, 0.3],
           components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GatePost"}])
    controller = {"default": "closed",
                  "clips": [{"name": "closed", "length": 0.1, "loop": True,
                             "events": [{"time": 0, "call": show(down, True)}, {"time": 0, "call": show(up, False)}]},
                            {"name": "open", "length": 0.1, "loop": True,
                             "events": [{"time": 0, "call": show(down, False)}, {"time": 0, "call": show(up, True)}]}],
                  "transitions": [{"from": "closed", "when": "gateclose", "equals": 0, "to": "open"},
                                  {"from": "open", "when": "gateclose", "equals": 1, "to": "closed"}]}
    sc.component(gid, {"type": "Animator", "enabled": False, "controller": controller})
    zone = sc.add("GateZone", gid, position=[0, 1, 0],
                  components=[{"type": "BoxCollider", "isTrigger": True, "size": [width * 2, 2, 9]},
                              {"type": "gatecontroller1" if cycle else "gatecontroller",
                               "gatebar": ref(gid)}])
    return zone


def level(sc, root, row, legs, width, frame, oneTap, starts):
    """One level under `root`; returns the autopilot's local route (x, z, extras)."""
    points, dirs = parkingtable.walk(legs)
    back = float(row.get("backout", 0))
    start = (0.0, -back)
    points = [(x, z - back) for x, z in points]
    lot(sc, root, points + [start], width)
    obstacles = sc.add("Obstacles", root)
    for k, (x, z) in enumerate(corridor(points, dirs, width, start, backout=back > 0)):
        cone(sc, obstacles, "Cone%02d" % k, x, z)
    if back:
        # The car starts nose-in against a barrier, the way out behind it.
        barrier(sc, obstacles, "StartBarrier", 0.0, 3.4, 0.0, 4.0)
    bay_at, bay_dir = points[-1], dirs[-1]
    f = unit(bay_dir)
    right = (f[1], -f[0])
    materials = ["ParkedCarBlue", "ParkedCarGrey", "ParkedCarGreen"]
    for s, name in ((-1, "ParkedLeft"), (1, "ParkedRight")):
        parked_car(sc, obstacles, name, bay_at[0] + right[0] * BAY_SIDE * s, bay_at[1] + right[1] * BAY_SIDE * s,
                   bay_dir, materials[(row["level"] + s) % 3])
    barrier(sc, obstacles, "BayBarrier", bay_at[0] + f[0] * BAY_BACK, bay_at[1] + f[1] * BAY_BACK, bay_dir, 5.0)
    # A fuller car park from level 6 on: one more parked car on one side or both.
    if row["level"] >= 6 and not oneTap:
        for s, name in ((-1, "ParkedFarLeft"), (1, "ParkedFarRight")):
            if (row["level"] + (s > 0)) % 3 == 0:
                continue
            parked_car(sc, obstacles, name, bay_at[0] + right[0] * BAY_SIDE * 2 * s,
                       bay_at[1] + right[1] * BAY_SIDE * 2 * s, bay_dir, materials[(row["level"] + 2 * s) % 3])

    # The bay and the goal zone over it.
    bay = sc.place("ParkingBay", "Bay", root, position=[bay_at[0], 0.5, bay_at[1]], rotation=[0, bay_dir, 0])
    goal = sc.add("Goal", root, position=[bay_at[0], 1.0, bay_at[1]], rotation=[0, bay_dir, 0],
                  components=[{"type": "BoxCollider", "isTrigger": True, "size": [3.6, 2, 6.4]},
                              {"type": "lastwaypoint", "parkingwait": sc.late("HoldBar") if not oneTap else None}])
    if not oneTap and row.get("window") and row["window"][2]:
        # The heading hint: an arrow on the bay's floor showing the way in.
        hint = sc.add("HeadingHint", goal, position=[0, -0.98, -2.2])
        sc.add("Shaft", hint, scale=[0.3, 0.02, 1.6], components=[{"type": "MeshRenderer", "mesh": "Cube",
                                                                     "material": "SpotLine"}])
    if oneTap:
        sc.obj(goal)["components"][1].pop("parkingwait")
    marker = sc.add("BayMarker", root, tag="waypoint", active=False, position=[bay_at[0], 0.5, bay_at[1]])

    # The guide chain: a link at each corner, the last showing the bay's marker.
    chain = []
    spot_leg = row.get("spot")
    corners = points[:-1]
    for k, (x, z) in enumerate(corners):
        chain.append((k, x, z, dirs[k]))
    ids = []
    for n, (k, x, z, d) in enumerate(chain):
        remaining = len(chain) - n
        if spot_leg is not None and k == spot_leg - 1:
            oid = sc.add("Spot%d" % n, root, tag="waypoint", active=n == 0, position=[x, 1.0, z], rotation=[0, d, 0],
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [3.0, 2, 5.4]},
                                     {"type": "checkparking1"},
                                     {"type": "waypointparking", "totalpoints": remaining}])
            for s in (-1, 1):
                sc.add("SpotLine", oid, position=[s * 1.55, -0.988, 0], scale=[0.12, 0.02, 5.4],
                       components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "SpotLine"}])
            ids.append((oid, "waypointparking"))
        else:
            oid = sc.add("Link%d" % n, root, tag="waypoint", active=n == 0, position=[x, 1.0, z], rotation=[0, d, 0],
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [width * 2, 2, 1.5]},
                                     {"type": "waypoint", "totalpoints": remaining}])
            sc.add("Mark", oid, position=[0, -0.988, 0], scale=[1.2, 0.02, 1.2],
                   components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "GuideMark"}])
            ids.append((oid, "waypoint"))
    for n, (oid, kind) in enumerate(ids):
        nxt = ids[n + 1][0] if n + 1 < len(ids) else marker
        sc.components(oid)[-1]["waypointobject"] = ref(nxt)
    if not ids:
        sc.obj(marker)["active"] = True
    if "gate" in row:
        g = row["gate"]
        a = points[g["segment"] - 1] if g["segment"] > 0 else (0.0, 0.0)
        b = points[g["segment"]]
        gate(sc, root, 0, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), dirs[g["segment"]], width, g.get("cycle", False))

    # The autopilot's route in the level's frame, for each start.
    routes = {}
    for side, (sx, sz, skip) in starts.items():
        pts = []
        if back:
            pts.append((start[0], start[1], {"speed": BACKOUT_SPEED, "stop": 0.3, "reverse": True}))
        for n, (k, x, z, d) in enumerate(chain):
            if n < skip:
                continue
            extra = {"speed": ROUTE_SPEED}
            if spot_leg is not None and k == spot_leg - 1:
                extra = {"speed": BAY_SPEED, "stop": SPOT_STAND}
            pts.append((x, z, extra))
        # Line up on the bay: a point 5 m before it on the last leg, then into it.
        before = (bay_at[0] - f[0] * 5.5, bay_at[1] - f[1] * 5.5)
        pts.append((before[0], before[1], {"speed": BAY_SPEED}))
        pts.append((bay_at[0], bay_at[1], {"speed": BAY_SPEED, "stop": 0}))
        routes[side] = [dict({"at": [round(c, 3) for c in frame.world(x, z)]}, **extra) for x, z, extra in pts]
    return routes


def walkthrough(sc, root, row, legs, frame):
    """The how-to-drive level along a straight lane: the brake zone (under
    the object shown while "HTD" is 0), then the rewind zone. Returns that
    object and the autopilot's routes."""
    points, dirs = parkingtable.walk(legs)
    lot(sc, root, points, row["width"])
    obstacles = sc.add("Obstacles", root)
    for k, (x, z) in enumerate(corridor(points, dirs, row["width"])):
        cone(sc, obstacles, "Cone%02d" % k, x, z)
    barrier(sc, obstacles, "LaneEnd", points[-1][0], points[-1][1] + 2, 0, row["width"] * 2)
    brake_parent = sc.add("BrakeZones", root, active=False)
    for tag, parent in (("brake", brake_parent), ("rewind", root)):
        at = row["zones"][tag]
        z = sc.add(tag.capitalize() + "Zone", parent, tag=tag, position=[0, 1, at],
                   components=[{"type": "BoxCollider", "isTrigger": True, "size": WALKTHROUGH_ZONE}])
        sc.add("Mark", z, position=[0, -0.985, 0], scale=[WALKTHROUGH_ZONE[0], 0.02, WALKTHROUGH_ZONE[2]],
               components=[{"type": "MeshRenderer", "mesh": "Cube", "material": "WalkthroughZone"}])
    route = [(0.0, row["zones"]["rewind"] + 4.0)]
    routes = {side: [{"at": [round(c, 3) for c in frame.world(x, z)], "stop": 0}] for side in ("left", "right")
              for x, z in route}
    return brake_parent, routes
