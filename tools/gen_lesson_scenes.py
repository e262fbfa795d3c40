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

The interface is an instance of the lesson HUD template
(content/templates/LessonHUD.json) named `Canvas`: the dashboard (top buttons:
seat belt, engine, indicators, horn, view, lights; gauges and both speed
labels), the two control layouts with their pedals, steer buttons, wheel, gear
buttons and style pickers, the pop-ups, and the result, pause, control
settings and side chooser panels. The scene adds what reaches out of it: the
manager's references into it and its buttons' calls of the manager (by path,
in the tables below), and the lesson hints (`addpoints`, docs/rules-zones.md
lists the wiring). Each car carries its intro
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

Python 3 standard library only. Usage: tools/gen_lesson_scenes.py [--out DIR] [scene ...]
(default: every lesson scene of the map, into content/scenes). Every build runs it (through
tools/gen_content.py); its files are not kept in the repository.
"""

import json
import os
import sys

import scenemap

from scenegen import ROOT, Scene, content, recipes, ref, refs, scenery, scenes_dir, write
from scenegen.recipes import Approach, point
from scenegen.ui import on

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

# The lesson HUD's objects the scene refers to, by path inside the template:
# the manager's fields ...
LEFT, RIGHT = "HUD/ControlsLeftHandTraffic", "HUD/ControlsRightHandTraffic"
MANAGER_FIELDS = {
    "Tutorialcomplete": "LessonComplete", "levelfailpanel": "LessonFailed",
    "Tutorialpanel": LEFT + "/TutorialPanel", "Tutorialpanelleft": RIGHT + "/TutorialPanelRight",
    "controlsbtnpakistan": LEFT, "controlsbtnamerican": RIGHT, "dashboadbtn": "HUD/DashboardButtons",
    "totalxp": "HUD/TotalXP", "american_totalxp": RIGHT + "/TotalXPRight", "signsimags": "HUD/SignPicture",
    "loadingscreen": "LoadingScreen", "objective": "HUD/Objective", "controlstext": "HUD/ControlsText",
    "pausetextobject": "PausePanel/PauseObjective", "levetextnumber": "PausePanel/PauseLessonNumber",
    "hid": "HUD/Instructor", "HUD": "HUD", "dashboard": "HUD/Dashboard", "choose_driving_side": "ChooseDrivingSide",
    "righthandobject": LEFT + "/righthandobject", "lefthandobject": RIGHT + "/lefthandobject",
    "righthandobjectoption": "ControlSettings/righthandobjectoption",
    "lefthandobjectoption": "ControlSettings/lefthandobjectoption",
}
MANAGER_LISTS = {
    "autotoggleboth": [LEFT + "/AutoToggle0", RIGHT + "/AutoToggle1"],
    "indicatorbtn": [LEFT + "/Indicator0", RIGHT + "/Indicator1"],
    "hands": ["ChooseDrivingSide/Hand0", "ChooseDrivingSide/Hand1"],
    "controlsoptions": ["ControlSettings/ControlsOption0", "ControlSettings/ControlsOption1"],
}
# ... the lesson hints' (`addpoints`) ...
HINT_FIELDS = {
    "negative": "HUD/PopUps/Red", "pointtextred": "HUD/PopUps/Red",
    "positive": "HUD/PopUps/Green", "pointtext": "HUD/PopUps/Green",
    "seatbeltpoint": "HUD/PopUps/SeatBelt", "seatbeltpointtext": "HUD/PopUps/SeatBelt",
    "blinker": "HUD/PopUps/Blinker", "blinkertext": "HUD/PopUps/Blinker",
    "starttbutton": "HUD/DashboardButtons/Engine",
    "seatbeltbtn": "HUD/DashboardButtons/SeatBelt", "sealtbeltimage": "HUD/DashboardButtons/SeatBelt",
    "left_mirror": LEFT + "/LeftMirror", "right_mirror": LEFT + "/RightMirror",
    "us_left_mirror": RIGHT + "/LeftMirror", "us_right_mirror": RIGHT + "/RightMirror",
    "beltanimobject": LEFT + "/BeltHint", "beltanimobjectleft": RIGHT + "/BeltHint",
    "engineanimobej": LEFT + "/EngineHint", "engineanimobejleft": RIGHT + "/EngineHint",
    "rightindicatorobjec": LEFT + "/IndicatorHint", "rightindicatorobjecleft": RIGHT + "/IndicatorHint",
    "gasobject": LEFT + "/GasHint", "gasamerican": RIGHT + "/GasHint",
}
# ... and the manager's methods its buttons and toggles call. The style
# pickers (tilt, steering wheel, on-screen buttons): each layout's own pair in
# the layout, the other pair on the control settings panel.
HUD_CLICKS = {
    "HUD/DashboardButtons/Horn": [("MakeSound", None)], "HUD/PauseButton": [("setfunc", "pause")],
    "LessonComplete/Body/Home": [("setfunc", "home")], "LessonComplete/Body/Next": [("setfunc", "menu")],
    "LessonComplete/Body/Restart": [("setfunc", "rest")],
    "LessonFailed/Retry": [("setfunc", "rest")], "LessonFailed/Home": [("setfunc", "home")],
    "PausePanel/Resume": [("setfunc", "resume")], "PausePanel/Home": [("setfunc", "home")],
    "ChooseDrivingSide/Confirm": [("selectedcontrol", None), ("startgame", None)],
}
PICKERS = [LEFT + "/righthandobject", RIGHT + "/lefthandobject", "ControlSettings/righthandobjectoption",
           "ControlSettings/lefthandobjectoption"]
PICKS = (("Tilt", "tilcontrol"), ("SteeringWheel", "steeringcontrol"), ("Buttons", "buttoncontrol"))
HUD_TOGGLES = [("ControlSettings/ControlsOption0", "rightside"), ("ControlSettings/ControlsOption1", "leftside"),
               ("ChooseDrivingSide/Hand0", "right"), ("ChooseDrivingSide/Hand1", "left")]

# The hint objects: the manager's fields the lessons name, in the order they first do.
HINTS = list(dict.fromkeys(h for e in LESSON_DATA for h in e.get("hints", [])))


def binding(target, method, arg=None):
    return on(target, "gamemanger", method, arg)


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
                        components=[{"type": "DetailsLoader", "CarName": name},
                                    {"type": "car_hit_check", "leveltext": sc.late("FailedText")}])
            for name in CAR_NAMES]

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

    # ---- interface: the lesson HUD (content/templates/LessonHUD.json): the
    # HUD with both control layouts and the dashboard, the pop-ups, the sign
    # preview, the first-drive welcome, the result, pause, control settings
    # and side chooser panels and the in-level loading panel. The scene adds
    # what reaches out of it: the manager's bindings and its references in.
    canvas = sc.place("LessonHUD", "Canvas")
    for path, calls in HUD_CLICKS.items():
        canvas.add_bindings(path, "Button", "onClick", [binding(manager, method, arg) for method, arg in calls])
    for picker in PICKERS:
        for style, method in PICKS:
            canvas.add_bindings(picker + "/" + style, "Button", "onClick", [binding(manager, method)])
    for path, method in HUD_TOGGLES:
        canvas.add_bindings(path, "Toggle", "onValueChanged", [binding(manager, method)])
    for name, _, _ in POPUPS:
        sc.name_id(name, canvas.at("HUD/PopUps/" + name))  # the rule zones' pop-ups
    sc.name_id("FailedText", canvas.at("LessonFailed/Title"))  # the cars' fail text
    # The lesson hints (`addpoints`): the seat belt and engine buttons, the
    # hint pop-ups, the mirrors and the hint objects of each layout.
    hints_obj = sc.add("LessonHints", components=[dict(
        {"type": "addpoints", "texture": "engine_on", "offengine": "engine_off", "belton": "belt_on"},
        **{field: ref(canvas.at(path)) for field, path in HINT_FIELDS.items()})])
    for path, method in (("HUD/DashboardButtons/SeatBelt", "seatbeltbool"), ("HUD/DashboardButtons/Engine", "startengine")):
        canvas.add_bindings(path, "Button", "onClick", [on(hints_obj, "addpoints", method)])
    # The sign preview: tapping the objective's sign shows the one-way street
    # sign camera; its close button hands back to the car camera.
    sign_camera = sc.add("SignCamera", active=False, position=[0, 2, -5],
                         components=[{"type": "Camera", "depth": 1}])
    canvas.set("HUD/SignPreview", "canvasobject", carcam=camcomp, camera=ref(sign_camera))

    # The result screen's banner, found by the manager at creation.
    sc.add("ResultBanner", components=[{"type": "RectangleBannerAd_aa"}])

    if lesson_props is not None:
        sc.obj(lesson_props)["components"][0]["leveobject"][0] = ref(canvas.at("FirstDrive"))

    fields.update({field: ref(canvas.at(path)) for field, path in MANAGER_FIELDS.items()})
    fields.update({field: refs(canvas.at(p) for p in paths) for field, paths in MANAGER_LISTS.items()})
    fields.update({
        "playervehicels": refs(cars),
        "spawnpositons": refs(spawn_left),
        "spawnpositonslefthand": refs(spawn_right),
        "levelobjects": refs(roots),
        "signs": ["sign_lesson%02d" % n for n in range(LESSONS)],
        "disableobjects": refs(disable),
        "enableobject": refs(enable),
        "Pakistani_style": refs(left_objs),
        "american_style": refs(right_objs),
        "pauseobjective": OBJECTIVES,
        "lessontable": LESSON_PLANS,
        "lessonscenes": SCENE_MAP.scene_of,
        "freespawns": SCENE_MAP.free_draws,
        "levelsobjectdisable": ref(levels_disable),
        "cityobject": ref(city),
        "Source": ref(horn),
        "gameplaysource": ref(music),
        "Clips": HORN_CLIPS,
        "gamesounds": MUSIC_CLIPS,
        "carcam": ref(carcam),
    })
    fields.update({k: ref(v) for k, v in hints.items()})
    if free:
        fields.update({"freepakdrive": ref(free_left), "freeamericandrive": ref(free_right),
                       "freemodelevel": ref(free_root)})
    else:
        # Free driving is played in one scene only; its objects here are stand-ins.
        stand_in = sc.add("NoFreeDrive", active=False)
        fields.update({"freepakdrive": ref(stand_in), "freeamericandrive": ref(stand_in),
                       "freemodelevel": ref(stand_in)})
    sc.components(manager).append(fields)

    scenery.town(sc)  # the town around the roads, appended at the end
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
