"""The roads of a lesson town: the static boxes the cars drive on, the kerbs
that fail a lesson ("failtrigger"), and the notes `scenery.town` draws them
from (docs/roads.md).

  path_road(sc, parent, name, ap)   the road along an approach's path: a box
                                    per straight piece with its kerbs, a
                                    crossroads at each junction, a ring with
                                    its island at each roundabout
  box(sc, parent, name, origin, yaw, a, b)   one straight road box, from `a`
                                    to `b` metres along `yaw` from `origin`
  link(sc, parent, name, a, b)      a street of the town from point a to point b

A kerb never runs across a junction's mouth, a roundabout's arm or the end
of a road: where the car turns, the road is open.
"""

import math

from .recipes import KERB_SHORT, KERB_WIDTH, ROAD_BEHIND, ROAD_WIDTH, forward
from .scene import r3

STUB = 20.0  # a crossroads' arms past its mouth, and a roundabout's unused arms past the ring
KERB_GAP = 1.0  # the kerbs stop this far from the road that crosses
KERB_CLEAR = 2.0  # and this far before a turn begins, and start this far after it ends
CORNER = 6.0  # the square that fills a junction's inner corner, rotated to the corner
RING_SEGMENTS = 24  # the straight boxes a ring is drawn with


def _at(origin, yaw, along, lateral=0.0):
    f = forward(yaw)
    return (origin[0] + f[0] * along + f[2] * lateral, origin[1] + f[2] * along - f[0] * lateral)


def box(sc, parent, name, origin, yaw, a, b, width=ROAD_WIDTH, lines=True):
    """A road box along `yaw` from `a` to `b` metres from `origin` (x, z),
    its top face at the ground; `lines` draws its markings (True), none
    (False) or its edge lines only ("edges")."""
    f = forward(yaw)
    mid, length = (a + b) / 2.0, b - a
    centre = [origin[0] + f[0] * mid, -0.5, origin[1] + f[2] * mid]
    sc.add(name, parent, position=centre, rotation=[0, yaw, 0],
           components=[{"type": "BoxCollider", "size": [width, 1, length]}])
    note = {"name": name, "centre": r3(centre), "yaw": yaw, "size": [width, length]}
    if lines is not True:
        note["lines"] = lines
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


def path_road(sc, parent, name, ap, past, behind=ROAD_BEHIND, kerb_short=KERB_SHORT):
    """The road along `ap`'s path, from `behind` metres behind the spawn point
    to `past` metres past the goal; the kerbs of its last piece stop
    `kerb_short` short of the goal, where the town's streets go on."""
    w = ROAD_WIDTH / 2.0
    before = {f[1] - 1: f for f in ap.features}  # the straight piece before each feature
    after = {f[1] + (1 if f[0] == "junction" else 3): f for f in ap.features}
    last = len(ap.pieces) - 1
    for k, (i, s0, length, origin, yaw) in enumerate(_runs(ap)):
        piece = "%s%d" % (name, k) if k else name
        lo = klo = 0.0
        hi, khi = length, length
        if i == 0:
            lo = klo = -behind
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
        box(sc, parent, "%sSegment%d" % (name, k), at, heading + 90.0, -length / 2, length / 2, lines="edges")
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


def link(sc, parent, name, a, b, width=ROAD_WIDTH):
    """A street of the town, straight from `a` to `b` (x, z), half a road's
    width longer at each end so that it joins the roads it meets."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    if length < 1.0:
        return
    yaw = math.degrees(math.atan2(dx, dz))
    box(sc, parent, name, a, yaw, -width / 2.0, length + width / 2.0, width)
