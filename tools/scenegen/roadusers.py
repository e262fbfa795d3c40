"""Road users and the rules among them, per lesson and traffic side, as
content/lessons/roadusers.json places them (metres before the goal; lateral
metres from the road's centre, + to the right of the heading): traffic loops,
buses, crossings with their lights and walkers, cyclists, speed-limit and
overtaking zones, coins and lesson-guide triggers. Each recipe writes its
objects under the side's object and returns the autopilot's route points
through it (sorted into the route by the generator)."""

import math

from .recipes import RIDE_HEIGHT, ROAD_WIDTH, ZONE_Y, _mark, forward, trigger
from .scene import Template
from .ui import on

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


def traffic(sc, parent, ap, side, cars=3, speed=9.0, template="TrafficCar", paints=None, crossing_rules=False,
            blink_at=None, **_):
    """Traffic cars on a loop round the lesson's road, evenly spread. With
    `crossing_rules` each car also holds itself for a crossing's walkers
    (`traffic_cars_control1`, `stoptraffic`). With `blink_at` (metres past
    the goal) a `blink` zone on the loop lights a car's indicator toward the
    turn round."""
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
        extra = [{"type": "traffic_cars_control1"}, {"type": "stoptraffic"}] if crossing_rules else None
        sc.instance(template, "%s%d" % (template, k), parent, comps, objects=objects, add_components=extra,
                    position=p, rotation=[0, yaw, 0])
    if blink_at is not None:
        # Across the own lane before the loop turns round toward the other
        # lane: a turn to the right in left-hand traffic, to the left in
        # right-hand traffic.
        sc.add("TurnIndicatorZone", parent, position=at(ap, -blink_at, own_lane(side), ZONE_Y),
               rotation=ap.rotation_before(-blink_at),
               components=[trigger([LANE, 3, 2]), {"type": "blink", "right": side == "left", "left": side == "right"}])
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
    # The guide starts the side's first bus again each time a panel closes.
    sc.notes.setdefault("guideBuses", {})[side] = ids[0]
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


def _local(ap, origin_m, origin_lateral, metres, lateral, y=0.0):
    """A place given in metres before the goal and laterally, in the frame of
    an object standing at (`origin_m`, `origin_lateral`) turned with the road."""
    return [lateral - origin_lateral, y, origin_m - metres]


def crossing(sc, parent, path, ap, side, popups, at_m=20.0, walkers=3, cars_seconds=10.0, people_seconds=8.0,
             **_):
    """A zebra crossing `at_m` metres before the goal: its lights on both
    pavements (walk and don't walk, on their own cycle; the far one and the
    cars' hold follow the near one), the crossing zone, a score line and two
    one-shot points before it, walker groups that cross when they may, and one
    more walker who crosses once to the far pavement, where the far-side point
    pays and gives the road back to the cars. The player's car once over it
    gives the crossing to the people (`stop_traffic`); traffic cars arriving while
    people may cross are held there (`traffic_cars_control`). The autopilot
    stands before it until the lights give the road to the cars. The guide's
    pedestrian view (demo camera 4) stands at its kerb."""
    rot = ap.rotation_before(at_m)
    cross = sc.add("Crossing", parent, position=at(ap, at_m, 0, ZONE_Y), rotation=rot,
                   components=[trigger([ROAD_WIDTH, 3, 4]), {"type": "check_crossing",
                                                             "pedpointsplus": popups["SignalPlus"]}])
    for k in range(6):
        _mark(sc, cross, "Stripe%d" % k, "Crosswalk", (1.2, 3.6), at=(-5.5 + 2.2 * k, 0.0))
    light_l = sc.place("CrossingLight", "CrossingLightL", parent, position=at(ap, at_m, -GATE), rotation=rot,
                       components=[{"type": "PedestrianLight", "carsSeconds": cars_seconds,
                                    "peopleSeconds": people_seconds}])
    leader = {"ref": light_l.id, "component": "PedestrianLight"}
    sc.instance("CrossingLight", "CrossingLightR", parent, position=at(ap, at_m, GATE), rotation=rot,
                components=[{"type": "PedestrianLight", "leader": leader}])
    # The cars' side of the light: traffic arriving while people may cross
    # waits there about 2 s; the marks of child 1 show where cars wait.
    hold = sc.add("CarsHold", parent, tag="PeopleSemaphore", position=at(ap, at_m, 0, ZONE_Y), rotation=rot,
                  components=[trigger([ROAD_WIDTH, 3, 12]), {"type": "PedestrianLight", "leader": leader},
                              {"type": "traffic_cars_control", "pedpointsplus": popups["SignalPlus"]}])
    sc.add("Lamp", hold)
    marks = sc.add("WaitMarks", hold, active=False)
    for name, along in (("Near", -6.0), ("Far", 6.0)):
        _mark(sc, marks, name, "LaneLine", (ROAD_WIDTH - 1, 0.4), at=(0.0, along))

    sc.add("CrossingScoreLine", parent, position=at(ap, at_m + 7, 0, ZONE_Y), rotation=rot,
           components=[trigger([ROAD_WIDTH, 3, 1]), {"type": "ped_points", "pedpointsplus": popups["SignalPlus"],
                                                    "pedpointMins": popups["SignalMinus"]}])
    # One-shot points on the lights' own signs, so each is there while its sign
    # is lit: driving on while people may cross costs once (and the far side
    # then pays nothing), while only cars may go it pays once.
    for sign, name, flag, shown in (("Walk", "WalkersOnCrossingPoint", "stopcross", (0.42, 0.28, 0.32)),
                                    ("DontWalk", "CrossingClearPoint", "cross", (0.42, 0.28, 0.32))):
        lamp = Template.get("CrossingLight").by_path[sign]["position"]
        want = _local(ap, at_m, -GATE, at_m + 4, 0.0, ZONE_Y)
        sc.add(name, light_l.at(sign), position=[(want[j] - lamp[j]) / shown[j] for j in range(3)],
               scale=[1 / v for v in shown],
               components=[trigger([ROAD_WIDTH, 3, 1]), {"type": "pedestiran_point", flag: True,
                                                         "pedpointsplus": popups["SignalPlus"],
                                                         "pedpointMins": popups["SignalMinus"]}])
    # Once the player's car is over, the crossing goes to the people at once.
    sc.add("CrossingFreed", light_l.id, position=_local(ap, at_m, -GATE, at_m - 9, 0.0, ZONE_Y),
           components=[trigger([ROAD_WIDTH, 3, 2]), {"type": "stop_traffic", "notawolled": sc.late("WalkersCrossing")}])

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

    # The walker who crosses once: from a few steps back on the near pavement
    # to the far one and away along it. Arriving at the far-side point (a
    # child of the near light) pays if no one drove through, gives the road
    # back to the cars and, 6 s on, sees the walker gone; leaving the near
    # light behind hands the pedestrian view back to the car's camera.
    along = at_m + 0.6
    start, arrive = -(KERBSIDE + 1.6), KERBSIDE + 0.5  # from the back of the near pavement
    a, b, c = at(ap, along, start), at(ap, along, arrive), at(ap, along + 20, arrive)
    face = math.degrees(math.atan2(r[0], r[2]))
    crosser = sc.place("Walker", "CrossingWalker", parent, tag="Peoplecross", position=a, rotation=[0, face, 0],
                       components=[{"type": "WaypointFollower", "activePath": [[round(v, 3) for v in q] for q in (b, c)],
                                    "index": 0, "movementSpeed": 3, "loop": False}],
                       add_components=[{"type": "NamesScrptss"}])
    sc.add("FarSide", light_l.id, position=_local(ap, at_m, -GATE, along, arrive, 1.0),
           components=[trigger([2, 3, 2]), {"type": "people_crossed_point", "pedpointsplus": popups["SignalPlus"],
                                            "notawolled": {"ref": crosser.at("NotAllowed")}}])
    sc.add("PedestrianView", crosser.id, position=[0, 1, 0],
           components=[trigger([3, 2, 3]), {"type": "ped_check", "camera_ped": {"ref": demo_lens(sc, 4, ap, at_m)},
                                            "cameraplayer": sc.late("PlayerCamera"), "canvas": sc.late("HudPopUps"),
                                            "pedpointsplus": popups["SignalPlus"]}])
    lamp = path + "/CrossingLightL/"
    return [ap.point(at_m + 10, speed=15.0, stop=0.5, until=lamp + "DontWalk", untilInactive=lamp + "Walk")]


def cross_signal(sc, parent, ap, side, at_m=-6.0, **_):
    """The cross street's light at the junction past the lesson's signal
    (`at_m` before the goal, on the far corner, facing the cross street): its
    red and green lamps are switched by the lesson's light, green while the
    lesson's road has red (`enableTrafficTriggers2`)."""
    light = next(o for o in sc.objects if o.get("parent") == parent and o.get("template") == "TrafficLight")
    switch = {"type": "enableTrafficTriggers2"}
    head = sc.place("SignalHead", "CrossSignal", parent, position=at(ap, at_m, -(KERB + 1.5), 0),
                    rotation=[0, ap.yaw_before(at_m) + 90, 0], add_components=[switch])
    for name, y, material in (("Red", 4.7, "SignalRedOn"), ("Green", 3.9, "SignalGreenOn")):
        switch[name == "Red" and "Redlight" or "GreenLight"] = {"ref": sc.add(
            "Cross%sOn" % name, head.id, active=False, position=[0, y, -0.24], scale=[0.34, 0.34, 0.12],
            components=[{"type": "MeshRenderer", "mesh": "Sphere", "material": material}])}
    # The lesson's light calls the cross light's switches as its phases start.
    comps = light.setdefault("components", [])
    anim = next((c for c in comps if c["type"] == "Animator"), None)
    if anim is None:
        anim = {"type": "Animator", "controller": Template.get("TrafficLight").field("", "Animator", "controller")}
        comps.append(anim)
    clips = []
    for clip in anim["controller"]["clips"]:
        method = "disabletrigger" if clip["name"] == "red" else "enabletrigger"  # the other road's colour
        call = {"time": 0, "call": {"target": head.id, "component": "enableTrafficTriggers2", "method": method}}
        clips.append(dict(clip, events=list(clip.get("events", [])) + [call]))
    anim["controller"] = dict(anim["controller"], clips=clips)
    return []


def junction_lamps(sc, parent, ap, side, zone=8.0, corner=6.0, **_):
    """Lamp poles on the four corners of the junction at the goal, each lit on
    both faces, and the zone `zone` metres before the goal that lights them
    as the player's car comes in: red on the poles facing the cross street
    (0 and 2), green with the turn arrow on those facing the car's road (1
    and 3)."""
    poles = []
    for k, (m, lateral, turn) in enumerate(((corner, -GATE, 90), (corner, GATE, 0), (-corner, GATE, -90),
                                            (-corner, -GATE, 180))):
        poles.append(sc.place("LampPole", "LampPole%d" % k, parent, position=at(ap, m, lateral),
                              rotation=[0, ap.yaw_before(m) + turn, 0]))
    sc.add("JunctionLamps", parent, position=at(ap, zone, 0, ZONE_Y), rotation=ap.rotation_before(zone),
           components=[trigger([ROAD_WIDTH, 4, 2]),
                       {"type": "turn_signal", "trafficpoles": [{"ref": p.id} for p in poles],
                        "secondsiide": [{"ref": p.at("Back")} for p in poles]}])
    return []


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
    return [ap.point(start + 8, speed=kmh), ap.point(end, speed=kmh)]


def overtaking(sc, parent, ap, side, popups, allowed=False, start=35.0, end=10.0, name=None, **_):
    """An overtaking zone over the other lane from `start` to `end`: a solid
    centre line where overtaking costs, a broken one where it pays. Named
    "dontpass" or "passwithcare", the guide's dispatcher removes it 1 s after
    the car first enters it, so it judges the first pass only."""
    other = -own_lane(side)
    length = start - end
    name = name or ("Overtaking" if allowed else "NoOvertaking")
    zone = sc.add(name, parent, position=at(ap, (start + end) / 2, other, ZONE_Y),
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


# The guide's tags that open a panel the player closes (the others close by
# themselves after 4 s, or are demo cameras, which close on their own timer).
PANELS_CLOSED_BY_PLAYER = {"crossing", "do not over take turning", "nouturninstr", "u_turnTrigger", "no parking",
                           "noparking", "dontpass", "pass"}
# The panels that also slow the game down until they are closed: the
# autopilot taps their close button as soon as it stands (its halt runs in
# game time).
SLOW_MOTION_PANELS = {"dontpass", "pass"}
# The guide's demo cameras by tag: the element of its `camera` list.
DEMO_CAMERAS = {"onewaystreet": 0, "road_closed": 3, "pedestiran": 4, "no entry": 5}
# The two no-U-turn cameras, by traffic side.
NO_U_TURN = {"left": 1, "right": 2}
SIGN_PANEL = "Canvas/SignPanel"
SIGN_PANEL_CLOSE = SIGN_PANEL + "/Close"
CAR_FRONT = 2.1  # metres from a lesson car's origin to the front of its body
HALT_ROOM = 0.35  # the halted car is short of its point by no more than this


# The demo cameras that show the way straight on at the first junction, its signs and marks.
WAY_AHEAD = {"onewaystreet", "road_closed", "no entry"}


def _way_ahead(ap):
    """A demo camera's place over the road before the first junction, and the
    point it looks at: the way straight on past the junction."""
    _, first, n = ap.features[0]
    x, z, yaw = ap.pose(sum(p[1] for p in ap.pieces[:first]))
    f = forward(yaw)
    middle = n.get("radius", 0.0)  # a crossroads' middle lies a radius on from where the car turns
    frm = [x + f[0] * (middle - 12), 5.0, z + f[2] * (middle - 12)]
    reach = middle + ROAD_WIDTH / 2 + 6
    return frm, [x + f[0] * reach, 2.0, z + f[2] * reach]


def _look(frm, to):
    """Euler degrees turning an object at `frm` to look at `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def _demo(sc, element, position, rotation):
    """The guide's demo camera `element` of this scene (content/templates/DemoCamera.json,
    in CameraRigs): the first lesson that asks places it. Returns its instance."""
    cams = sc.notes.setdefault("demoCameras", {})
    if element not in cams:
        rigs = next(o["id"] for o in sc.objects if o["name"] == "CameraRigs" and "parent" not in o)
        cams[element] = sc.place("DemoCamera", "DemoCamera%d" % element, rigs, position=position, rotation=rotation)
    return cams[element]


def demo_lens(sc, element, ap, at_m):
    """The pedestrian view at a crossing `at_m` before the goal: at the kerb,
    at eye height, looking down the road the cars come along. Returns the id
    of its lens (the object carrying the camera)."""
    frm = at(ap, at_m - 3.5, -(KERBSIDE + 1.5), 1.6)  # just past the waiting walkers
    cam = _demo(sc, element, frm, _look(frm, at(ap, at_m + 24, 0, 0.8)))
    return cam.at("Lens")


def guide(sc, parent, ap, side, tag=None, at_m=None, name=None, lane=False, **_):
    """A lesson-guide trigger across the road (`at_m` before the goal, by
    default just past the spawn point), or with `lane` over the side's own
    lane only. It is tagged `tag`, or is a plain trigger named `name` (one
    that the dispatcher removes 1 s after the car enters it). A demo camera's
    tag places the camera over the road ahead; a panel the player closes gets
    the autopilot's halt there, to tap its close button."""
    if (tag is None) == (name is None):
        raise ValueError("content/lessons/roadusers.json: a guide entry needs a tag or a name, not both")
    m = ap.length - 6 if at_m is None else at_m
    lateral, width = (own_lane(side), LANE) if lane else (0.0, ROAD_WIDTH)
    sc.add(name or "Guide_" + tag.replace(" ", "_"), parent, tag=tag, position=at(ap, m, lateral, ZONE_Y),
           rotation=ap.rotation_before(m), components=[trigger([width, 4, 2])])
    if tag is None:
        return []
    element = NO_U_TURN[side] if tag == "no_u_turn" else DEMO_CAMERAS.get(tag)
    if element is not None and element != 4:
        frm = at(ap, m + 10, 0, 12)  # over the road, above the street lamps
        aim = at(ap, max(m - 25, -10), 0, 0)
        if tag in WAY_AHEAD and ap.features:
            frm, aim = _way_ahead(ap)
        _demo(sc, element, frm, _look(frm, aim))
    if tag in PANELS_CLOSED_BY_PLAYER:
        # The car's front meets the trigger as the autopilot halts.
        stand = 0.0 if tag in SLOW_MOTION_PANELS else 0.5
        return [ap.point(m + 1 + CAR_FRONT - HALT_ROOM, stop=stand, until=SIGN_PANEL, tap=SIGN_PANEL_CLOSE)]
    return []


def guide_scene(sc, ui, canvas, guide_id, carcam):
    """What the lesson guide's scene needs from the road users: its sign
    panel's close button (for the panels the player closes), its demo cameras
    (their timers hand back to the car's camera and release the car), and the
    names the crossings refer to; the auto-view toggles; and lesson 25's
    buses, by traffic side."""
    panel = sc.named("SignPanel")
    ui.button("Close", panel, [760, 72, 200, 60], "OK", [on(guide_id, "TutorialScript", "displaypanel1off")])
    # The sentence stands over the OK button; the picture starts as the
    # camera's, which the camera panel keeps (it sets no sign of its own).
    children = {o["name"]: o for o in sc.objects if o.get("parent") == panel}
    for c in sc.components(children["Sentence"]["id"]):
        if c["type"] == "UiRect":
            c["rect"] = [500, 140, 660, 200]
    for c in sc.components(children["Picture"]["id"]):
        if c["type"] == "Image":
            c["sprite"] = "camera"
    sc.name_id("PlayerCamera", carcam)
    sc.name_id("HudPopUps", canvas.at("HUD/PopUps"))  # where the hand-over's +50 shows
    sc.name_id("WalkersCrossing", canvas.at("HUD/PopUps/WalkersCrossing"))
    cams = sc.notes.get("demoCameras", {})
    for inst in cams.values():
        close = [{"time": 4.5, "call": {"target": guide_id, "component": "TutorialScript", "method": m}}
                 for m in ("enableplayercamera", "displaypanel1off")]
        clips = inst.template.field("Timer", "Animator", "controller")["clips"]
        events = [inst._inside(e) for e in clips[0]["events"]]
        inst.set("Timer", "Animator", controller={"default": "close", "clips": [dict(clips[0], events=close + events)]})
    buses = sc.notes.get("guideBuses", {})
    guide = next(c for c in sc.components(guide_id) if c["type"] == "TutorialScript")
    placeholder = None
    cameras = []
    for k in range(6):
        if k in cams:
            cameras.append({"ref": cams[k].id})
        else:
            if placeholder is None:
                placeholder = sc.add("NoDemoCamera", active=False)
            cameras.append({"ref": placeholder})
    guide["camera"] = cameras
    # The broken line's panels show the road with the line broken on the
    # side's own half (elements 15 and 16, left- and right-hand traffic).
    guide["signs"] = list(guide["signs"])
    guide["signs"][15:17] = ["guide_pass_left", "guide_pass_right"]
    # The hints the panels show beside their sentence, over the HUD the guide
    # hides while it holds the car: the mirrors of the indicator panels, and
    # the camera panel's hands and auto-view toggle frames of each layout.
    for field, path in (("left_mirror", "LeftMirror"), ("right_mirror", "RightMirror"), ("hand", "DragHand"),
                        ("toggletutorial", "AutoViewHint0"), ("hand2", "TapHand0"),
                        ("toggletutoriallefthand", "AutoViewHint1"), ("handlefthand", "TapHand1")):
        guide[field] = {"ref": canvas.at("GuideHints/" + path)}
    # The auto-view toggles of the two layouts, which let the look-around run.
    guide["togglebtn"] = {"ref": canvas.at("HUD/ControlsLeftHandTraffic/AutoToggle0"), "component": "Toggle"}
    guide["togglebtnlefthand"] = {"ref": canvas.at("HUD/ControlsRightHandTraffic/AutoToggle1"), "component": "Toggle"}
    if buses:
        guide["buses"] = [{"ref": buses[k]} if k in buses else None for k in ("left", "right")]
    ui.finish()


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
           "speedLimit": speed_limit, "overtaking": overtaking, "coins": coins, "guide": guide, "signAhead": sign_ahead,
           "crossSignal": cross_signal, "junctionLamps": junction_lamps}
