"""Road users and the rules among them, per lesson and traffic side, as
content/lessons/roadusers.json places them (metres before the goal; lateral
metres from the road's centre, + to the right of the heading): traffic loops,
buses, crossings with their lights and walkers, cyclists, speed-limit and
overtaking zones, coins and lesson-guide triggers. Each recipe writes its
objects under the side's object and returns the autopilot's route points
through it (sorted into the route by the generator)."""

import math

from .recipes import RIDE_HEIGHT, ROAD_WIDTH, ZONE_Y, _mark, forward, point, trigger

LANE = 4.5  # a traffic lane's centre from the road's centre
KERB = ROAD_WIDTH / 2.0
GATE = KERB + 1.0  # the crossing lights stand on the pavement, where walkers wait
KERBSIDE = KERB + 2.0  # where walkers stand
CYCLE_LANE = KERB + 1.4  # on the pavement
STROLL = 5.0  # metres walkers stroll along the pavement after crossing
LOOP_BEHIND = 12.0  # the traffic loops turn this far behind the spawn point
LOOP_PAST = 20.0  # and this far past the goal


def right_of(yaw):
    f = forward(yaw)
    return (f[2], 0.0, -f[0])


def at(ap, metres, lateral=0.0, y=0.0):
    """The point `metres` before the goal, `lateral` to the right, `y` up."""
    return ap.at(metres, lateral, y)


def own_lane(side):
    """The lateral place of the lane the player's side drives in."""
    return -LANE if side == "left" else LANE


def _loop(ap, side, near, far, lane=LANE, y=RIDE_HEIGHT, steps=6):
    """A loop along the road: in the side's own lane from `near` to `far`
    (metres before the goal, near > far), round, and back in the other lane."""
    own = own_lane(side) * lane / LANE
    pts = []
    for m in ap.stations(near, far, steps):  # the own lane, then the half circle past `far`
        pts.append(at(ap, m, own, y))
    for k in range(1, 8):
        a = math.pi * k / 8
        pts.append(at(ap, far - math.sin(a) * lane, own * math.cos(a), y))
    for m in ap.stations(far, near, steps):
        pts.append(at(ap, m, -own, y))
    for k in range(1, 8):
        a = math.pi * k / 8
        pts.append(at(ap, near + math.sin(a) * lane, -own * math.cos(a), y))
    return pts


def _length(pts):
    return sum(math.dist(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts)))


def _point_at(pts, s):
    s %= _length(pts)
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        d = math.dist(a, b)
        if s <= d and d > 0:
            f = s / d
            return [a[j] + (b[j] - a[j]) * f for j in range(3)], (b[0] - a[0], b[2] - a[2])
        s -= d
    return pts[0], (0.0, 1.0)


def traffic(sc, parent, ap, side, cars=3, speed=9.0, template="TrafficCar", paints=None, **_):
    """Traffic cars on a loop round the lesson's road, evenly spread."""
    near, far = ap.length + LOOP_BEHIND, -LOOP_PAST
    pts = _loop(ap, side, near, far)
    total = _length(pts)
    for k in range(cars):
        s = total * (k + 0.5) / cars
        p, d = _point_at(pts, s)
        yaw = math.degrees(math.atan2(d[0], d[1]))
        comps = [{"type": "TrafficCarController", "targetMoveSpeed": speed, "currentMoveSpeed": 0},
                 {"type": "TrafficCarMover", "path": [[round(v, 3) for v in q] for q in pts], "distance": round(s, 3)}]
        objects = {}
        if paints:
            objects["Body"] = {"components": [{"type": "MeshRenderer", "material": paints[k % len(paints)]}]}
        sc.instance(template, "%s%d" % (template, k), parent, comps, objects=objects, position=p, rotation=[0, yaw, 0])
    return []


def buses(sc, parent, ap, side, count=2, speed=7.0, gap=16.0, at_m=None, **_):
    """Buses standing at the far end of the other lane, facing the player's
    car, with their driving off until the car crosses a line (`at_m` before
    the goal, by default just past the spawn point); then they come down the
    other lane and round the loop."""
    near, far = ap.length + LOOP_BEHIND, -LOOP_PAST
    pts = _loop(ap, side, near, far)
    steps = len(ap.stations(near, far)) - 1  # the own lane and the half circle come first in the loop
    start = sum(math.dist(pts[i], pts[i + 1]) for i in range(steps + 8))  # to the other lane's start
    ids = []
    for k in range(count):
        s = start + 6.0 + gap * (count - 1 - k)  # on the straight, clear of the turn
        p, d = _point_at(pts, s)
        comps = [{"type": "TrafficCarController", "enabled": False, "targetMoveSpeed": speed, "currentMoveSpeed": 0},
                 {"type": "TrafficCarMover", "enabled": False, "path": [[round(v, 3) for v in q] for q in pts],
                  "distance": round(s, 3)}]
        ids.append(sc.instance("Bus", "StandingBus%d" % k, parent, comps, position=p,
                               rotation=[0, math.degrees(math.atan2(d[0], d[1])), 0]))
    m = ap.length - 8 if at_m is None else at_m
    sc.add("MoveBuses", parent, position=at(ap, m, 0, ZONE_Y), rotation=ap.rotation_before(m),
           components=[trigger([ROAD_WIDTH, 4, 2]), {"type": "movebus", "buses": [{"ref": b} for b in ids]}])
    return []


def signal_stop(sc, parent, ap, side, stop_line=40.0, phases=24.0, **_):
    """A stop mark for the traffic at the signal's stop line, in the side's own
    lane: a child of the red phase zone, so it is there exactly while red."""
    red = next(o["id"] for o in sc.objects if o.get("parent") == parent and o["name"] == "RedPhase")
    sc.add("TrafficStopLine", red, position=[own_lane(side), 0.5, phases - stop_line + 1.5],
           components=[trigger([3.5, 3, 1]), {"type": "TrafficStop"}])
    # The stop line's marker for the scene (it judges nothing).
    sc.add("StopLineMarker", parent, position=at(ap, stop_line, 0, ZONE_Y), rotation=ap.rotation_before(stop_line),
           components=[trigger([ROAD_WIDTH, 4, 0.5]), {"type": "CHECKSTOPLINE2"}])
    return []


def crossing(sc, parent, path, ap, side, popups, at_m=20.0, walkers=3, cars_seconds=10.0, people_seconds=8.0, **_):
    """A zebra crossing `at_m` metres before the goal: its lights on both
    pavements (walk and don't walk, on their own cycle), the crossing zone,
    a score line before it and walker groups that cross when they may. The
    autopilot stands before it until the lights give the road to the cars."""
    rot = ap.rotation_before(at_m)
    cross = sc.add("Crossing", parent, position=at(ap, at_m, 0, ZONE_Y), rotation=rot,
                   components=[trigger([ROAD_WIDTH, 3, 4]), {"type": "check_crossing",
                                                             "pedpointsplus": popups["SignalPlus"]}])
    for k in range(6):
        _mark(sc, cross, "Stripe%d" % k, "Crosswalk", (1.2, 3.6), at=(-5.5 + 2.2 * k, 0.0))
    lights = {}
    for name, lateral in (("CrossingLightL", -GATE), ("CrossingLightR", GATE)):
        lights[name] = sc.instance("CrossingLight", name, parent, position=at(ap, at_m, lateral), rotation=rot,
                                   components=[{"type": "PedestrianLight", "carsSeconds": cars_seconds,
                                                "peopleSeconds": people_seconds}])
    sc.add("CrossingScoreLine", parent, position=at(ap, at_m + 7, 0, ZONE_Y), rotation=rot,
           components=[trigger([ROAD_WIDTH, 3, 1]), {"type": "ped_points", "pedpointsplus": popups["SignalPlus"],
                                                    "pedpointMins": popups["SignalMinus"]}])
    r = right_of(ap.yaw_before(at_m))
    for k in range(walkers):
        start = -KERBSIDE if k % 2 == 0 else KERBSIDE
        along = at_m - 1.2 + 1.2 * (k % 3)
        a = at(ap, along, start)
        b = at(ap, along, -start)
        # Across, a few steps along the far pavement and back to the kerb (by
        # then the people's time is over), and the same the other way.
        b2 = at(ap, along + STROLL, -start)
        a2 = at(ap, along + STROLL, start)
        face = math.degrees(math.atan2(-start * r[0], -start * r[2]))
        sc.instance("Walker", "Walker%d" % k, parent, tag="check_cross", position=a, rotation=[0, face, 0],
                    components=[{"type": "WaypointFollower",
                                 "activePath": [[round(v, 3) for v in q] for q in (b, b2, b, a, a2, a)],
                                 "index": 0, "movementSpeed": 3}])
    lamp = path + "/CrossingLightL/"
    return [point(at(ap, at_m + 10), speed=15.0, stop=0.5, until=lamp + "DontWalk", untilInactive=lamp + "Walk")]


def cyclists(sc, parent, ap, side, riders=2, **_):
    """Cyclists riding loops along the pavement on the side's own side."""
    lateral = CYCLE_LANE if side == "right" else -CYCLE_LANE
    near, far = ap.length + LOOP_BEHIND, -LOOP_PAST + 5
    outer = lateral + (1.2 if lateral > 0 else -1.2)
    pts = [at(ap, near, lateral), at(ap, far, lateral), at(ap, far, outer), at(ap, near, outer)]
    total = _length(pts)
    for k in range(riders):
        s = total * (k + 0.25) / riders
        p, d = _point_at(pts, s)
        sc.instance("Cyclist", "Cyclist%d" % k, parent, position=p, rotation=[0, math.degrees(math.atan2(d[0], d[1])), 0],
                    components=[{"type": "WaypointFollower", "activePath": [[round(v, 3) for v in q] for q in pts],
                                 "index": _next_index(pts, s)}])
    return []


def _next_index(pts, s):
    """The point a follower `s` metres round the loop walks to next."""
    for i in range(len(pts)):
        d = math.dist(pts[i], pts[(i + 1) % len(pts)])
        if s < d:
            return (i + 1) % len(pts)
        s -= d
    return 0


def speed_limit(sc, parent, ap, side, popups, limit=40, start=35.0, end=5.0, kmh=35.0, **_):
    """A speed-limit zone from `start` to `end` metres before the goal, named
    for its limit, and the autopilot's speed through it."""
    sc.add("Speedlimit%d" % limit, parent, position=at(ap, (start + end) / 2, 0, ZONE_Y),
           rotation=ap.rotation_before((start + end) / 2),
           components=[trigger([ROAD_WIDTH, 4, start - end]),
                       {"type": "speed_limit_check", "overspeed": popups["StopMinus"],
                        "inlimit_speed": popups["StopPlus"]}])
    return [point(at(ap, start + 8), speed=kmh), point(at(ap, end), speed=kmh)]


def overtaking(sc, parent, ap, side, popups, allowed=False, start=35.0, end=10.0, **_):
    """An overtaking zone over the other lane from `start` to `end`: a solid
    centre line where overtaking costs, a broken one where it pays."""
    other = -own_lane(side)
    length = start - end
    zone = sc.add("Overtaking" if allowed else "NoOvertaking", parent, position=at(ap, (start + end) / 2, other, ZONE_Y),
                  rotation=ap.rotation_before((start + end) / 2),
                  components=[trigger([LANE, 4, length]),
                              {"type": "dont_cross", "pass": allowed, "dontpass": not allowed,
                               "dontpass_negative": popups["StopMinus"], "pass_postive": popups["StopPlus"]}])
    line_at = -other + (1.0 if other > 0 else -1.0) * (LANE - 1.0)
    if allowed:
        for k in range(int(length // 4)):
            _mark(sc, zone, "Dash%d" % k, "LaneLine", (0.15, 2.0), at=(line_at - other, -length / 2 + 4 * k + 1))
    else:
        _mark(sc, zone, "SolidLine", "LaneLine", (0.15, length), at=(line_at - other, 0.0))
    return []


def coins(sc, parent, ap, side, at_m=(30.0, 26.0, 22.0), **_):
    """Coins over the route, a group that goes once it is empty."""
    group = sc.add("Coins", parent, components=[{"type": "disablecoins"}])
    for k, m in enumerate(at_m):
        sc.instance("Coin", "Coin%d" % k, group, position=at(ap, m, 0, 0.9))
    return []


def guide(sc, parent, ap, side, tag="Stoptrigger", at_m=None, **_):
    """A lesson-guide trigger across the road (`at_m` before the goal, by
    default just past the spawn point)."""
    m = ap.length - 6 if at_m is None else at_m
    sc.add("Guide_" + tag.replace(" ", "_"), parent, tag=tag, position=at(ap, m, 0, ZONE_Y), rotation=ap.rotation_before(m),
           components=[trigger([ROAD_WIDTH, 4, 2])])
    return []


def sign_ahead(sc, parent, ap, side, at_m=30.0, name="SignAhead", tag=None, **_):
    """What the sign preview's ray meets first on the way to a rule: a thin
    marker across the road, named or tagged as the sign it stands for."""
    sc.add(name, parent, tag=tag, position=at(ap, at_m, 0, ZONE_Y), rotation=ap.rotation_before(at_m),
           components=[trigger([ROAD_WIDTH, 4, 0.2])])
    return []


def enabler(sc, parent, ap, groups):
    """The traffic of a lesson side, on while the player's car is on its road
    and the device has the memory for it."""
    centre, size = ap.cover(ap.length + 10, -LOOP_PAST - 10, ROAD_WIDTH / 2)
    sc.add("TrafficEnabler", parent, position=[centre[0], ZONE_Y, centre[2]], rotation=ap.rotation,
           components=[trigger([size[0], 4, size[1]]), {"type": "TrafficEnabler",
                                                                     "tarfficon": [{"ref": g} for g in groups]}])


RECIPES = {"traffic": traffic, "buses": buses, "signalStop": signal_stop, "crossing": crossing, "cyclists": cyclists,
           "speedLimit": speed_limit, "overtaking": overtaking, "coins": coins, "guide": guide, "signAhead": sign_ahead}
