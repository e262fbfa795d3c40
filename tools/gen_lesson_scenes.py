#!/usr/bin/env python3
"""Writes the lesson scenes (content/scenes/scene2.json .. scene6.json).

Which scene plays which lessons, and which one free driving, comes from the
scene map (content/lessons/scenemap.json, read by tools/scenemap.py); every
manager gets the scene of each lesson (`lessonscenes`) and free driving's
number of spawn draws (`freespawns`).
The lessons themselves (headings, objectives, rules, switch lists) come from
content/lessons/lessons.json; each scene's manager gets the whole table in its
`lessontable` (and the objectives again in `pauseobjective`).
Every scene holds one lesson manager (`gamemanger`) wired to:
  - the garage's cars (content/garage/cars.json) to choose from, all inactive, tagged "Player": instances of the
    lesson car template (content/templates/LessonCar.json, itself the car of
    content/templates/Car.json with the lesson's additions);
  - per-lesson arrays of 30 entries indexed by the global lesson number; the
    entries of lessons played elsewhere point at one inactive placeholder;
  - the switchable objects, the HUD, the result panels, the intro camera and
    the audio sources.

The HUD carries the lesson hints (`addpoints`) with their pop-ups, the
dashboard (top buttons: seat belt, engine, indicators, horn, view, lights;
gauges and both speed labels) and the two control layouts with their pedals,
steer buttons, wheel, gear buttons and style pickers; the side chooser holds
the layout toggles, the pause panel's control settings the second pickers and
toggles (docs/rules-zones.md lists the wiring). Each car carries its intro
orbit camera; CameraRigs holds the other gameplay cameras. The lessons that teach a rule get its
zones on their approach road (see RULES), with the autopilot's route taking
them as a careful driver would. The scenes also hold the small props: the
world variant per traffic side, street lights, the welcome panels of lesson
0, the cockpit props, guide arrows before a turn and the bay lessons' plot
reveal.

Each lesson of the scene gets a goal zone (`lastwaypoint`) where the two
traffic sides' approach roads meet: the spawn point of each side lies
APPROACH metres before the zone, against that side's heading. The lessons
that end in a bay (4, 5, 24) get a `checkparking` zone there too; every car
carries the four corner markers "p1".."p4" (from its template).

It also writes the app autopilot's route of every lesson and side
(content/routes/lessons.json): from the spawn point to a halt past the goal
zone, or in the bay.

Python 3 standard library only. Usage: tools/gen_lesson_scenes.py [scene ...]
(default: every lesson scene of the map). Every build runs it (through
tools/gen_content.py); its files are not kept in the repository.
"""

import json
import os
import sys

import scenemap
import scenery
from scenegen import ROOT, Scene, content, recipes, ref, refs, scenes_dir, write
from scenegen.recipes import Approach, point
from scenegen.ui import click, group, image, on, show as set_active, text, top_rect as rect, full_screen

ROUTES_DIR = os.path.join(ROOT, "content", "routes")

# The lessons (content/lessons/lessons.json): start headings, objectives,
# the rules they teach and what each switches. The game reads the headings,
# objectives and switch lists from the lesson manager's fields, written below.
LESSON_TABLE = os.path.join(ROOT, "content", "lessons", "lessons.json")
with open(LESSON_TABLE, encoding="utf-8") as _f:
    LESSON_DATA = json.load(_f)["lessons"]
LESSONS = len(LESSON_DATA)
# The selectable cars are the garage's (content/garage/cars.json), by index.
with open(os.path.join(ROOT, "content", "garage", "cars.json"), encoding="utf-8") as _f:
    CAR_NAMES = [c["name"] for c in json.load(_f)["cars"]]
SCENE_MAP = scenemap.load(ROOT, LESSONS)
FREE_SPAWNS = range(1, SCENE_MAP.free_draws)  # draw 0 keeps the car in the car park
BAY_LESSONS = {4, 5, 24}

APPROACH = 40.0  # metres from a spawn point to its lesson's goal zone (most lessons)
BLOCK_SPACING = 200.0  # between the goal zones of neighbouring lessons
ROAD_PAST = 25.0  # road past the goal zone
# Give way is judged above 50 km/h, so those approaches are long enough to
# get there; a signalled junction needs room for its stop line and phases.
APPROACH_BY_RULE = {"giveway": 90.0, "signal": 60.0}
SIGNAL_PHASE = 8.0  # seconds of red, then of green, from the lesson's start
ROUTE_SPEED = 25.0  # km/h the autopilot drives a lesson at
BAY_SPEED = 15.0
PAST_GOAL = 6.0  # the autopilot halts this far past the goal zone's centre
CAR_PARK = (0.0, 0.0, -150.0)  # where the cars wait; free driving's draw 0 starts here

assert [e["lesson"] for e in LESSON_DATA] == list(range(LESSONS)), "lessons.json numbers its lessons 0, 1, ... in order"
# Start yaw of each lesson: (left-hand traffic, right-hand traffic).
HEADINGS = [tuple(e["heading"]) for e in LESSON_DATA]
# The objective of each lesson, shown again on the pause panel.
OBJECTIVES = [e["objective"] for e in LESSON_DATA]
# The rule zones each lesson teaches (and the tests after them): stop signs,
# give way, traffic signals, and indicator checks before a turn.
RULES = {e["lesson"]: e["rule"] for e in LESSON_DATA if "rule" in e}
# What the manager's lesson table holds of each entry.
PLAN_KEYS = ("heading", "objective", "show", "hide", "left", "right", "showE", "hideE", "hintAt", "hints")
LESSON_PLANS = [{k: e[k] for k in PLAN_KEYS if k in e} for e in LESSON_DATA]


def _indices(keys, sides=("left", "right")):
    """Every index the lessons name under `keys`, for both sides and each one."""
    out = []
    for e in LESSON_DATA:
        for part in [e] + [e.get(side, {}) for side in sides]:
            for k in keys:
                out += part.get(k, [])
    return out


# The switchable objects: as many as the lists name.
DISABLE_OBJECTS = 1 + max(_indices(("show", "hide")))
ENABLE_OBJECTS = 1 + max(_indices(("showE", "hideE"), sides=()))

# Audio clips by name; the engine only knows clips that code declared
# (AudioLibrary::declare), so these names must be declared before the load.
MUSIC_CLIPS = ["music_lesson", "music_free"]
HORN_CLIPS = ["horn_%d" % k for k in range(15)]  # by "hornnumber", 0 to 14, as the garage sells them

# Pop-ups under the HUD: name, text, seconds shown. The first four get their
# text from the lesson hints.
POPUPS = [
    ("Red", "", 1.5), ("Green", "", 1.5), ("SeatBelt", "", 1.5), ("Blinker", "", 1.5),
    ("StopPlus", "+30XP", 2), ("StopMinus", "-30XP", 2), ("SignalPlus", "+50XP", 2),
    ("SignalMinus", "-50XP", 2), ("GaveWay", "+30XP", 2), ("TooFast", "SLOW DOWN", 2),
]

# The hint objects: the manager's fields the lessons name, in the order they first do.
HINTS = list(dict.fromkeys(h for e in LESSON_DATA for h in e.get("hints", [])))


def binding(target, method, arg=None):
    return on(target, "gamemanger", method, arg)


def button(target, method, arg=None, also=()):
    return click(binding(target, method, arg), *also)


def backdrop():
    """The dimmed backing of a panel over the game."""
    return image("panel_background")


def approach_of(n):
    return APPROACH_BY_RULE.get(RULES.get(n), APPROACH)


def goal_centre(slot):
    return (slot * BLOCK_SPACING, 0.0, 0.0)


def route(yaw, centre, bay_pos, rule_points):
    """The autopilot's route from a spawn point: through the lesson's rule
    zones as a careful driver takes them, through the goal zone to a halt past
    it, or to a halt in the bay."""
    if bay_pos is not None:
        end = point(bay_pos, speed=BAY_SPEED, stop=0)
    else:
        end = point(recipes.along(centre, yaw, PAST_GOAL), speed=ROUTE_SPEED, stop=0)
    return rule_points + [end]


def build_rules(sc, parent, path, n, ap):
    """The rule zones of lesson n on one traffic side's approach, under
    `parent` (its object path `path`). Returns the autopilot's points through them."""
    rule = RULES.get(n)
    popups = {name: sc.late(name) for name, _, _ in POPUPS}
    if rule == "stop":
        return recipes.stop(sc, parent, ap, popups, speed=ROUTE_SPEED)
    if rule == "giveway":
        return recipes.giveway(sc, parent, ap, popups, speed=ROUTE_SPEED)
    if rule == "signal":
        return recipes.signal(sc, parent, path, ap, popups, seconds=SIGNAL_PHASE, speed=ROUTE_SPEED)
    if rule in ("turn_left", "turn_right"):
        button = "Canvas/HUD/DashboardButtons/" + ("LeftIndicator" if rule == "turn_left" else "RightIndicator")
        return recipes.turn(sc, parent, ap, rule[5:], button, speed=ROUTE_SPEED)
    return []


def build_scene(index):
    played = SCENE_MAP.lessons_of[index]
    free = index == SCENE_MAP.free_scene
    sc = Scene("scene%d" % index)
    sc.routes = {}  # lesson -> {"left": [...], "right": [...]}

    # ---- the manager comes first; its fields are filled in at the end
    manager = sc.add("LessonManager")
    fields = {"type": "gamemanger", "otherskybox": "SkyboxEvening"}  # the sky of lessons 27 to 29

    # ---- the car camera: the package's orbit camera with its touch drag
    # (off in the hood view), touch and wheel zoom, and double-tap zoom. The
    # intro orbit camera sits on each car.
    carcam = sc.add("Main Camera", tag="MainCamera", position=[0, 3, -8],
                    components=[{"type": "Camera"}, {"type": "OrbitCamera"}, {"type": "VehicleCameraDrag"},
                                {"type": "canvasactive"}, {"type": "zoom"}, {"type": "pinch"}])

    # ---- audio
    horn = sc.add("HornSource", components=[{"type": "AudioSource", "playOnAwake": False}])
    music = sc.add("MusicSource", components=[{"type": "AudioSource", "playOnAwake": False}])
    sc.add("LoadingHandOver", components=[{"type": "disableLaodingScreen"}])

    # ---- roads: one static box per approach, under everything
    roads = sc.add("Roads")

    # ---- cars
    cars_root = sc.add("Cars")
    recipes.road(sc, roads, "CarParkRoad", CAR_PARK, 0.0, APPROACH + ROAD_PAST, APPROACH)
    # The lesson car (content/templates/LessonCar.json: the car with its
    # wheels, the fail check, the bay corner markers "p1".."p4" and the intro
    # orbit camera), waiting in the car park; its details loader applies the
    # garage's tuning of the car of the same name.
    cars = [recipes.car(sc, "LessonCar", name, cars_root, CAR_PARK,
                        components=[{"type": "DetailsLoader", "CarName": name}]) for name in CAR_NAMES]

    # ---- the other gameplay cameras: a fly-by from the city's viewpoints
    # to the car park, two follow cameras that keep out of walls, the
    # showcase rig that follows one of five named cars, and the gaze timer of
    # the car camera
    camcomp = {"ref": carcam, "component": "Camera"}
    rigs = sc.add("CameraRigs")
    sc.add("FlyByTarget", rigs, tag="target", position=[0, 40, -60])
    sc.add("FlyByTarget2", rigs, tag="target2", position=[CAR_PARK[0], 8, CAR_PARK[2] - 20])
    sc.add("FlyBy", rigs, position=[0, 60, -100],
           components=[{"type": "Animator", "enabled": False}, {"type": "CameraController", "transitionSpeed": 1,
                                                                 "cam": camcomp}])
    sc.components(sc.next_id - 1)[1]["anim"] = {"ref": sc.next_id - 1, "component": "Animator"}
    follow = sc.add("ChaseFollow", rigs, position=[CAR_PARK[0], 2, CAR_PARK[2]])
    spot = sc.add("ChaseSpot", rigs, position=[CAR_PARK[0], 4, CAR_PARK[2] - 8])
    sc.add("ChaseCamera", rigs, position=[CAR_PARK[0], 4, CAR_PARK[2] - 8],
           components=[{"type": "CameraCollision", "camFollow": ref(follow), "camSpot": ref(spot)}])
    showcase = sc.add("Showcase", rigs, position=[60, 0, -150])
    named = [sc.add(name, showcase, position=[k * 6, 0, 0])
             for k, name in enumerate(("BMW", "Toyo86", "Camry", "Hatchback", "MayBach"))]
    sc.add("ShowcaseRig", rigs, position=[60, 3, -160], components=[{"type": "TargetFollower", "target": ref(named[0])}])
    gaze = sc.add("GazeTargets", rigs, position=[0, 1, 0])
    for k in range(2):
        sc.add("GazeTarget%d" % k, gaze, position=[0, 0, 10 + k],
               components=[{"type": "MeshRenderer", "enabled": False}])
    sc.add("Gaze", rigs, components=[{"type": "cameraview", "targetPoint": ref(gaze), "playerhead": camcomp}])

    # ---- lessons
    placeholder = sc.add("UnusedLessonSlot", active=False)
    spawn_left = [placeholder] * LESSONS
    spawn_right = [placeholder] * LESSONS
    roots = [placeholder] * LESSONS
    left_objs = [placeholder] * LESSONS
    right_objs = [placeholder] * LESSONS
    lessons_root = sc.add("Lessons")
    for slot, n in enumerate(played):
        centre = goal_centre(slot)
        yl, yr = HEADINGS[n]
        root = sc.add("Lesson%02d" % n, lessons_root, active=False)
        roots[n] = root
        left_objs[n] = sc.add("LeftHandTraffic", root, active=False)
        right_objs[n] = sc.add("RightHandTraffic", root, active=False)
        approach = approach_of(n)
        sl = recipes.spawn_for(centre, yl, approach)
        sr = recipes.spawn_for(centre, yr, approach)
        spawn_left[n] = sc.add("SpawnLeft%02d" % n, position=sl, rotation=[0, yl, 0])
        spawn_right[n] = sc.add("SpawnRight%02d" % n, position=sr, rotation=[0, yr, 0])
        recipes.road(sc, roads, "RoadLeft%02d" % n, sl, yl, approach + ROAD_PAST, approach)
        if yr != yl:
            recipes.road(sc, roads, "RoadRight%02d" % n, sr, yr, approach + ROAD_PAST, approach)
        lesson_path = "Lessons/Lesson%02d/" % n
        rules_left = build_rules(sc, left_objs[n], lesson_path + "LeftHandTraffic", n, Approach(sl, yl, approach))
        rules_right = build_rules(sc, right_objs[n], lesson_path + "RightHandTraffic", n, Approach(sr, yr, approach))
        recipes.goal(sc, root, centre, yl)
        bay_pos = None
        if n in BAY_LESSONS:
            # The bay lies past the goal's entry line, long enough for a car;
            # its plot's markings show as the car comes near, and the manager
            # then hides its first two switchable objects.
            bay_pos = recipes.bay(sc, root, centre, yl)
        sc.routes[n] = {"left": route(yl, centre, bay_pos, rules_left),
                        "right": route(yr, centre, bay_pos, rules_right)}

    # Free driving: the left-hand spawn points of its draws, for both sides.
    free_root = free_left = free_right = None
    if free:
        free_root = sc.add("FreeDrive", active=False)
        free_left = sc.add("FreeLeftHandTraffic", free_root, active=False)
        free_right = sc.add("FreeRightHandTraffic", free_root, active=False)
        for k in FREE_SPAWNS:
            if k in played:
                continue  # the lesson's own spawn point serves
            centre = goal_centre(len(played) + k)
            yl, yr = HEADINGS[k]
            s = recipes.spawn_for(centre, yl, APPROACH)
            spawn_left[k] = sc.add("FreeSpawn%d" % k, position=s, rotation=[0, yl, 0])
            recipes.road(sc, roads, "FreeRoad%d" % k, s, yl, APPROACH + ROAD_PAST, APPROACH)
            if yr != yl:
                recipes.road(sc, roads, "FreeRoad%dRight" % k, s, yr, APPROACH + ROAD_PAST, APPROACH)

    # ---- switchable objects
    switch_root = sc.add("Switchables")
    disable = [sc.add("Switch%02d" % i, switch_root, active=False) for i in range(DISABLE_OBJECTS)]
    enable = [sc.add("Extra%02d" % i, switch_root, active=False) for i in range(ENABLE_OBJECTS)]
    hints = {h: sc.add("Hint_" + h, switch_root, active=False) for h in HINTS}
    city = sc.add("City")
    city_left = sc.add("LeftHandCity", city)
    city_right = sc.add("RightHandCity", city, active=False)
    bridge_left = sc.add("LeftHandBridge", city, active=False)
    bridge_right = sc.add("RightHandBridge", city, active=False)
    sc.add("WorldVariant", city, components=[{
        "type": "scenemanager", "Pakistani_style": ref(city_left), "american_style": ref(city_right),
        "pakbridge": ref(bridge_left), "AmericanBridge": ref(bridge_right)}])
    # Street lights that light up with the car's low beam.
    sc.add("StreetLights", city, components=[
        {"type": "Animator", "controller": {"default": "idle", "clips": [{"name": "idle", "length": 1}]}},
        {"type": "movelightobjects"}])
    lesson_props = None
    if 0 in played:
        # Props of the first five lessons, one shown per lesson; lesson 0's is
        # the first-drive welcome, set once the interface exists.
        props = [sc.add("LessonProp%d" % k, city, active=False) for k in range(5)]
        lesson_props = sc.add("LessonProps", city, components=[{"type": "levelcheck", "leveobject": refs(props)}])
    levels_disable = sc.add("LevelDecor")
    # A follow camera of the first car that swings round it with the arrow keys.
    sc.add("WallCamera", rigs, position=[CAR_PARK[0], 4, CAR_PARK[2] - 6],
           components=[{"type": "Camerawall", "target": ref(cars[0])}])

    # ---- interface
    canvas = sc.add("Canvas", layer="UI", components=[{"type": "Canvas"}])
    # The HUD and the two control layouts fade in once "showbtn" is 1 (after
    # the intro orbit, or at once); the dashboard buttons keep the alpha the
    # lesson gives them.
    hud = sc.add("HUD", canvas, layer="UI", components=[group(), {"type": "buttonactive_ongameplay"}])
    totalxp = sc.add("TotalXP", hud, layer="UI", components=[text("0XP")])
    objective = sc.add("Objective", hud, layer="UI", components=[text(), {"type": "LocalizedText"}])
    sign = sc.add("SignPicture", hud, layer="UI", components=[rect(1700, 200, 180, 180), {"type": "Image"}])
    dash_btn = sc.add("DashboardButtons", hud, layer="UI", components=[group()])
    layout_left = sc.add("ControlsLeftHandTraffic", hud, layer="UI",
                         components=[group(), {"type": "buttonactive_ongameplay"}])
    # The mirrored layout waits hidden until the player chooses it: never both at once.
    layout_right = sc.add("ControlsRightHandTraffic", hud, layer="UI", active=False,
                          components=[group(), {"type": "buttonactive_ongameplay"}])
    american_totalxp = sc.add("TotalXPRight", layout_right, layer="UI", components=[text("0XP")])

    def mirrored(x, w, right):
        return 1920 - x - w if right else x

    # The on-screen controls of each layout: the left-hand traffic layout
    # steers on the left and has its pedals on the right, the right-hand one
    # the other way round. The steer buttons show for on-screen buttons, the
    # wheel for the steering wheel, neither for tilt; the pedals always.
    def controls(layout, right):
        def at(x, y, w, h, raycast=True):
            return rect(mirrored(x, w, right), y, w, h, raycast)
        steer = sc.add("SteerButtons", layout, layer="UI")
        sc.add("SteerLeft", steer, layer="UI",
               components=[at(40, 820, 200, 200), {"type": "Image"},
                           {"type": "VehicleOnScreenControl", "kind": "SteerLeft"}])
        sc.add("SteerRight", steer, layer="UI",
               components=[at(260, 820, 200, 200), {"type": "Image"},
                           {"type": "VehicleOnScreenControl", "kind": "SteerRight"}])
        wheel = sc.add("SteeringWheel", layout, layer="UI", active=False,
                       components=[at(60, 680, 380, 380), {"type": "Image"},
                                   {"type": "VehicleOnScreenControl", "kind": "SteeringWheel"}])
        sc.add("Brake", layout, layer="UI",
               components=[at(1480, 840, 180, 200), {"type": "Image"},
                           {"type": "VehicleOnScreenControl", "kind": "BrakePedal"}])
        sc.add("Gas", layout, layer="UI",
               components=[at(1700, 780, 180, 260), {"type": "Image"},
                           {"type": "VehicleOnScreenControl", "kind": "GasPedal"}])
        sc.add("Handbrake", layout, layer="UI",
               components=[at(1480, 660, 180, 150), {"type": "Image"},
                           {"type": "VehicleOnScreenControl", "kind": "Handbrake"}])
        # Gear buttons: drive, reverse, neutral.
        for k, (name, direction) in enumerate((("Drive", 0), ("Reverse", 2), ("Neutral", 1))):
            gid = sc.next_id
            sc.add(name, layout, layer="UI",
                   components=[at(1300, 700 + k * 110, 150, 100), {"type": "Image"},
                               {"type": "Button", "onClick": [
                                   {"target": gid, "component": "DashboardButton", "method": "onbuttondown"}]},
                               {"type": "DashboardButton", "buttonType": "Gear", "gearDirection": direction}])
        components = sc.obj(layout)["components"]
        components.append({"type": "VehicleControlLayout", "steerButtons": ref(steer), "steeringWheel": ref(wheel)})

    controls(layout_left, False)
    controls(layout_right, True)

    # The dashboard: top buttons, both control layouts, gauges with the speed
    # and gear, and the mirrored layout's own speed label.
    dash = sc.add("Dashboard", hud, layer="UI")
    gauges = sc.add("Gauges", dash, layer="UI")
    speed_label = sc.add("SpeedLabel", gauges, layer="UI", components=[rect(880, 960, 160, 80, False), text("0")])
    gear_label = sc.add("GearLabel", gauges, layer="UI", components=[rect(1040, 960, 80, 80, False), text("1")])
    speed_gauge = sc.add("SpeedGauge", gauges, layer="UI",
                         components=[rect(800, 1040, 320, 30, False), {"type": "Image", "fillAmount": 0}])
    customization = sc.add("Customization", dash, layer="UI", active=False)
    speed_right = sc.add("KMHLabelRight", layout_right, layer="UI", components=[rect(880, 900, 160, 60, False), text("0")])
    sc.obj(dash)["components"] = [{
        "type": "DashboardDisplay", "topButtons": ref(dash_btn), "controllerButtons": ref(layout_left),
        "controllerButtonslefthand": ref(layout_right), "gauges": ref(gauges), "customizationMenu": ref(customization),
        "speedLabel": ref(speed_label), "gearLabel": ref(gear_label), "speedGauge": ref(speed_gauge),
        "KMHLabel_america": ref(speed_right)}]
    dashboard = dash

    # ---- the lesson hints and the rule zones' pop-ups; each hides itself again
    popups_root = sc.add("PopUps", hud, layer="UI", components=[rect(0, 0, 1920, 1080, False)])
    popups = {}
    for name, shown, hold in POPUPS:
        popups[name] = sc.add(name, popups_root, layer="UI", active=False,
                              components=[rect(760, 700, 400, 80, False), text(shown),
                                          {"type": "hideafter", "time": hold}])
    mirrors = {}
    for layout, prefix in ((layout_left, ""), (layout_right, "US")):
        for side in ("Left", "Right"):
            mirrors[prefix + side] = sc.add(side + "Mirror", layout, layer="UI", active=False,
                                            components=[rect(0, 0, 300, 180, False), {"type": "Image"}])
    hint_objects = {}
    for layout, prefix in ((layout_left, ""), (layout_right, "US")):
        for name in ("BeltHint", "EngineHint", "IndicatorHint", "GasHint"):
            hint_objects[prefix + name] = sc.add(name, layout, layer="UI", active=name == "BeltHint",
                                                 components=[rect(600, 300, 300, 120, False)])
    hints_obj = sc.add("LessonHints")
    belt_btn = sc.add("SeatBelt", dash_btn, layer="UI",
                      components=[rect(40, 40, 120, 120), {"type": "Image", "sprite": "belt_off"},
                                  {"type": "Button", "onClick": [
                                      {"target": hints_obj, "component": "addpoints", "method": "seatbeltbool"}]}])
    engine_btn = sc.add("Engine", dash_btn, layer="UI",
                        components=[rect(180, 40, 120, 120), {"type": "Image", "sprite": "engine_off"},
                                    {"type": "Button", "onClick": [
                                        {"target": hints_obj, "component": "addpoints", "method": "startengine"}]}])
    for name, kind, x, mirror in (("LeftIndicator", 2, 320, "Left"), ("RightIndicator", 3, 460, "Right")):
        sc.add(name, dash_btn, layer="UI",
               components=[rect(x, 40, 120, 120), {"type": "Image"},
                           {"type": "DashboardButton", "buttonType": kind,
                            "left_mirror": ref(mirrors["Left"]), "right_mirror": ref(mirrors["Right"])}])
    sc.add("Horn", dash_btn, layer="UI",
           components=[rect(600, 40, 120, 120), {"type": "Image", "sprite": "horn"}, button(manager, "MakeSound")])
    sc.add("ChangeView", dash_btn, layer="UI",
           components=[rect(740, 40, 120, 120), {"type": "Image", "sprite": "camera"},
                       {"type": "DashboardButton", "buttonType": "ChangeView"}])
    sc.add("Lights", dash_btn, layer="UI",
           components=[rect(880, 40, 120, 120), {"type": "Image", "sprite": "lights"},
                       {"type": "DashboardButton", "buttonType": "LowBeam"}])
    sc.obj(hints_obj)["components"] = [{
        "type": "addpoints",
        "negative": ref(popups["Red"]), "pointtextred": ref(popups["Red"]),
        "positive": ref(popups["Green"]), "pointtext": ref(popups["Green"]),
        "seatbeltpoint": ref(popups["SeatBelt"]), "seatbeltpointtext": ref(popups["SeatBelt"]),
        "blinker": ref(popups["Blinker"]), "blinkertext": ref(popups["Blinker"]),
        "starttbutton": ref(engine_btn), "texture": "engine_on", "offengine": "engine_off",
        "seatbeltbtn": ref(belt_btn), "sealtbeltimage": ref(belt_btn), "belton": "belt_on",
        "left_mirror": ref(mirrors["Left"]), "right_mirror": ref(mirrors["Right"]),
        "us_left_mirror": ref(mirrors["USLeft"]), "us_right_mirror": ref(mirrors["USRight"]),
        "beltanimobject": ref(hint_objects["BeltHint"]), "beltanimobjectleft": ref(hint_objects["USBeltHint"]),
        "engineanimobej": ref(hint_objects["EngineHint"]), "engineanimobejleft": ref(hint_objects["USEngineHint"]),
        "rightindicatorobjec": ref(hint_objects["IndicatorHint"]),
        "rightindicatorobjecleft": ref(hint_objects["USIndicatorHint"]),
        "gasobject": ref(hint_objects["GasHint"]), "gasamerican": ref(hint_objects["USGasHint"]),
    }]
    # The zones name their pop-ups; now they exist.
    for name, oid in popups.items():
        sc.name_id(name, oid)

    # Style pickers: children tilt, steering wheel, on-screen buttons, each a
    # button of its style whose first child is its highlight. The layout's own
    # pair sits in the layout; the other pair on the control settings panel.
    def picker(name, parent, x, y):
        p = sc.add(name, parent, layer="UI")
        for k, (style, method) in enumerate((("Tilt", "tilcontrol"), ("SteeringWheel", "steeringcontrol"),
                                             ("Buttons", "buttoncontrol"))):
            c = sc.add(style, p, layer="UI",
                       components=[rect(x + k * 130, y, 120, 120), {"type": "Image"}, button(manager, method)])
            sc.add("Highlight", c, layer="UI",
                   components=[rect(x + k * 130, y, 120, 120, False), {"type": "Image", "enabled": False}])
        return p

    pick = {"righthandobject": picker("righthandobject", layout_left, 40, 300),
            "lefthandobject": picker("lefthandobject", layout_right, 1490, 300)}
    autotoggle = [sc.add("AutoToggle%d" % i, (layout_left, layout_right)[i], layer="UI", active=False)
                  for i in range(2)]
    indicator = [sc.add("Indicator%d" % i, (layout_left, layout_right)[i], layer="UI", active=False)
                 for i in range(2)]
    controlstext = sc.add("ControlsText", hud, layer="UI", components=[text(), {"type": "LocalizedText"}])
    # Each layout's short "how to drive" panel, shown with its layout; it
    # hides itself again.
    tut_left = sc.add("TutorialPanel", layout_left, layer="UI", active=False,
                      components=[rect(560, 160, 800, 120, False), text("Gas on the right, steering on the left"),
                                  {"type": "hideafter", "time": 4}])
    tut_right = sc.add("TutorialPanelRight", layout_right, layer="UI", active=False,
                       components=[rect(560, 160, 800, 120, False), text("Gas on the left, steering on the right"),
                                   {"type": "hideafter", "time": 4}])
    cockpit = sc.add("Cockpit", hud, layer="UI")
    hood_props = sc.add("HoodView", cockpit, layer="UI", active=False)
    normal_props = sc.add("NormalView", cockpit, layer="UI")
    mirror_lights = sc.add("MirrorLights", cockpit, layer="UI")
    for name in ("Frame", "Left", "Right"):
        sc.add(name, mirror_lights, layer="UI", active=name == "Frame")
    sc.obj(cockpit)["components"] = [{
        "type": "activedriverhands", "objects": refs([hood_props, normal_props]), "mirrors": ref(mirror_lights)}]
    hid = sc.add("Instructor", hud, layer="UI")

    # The sign preview: tapping the objective's sign shows the one-way street
    # sign camera; its close button hands back to the car camera.
    sign_camera = sc.add("SignCamera", active=False, position=[0, 2, -5],
                         components=[{"type": "Camera", "depth": 1}])
    oneway = sc.add("OneWayStreet", canvas, layer="UI", active=False, components=[full_screen()])
    preview = sc.add("SignPreview", hud, layer="UI",
                     components=[{"type": "canvasobject", "onewaystreet": ref(oneway), "carcam": camcomp,
                                  "camera": ref(sign_camera)}])
    sc.obj(sign)["components"].append(
        {"type": "Button", "onClick": [{"target": preview, "component": "canvasobject", "method": "display"}]})
    sc.add("Close", oneway, layer="UI", components=[
        rect(1700, 60, 160, 100), {"type": "Image"},
        {"type": "Button", "onClick": [{"target": preview, "component": "canvasobject", "method": "displayoff"},
                                       set_active(oneway, False)]}])

    # The first-drive welcome panels (under the pause and result panels): only in lesson 0 (shown by the lesson
    # props of scene 2), never again at a later lesson's start.
    first_drive = sc.add("FirstDrive", canvas, layer="UI", active=False)
    welcome = sc.add("Welcome", first_drive, layer="UI")
    welcome_texts = (("Opening", "Welcome to the driving school!"),
                     ("WelcomePanel", "Each lesson teaches a rule of the road: keep to it and earn coins."),
                     ("EnginePanel", "Tap the engine button to start the engine."),
                     ("BeltPanel", "Fasten your seat belt before you drive off."),
                     ("IndicatorPanel", "Show your way with the indicators before every turn."))
    welcome_panels = [sc.add(name, welcome, layer="UI", active=k == 0,
                             components=[rect(560, 240, 800, 600, False), {"type": "Image"}, text(words)])
                      for k, (name, words) in enumerate(welcome_texts)]
    welcome_anims = []
    for k, panel in enumerate(welcome_panels[1:]):
        welcome_anims.append(panel)
        sc.obj(panel)["components"].append(
            {"type": "Animator", "enabled": k != 0,
             "controller": {"default": "show", "clips": [{"name": "show", "length": 0.5}]}})
    sc.obj(welcome)["components"] = [{
        "type": "animatorevent", "panels": refs(welcome_panels),
        "anim": [{"ref": a, "component": "Animator"} for a in welcome_anims]}]
    for panel, method in zip(welcome_panels, ("welcomanim", "next", "next1", "next2", "finishtut")):
        clicks = [{"target": welcome, "component": "animatorevent", "method": method}]
        if method == "finishtut":
            clicks.append(set_active(first_drive, False))
        sc.add("Next", panel, layer="UI", components=[rect(1160, 260, 180, 80), {"type": "Image"}, {"type": "Button", "onClick": clicks}])

    complete = sc.add("LessonComplete", canvas, layer="UI", active=False, components=[full_screen(), backdrop()])
    sc.add("Title", complete, layer="UI", components=[text("Lesson passed!")])
    sc.add("Stars", complete, layer="UI")
    body = sc.add("Body", complete, layer="UI")
    sc.add("Home", body, layer="UI", components=[rect(560, 700, 240, 120), {"type": "Image"}, button(manager, "setfunc", "home")])
    sc.add("Next", body, layer="UI", components=[rect(1120, 700, 240, 120), {"type": "Image"}, button(manager, "setfunc", "menu")])
    sc.add("Reward", body, layer="UI", components=[text()])  # child 2: the reward line
    sc.add("Restart", body, layer="UI", components=[rect(840, 700, 240, 120), {"type": "Image"}, button(manager, "setfunc", "rest")])
    fail = sc.add("LessonFailed", canvas, layer="UI", active=False, components=[full_screen(), backdrop()])
    failed_title = sc.add("Title", fail, layer="UI", components=[text()])
    for o in sc.objects:
        if o["id"] in cars:
            o["components"] = [c for c in o.get("components", []) if c["type"] != "car_hit_check"] + [
                {"type": "car_hit_check", "leveltext": ref(failed_title)}]
    sc.add("Retry", fail, layer="UI", components=[rect(840, 700, 240, 120), {"type": "Image"}, button(manager, "setfunc", "rest")])
    sc.add("Home", fail, layer="UI", components=[rect(560, 700, 240, 120), {"type": "Image"}, button(manager, "setfunc", "home")])
    pause = sc.add("PausePanel", canvas, layer="UI", active=False, components=[full_screen(), backdrop()])
    pausetext = sc.add("PauseObjective", pause, layer="UI", components=[text()])
    pausenumber = sc.add("PauseLessonNumber", pause, layer="UI", components=[text()])
    sc.add("Resume", pause, layer="UI",
           components=[rect(840, 600, 240, 120), {"type": "Image"}, button(manager, "setfunc", "resume", [set_active(pause, False)])])
    sc.add("Home", pause, layer="UI", components=[rect(560, 600, 240, 120), {"type": "Image"}, button(manager, "setfunc", "home")])
    sc.add("PauseButton", hud, layer="UI",
           components=[rect(1780, 40, 100, 100), {"type": "Image"}, button(manager, "setfunc", "pause", [set_active(pause, True)])])

    # The control settings panel, from the pause panel: the second pair of
    # style pickers and the second layout toggles.
    settings = sc.add("ControlSettings", canvas, layer="UI", active=False, components=[full_screen(), backdrop()])
    sc.add("Controls", pause, layer="UI",
           components=[rect(1120, 600, 240, 120), {"type": "Image"}, {"type": "Button", "onClick": [set_active(settings, True)]}])
    pick["righthandobjectoption"] = picker("righthandobjectoption", settings, 560, 300)
    pick["lefthandobjectoption"] = picker("lefthandobjectoption", settings, 980, 300)
    options = [sc.add("ControlsOption%d" % i, settings, layer="UI",
                      components=[rect(560 + i * 420, 600, 380, 120),
                                  {"type": "Toggle", "onValueChanged": [
                                      binding(manager, ("rightside", "leftside")[i])]}])
               for i in range(2)]
    sc.add("Close", settings, layer="UI",
           components=[rect(1700, 60, 160, 100), {"type": "Image"}, {"type": "Button", "onClick": [set_active(settings, False)]}])

    # The traffic-side chooser, shown at a lesson start until it is confirmed:
    # the layout toggles and the confirm button, which closes it.
    chooser = sc.add("ChooseDrivingSide", canvas, layer="UI", active=False, components=[full_screen()])
    # Its backing covers the welcome panel under it, not the lesson around.
    sc.add("Backdrop", chooser, layer="UI", components=[rect(440, 200, 1040, 700, False), backdrop()])
    hands = [sc.add("Hand%d" % i, chooser, layer="UI",
                    components=[rect(460 + i * 560, 400, 440, 240),
                                text(("Left-hand traffic", "Right-hand traffic")[i]),
                                {"type": "Toggle", "onValueChanged": [binding(manager, ("right", "left")[i])]}])
             for i in range(2)]
    sc.add("Confirm", chooser, layer="UI",
           components=[rect(810, 760, 300, 120), {"type": "Image"},
                       {"type": "Button", "onClick": [binding(manager, "selectedcontrol"), binding(manager, "startgame"),
                                                      set_active(chooser, False)]}])

    # The in-level loading panel: shown by the lesson set-up, gone half a
    # second later.
    loading = sc.add("LoadingScreen", canvas, layer="UI", active=False,
                     components=[full_screen(), {"type": "hideafter", "time": 0.5}])
    # The result screen's banner, found by the manager at creation.
    sc.add("ResultBanner", components=[{"type": "RectangleBannerAd_aa"}])

    if lesson_props is not None:
        sc.obj(lesson_props)["components"][0]["leveobject"][0] = ref(first_drive)

    fields.update({
        "Tutorialcomplete": ref(complete),
        "levelfailpanel": ref(fail),
        "playervehicels": refs(cars),
        "spawnpositons": refs(spawn_left),
        "spawnpositonslefthand": refs(spawn_right),
        "levelobjects": refs(roots),
        "Tutorialpanel": ref(tut_left),
        "Tutorialpanelleft": ref(tut_right),
        "controlsbtnpakistan": ref(layout_left),
        "controlsbtnamerican": ref(layout_right),
        "dashboadbtn": ref(dash_btn),
        "totalxp": ref(totalxp),
        "american_totalxp": ref(american_totalxp),
        "signsimags": ref(sign),
        "signs": ["sign_lesson%02d" % n for n in range(LESSONS)],
        "loadingscreen": ref(loading),
        "objective": ref(objective),
        "disableobjects": refs(disable),
        "enableobject": refs(enable),
        "Pakistani_style": refs(left_objs),
        "american_style": refs(right_objs),
        "autotoggleboth": refs(autotoggle),
        "indicatorbtn": refs(indicator),
        "hands": refs(hands),
        "controlsoptions": refs(options),
        "controlstext": ref(controlstext),
        "pauseobjective": OBJECTIVES,
        "lessontable": LESSON_PLANS,
        "lessonscenes": SCENE_MAP.scene_of,
        "freespawns": SCENE_MAP.free_draws,
        "pausetextobject": ref(pausetext),
        "levetextnumber": ref(pausenumber),
        "hid": ref(hid),
        "levelsobjectdisable": ref(levels_disable),
        "cityobject": ref(city),
        "HUD": ref(hud),
        "dashboard": ref(dashboard),
        "choose_driving_side": ref(chooser),
        "Source": ref(horn),
        "gameplaysource": ref(music),
        "Clips": HORN_CLIPS,
        "gamesounds": MUSIC_CLIPS,
        "carcam": ref(carcam),
    })
    fields.update({k: ref(v) for k, v in pick.items()})
    fields.update({k: ref(v) for k, v in hints.items()})
    if free:
        fields.update({"freepakdrive": ref(free_left), "freeamericandrive": ref(free_right),
                       "freemodelevel": ref(free_root)})
    else:
        # Free driving is played in one scene only; its objects here are stand-ins.
        stand_in = sc.add("NoFreeDrive", active=False)
        fields.update({"freepakdrive": ref(stand_in), "freeamericandrive": ref(stand_in),
                       "freemodelevel": ref(stand_in)})
    sc.objects[0]["components"] = [fields]

    scenery.add(sc)  # the visible geometry, appended so no id above changes
    return sc


def write_routes(path):
    """The autopilot's routes of every lesson, both sides (content/routes/lessons.json)."""
    lessons = []
    for index in sorted(SCENE_MAP.lessons_of):
        for n, sides in sorted(build_scene(index).routes.items()):
            lessons.append({"lesson": n, "left": sides["left"], "right": sides["right"]})
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write('{ "lessons": [\n')
        f.write(",\n".join("  " + json.dumps(entry) for entry in lessons))
        f.write("\n] }\n")
    return path


def main(argv):
    out = scenes_dir(argv)
    routes = ROUTES_DIR if out == content("scenes") else os.path.join(out, "routes")
    scenes = [int(a) for a in argv] if argv else sorted(SCENE_MAP.lessons_of)
    for s in scenes:
        if s not in SCENE_MAP.lessons_of:
            raise SystemExit("the lesson scenes are %s, not %d" % (sorted(SCENE_MAP.lessons_of), s))
        print(write(build_scene(s), os.path.join(out, "scene%d.json" % s)))
    print(write_routes(os.path.join(routes, "lessons.json")))


if __name__ == "__main__":
    main(sys.argv[1:])
