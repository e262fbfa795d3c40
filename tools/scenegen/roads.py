"""The roads of a lesson town: the static boxes the cars drive on, the kerbs
that fail a lesson ("failtrigger"), and the notes `scenery.town` draws them
from (docs/roads.md).

  path_road(sc, parent, name, ap)   the road along an approach's path: a box
                                    per straight piece with its kerbs, short
                                    boxes round each bend, a crossroads at
                                    each junction, a ring with its island at
                                    each roundabout
  box(sc, parent, name, origin, yaw, a, b)   one straight road box, from `a`
                                    to `b` metres along `yaw` from `origin`
  link(sc, parent, name, a, b)      a street of the town from point a to point b
  town(sc, parent)                  the streets that join every road's open ends
                                    into one town: a ring road round all the
                                    roads, and a street from each end to it

A kerb never runs across a junction's mouth, a roundabout's arm or the end
of a road: where the car turns, the road is open.
"""

import math

from . import recipes
from .recipes import KERB_SHORT, KERB_WIDTH, ROAD_BEHIND, ROAD_WIDTH, forward
from .scene import r3

STUB = 20.0  # a crossroads' arms past its mouth, and a roundabout's unused arms past the ring
KERB_GAP = 1.0  # the kerbs stop this far from the road that crosses
BARRIER_IN = 3.0  # a closed arm's barriers stand this far into it
LANES = (-5.25, -1.75, 1.75, 5.25)  # the middles of a road's four lanes from its centre line
SIGN_IN = 1.0  # the signs at the mouth of the way straight on stand this far into it
SIGN_OUT = 1.2  # and this far out from the road's edge
ARROWS_AT = (5.0, 14.0)  # its painted arrows' middles, metres into it
KERB_CLEAR = 2.0  # and this far before a turn begins, and start this far after it ends
CORNER = 6.0  # the square that fills a junction's inner corner, rotated to the corner
RING_SEGMENTS = 24  # the straight boxes a ring is drawn with
TOWN_MARGIN = 30.0  # the ring road's middle from the outermost road


def _at(origin, yaw, along, lateral=0.0):
    f = forward(yaw)
    return (origin[0] + f[0] * along + f[2] * lateral, origin[1] + f[2] * along - f[0] * lateral)


def box(sc, parent, name, origin, yaw, a, b, width=ROAD_WIDTH, lines=True, street=False):
    """A road box along `yaw` from `a` to `b` metres from `origin` (x, z),
    its top face at the ground; `lines` draws its markings (True), none
    (False) or the line of its left edge only ("outer", a ring's pieces)."""
    f = forward(yaw)
    mid, length = (a + b) / 2.0, b - a
    centre = [origin[0] + f[0] * mid, -0.5, origin[1] + f[2] * mid]
    sc.add(name, parent, position=centre, rotation=[0, yaw, 0],
           components=[{"type": "BoxCollider", "size": [width, 1, length]}])
    note = {"name": name, "centre": r3(centre), "yaw": yaw, "size": [width, length]}
    if lines is not True:
        note["lines"] = lines
    if street:
        note["street"] = True
    sc.notes.setdefault("roads", []).append(note)


def kerbs(sc, parent, name, origin, yaw, a, b, width=ROAD_WIDTH):
    """The two kerbs of a road along `yaw`, from `a` to `b` metres from
    `origin`; touching one fails the lesson."""
    if b - a <= 0.5:
        return
    f = forward(yaw)
    mid, length = (a + b) / 2.0, b - a
    right = (f[2], -f[0])
    for side, offset in (("L", -1.0), ("R", 1.0)):
        lateral = offset * (width / 2.0 + KERB_WIDTH / 2.0)
        kpos = [origin[0] + f[0] * mid + right[0] * lateral, 0.5, origin[1] + f[2] * mid + right[1] * lateral]
        sc.add(name + "Kerb" + side, parent, tag="failtrigger", position=kpos, rotation=[0, yaw, 0],
               components=[{"type": "BoxCollider", "size": [KERB_WIDTH, 1, length]}])
        sc.notes.setdefault("kerbs", []).append({"name": name + "Kerb" + side, "centre": r3(kpos), "yaw": yaw,
                                                 "size": [KERB_WIDTH, length], "side": offset})


def _runs(ap):
    """The straight pieces of a path: (index, start in metres from the spawn
    point, length, (x, z) and yaw at their start)."""
    out, s = [], 0.0
    for i, (kind, length, _, _) in enumerate(ap.pieces):
        if kind == "straight":
            x, z, yaw = ap.pose(s)
            out.append((i, s, length, (x, z), yaw))
        s += length
    return out


def path_road(sc, parent, name, ap, past, behind=ROAD_BEHIND, kerb_short=KERB_SHORT, closed_ahead=False, ahead=None):
    """The road along `ap`'s path, from `behind` metres behind the spawn point
    to `past` metres past the goal; the kerbs of its last piece stop
    `kerb_short` short of the goal, where the town's streets go on. With
    `closed_ahead`, barriers close the way straight on at the first junction
    (content/templates/Barrier.json); `ahead` puts signs at that way's mouth
    and arrows in its lanes (`ahead_marks`)."""
    w = ROAD_WIDTH / 2.0
    before = {f[1] - 1: f for f in ap.features}  # the straight piece before each feature
    after = {f[1] + (1 if f[0] == "junction" else 3): f for f in ap.features}
    last = len(ap.pieces) - 1
    taken = {f[1] + j for f in ap.features for j in range(1 if f[0] == "junction" else 3)}
    bends = [i for i, p in enumerate(ap.pieces) if p[0] == "arc" and i not in taken]
    for i in bends:
        bend(sc, parent, "%sBend%d" % (name, i), ap, i)
    for k, (i, s0, length, origin, yaw) in enumerate(_runs(ap)):
        piece = "%s%d" % (name, k) if k else name
        lo = klo = 0.0
        hi, khi = length, length
        if i - 1 in bends:
            klo = KERB_CLEAR
        if i + 1 in bends:
            khi = length - KERB_CLEAR
        if i == 0:
            lo, klo = -behind, -behind + ROAD_WIDTH  # the road's start is open to the town's streets
            sc.notes.setdefault("ends", []).append({"at": _at(origin, yaw, lo), "out": yaw + 180.0, "road": piece})
        if i == last:
            hi, khi = length + past, length - kerb_short
        if i in after:
            kind, _, n = after[i]
            if kind == "junction":
                corner = -n["radius"]
                box(sc, parent, piece + "ArmBehind", origin, yaw, corner - w - STUB, corner - w)
                lo, klo = corner + w, max(corner + w + KERB_GAP, KERB_CLEAR)
            elif n["exit"] == 180.0:
                continue  # back along the road it came by
            else:
                lo, klo = -n["reach"] + n["radius"] + ROAD_WIDTH / 2.0, KERB_CLEAR
                box(sc, parent, piece + "InRing", origin, yaw, -n["reach"] + n["radius"], lo, lines=False)
        if i in before:
            kind, first, n = before[i]
            if kind == "junction":
                corner = length + n["radius"]
                box(sc, parent, piece + "Junction", origin, yaw, corner - w, corner + w, lines=False)
                box(sc, parent, piece + "ArmAhead", origin, yaw, corner + w, corner + w + STUB)
                if closed_ahead:
                    closed_ahead = False
                    for j, lateral in enumerate(LANES):
                        x, z = _at(origin, yaw, corner + w + BARRIER_IN, lateral)
                        sc.instance("Barrier", "%sClosed%d" % (piece, j), parent, position=[x, 0.0, z],
                                    rotation=[0, yaw, 0])
                if ahead:
                    ahead_marks(sc, parent, piece + "Ahead", origin, yaw, corner + w, ahead)
                    ahead = None
                turn = ap.pieces[first][2]
                side = 1.0 if turn > 0 else -1.0
                fill = _at(origin, yaw, corner - w, side * w)
                box(sc, parent, piece + "Corner", (fill[0], fill[1]), yaw + side * 45.0,
                    -CORNER / 2.0, CORNER / 2.0, width=CORNER, lines=False)
                hi, khi = corner - w, min(corner - w - KERB_GAP, length - KERB_CLEAR)
            else:
                hi, khi = length + n["reach"] - n["radius"] - ROAD_WIDTH / 2.0, length - KERB_CLEAR
                box(sc, parent, piece + "InRing", origin, yaw, hi, hi + ROAD_WIDTH / 2.0, lines=False)
                ring(sc, parent, piece + "Ring", _at(origin, yaw, length + n["reach"]), yaw, n)
        box(sc, parent, piece, origin, yaw, lo, hi)
        kerbs(sc, parent, piece, origin, yaw, klo, khi)
        if i == last:
            sc.notes.setdefault("ends", []).append({"at": _at(origin, yaw, hi), "out": yaw, "road": piece})


def ahead_marks(sc, parent, name, origin, yaw, mouth, marks):
    """The marks of the way straight on at a junction, whose mouth is `mouth`
    metres along `yaw` from `origin`: a sign of `marks["sign"]` (a material
    of content/materials.json) on each corner of the mouth, facing the car
    that comes to the junction, or turned `marks["facing"]` degrees towards
    the way's middle (the left corner's picture then mirrored, so that an
    arrow on it points out of the way on both corners); with
    `marks["arrows"]`, arrows painted in each of its lanes pointing out of it,
    towards the junction: its traffic's one way."""
    w = ROAD_WIDTH / 2.0
    turn = float(marks.get("facing", 0.0))
    for side, offset in (("L", -1.0), ("R", 1.0)):
        material = marks["sign"] + ("Mirrored" if turn and offset < 0 else "")
        recipes.road_sign(sc, parent, name + "Sign" + side, material,
                          _at(origin, yaw, mouth + SIGN_IN, offset * (w + SIGN_OUT)), yaw + offset * turn)
    if marks.get("arrows"):
        for k, along in enumerate(ARROWS_AT):
            for j, lateral in enumerate(LANES):
                recipes.lane_arrow(sc, parent, "%sArrow%d%d" % (name, k, j), _at(origin, yaw, mouth + along, lateral),
                                   yaw + 180.0)


def bend(sc, parent, name, ap, index, step=4.0):
    """The road round the bend that is piece `index` of `ap`'s path: short
    boxes along it, each as long as its stretch of the bend's outer edge and
    a little more, so that they meet; no kerbs."""
    s0 = sum(p[1] for p in ap.pieces[:index])
    _, length, _, radius = ap.pieces[index]
    count = max(1, int(math.ceil(length / step)))
    reach = length / count * (radius + ROAD_WIDTH / 2.0) / radius + 0.4
    for k in range(count):
        x, z, yaw = ap.pose(s0 + (k + 0.5) * length / count)
        box(sc, parent, "%sPiece%d" % (name, k), (x, z), yaw, -reach / 2, reach / 2)


def ring(sc, parent, name, centre, yaw, n):
    """A roundabout about `centre`, entered heading `yaw`: its ring of road,
    the island (a kerb that fails the lesson all round, drawn by the
    scenery) and its arms: the way in, the way out and stubs on the others."""
    radius = n["radius"]
    w = ROAD_WIDTH / 2.0
    outer = radius + w
    step = 360.0 / RING_SEGMENTS
    length = 2 * outer * math.tan(math.radians(step / 2)) + 0.4
    for k in range(RING_SEGMENTS):
        heading = yaw + k * step
        at = _at(centre, heading, radius)
        # Each piece runs round the ring, its left the outside: it draws that edge's line only.
        box(sc, parent, "%sSegment%d" % (name, k), at, heading + 90.0, -length / 2, length / 2, lines="outer")
    island = radius - w
    side = island * math.sqrt(2) * 0.92
    sc.add(name + "Island", parent, tag="failtrigger", position=[centre[0], 0.5, centre[1]], rotation=[0, yaw + 45, 0],
           components=[{"type": "BoxCollider", "size": [side, 1, side]}])
    sc.notes.setdefault("islands", []).append({"name": name + "Island", "centre": [round(centre[0], 4), round(centre[1], 4)],
                                               "radius": island})
    for arm in (0.0, 90.0, -90.0):  # ahead, right and left of the way in
        if arm != n["exit"]:  # the way out is the path's next piece, the way in its last
            box(sc, parent, "%sArm%d" % (name, int(arm) % 360), centre, yaw + arm, outer, outer + STUB)
            box(sc, parent, "%sArm%dInRing" % (name, int(arm) % 360), centre, yaw + arm, radius, outer, lines=False)


def link(sc, parent, name, a, b, width=ROAD_WIDTH, street=False):
    """A street of the town, straight from `a` to `b` (x, z), half a road's
    width longer at each end so that it joins the roads it meets; `street`
    has the scenery line it with houses."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    if length < 1.0:
        return
    yaw = math.degrees(math.atan2(dx, dz))
    box(sc, parent, name, a, yaw, -width / 2.0, length + width / 2.0, width, street=street)


def _inside(note, x, z, margin):
    f = forward(note["yaw"])
    dx, dz = x - note["centre"][0], z - note["centre"][2]
    along, lateral = dx * f[0] + dz * f[2], dx * f[2] - dz * f[0]
    return abs(along) <= note["size"][1] / 2 + margin and abs(lateral) <= note["size"][0] / 2 + margin


def town(sc, parent):
    """Joins the roads noted so far into one town: a ring road TOWN_MARGIN
    beyond the outermost of them, and from each road's open end a street:
    straight on to an end that faces it, or out to the ring road, straight
    along the axis the end points most along, or out a little and then along
    the other axis, or out, aside and on (whichever first runs clear of every
    other road). An end no street reaches stays a dead end."""
    notes = list(sc.notes.get("roads", []))
    if not notes:
        return
    xs, zs = [], []
    for n in notes:
        f = forward(n["yaw"])
        for a in (-1, 1):
            for b in (-1, 1):
                xs.append(n["centre"][0] + f[0] * a * n["size"][1] / 2 + f[2] * b * n["size"][0] / 2)
                zs.append(n["centre"][2] + f[2] * a * n["size"][1] / 2 - f[0] * b * n["size"][0] / 2)
    west, east = min(xs) - TOWN_MARGIN, max(xs) + TOWN_MARGIN
    south, north = min(zs) - TOWN_MARGIN, max(zs) + TOWN_MARGIN
    for name, a, b in (("RingRoadSouth", (west, south), (east, south)), ("RingRoadEast", (east, south), (east, north)),
                       ("RingRoadNorth", (east, north), (west, north)), ("RingRoadWest", (west, north), (west, south))):
        link(sc, parent, name, a, b)
    ends = sc.notes.get("ends", [])
    joined = set()

    def clear(line):
        """Whether the street along the points of `line` keeps off the other
        roads, but for a road's width at its start and its end."""
        length = sum(math.dist(line[i], line[i + 1]) for i in range(len(line) - 1))
        s, k, walked = ROAD_WIDTH, 0, 0.0
        while s < length - ROAD_WIDTH:
            while walked + math.dist(line[k], line[k + 1]) < s:
                walked += math.dist(line[k], line[k + 1])
                k += 1
            a, b = line[k], line[k + 1]
            t = (s - walked) / math.dist(a, b)
            p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            if any(_inside(n, p[0], p[1], ROAD_WIDTH / 2 + 1.0) for n in notes):
                return False
            s += 2.0
        return True

    def to_ring(p, axis, sign):
        """The ring road's point straight from `p` along x (axis 0) or z (1)."""
        return ((east if sign > 0 else west), p[1]) if axis == 0 else (p[0], (north if sign > 0 else south))

    for k, end in enumerate(ends):
        if k in joined:
            continue
        p = tuple(end["at"])
        f = forward(end["out"])
        lines = []
        for j, other in enumerate(ends):  # an end that faces this one
            q = tuple(other["at"])
            g = forward(other["out"])
            d = math.dist(p, q)
            if j != k and j not in joined and d > ROAD_WIDTH and f[0] * g[0] + f[2] * g[2] < -0.95 and \
                    ((q[0] - p[0]) * f[0] + (q[1] - p[1]) * f[2]) / d > 0.95:
                lines.append(([p, q], j))
        axis = 0 if abs(f[0]) > abs(f[2]) else 1
        sign = 1.0 if (f[0] if axis == 0 else f[2]) > 0 else -1.0
        lines.append(([p, to_ring(p, axis, sign)], None))
        out = (p[0] + f[0] * STUB, p[1] + f[2] * STUB)
        other_axis = 1 - axis
        near = 1.0 if (other_axis == 1 and north - out[1] < out[1] - south) or \
            (other_axis == 0 and east - out[0] < out[0] - west) else -1.0
        for turn in (near, -near):
            lines.append(([p, out, to_ring(out, other_axis, turn)], None))
        for aside in (STUB + ROAD_WIDTH, -STUB - ROAD_WIDTH):  # out, aside, and on to the ring
            side = (out[0] + (f[2] if axis == 1 else 0) * aside, out[1] + (f[0] if axis == 0 else 0) * aside)
            lines.append(([p, out, side, to_ring(side, axis, sign)], None))
        for line, partner in lines:
            if clear(line):
                for i in range(len(line) - 1):
                    link(sc, parent, "Street%d_%d" % (k, i), line[i], line[i + 1], street=True)
                joined.add(k)
                if partner is not None:
                    joined.add(partner)
                break
