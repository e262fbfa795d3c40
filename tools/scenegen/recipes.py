"""One recipe per piece of a road lesson: road, stop, give way, signal, turn,
goal and bay. Each takes its numbers as parameters and writes its objects;
the rule recipes return the autopilot's route points through them.

An approach is a road from a spawn point to a goal: `Approach(spawn, yaw,
length)`; the rule recipes place their zones in metres before the goal.
"""

import math

from .scene import Template

RIDE_HEIGHT = 0.546  # a car's origin above the road at rest, on the untuned suspension of 0.1 m
ROAD_WIDTH = 14.0
# The road has two lanes each way; the player's car drives in the inner lane
# of its side (the traffic's loops keep to the outer one), this far from the centre.
DRIVE_LANE = ROAD_WIDTH / 8
ROAD_BEHIND = 15.0  # road behind a spawn point
KERB_WIDTH = 0.5
KERB_SHORT = 10.0  # the kerbs stop this far before the goal, where another approach may cross
ZONE_Y = 1.0  # the zones' centre above the road
ROUTE_SPEED = 25.0  # km/h the autopilot drives a lesson at
TURN_SPEED = 15.0  # and takes its turns at
TURN_SPACING = 4.0  # metres between its route points round a turn
SLOW_BEFORE = 8.0  # metres before a turn it drives on at ROUTE_SPEED, then slows
BAY_SPEED = 15.0
PAST_GOAL = 6.0  # the autopilot halts this far past the goal zone's centre
SIGNAL_PHASE = 8.0  # seconds of red, then of green


def forward(yaw):
    a = math.radians(yaw)
    return (math.sin(a), 0.0, math.cos(a))


def along(start, yaw, distance):
    """The point `distance` metres down the road from `start`, on the road."""
    f = forward(yaw)
    return [start[0] + f[0] * distance, 0.0, start[2] + f[2] * distance]


def point(at, **kw):
    """A route point of the autopilot at a place (x, z), with its extras."""
    p = {"at": [round(at[0], 3), round(at[2], 3)]}
    p.update(kw)
    return p


def trigger(size):
    return {"type": "BoxCollider", "isTrigger": True, "size": size}


class Approach:
    """The road from a spawn point, heading `yaw`, to the goal: a path along
    the road's centre line, one straight piece of `length` metres by default.
    Its pieces (content/lessons/layout.json, docs/roads.md):
      {"straight": metres}
      {"turn": "left" or "right", "radius": metres, "angle": degrees (90)}: a bend
      {"junction": "left" or "right", "radius": metres}: a right-angled turn at a crossroads
      {"roundabout": "left", "right", "ahead" or "back", "radius": metres}: round a ring
          (clockwise in left-hand traffic, `side` "left", anticlockwise in right-hand)
    Places are given in metres before the goal along the path; before the
    spawn point and past the goal the path runs on straight. The car drives
    in the lane of its side, `lane` metres to the right of the centre line
    (negative: to the left)."""

    def __init__(self, spawn, yaw, length=None, path=None, side="left", lane=0.0):
        self.spawn, self.yaw, self.side, self.lane = spawn, yaw, side, lane
        self.pieces, self.features = _pieces(path if path is not None else [{"straight": length}], side)
        self.length = sum(p[1] for p in self.pieces)
        self.goal_yaw = yaw + sum(p[2] for p in self.pieces)

    def pose(self, s):
        """(x, z, yaw) `s` metres down the path from the spawn point."""
        x, z, yaw = self.spawn[0], self.spawn[2], self.yaw
        if s <= 0 or not self.pieces:
            f = forward(yaw)
            return x + f[0] * s, z + f[2] * s, yaw
        for kind, length, turn, radius in self.pieces:
            d = min(s, length)
            if kind == "straight":
                f = forward(yaw)
                x, z = x + f[0] * d, z + f[2] * d
            else:
                x, z, yaw = _arc(x, z, yaw, turn * d / length, radius)
            s -= length
            if s <= 0:
                return x, z, yaw
        f = forward(yaw)
        return x + f[0] * s, z + f[2] * s, yaw

    def before(self, metres, y=ZONE_Y):
        """The point `metres` before the goal, `y` above the road."""
        x, z, _ = self.pose(self.length - metres)
        return [x, y, z]

    def yaw_before(self, metres):
        """The road's heading `metres` before the goal."""
        return self.pose(self.length - metres)[2]

    def rotation_before(self, metres):
        return [0, self.yaw_before(metres), 0]

    def at(self, metres, lateral=0.0, y=0.0):
        """The point `metres` before the goal, `lateral` to the right of the road's centre, `y` up."""
        x, z, yaw = self.pose(self.length - metres)
        f = forward(yaw)
        return [x + f[2] * lateral, y, z - f[0] * lateral]

    def drive(self, metres, y=0.0):
        """The point of the car's lane `metres` before the goal."""
        return self.at(metres, self.lane, y)

    def point(self, metres, **kw):
        """A route point of the autopilot in the car's lane `metres` before
        the goal; it keeps its place on the road ("_m") for sorting the
        route, dropped when the route is written."""
        p = point(self.drive(metres), **kw)
        p["_m"] = metres
        return p

    def arcs(self):
        """(near, far) in metres before the goal of each piece that turns."""
        out, s = [], 0.0
        for kind, length, _, _ in self.pieces:
            if kind == "arc":
                out.append((self.length - s, self.length - s - length))
            s += length
        return out

    def straight_between(self, near, far):
        """Whether the road runs straight from `near` to `far` metres before the goal."""
        lo, hi = min(near, far), max(near, far)
        return not any(a_far < hi and a_near > lo for a_near, a_far in self.arcs())

    def stations(self, near, far, steps=6, spacing=3.0):
        """Places from `near` to `far` metres before the goal, both included:
        `steps` even steps where the road runs straight, about `spacing`
        metres apart where it turns."""
        if not self.straight_between(near, far):
            steps = max(steps, int(math.ceil(abs(near - far) / spacing)))
        return [near - (near - far) * k / steps for k in range(steps + 1)]

    def cover(self, near, far, margin):
        """The box, square to the spawn heading, over the road from `near` to
        `far` metres before the goal and `margin` either side: its centre
        and its size (across, along)."""
        f = forward(self.yaw)
        ox, oz = self.spawn[0], self.spawn[2]
        across, along = [], []
        for m in self.stations(near, far):
            p = self.before(m)
            dx, dz = p[0] - ox, p[2] - oz
            across.append(dx * f[2] - dz * f[0])
            along.append(dx * f[0] + dz * f[2])
        if self.straight_between(near, far):
            a0, a1 = -margin, margin
        else:
            a0, a1 = min(across) - margin, max(across) + margin
        l0, l1 = min(along), max(along)
        mid_a, mid_l = (a0 + a1) / 2, (l0 + l1) / 2
        return ([ox + f[0] * mid_l + f[2] * mid_a, 0.0, oz + f[2] * mid_l - f[0] * mid_a],
                [round(a1 - a0, 4), round(l1 - l0, 4)])

    @property
    def rotation(self):
        return [0, self.yaw, 0]

    @classmethod
    def to_goal(cls, goal, yaw, length=None, path=None, side="left", lane=0.0):
        """The approach that ends at `goal`: its spawn point lies the path back from it."""
        ap = cls([0.0, RIDE_HEIGHT, 0.0], yaw, length, path, side, lane)
        x, z, _ = ap.pose(ap.length)
        ap.spawn = [goal[0] - x, RIDE_HEIGHT, goal[2] - z]
        return ap


TURN = {"right": 1.0, "left": -1.0}  # the sign of a turn's yaw
RING_FILLET = 12.0  # the radius of the swing into and out of a roundabout
RING_EXITS = {"left": -90.0, "right": 90.0, "ahead": 0.0, "back": 180.0}


def _pieces(path, side):
    """The path's pieces as (kind, arc length, signed turn in degrees, radius),
    and its junctions and roundabouts as (kind, index of their first piece,
    numbers)."""
    out, features = [], []

    def arc(angle, radius):
        out.append(("arc", math.radians(abs(angle)) * radius, angle, radius))

    for piece in path:
        if "straight" in piece:
            out.append(("straight", float(piece["straight"]), 0.0, 0.0))
        elif "turn" in piece:
            arc(TURN[piece["turn"]] * float(piece.get("angle", 90.0)), float(piece["radius"]))
        elif "junction" in piece:
            features.append(("junction", len(out), {"radius": float(piece["radius"])}))
            arc(TURN[piece["junction"]] * 90.0, float(piece["radius"]))
        else:
            # Round the ring of `radius` (its road's centre) about an island: a
            # swing out of the way of the ring's turning, round the ring and a
            # swing back onto the exit's axis (docs/roads.md).
            ring, fillet = float(piece["radius"]), RING_FILLET
            sigma = 1.0 if side == "left" else -1.0  # clockwise in left-hand traffic
            exit_turn = RING_EXITS[piece["roundabout"]]
            round_ = (180.0 + sigma * exit_turn) % 360.0 or 360.0  # about the island, entry axis to exit axis
            theta = math.degrees(math.acos(fillet / (ring + fillet)))
            features.append(("roundabout", len(out), {"radius": ring, "reach": math.sqrt(ring * ring + 2 * ring * fillet),
                                                     "exit": exit_turn, "round": round_}))
            arc(-sigma * theta, fillet)
            arc(sigma * (round_ - 180.0 + 2 * theta), ring)
            arc(-sigma * theta, fillet)
    return out, features


def _arc(x, z, yaw, turn, radius):
    """The pose after turning `turn` degrees (+ to the right) on a circle of `radius`."""
    side = 1.0 if turn >= 0 else -1.0
    f = forward(yaw)
    cx, cz = x + f[2] * radius * side, z - f[0] * radius * side  # the circle's centre, on the turning side
    end = forward(yaw + turn)
    return cx - end[2] * radius * side, cz + end[0] * radius * side, yaw + turn


def spawn_for(goal, yaw, length):
    """The spawn point `length` metres before `goal`, against the heading."""
    f = forward(yaw)
    return [goal[0] - f[0] * length, RIDE_HEIGHT, goal[2] - f[2] * length]


MARK_Y = 0.012  # painted marks above the road


def _mark(sc, parent, name, material, size, at=(0.0, 0.0), parent_y=ZONE_Y):
    """A painted mark on the road, (lateral, along) in its parent's space."""
    return sc.add(name, parent, position=[at[0], MARK_Y - parent_y, at[1]], scale=[size[0], 0.02, size[1]],
                  components=[{"type": "MeshRenderer", "mesh": "Cube", "material": material}])


SIGN_BOARD = 1.2  # a road sign's picture, metres square
ARROW_LENGTH = 5.0  # a lane arrow painted on the road, metres long
ARROW_WIDTH = 2.0


def road_sign(sc, parent, name, material, at, yaw):
    """A road sign (content/templates/RoadSign.json) standing at `at` (x, z),
    its board the picture of `material` facing a driver heading `yaw`."""
    sign = sc.place("RoadSign", name, parent, position=[at[0], 0.0, at[1]], rotation=[0, yaw, 0])
    sign.objects("Board", rotation=[0, 0, 0], scale=[SIGN_BOARD, SIGN_BOARD, 1])
    sign.set("Board", "MeshRenderer", mesh="Quad", material=material)
    sign.objects("Text", active=False)
    return sign


def lane_arrow(sc, parent, name, at, yaw):
    """An arrow painted on the road at `at` (x, z), its centre, pointing `yaw`."""
    return sc.add(name, parent, position=[at[0], MARK_Y, at[1]], rotation=[90, yaw, 0],
                  scale=[ARROW_WIDTH, ARROW_LENGTH, 1],
                  components=[{"type": "MeshRenderer", "mesh": "Quad", "material": "LaneArrow"}])


def _zone(sc, template, parent, ap, metres, width, line_path, sign_path, fields):
    """A rule zone of a template (the zone with its sign and marks) `metres`
    before the goal, its rule's component given `fields`."""
    zone = sc.place(template, None, parent, position=ap.before(metres), rotation=ap.rotation_before(metres))
    zone.set("", fields.pop("type"), **fields)
    if width != ROAD_WIDTH:
        depth = Template.get(template).by_path[""]["components"][0]["size"][2]
        zone.set("", "BoxCollider", size=[width, 4, depth])
        zone.objects(sign_path, position=[width / 2 + 1.2, -1, -2])
        if line_path:
            zone.objects(line_path, scale=[width - 1, 0.02, 0.5])
    return zone


def stop(sc, parent, ap, popups, zone=22.0, line=13.0, speed=25.0, width=ROAD_WIDTH):
    """A stop sign's zone `zone` metres before the goal (content/templates/StopZone.json:
    the zone with its sign and painted line), judged at its check line `line`
    metres before it; the autopilot halts in the zone."""
    line_id = sc.add("StopCheckLine", parent, active=False, position=ap.before(line), rotation=ap.rotation_before(line),
                     components=[trigger([width, 4, 1]), {"type": "CHECKSTOPLINE"}])
    _zone(sc, "StopZone", parent, ap, zone, width, "StopLine", "StopSign",
          {"type": "Stopsgin", "Stoppointsplus": popups["StopPlus"], "stoppointMins": popups["StopMinus"],
           "checkline": {"ref": line_id}})
    return [ap.point(zone, speed=speed, stop=1)]


def giveway(sc, parent, ap, popups, zone=14.0, line=8.0, slow_from=20.0, speed=25.0, width=ROAD_WIDTH):
    """A give-way zone `zone` metres before the goal (content/templates/GiveWayZone.json:
    the zone with its sign and the marks at its check line, 6 m on) with its
    check line `line` metres before the goal; the autopilot slows to `speed`
    from `slow_from` metres before the goal."""
    line_id = sc.add("GiveWayCheckLine", parent, active=False, position=ap.before(line), rotation=ap.rotation_before(line),
                     components=[trigger([width, 4, 1]), {"type": "checkline"}])
    _zone(sc, "GiveWayZone", parent, ap, zone, width, None, "GiveWaySign",
          {"type": "Giveway", "gaveway": popups["GaveWay"], "giveway": popups["TooFast"],
           "checkline": {"ref": line_id}})
    return [ap.point(slow_from, speed=speed)]


def signal(sc, parent, path, ap, popups, stop_line=40.0, check_line=33.0, phases=24.0, light=28.0,
           light_side=None, rearm=14.0, seconds=SIGNAL_PHASE, speed=25.0, width=ROAD_WIDTH):
    """A signalled junction, each part so many metres before the goal: the
    stop line `stop_line` (painted) with its check line `check_line`, the red
    and green phase zones `phases`, each with its lit lamp, the light
    (content/templates/TrafficLight.json) `light` at the road's right,
    `light_side` metres from its centre (by default a metre past the road's
    edge), and the re-arming zone `rearm`. The light starts red; each phase lasts `seconds`. The
    autopilot halts at the stop line until the green phase (`path` is the
    object path of `parent`)."""
    line_id = sc.add("SignalCheckLine", parent, active=False, position=ap.before(check_line),
                     rotation=ap.rotation_before(check_line),
                     components=[trigger([width, 4, 1]), {"type": "CHECKSTOPLINE1"}])
    stop_id = sc.add("SignalStopLine", parent, position=ap.before(stop_line), rotation=ap.rotation_before(stop_line),
                     components=[trigger([width, 4, 4]),
                                 {"type": "signalpoints", "Stoppointsplus": popups["SignalPlus"],
                                  "stoppointMins": popups["SignalMinus"], "checkline": {"ref": line_id}}])
    _mark(sc, stop_id, "SignalLine", "LaneLine", (width - 1, 0.5))
    side = width / 2 + 1 if light_side is None else light_side
    phase_ids = {}
    for name, flag, lamp, y in (("RedPhase", "red", "Red", 4.7), ("GreenPhase", "green", "Green", 3.9)):
        phase_ids[flag] = sc.add(name, parent, position=ap.before(phases), rotation=ap.rotation_before(phases),
                              components=[trigger([width, 4, 8]),
                                          {"type": "signalpoints", "newgiveway": True, flag: True,
                                           "Stoppointsplus": popups["SignalPlus"],
                                           "stoppointMins": popups["SignalMinus"]}])
        # The lit lamp, in front of the light's unlit one: it shows with its phase.
        sc.add("Signal%sOn" % lamp, phase_ids[flag], position=[side, y - ZONE_Y, phases - light - 0.24],
               scale=[0.34, 0.34, 0.12], components=[{"type": "MeshRenderer", "mesh": "Sphere",
                                                       "material": "Signal%sOn" % lamp}])
    head = sc.place("TrafficLight", None, parent, position=ap.at(light, side, 3), rotation=ap.rotation_before(light))
    head.set("", "enableTrafficTriggers1", Redlight={"ref": phase_ids["red"]}, GreenLight={"ref": phase_ids["green"]})
    if seconds != SIGNAL_PHASE:
        clips = Template.get("TrafficLight").field("", "Animator", "controller")["clips"]
        head.set("", "Animator", controller={"default": "red", "clips": [dict(c, length=seconds) for c in clips]})
    sc.add("SignalReArm", parent, position=ap.before(rearm), rotation=ap.rotation_before(rearm),
           components=[trigger([width, 4, 4]), {"type": "enableTrafficTriggers"}])
    return [ap.point(stop_line, speed=speed, stop=1, until=path + "/GreenPhase")]


def turn(sc, parent, ap, direction, indicator, zone=10.0, arrows=16.0, tap_from=25.0, speed=25.0,
         width=ROAD_WIDTH):
    """An indicator check before a turn ("left" or "right") `zone` metres
    before the goal, with guide arrows `arrows` metres before it that chase
    towards the turn; the autopilot taps `indicator` (an object path)
    `tap_from` metres before the goal."""
    sc.add("TurnZone", parent, position=ap.before(zone), rotation=ap.rotation_before(zone),
           components=[trigger([width, 4, 4]), {"type": "indicatorController", direction: True}])
    arrows_id = sc.add("GuideArrows", parent, position=ap.before(arrows), rotation=ap.rotation_before(arrows))
    states = []
    for k in range(5):
        states.append(sc.add("Arrow%dOff" % k, arrows_id, position=[0, 0, k * 1.5 - 3]))
        states.append(sc.add("Arrow%dOn" % k, arrows_id, active=False, position=[0, 0, k * 1.5 - 3]))
    sc.components(arrows_id).extend([trigger([width, 4, 8]), {"type": "arrowsGlow", "array": [{"ref": s} for s in states]}])
    return [ap.point(tap_from, speed=speed, tap=indicator)]


def goal(sc, parent, centre, yaw, width=ROAD_WIDTH, depth=3.0):
    """The lesson's goal zone (`lastwaypoint`) across the road at `centre`
    (or across one lane, `width` wide), with its line."""
    gid = sc.add("Goal", parent, position=[centre[0], ZONE_Y, centre[2]], rotation=[0, yaw, 0],
                 components=[trigger([width, 2, depth]), {"type": "lastwaypoint"}])
    _mark(sc, gid, "GoalLine", "GoalLine", (width - 1, 0.6))
    return gid


def route(ap, bay_pos, rule_points):
    """The autopilot's route from a spawn point, in the car's lane: through the
    lesson's rule zones as a careful driver takes them, round its turns at
    TURN_SPEED, through the goal zone to a halt past it, or to a halt in the bay."""
    arcs = ap.arcs()
    turns = [ap.point(m, speed=TURN_SPEED) for near, far in arcs for m in ap.stations(near, far, 1, TURN_SPACING)[1:]]
    # Up to each turn at the lesson's speed; the pieces of a roundabout follow one another.
    turns += [ap.point(near + SLOW_BEFORE, speed=ROUTE_SPEED) for near, _ in arcs
              if not any(abs(near - other_far) < 0.01 for _, other_far in arcs)]
    points = sorted(rule_points + turns, key=lambda p: -p["_m"])
    if bay_pos is not None:
        points.append(point(bay_pos, speed=BAY_SPEED, stop=0))
    else:
        points.append(ap.point(-PAST_GOAL, speed=ROUTE_SPEED, stop=0))
    for p in points:
        p.pop("_m", None)
    return points


def side_goal(sc, parent, ap):
    """A side's goal across its road at the path's end; where the road came
    back the way it went (a U-turn), across the car's own lane only, so that
    the way out does not reach it."""
    if any(kind == "roundabout" and n["exit"] == 180.0 for kind, _, n in ap.features):
        width = ROAD_WIDTH / 2 - 1
        goal(sc, parent, ap.at(0, ap.lane / DRIVE_LANE * (width / 2 + 0.5)), ap.goal_yaw, width=width)
    else:
        goal(sc, parent, ap.before(0), ap.goal_yaw)


def bay(sc, parent, centre, yaw, past=3.0, reveal=8.0, width=ROAD_WIDTH):
    """A parking bay (content/templates/ParkingBay.json) `past` metres past the
    goal's centre, its lines hidden until the car reaches the zone `reveal`
    metres before the goal (`activeparkingareas`). Returns the bay's place."""
    f = forward(yaw)
    at = [centre[0] + f[0] * past, 0.5, centre[2] + f[2] * past]
    bay_inst = sc.place("ParkingBay", None, parent, position=at, rotation=[0, yaw, 0])
    bay_inst.objects("Lines", active=False)
    near = [centre[0] - f[0] * reveal, ZONE_Y, centre[2] - f[2] * reveal]
    sc.add("ParkingPlotReveal", parent, position=near, rotation=[0, yaw, 0],
           components=[trigger([width, 4, 4]), {"type": "activeparkingareas",
                                                 "parkingplot": {"ref": bay_inst.at("Lines")}}])
    return at


def car(sc, template, name, parent, position, yaw=0.0, components=None, active=False, **kw):
    """A car, an instance of a car template, standing at rest at `position`
    (on the road: its height is the ride height)."""
    return sc.instance(template, name, parent, components, active=active,
                       position=[position[0], RIDE_HEIGHT, position[2]],
                       rotation=[0, yaw, 0] if yaw else None, **kw)
