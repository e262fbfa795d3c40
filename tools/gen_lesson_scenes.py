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
zones on their approach road (content/lessons/layout.json), with the autopilot's route taking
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

import scenegen
from scenegen import (ROOT, Scene, content, lessons, load_json, recipes, ref, refs, roads as roadmaker, roadusers, scenery,
                      scenes_dir, write)
from scenegen.recipes import Approach, point
from scenegen.ui import Ui, on, top_rect, ui_rect

ROUTES_DIR = os.path.join(ROOT, "content", "routes")

# The lessons (content/lessons/lessons.json: start headings, objectives,
# what each switches, by name) and where their pieces stand
# (content/lessons/layout.json: approaches, rule zones per traffic side, bays,
# the switchable objects), read and checked by scenegen.lessons. The game reads
# the headings, objectives and switch lists from the lesson manager's fields.
TABLES = lessons.load()
LESSONS = TABLES.count
HUD = TABLES.hud  # what the scene wires into its lesson HUD (content/lessons/hud.json)
# The road users of each lesson and side (content/lessons/roadusers.json),
# placed by tools/scenegen/roadusers.py.
ROAD_USERS = {entry["lesson"]: entry for entry in load_json("lessons", "roadusers.json")["lessons"]}
# The lesson guide's sign pictures, by the guide's sign number.
GUIDE_SIGNS = ["sign_lesson%02d" % n for n in (0, 1, 2, 3, 4, 5, 5, 7, 8, 8, 21, 9, 9, 10, 11, 11, 11, 13, 14, 16,
                                                 5, 19, 20, 22, 24, 25, 26, 18)]
# The sign preview's pictures, by its row.
PREVIEW_SIGNS = ["sign_lesson%02d" % n for n in (0, 1, 2, 3, 4, 5, 7, 8, 8, 10)]
# The selectable cars are the garage's (content/garage/cars.json), by index.
CAR_NAMES = [c["name"] for c in load_json("garage", "cars.json")["cars"]]
SCENE_MAP = scenemap.load(ROOT, LESSONS)
FREE_SPAWNS = range(1, SCENE_MAP.free_draws)  # draw 0 keeps the car in the car park

APPROACH = 40.0  # metres from a free driving spawn point to its goal, and of the car park's road
BLOCK_SPACING = 200.0  # between the goal zones of neighbouring lessons
ROAD_PAST = 25.0  # road past the goal zone
CAR_PARK = (0.0, 0.0, -150.0)  # where the cars wait; free driving's draw 0 starts here

# Audio clips by name; the engine only knows clips that code declared
# (AudioLibrary::declare), so these names must be declared before the load.
MUSIC_CLIPS = ["music_lesson", "music_free"]
HORN_CLIPS = ["horn_%d" % k for k in range(15)]  # by "hornnumber", 0 to 14, as the garage sells them


def binding(target, method, arg=None):
    return on(target, "gamemanger", method, arg)


def goal_centre(slot):
    return (slot * BLOCK_SPACING, 0.0, 0.0)


def build_road_users(sc, parent, path, n, side, ap, rule_points):
    """The road users of lesson n on one side (content/lessons/roadusers.json)
    under `parent`; returns the route points of the rules and the road users
    together, in the order the car meets them."""
    entry = ROAD_USERS.get(n)
    points = list(rule_points)
    if entry is None:
        return points
    popups = {name: sc.late(name) for name in HUD["zonePopUps"]}
    group = None
    for k, item in enumerate(entry.get("both", []) + entry.get(side, [])):
        (kind, params), = item.items()
        if kind not in roadusers.RECIPES:
            raise SystemExit("content/lessons/roadusers.json: lesson %d: no road user %r (one of %s)"
                             % (n, kind, ", ".join(sorted(roadusers.RECIPES))))
        args = {lessons.snake(key): v for key, v in params.items()}
        where = parent
        if kind == "traffic":
            if group is None:
                group = sc.add("Traffic", parent, active=False)
            where = group
        if kind in ("crossing", "speedLimit", "overtaking"):
            args["popups"] = popups
        if kind == "crossing":
            args["path"] = path
        points += roadusers.RECIPES[kind](sc, where, ap=ap, side=side, **args)
    if group is not None:
        roadusers.enabler(sc, parent, ap, [group])
    return points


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
    roadmaker.path_road(sc, roads, "CarParkRoad", Approach(CAR_PARK, 0.0, APPROACH), ROAD_PAST)
    # The lesson car (content/templates/LessonCar.json: the car with its
    # wheels, the fail check, the bay corner markers "p1".."p4" and the intro
    # orbit camera), waiting in the car park; its details loader applies the
    # garage's tuning of the car of the same name.
    cars = [recipes.car(sc, "LessonCar", name, cars_root, CAR_PARK,
                        components=[{"type": "DetailsLoader", "CarName": name},
                                    {"type": "car_hit_check", "leveltext": sc.late("FailedText")},
                                    {"type": "collectcoins", "clip": "coin_pickup"}])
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
        yl, yr = TABLES.headings[n]
        root = sc.add("Lesson%02d" % n, lessons_root, active=False)
        roots[n] = root
        left_objs[n] = sc.add("LeftHandTraffic", root, active=False)
        right_objs[n] = sc.add("RightHandTraffic", root, active=False)
        layout = TABLES.layout[n]
        # Each side's road from its spawn point, in the lane of its side, to the goal.
        ap_left = Approach.to_goal(centre, yl, path=layout["path_left"], side="left", lane=-recipes.DRIVE_LANE)
        apart = layout.get("apart", [0, 0])  # where the right-hand side's road has its own block
        ap_right = Approach.to_goal((centre[0] + apart[0], 0.0, centre[2] + apart[1]), yr, path=layout["path_right"],
                                    side="right", lane=recipes.DRIVE_LANE)
        spawn_left[n] = sc.add("SpawnLeft%02d" % n, position=ap_left.drive(ap_left.length, recipes.RIDE_HEIGHT),
                               rotation=[0, yl, 0])
        spawn_right[n] = sc.add("SpawnRight%02d" % n, position=ap_right.drive(ap_right.length, recipes.RIDE_HEIGHT),
                                rotation=[0, yr, 0])
        closed = layout.get("closedAhead", False)  # the way straight on is closed at the first junction
        ahead = layout.get("ahead")  # the signs and arrows of the way straight on there
        roadmaker.path_road(sc, roads, "RoadLeft%02d" % n, ap_left, ROAD_PAST, closed_ahead=closed, ahead=ahead)
        if yr != yl or layout["path_left"] != layout["path_right"]:
            roadmaker.path_road(sc, roads, "RoadRight%02d" % n, ap_right, ROAD_PAST, closed_ahead=closed, ahead=ahead)
        lesson_path = "Lessons/Lesson%02d/" % n
        rules_left = lessons.place_rules(TABLES, sc, left_objs[n], lesson_path + "LeftHandTraffic", n, "left",
                                         ap_left)
        rules_right = lessons.place_rules(TABLES, sc, right_objs[n], lesson_path + "RightHandTraffic", n, "right",
                                          ap_right)
        rules_left = build_road_users(sc, left_objs[n], lesson_path + "LeftHandTraffic", n, "left", ap_left, rules_left)
        rules_right = build_road_users(sc, right_objs[n], lesson_path + "RightHandTraffic", n, "right", ap_right,
                                       rules_right)
        for side_obj, ap in ((left_objs[n], ap_left), (right_objs[n], ap_right)):
            recipes.side_goal(sc, side_obj, ap)
        bay_pos = None
        if "bay" in layout:
            # The bay lies past the goal's entry line, long enough for a car;
            # its markings show as the car comes near, and the manager then
            # hides its first two switchable objects.
            bay_pos = recipes.bay(sc, root, centre, ap_left.goal_yaw,
                                  **{lessons.snake(k): v for k, v in layout["bay"].items()})
        sc.routes[n] = {"left": recipes.route(ap_left, bay_pos, rules_left),
                        "right": recipes.route(ap_right, bay_pos, rules_right)}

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
            yl, yr = TABLES.headings[k]
            s = recipes.spawn_for(centre, yl, APPROACH)
            # In the left-hand lane, as the lessons' left-hand spawn points are.
            free_ap = Approach(s, yl, APPROACH, lane=-recipes.DRIVE_LANE)
            spawn_left[k] = sc.add("FreeSpawn%d" % k, position=free_ap.drive(APPROACH, recipes.RIDE_HEIGHT),
                                   rotation=[0, yl, 0])
            roadmaker.path_road(sc, roads, "FreeRoad%d" % k, Approach(s, yl, APPROACH), ROAD_PAST)
            if yr != yl:
                roadmaker.path_road(sc, roads, "FreeRoad%dRight" % k, Approach(s, yr, APPROACH), ROAD_PAST)

    # ---- switchable objects
    switch_root = sc.add("Switchables")
    disable = [sc.add(name, switch_root, active=False) for name in TABLES.disable]
    enable = [sc.add(name, switch_root, active=False) for name in TABLES.enable]
    hints = {h: sc.add("Hint_" + h, switch_root, active=False) for h in TABLES.hints}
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
    for path, calls in HUD["clicks"].items():
        canvas.add_bindings(path, "Button", "onClick", [binding(manager, *call) for call in calls])
    for picker in HUD["pickers"]:
        for style, method in HUD["picks"]:
            canvas.add_bindings(picker + "/" + style, "Button", "onClick", [binding(manager, method)])
    for path, method in HUD["toggles"].items():
        canvas.add_bindings(path, "Toggle", "onValueChanged", [binding(manager, method)])
    for name, path in HUD["zonePopUps"].items():
        sc.name_id(name, canvas.at(path))  # the rule zones' pop-ups
    sc.name_id("FailedText", canvas.at(HUD["failText"]))  # the cars' fail text
    # The lesson hints (`addpoints`): the seat belt and engine buttons, the
    # hint pop-ups, the mirrors and the hint objects of each layout.
    hints_obj = sc.add("LessonHints", components=[dict(
        {"type": "addpoints", "texture": "engine_on", "offengine": "engine_off", "belton": "belt_on"},
        **{field: ref(canvas.at(path)) for field, path in HUD["hintFields"].items()})])
    for path, method in HUD["hintButtons"].items():
        canvas.add_bindings(path, "Button", "onClick", [on(hints_obj, "addpoints", method)])
    # The sign preview: tapping the objective's sign shows the one-way street
    # sign camera; its close button hands back to the car camera.
    sign_camera = sc.add("SignCamera", active=False, position=[0, 2, -5],
                         components=[{"type": "Camera", "depth": 1}])
    canvas.set(HUD["signPreview"], "canvasobject", carcam=camcomp, camera=ref(sign_camera))

    # The lesson guide: its sign panel over the HUD (which it hides while it
    # holds the car), the two gas pedals it presses, the car camera.
    ui = Ui(sc)
    panel = ui.panel("SignPanel", canvas.id, [460, 60, 1000, 300], "panel_background", active=False)
    sentence = ui.text("Sentence", panel, [500, 100, 660, 220], "")
    sc.components(sentence)[1]["fontSize"] = 40
    sc.component(sentence, {"type": "LocalizedText"})
    sc.add("Picture", panel, layer="UI", components=[ui_rect([1190, 90, 240, 240], False), {"type": "Image"}])
    sc.name_id("SignPanel", panel)
    guide = sc.add("LessonGuide", components=[{
        "type": "TutorialScript", "playervehicels": refs(cars), "controlscanvas": ref(canvas.at("HUD")),
        "indicatorpanel": ref(panel), "signs": GUIDE_SIGNS,
        "gasinput": {"ref": canvas.at("HUD/ControlsLeftHandTraffic/Gas"), "component": "VehicleOnScreenControl"},
        "gasinput2": {"ref": canvas.at("HUD/ControlsRightHandTraffic/Gas"), "component": "VehicleOnScreenControl"},
        "carcamera": ref(carcam), "controlstext": {"ref": sentence, "component": "LocalizedText"}}])
    roadusers.guide_scene(sc, ui, canvas, guide, carcam)  # its close button, demo cameras and buses
    # The sign preview of each side: the sign the car's forward ray meets next.
    previews = [sc.add("SignAhead" + s, canvas.id, layer="UI", active=False,
                       components=[top_rect(40, 450, 180, 180, False), {"type": "Image"}])
                for s in ("Left", "Right")]
    for car in cars:
        sc.obj(car).setdefault("objects", {})["SignEye"] = {"components": [{
            "type": "camerarender", "signs": PREVIEW_SIGNS, "warningimage": ref(previews[0]),
            "warningimage2": ref(previews[1])}]}

    # The result screen's banner, found by the manager at creation.
    sc.add("ResultBanner", components=[{"type": "RectangleBannerAd_aa"}])

    if lesson_props is not None:
        sc.obj(lesson_props)["components"][0]["leveobject"][0] = ref(canvas.at(HUD["firstDrive"]))

    fields.update({field: ref(canvas.at(path)) for field, path in HUD["managerFields"].items()})
    fields.update({field: refs(canvas.at(p) for p in paths) for field, paths in HUD["managerLists"].items()})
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
        "pauseobjective": TABLES.objectives,
        "lessontable": TABLES.plans,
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

    roadmaker.town(sc, roads)  # the streets that join the roads into one town
    scenery.town(sc)  # the town around the roads, appended at the end
    return sc


def write_routes(path):
    """The autopilot's routes of every lesson, both sides (content/routes/lessons.json)."""
    lessons = []
    for index in sorted(SCENE_MAP.lessons_of):
        for n, sides in sorted(build_scene(index).routes.items()):
            lessons.append({"lesson": n, "left": sides["left"], "right": sides["right"]})
    return scenegen.write_routes(path, "lessons", lessons)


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
