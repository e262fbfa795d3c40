#!/usr/bin/env python3
"""Writes the menu scene (content/scenes/scene1.json) from content/garage/cars.json.

What the player meets, by object path:
  - `Main Camera`: the menu camera with `MenuManager`, orbiting the showroom
    car (`Showroom/Turntable`); `Showroom/Turntable/Cars/Car00..Car20` are the
    garage's cars, instances of the car template, inactive (the car screen
    switches on the one on show);
  - `Canvas/Menu` (its image the menu background, its first child `Buttons`):
    Play, Garage, Options, Controls, DailyReward, Privacy, Quit; the progress
    of the three modes and the score label;
  - `Canvas/Coins`: the balance; `Canvas/Modes`: the four mode buttons
    (`unlockmodes` opens the parking and free-driving ones by progress) and
    the traffic-side buttons;
  - `Canvas/Garage` (driven by `carselection` on `CarSelection`): browse, buy, rewarded unlock and coins,
    the stat bars, the tuning panel, the entry buttons of the later screens
    (their panels empty), and `Select`, whose child for the way in shows:
    `ForLessons` opens the lesson list, `ForClassic` and `ForOneTap` their
    lists, `ForFree` starts free driving, `ForGarage` only chooses the car;
  - `Canvas/LevelSelection` (`Levelselection`) with `Lessons`, `Classic` and
    `OneTap`, each hidden until its mode chose a car;
  - `Canvas/Controls` (the control screen), `Canvas/Options` (`options`),
    `Canvas/DailyReward` (`DailyRewardCheck`; the panel with its seven days),
    `Canvas/PrivacyPolicy` (the first-run privacy step), `Canvas/QuitDialog`,
    `Canvas/NoVideo` (the no-video panel), `Canvas/LoadingScreen` last.

The garage's look screens are tools/garage_screens.py, the livery painter
tools/livery_screen.py, and the level lists, the control screen, the options,
the daily reward and the dialogs tools/menu_screens.py.

The scene of each lesson (`Levelselection`'s `lessonscenes`) and free
driving's scene (`MenuManager`'s `freedrivingscene`) come from the scene map,
content/lessons/scenemap.json.

Python 3 standard library only. Usage: tools/gen_menu_scene.py. Every build
runs it (through tools/gen_content.py); its file is not kept in the repository.
"""

import json
import os
import sys

import garage_screens
import livery_screen
import menu_screens
import parkingtable
import scenemap
from scenegen import ROOT, Scene, recipes, ref, scenes_dir, write
from scenegen.ui import LABEL_SIZE, SCREEN, Ui, on, show

CARS = os.path.join(ROOT, "content", "garage", "cars.json")
LOOKS = os.path.join(ROOT, "content", "garage", "looks.json")
LIVERY = os.path.join(ROOT, "content", "garage", "livery.json")

with open(os.path.join(ROOT, "content", "lessons", "lessons.json"), encoding="utf-8") as _f:
    LESSONS = len(json.load(_f)["lessons"])  # one button per lesson of the lesson table
PARKING = parkingtable.load(ROOT)  # content/parking/levels.json: the parking levels
CLASSIC = PARKING.classic_count
ONE_TAP = PARKING.onetap_count
SCENE_MAP = scenemap.load(ROOT, LESSONS)


def build_car(sc, parent, car):
    """A garage car: an instance of the car template (content/templates/Car.json,
    the car every level scene drives) held still on the stand, and the
    sticker collider the livery painter's ray hits (hidden, beside it)."""
    rear, front = sc.reserve(), sc.reserve()
    oid = recipes.car(sc, "Car", car["name"], parent, [0, 0, 0],
                      components=[{"type": "Rigidbody", "isKinematic": True}],
                      ids={"PlateRear/Text": rear, "PlateFront/Text": front})
    # The body's own triangles and texture layout, where the car stands: a touch
    # finds its place in the livery. It stands beside the car on the stand, not
    # under the car's body, so it is hit as its triangles.
    sticker = sc.add(car["name"] + "Sticker", parent, active=False, position=[0, recipes.RIDE_HEIGHT, 0],
                     components=[{"type": "MeshCollider", "mesh": "CarBody", "isTrigger": True},
                                 livery_screen.cursor_script()])
    return oid, sticker, rear, front


# The tuning panel [x, y, w, h] and the y of its three slider rows.
TUNING = [470, 270, 790, 530]
TUNING_ROWS = (610, 510, 410)
STAT_ROW = 60  # a stat's row: its name at a size read across the room, its bar beside it


def stat_panel(ui, name, parent, x, y):
    """Three stat bars; bar k is child k, its frame child 0, the fill its child 0."""
    pid = ui.panel(name, parent, [x, y, 420, 3 * STAT_ROW], raycast=False)
    for k, label in enumerate(("Speed", "Handling", "Braking")):
        row = [x, y + (2 - k) * STAT_ROW, 420, STAT_ROW - 6]
        bar = ui.panel(label, pid, row, raycast=False)
        frame = ui.panel("Frame", bar, [x + 196, row[1] + 7, 224, 40], "bar_frame", raycast=False)
        ui.widget("Fill", frame, [x + 196, row[1] + 7, 224, 40],
                  [{"type": "Image", "sprite": "bar_fill", "fillAmount": 0}], raycast=False)
        ui.text("Name", bar, [x, row[1], 190, row[3]], label, size=34)
    return pid


def build():
    with open(CARS, encoding="utf-8") as f:
        garage = json.load(f)
    cars_data = garage["cars"]
    with open(LOOKS, encoding="utf-8") as f:
        looks = json.load(f)
    tuning = garage["tuning"]
    assert len(cars_data) == 21, "the garage has 21 cars"

    sc = Scene("menu")
    ui = Ui(sc)
    # The camera looks down a little at the stand, so the car on show stands in
    # the screen's middle above the garage's buttons; the painter's view 1 is
    # this place (content/garage/livery.json), where the painter hands it back.
    with open(LIVERY, encoding="utf-8") as f:
        home = json.load(f)["views"][1]
    camera = sc.add("Main Camera", tag="MainCamera", position=home["position"], rotation=home["rotation"],
                    components=[{"type": "Camera"}])

    # ---- the showroom
    showroom = sc.add("Showroom")
    # The stand turns the car on show; a light circles it.
    turntable = sc.add("Turntable", showroom, position=[0, 0, 0], components=[{"type": "GRCamRotate"}])
    sc.add("Spotlight", showroom, position=[4, 3, 0], components=[{"type": "showcasecam", "rotationPoint": ref(turntable)}])
    cars_root = sc.add("Cars", turntable)
    # The stand's floor, which the car's wheels stand on whatever its suspension.
    sc.add("Floor", showroom, position=[0, -0.05, 0], components=[{"type": "BoxCollider", "size": [8, 0.1, 8]}])
    built = [build_car(sc, cars_root, c) for c in cars_data]
    car_ids = [c[0] for c in built]
    stickers = [c[1] for c in built]
    rear_plates = [c[2] for c in built]
    front_plates = [c[3] for c in built]

    # The car screen's component runs from the menu's start (first-run coins,
    # the privacy step, rewarded grants), whether or not the garage shows.
    car_screen = sc.add("CarSelection")

    canvas = sc.add("Canvas", layer="UI", components=[
        {"type": "Canvas"}, {"type": "UiRect", "rect": [0, 0, *SCREEN], "raycastTarget": False}])

    # ---- the main menu
    menu = ui.panel("Menu", canvas, [0, 0, *SCREEN], "menu_background")
    menu_buttons = ui.panel("Buttons", menu, [660, 200, 600, 600], raycast=False)
    title = ui.text("Title", menu_buttons, [660, 820, 600, 100], "Driving School")
    sc.component(title, {"type": "checkarabiclang"})
    # The buttons stand at the right: the car on show stays in sight.
    play = ui.button("Play", menu_buttons, [1420, 680, 400, 90], "Play")
    garage_btn = ui.button("Garage", menu_buttons, [1420, 570, 400, 90], "Garage")
    options_btn = ui.button("Options", menu_buttons, [1420, 460, 400, 90], "Options")
    controls_btn = ui.button("Controls", menu_buttons, [1420, 350, 400, 90], "Controls")
    daily_btn = ui.button("DailyReward", menu_buttons, [1420, 240, 400, 90], "Daily reward")
    privacy_btn = ui.button("Privacy", menu_buttons, [1500, 40, 380, 70], "Privacy policy")
    quit_btn = ui.button("Quit", menu_buttons, [40, 40, 200, 70], "Quit")
    progress = ui.panel("Progress", menu, [40, 720, 560, 280], raycast=False)
    prog = {}
    for i, (name, label) in enumerate((("Lessons", "Lessons"), ("Classic", "Classic parking"),
                                       ("OneTap", "One-tap parking"))):
        y = 920 - 90 * i
        ui.text(name + "Title", progress, [40, y, 260, 60], label)
        prog[name + "Text"] = ui.text(name + "Text", progress, [300, y, 120, 60], "0")
        prog[name + "Bar"] = ui.widget(name + "Bar", progress, [420, y + 10, 180, 40],
                                   [{"type": "Image", "sprite": "progress_bar", "fillAmount": 0}], raycast=False)
    # Top right: the coins on every screen, the score on the menu, each after its name.
    ui.text("ScoreLabel", menu, [1400, 950, 200, 60], "Score")
    score = ui.text("Score", menu, [1600, 950, 300, 60], "0")
    ui.text("CoinsLabel", canvas, [1400, 1010, 200, 60], "Coins")
    coins = ui.text("Coins", canvas, [1600, 1010, 300, 60], "0")

    # ---- the mode buttons
    modes = ui.panel("Modes", canvas, [0, 0, *SCREEN], "panel_background", active=False)
    ui.text("Title", modes, [660, 900, 600, 100], "Choose a mode")
    lessons_mode = ui.button("Lessons", modes, [110, 560, 400, 120], "Driving lessons")
    # After ten lessons the lessons button wears a highlight.
    shiner = ui.widget("Highlight", lessons_mode, [110, 560, 400, 120], [{"type": "activeshiner"}], raycast=False)
    ui.widget("Glow", shiner, [100, 550, 420, 140], [{"type": "Image", "sprite": "day_highlight"}], active=False,
              raycast=False)
    classic_mode = ui.button("ClassicParking", modes, [560, 560, 400, 120], "Classic parking", interactable=False)
    onetap_mode = ui.button("OneTapParking", modes, [1010, 560, 400, 120], "One-tap parking", interactable=False)
    free_mode = ui.button("FreeDriving", modes, [1460, 560, 400, 120], "Free driving", interactable=False)
    ui.text("TrafficTitle", modes, [560, 380, 800, 60], "Traffic side")
    left_traffic = ui.button("LeftHandTraffic", modes, [560, 280, 380, 80], "Left-hand traffic")
    right_traffic = ui.button("RightHandTraffic", modes, [980, 280, 380, 80], "Right-hand traffic")
    modes_back = ui.button("Back", modes, [40, 40, 200, 70], "Back")
    sc.component(modes, {"type": "unlockmodes", "parkingmode": ref(classic_mode), "newparkingmode": ref(onetap_mode),
                         "freemode": ref(free_mode)})

    # ---- the garage
    gar = ui.panel("Garage", canvas, [0, 0, *SCREEN], None, active=False)
    ui.text("Title", gar, [660, 980, 600, 80], "Garage")
    prev_btn = ui.button("Prev", gar, [40, 360, 120, 120], "<")
    next_btn = ui.button("Next", gar, [1760, 360, 120, 120], ">")
    price_panel = ui.panel("PricePanel", gar, [760, 260, 400, 70], "price_tag", active=False)
    price_text = ui.text("Price", price_panel, [760, 260, 400, 70], "")
    buy = ui.button("Buy", gar, [760, 160, 400, 90], None, active=False)
    ui.widget("Label", buy, [760, 160, 400, 90], [{"type": "Text", "text": "Buy", "fontSize": LABEL_SIZE, "enabled": False}],
              raycast=False)
    locked = ui.panel("Locked", gar, [1170, 260, 200, 70], "lock", raycast=False)
    ui.text("Label", locked, [1170, 260, 200, 70], "Locked")
    video = ui.button("UnlockByVideo", gar, [1170, 160, 400, 90], "Watch a video to unlock", active=False)
    coin_video = ui.button("CoinsByVideo", gar, [1500, 880, 380, 70], "+200 coins: watch a video")
    select = ui.panel("Select", gar, [760, 160, 400, 90], raycast=False)
    select_for = {}
    for name in ("ForLessons", "ForClassic", "ForOneTap", "ForFree", "ForGarage"):
        select_for[name] = ui.button(name, select, [760, 160, 400, 90], "Select", active=name == "ForGarage")
    stats = stat_panel(ui, "Stats", gar, 40, 530)
    stats_cars = stat_panel(ui, "StatsCars", gar, 1460, 530)
    tuning_btn = ui.button("TuningButton", gar, [40, 200, 260, 80], "Tuning")
    entries = {}
    for i, (name, label) in enumerate((("Paint", "Paint"), ("Skins", "Skins"), ("Livery", "Livery"),
                                       ("Plates", "Plates"), ("Engines", "Engines"), ("Horns", "Horns"))):
        entries[name] = ui.button(name + "Button", gar, [320 + 210 * i, 40, 200, 70], label)
    garage_back = ui.button("Back", gar, [40, 40, 200, 70], "Back")

    # The tuning panel: suspension and camber of the car on show.
    # It stands left of the upgrade offer (x from 1280), which shows beside it.
    tune = ui.panel("Tuning", gar, TUNING[:4], "panel_background", active=False)
    tx = TUNING[0]
    ui.text("Title", tune, [tx, 710, TUNING[2], 70], "Tuning")
    susp = tuning["suspension"]
    camber = tuning["camber"]
    sliders = {}
    for i, (name, label, rng) in enumerate((("Suspension", "Suspension", susp), ("FrontCamber", "Front camber", camber),
                                            ("BackCamber", "Rear camber", camber))):
        y = TUNING_ROWS[i]
        ui.text(name + "Label", tune, [tx + 30, y, 300, 60], label)
        sliders[name] = ui.widget(name, tune, [tx + 350, y, 400, 60],
                              [{"type": "Image", "sprite": "slider"},
                               {"type": "Slider", "min": rng["min"], "max": rng["max"], "value": rng["value"]}])
    tuning_back = ui.button("Back", tune, [tx + 30, 295, 200, 70], "Back")

    # Every way into the garage shows the car on show with its own stat bars and widgets.
    cs_early = lambda method, arg=None: on(car_screen, "carselection", method, arg)
    refresh = (cs_early("updatecars"), cs_early("statsfunc"))

    # The look screens (tools/garage_screens.py) and the livery painter (tools/livery_screen.py).
    looks_built = garage_screens.build(sc, ui, gar, looks, cars_data, car_ids, rear_plates, front_plates, turntable,
                                       tune, refresh, sc.late("NotMoney"))
    later_backs = {}
    # The painter shows the car it paints: its panel has no backing.
    livery = ui.panel("Livery", gar, [0, 0, *SCREEN], None, active=False)
    painter, painter_in, painter_back = livery_screen.build(
        sc, ui, livery, [c["name"] for c in cars_data], camera, camera, looks_built["paint"],
        next(o["id"] for o in sc.objects if any(c.get("type") == "textureController" for c in o.get("components", []))))
    later_backs["Livery"] = painter_back
    ui.wire(entries["Livery"], show(livery), *painter_in)
    for name, (pid, opening) in looks_built["panels"].items():
        # A look screen dresses the car chosen for play: it is the one on show.
        ui.wire(entries[name], cs_early("BackFunc"), *refresh, show(select, False), show(pid), *opening)

    not_money = ui.dialog("NotMoney", gar, [560, 340, 800, 400])
    sc.name_id("NotMoney", not_money)
    ui.text("Message", not_money, [560, 560, 800, 100], "Not enough coins")
    ui.button("Ok", not_money, [860, 380, 200, 80], "OK", [show(not_money, False)])

    # The painter has the screen to itself: the garage's own widgets step aside
    # while it shows and come back with the car's state when it closes.
    livery_pid = sc._by_id[painter]["parent"]
    garage_own = [o for o in sc.objects if o.get("parent") == gar and o["id"] != livery_pid]
    # The stand holds still while the player paints.
    ui.wire(entries["Livery"], show(menu, False), on(turntable, "GRCamRotate", "setEnabled", False),
            *[show(o["id"], False) for o in garage_own])
    ui.wire(painter_back, show(menu), on(turntable, "GRCamRotate", "setEnabled", True),
            *[show(o["id"]) for o in garage_own if o.get("active", True)])

    # ---- the level lists, the control screen, the options, the daily reward and the dialogs
    levels = menu_screens.level_lists(ui, canvas, LESSONS, CLASSIC, ONE_TAP)
    selection, lessons, classic, one_tap = levels["selection"], levels["lessons"], levels["classic"], levels["one_tap"]
    controls = menu_screens.controls_screen(sc, ui, canvas, camera)
    layouts, style_panels = controls["layouts"], controls["styles"]
    opt = menu_screens.options_screen(sc, ui, canvas)
    opt_screen = opt["screen"]
    daily_panel = menu_screens.daily_reward(sc, ui, canvas)
    dlg = menu_screens.dialogs(sc, ui, canvas, opt_screen)

    # ---- the components and the flows between the panels
    sc.component(selection, {
        "type": "Levelselection",
        "array": [ref(i) for i in levels["array"]],
        "parkinglevels": [ref(i) for i in levels["parking"]],
        "parkinglevels_steering": [ref(i) for i in levels["steering"]],
        "loadingscreen": ref(dlg["loading"]),
        "lessonscenes": SCENE_MAP.scene_of,
    })
    sc.component(camera, {
        "type": "MenuManager", "vehicleRoot": ref(turntable), "x": 0.1, "freedrivingscene": SCENE_MAP.free_scene,
        "lefthandtoggle": ref(layouts["LeftHandDrive"]), "righthnadtoggle": ref(layouts["RightHandDrive"]),
        "lefthandobject": ref(style_panels["LeftHandDriveStyles"]),
        "righthandobject": ref(style_panels["RightHandDriveStyles"]),
        "levelnumber_text": ref(prog["LessonsText"]), "parkinglevelnumber_text": ref(prog["ClassicText"]),
        "parkinglevelsteeringnumber_text": ref(prog["OneTapText"]),
        "levels": ref(prog["LessonsBar"]), "parkinglevels_progress": ref(prog["ClassicBar"]),
        "parkinglevels_steeringProgess": ref(prog["OneTapBar"]), "scoretext": ref(score),
        "menuobj": ref(menu_buttons), "quitdialog": ref(dlg["quit"]), "VideoAdNotAvailbleMsg": ref(dlg["no_video"]),
        "rewardbtn": [ref(video)], "buybtn": [ref(buy)], "pricetag": [ref(price_panel)],
    })
    sc.component(car_screen, {
        "type": "carselection",
        "Cars": [ref(c) for c in car_ids],
        "vehicleSetting": [{"vehicle": ref(car_ids[i]), "price": c["price"], "statsvalue": c["stats"]}
                           for i, c in enumerate(cars_data)],
        "FrontCamber": tuning["FrontCamber"], "BackCamber": tuning["BackCamber"],
        "Frontsuspension": tuning["Frontsuspension"],
        "CarPrice": ref(price_text), "carpriceObj": ref(price_panel), "Buy": ref(buy), "Select": ref(select),
        "rewadedvideobtn": ref(video), "Locked": ref(locked), "NotMoney": ref(not_money), "MoneyText": ref(coins),
        "stats": ref(stats), "stats_cars": ref(stats_cars), "slidersusp": ref(sliders["Suspension"]),
        "permissiondailog": ref(dlg["permission"]), "Privacypolicepanel": ref(dlg["privacy"]),
        "gametutorialpanel": ref(dlg["game_tutorial"]), "menu": ref(menu), "levelselection": ref(lessons),
        "mesh_for_sticker": [ref(s) for s in stickers],
        "carcolormanage": {"ref": looks_built["paint"], "component": "paintcontroller"},
        "painter": {"ref": painter, "component": "TexturePainter"},
    })
    cs = lambda method, arg=None: on(car_screen, "carselection", method, arg)
    mm = lambda method, arg=None: on(camera, "MenuManager", method, arg)

    # The sliders of the tuning panel pass their value.
    for name, method in (("Suspension", "suspension"), ("FrontCamber", "SetFrontCamber"),
                         ("BackCamber", "SetBackCamber")):
        for comp in sc.components(sliders[name]):
            if comp["type"] == "Slider":
                comp["onValueChanged"] = [on(car_screen, "carselection", method, dynamic=True)]
    for comp in sc.components(opt["volume"]):
        if comp["type"] == "Slider":
            comp["onValueChanged"] = [on(opt_screen, "options", "ChangeVolume", dynamic=True)]

    def choose_select(which):
        return [show(select_for[n], n == which) for n in select_for]

    # Main menu.
    ui.wire(play, cs("garagebtn", False), show(menu_buttons, False), show(modes))
    ui.wire(garage_btn, cs("garagebtn", True), *choose_select("ForGarage"), show(menu_buttons, False), show(gar),
            *refresh)
    ui.wire(options_btn, show(opt["panel"]), on(opt_screen, "options", "display"))
    ui.wire(controls_btn, show(controls["panel"]))
    ui.wire(daily_btn, show(daily_panel))
    ui.wire(privacy_btn, mm("privacypolicey"))
    ui.wire(dlg["privacy_read"], mm("privacypolicey"))
    ui.wire(quit_btn, mm("next", ref(dlg["quit"])))
    ui.wire(dlg["quit_yes"], mm("Quit_YesBtn"))

    # Modes: each sets the mode flags, then the car is chosen in the garage.
    for bid, method, which in ((lessons_mode, "driving", "ForLessons"), (classic_mode, "parking", "ForClassic"),
                               (onetap_mode, "parikingnewmode", "ForOneTap"), (free_mode, "freemode", "ForFree")):
        ui.wire(bid, cs(method), *choose_select(which), show(modes, False), show(gar), *refresh)
    ui.wire(left_traffic, cs("driving_select", "pakistan"))
    ui.wire(right_traffic, cs("driving_select", "american"))
    ui.wire(modes_back, cs("menu_home"), show(modes, False), show(menu_buttons))

    # Garage.
    ui.wire(prev_btn, cs("prev"))
    ui.wire(next_btn, cs("next"))
    ui.wire(buy, cs("BuyFunc"))
    ui.wire(video, cs("unlockcars"))
    ui.wire(coin_video, cs("givecoins"))
    ui.wire(select_for["ForLessons"], cs("selectcar"), show(gar, False))
    ui.wire(select_for["ForClassic"], cs("selectcar"), show(gar, False), show(classic))
    ui.wire(select_for["ForOneTap"], cs("selectcar"), show(gar, False), show(one_tap))
    ui.wire(select_for["ForFree"], cs("selectcar"), mm("loadfreemode"))
    ui.wire(select_for["ForGarage"], cs("selectcar"))
    ui.wire(tuning_btn, show(tune))
    # The livery painter's way in readies the chosen car for its ray, the way out undoes it.
    ui.wire(entries["Livery"], cs("meshcolliderforstrickerdetection"), cs("showpermissionpanel"))
    ui.wire(later_backs["Livery"], cs("meshcolliderforstrickerback"))
    ui.wire(dlg["permission_ok"], cs("show"))
    ui.wire(tuning_back, cs("backupgrade"), show(tune, False), show(looks_built["offer"], False), *refresh)
    ui.wire(later_backs["Livery"], *refresh)
    ui.wire(garage_back, cs("BackFunc"), cs("menu_home"), mm("back"), show(gar, False), show(menu_buttons))
    for lst, back in zip((lessons, classic, one_tap), levels["backs"]):
        ui.wire(back, cs("menu_home"), show(lst, False), show(menu_buttons))

    ui.finish()
    return sc


def main(argv):
    sc = build()
    out = write(sc, os.path.join(scenes_dir(argv), "scene1.json"))
    print("wrote", os.path.relpath(out, ROOT), "with", len(sc.objects), "objects")


if __name__ == "__main__":
    main(sys.argv[1:])
