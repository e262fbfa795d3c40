"""The garage's look screens of the menu scene, written from content/garage/looks.json
(tools/gen_menu_scene.py calls `build`).

Each screen is a panel of `Canvas/Garage` that leaves the car on show in sight:
a column of items on the left, the item's price and buttons on the right and
a strip along the bottom with the way back. Its component stands on an object
of its own outside the canvas (it restores the looks at the menu's start,
whether or not its panel shows):

  - `PaintShop` (`paintcontroller`), panel `Paint`: `Palette/Colour0..34`,
    `Factory/Colour0..n`;
  - `SkinShop` (`textureController`), panel `Skins`: tabs `SkinsTab` and
    `FlagsTab`, `SkinList/Skin0..53` and `Plain`, `FlagList/Flag0..20` and `NoFlag`;
  - `PlateShop` (`platecontroller`, `TextController`), panel `Plates`:
    `Designs/Plate0..23`, the text field `PlateText` with `Done`, and the
    close-up camera `Showroom/Turntable/PlateCamera`;
  - `UpgradeShop` (`upgradestore`), panels `Engines` (`EngineCards/Set1/Engine0..3`,
    `Set2/Engine4..7`) and `Horns` (`HornCards/Horn1..14`), sharing the offer
    panel `UpgradeOffer`; the tuning panel's `CamberLock` and `SuspensionLock`
    cover its sliders until the panel is bought;
  - `LookTextures`: every skin, flag and plate picture, drawn in code.
"""

from scenegen import ref
from scenegen.ui import LABEL_SIZE, SCREEN, grid, on, show

LEFT = [0, 150, 640, 930]
RIGHT = [1280, 150, 640, 800]  # the coins and the score stay in sight above it
BOTTOM = [0, 0, SCREEN[0], 150]


def skin_name(k):
    return "skin%02d" % k


def flag_name(k):
    return "flag%02d" % k


def plate_name(k):
    return "plate%02d" % k


def frame(ui, name, parent, title):
    """A look screen's panel: the backings around the car and its title."""
    pid = ui.widget(name, parent, [0, 0, *SCREEN], active=False, raycast=False)
    for part, rect in (("Left", LEFT), ("Right", RIGHT), ("Bottom", BOTTOM)):
        ui.widget(part + "Backing", pid, rect, [{"type": "Image", "sprite": "panel_background"}])
    ui.text("Title", pid, [40, 980, 560, 80], title)
    return pid


def offer_widgets(ui, parent, x=1320, with_second_video=False):
    """Price panel, Buy (its label first), the video button(s), Select, the lock
    label and the bought panel (its image at child 0 / child 1 / child 0)."""
    w = {}
    w["price_panel"] = ui.panel("PricePanel", parent, [x, 800, 280, 70], "price_tag", active=False)
    w["price"] = ui.text("Price", w["price_panel"], [x, 800, 280, 70], "")
    w["buy"] = ui.button("Buy", parent, [x, 690, 280, 90], None, active=False)
    ui.widget("Label", w["buy"], [x, 690, 280, 90], [{"type": "Text", "text": "Buy", "fontSize": LABEL_SIZE, "enabled": False}],
              raycast=False)
    w["locked"] = ui.panel("Locked", parent, [x + 300, 800, 200, 70], "lock", raycast=False, active=False)
    ui.text("Label", w["locked"], [x + 300, 800, 200, 70], "Locked")
    w["video"] = ui.button("UnlockByVideo", parent, [x, 580, 560, 90], "Watch a video to unlock", active=False)
    if with_second_video:
        w["video2"] = ui.button("FlagByVideo", parent, [x, 580, 560, 90], "Watch a video for this flag", active=False)
    w["select"] = ui.panel("Select", parent, [x + 300, 690, 260, 90], None, active=False, raycast=False)
    bought = ui.panel("Bought", parent, [x, 380, 560, 180], "panel_background", active=False)
    inner = ui.widget("Content", bought, [x, 380, 560, 180], raycast=False)
    ui.text("Message", inner, [x, 480, 560, 70], "Yours now!")
    holder = ui.widget("Picture", inner, [x + 220, 390, 120, 80], raycast=False)
    ui.widget("Image", holder, [x + 220, 390, 120, 80], [{"type": "Image"}], raycast=False)
    ui.button("Ok", bought, [x + 400, 390, 140, 70], "OK", [show(bought, False)])
    w["bought"] = bought
    w["status"] = ui.text("Status", parent, [x, 320, 560, 50], "", active=False)
    return w


def child_rect(sc, parent, name):
    """The rectangle of the child `name` of `parent`."""
    for o in sc.objects:
        if o.get("parent") == parent and o["name"] == name:
            return next(c["rect"] for c in o["components"] if c["type"] == "UiRect")
    raise KeyError("%s has no child %r" % (sc.obj(parent)["name"], name))


def tuning_lock(ui, sc, tuning, name, sliders, margin=8):
    """A padlock plate over the tuning sliders named, which opens the offer."""
    rects = [child_rect(sc, tuning, s) for s in sliders]
    x0 = min(r[0] for r in rects) - margin
    y0 = min(r[1] for r in rects) - margin
    x1 = max(r[0] + r[2] for r in rects) + margin
    y1 = max(r[1] + r[3] for r in rects) + margin
    rect = [x0, y0, x1 - x0, y1 - y0]
    bid = ui.button(name, tuning, rect, None, sprite="panel_background", active=False)
    icon = 56
    ui.widget("Padlock", bid, [x0 + 16, y0 + (rect[3] - icon) // 2, icon, icon], [{"type": "Image", "sprite": "lock"}],
              raycast=False)
    ui.text("Label", bid, [x0 + 24 + icon, y0, rect[2] - 40 - icon, rect[3]], "Unlock in the shop", size=34)
    return bid


def offer_fields(w, price_panel_field="paintpriceObj"):
    return {"CarPrice": ref(w["price"]), price_panel_field: ref(w["price_panel"]), "Buy": ref(w["buy"]),
            "reward_btn": ref(w["video"]), "Select": ref(w["select"]), "Locked": ref(w["locked"]),
            "rewardpenl": ref(w["bought"])}


def textures(looks):
    entries = []
    for k, s in enumerate(looks["skins"]):
        entries.append({"name": skin_name(k), "pattern": s["pattern"], "colors": s["colors"]})
    for k, f in enumerate(looks["flags"]):
        entries.append({"name": flag_name(k), "pattern": f["pattern"], "colors": f["colors"]})
    entries.append({"name": "flag_own", "pattern": "disc", "colors": ["#1f4fbf", "#f2f2f2", "#f2bf1a"]})
    for k, p in enumerate(looks["plates"]):
        entries.append({"name": plate_name(k), "pattern": "plate", "colors": [p["background"], p["border"]]})
    entries.append({"name": "plate_own", "pattern": "plate", "colors": ["#f2f2f2", "#1a1a1a"]})
    return entries


def build(sc, ui, gar, looks, cars, car_ids, rear_ids, front_ids, turntable, tuning, refresh, not_money):
    """Adds the screens; returns {"paint": id, "entries": {name: (open bindings, back bindings)}}."""
    n_cars = len(cars)
    sc.add("LookTextures", components=[{"type": "LookTextures", "textures": textures(looks)}])
    body = ["Car/" + c["name"] for c in cars]
    flagmat = ["Flag/" + c["name"] for c in cars]
    platemat = ["Plate/" + c["name"] for c in cars]

    # ---- paint
    paint_obj = sc.add("PaintShop", components=[{"type": "AudioSource", "playOnAwake": False}])
    skin_obj = sc.add("SkinShop", components=[{"type": "AudioSource", "playOnAwake": False}])
    paint = frame(ui, "Paint", gar, "Paint")
    pw = offer_widgets(ui, paint)
    palette = ui.widget("Palette", paint, [40, 420, 560, 480], raycast=False)
    ui.text("Heading", paint, [40, 900, 560, 60], "Paint colours")
    pp = lambda method, arg=None: on(paint_obj, "paintcontroller", method, arg)
    for k, c in enumerate(looks["palette"]):
        bid = ui.button("Colour%d" % k, palette, grid([40, 420, 560, 480], k, 7, 80, 70), None, sprite=None)
        sc.components(bid)[-1]["color"] = c["color"]
        ui.wire(bid, pp("ActiveCurrentColor", k))
    ui.text("FactoryHeading", paint, [1320, 290, 560, 50], "Factory colours (free)")
    factory = ui.widget("Factory", paint, [1320, 190, 560, 90], raycast=False)
    for i in range(len(looks["factory"][0])):
        bid = ui.button("Colour%d" % i, factory, [1320 + 100 * i, 190, 90, 90], str(i + 1))
        ui.wire(bid, pp("activedefaultcolor", i))
    sc.component(paint_obj, {
        "type": "paintcontroller",
        "color": [c["color"] for c in looks["palette"]], "price": [c["price"] for c in looks["palette"]],
        "vehicleSetting": [{"vehicle": ref(car_ids[n]), "color_car1": looks["factory"][n], "bodymat": body[n]}
                           for n in range(n_cars)],
        "texturescript": {"ref": skin_obj, "component": "textureController"},
        "NotMoney": not_money, "checkprefebvalue": ref(pw["status"]), **offer_fields(pw)})
    ui.wire(pw["buy"], pp("BuyFunc"))
    ui.wire(pw["video"], pp("unlockpaint"))
    paint_back = ui.button("Back", paint, [40, 40, 200, 70], "Back", [pp("back"), show(paint, False), *refresh])

    # ---- skins and flags
    skins = frame(ui, "Skins", gar, "Skins and flags")
    sw = offer_widgets(ui, skins, with_second_video=True)
    st = lambda method, arg=None: on(skin_obj, "textureController", method, arg)
    skin_list = ui.widget("SkinList", skins, [40, 420, 576, 480], raycast=False)
    flag_list = ui.widget("FlagList", skins, [40, 420, 576, 480], raycast=False, active=False)
    skins_tab = ui.button("SkinsTab", skins, [40, 900, 270, 60], "Skins")
    flags_tab = ui.button("FlagsTab", skins, [330, 900, 270, 60], "Flags")
    ui.wire(skins_tab, st("setboolvalue", False), show(skin_list), show(flag_list, False), st("back"))
    ui.wire(flags_tab, st("setboolvalue", True), show(skin_list, False), show(flag_list), st("back"))
    for k in range(len(looks["skins"])):
        bid = ui.button("Skin%d" % k, skin_list, grid([40, 440, 576, 440], k, 9, 64, 58), None, sprite=skin_name(k))
        ui.wire(bid, st("spriteget", ref(bid)), st("ActiveCurrentColor", k))
    plain = ui.button("Plain", skin_list, [40, 360, 270, 60], "Plain body")
    ui.wire(plain, st("nulltexture", 0))
    for k in range(len(looks["flags"])):
        bid = ui.button("Flag%d" % k, flag_list, grid([40, 480, 560, 400], k, 7, 80, 70), None, sprite=flag_name(k))
        ui.wire(bid, st("spriteget", ref(bid)), st("Activeflag", k))
    no_flag = ui.button("NoFlag", flag_list, [40, 360, 270, 60], "School flag")
    ui.wire(no_flag, st("nullflag"))
    fields = offer_fields(sw)
    fields["reward_btn_2"] = ref(sw["video2"])
    sc.component(skin_obj, {
        "type": "textureController",
        "texturecar": [skin_name(k) for k in range(len(looks["skins"]))], "color": looks["tints"],
        "flagstexture": [flag_name(k) for k in range(len(looks["flags"]))],
        "price": [s["price"] for s in looks["skins"]], "flagprice": [f["price"] for f in looks["flags"]],
        "vehicleSetting": [{"vehicle": ref(car_ids[n]), "Texture_car1": [""], "flag": ["flag_own"],
                            "bodymat": body[n], "flagmat": flagmat[n]} for n in range(n_cars)],
        "paintscript": {"ref": paint_obj, "component": "paintcontroller"},
        "NotMoney": not_money, "checkprefebvalue": ref(sw["status"]), **fields})
    ui.wire(sw["buy"], st("BuyFunc"))
    ui.wire(sw["video"], st("skinunlock"))
    ui.wire(sw["video2"], st("skinunlock"))
    skins_back = ui.button("Back", skins, [40, 40, 200, 70], "Back", [st("back"), show(skins, False), *refresh])

    # ---- plates
    plate_obj = sc.add("PlateShop", components=[{"type": "AudioSource", "playOnAwake": False}])
    plates = frame(ui, "Plates", gar, "Number plates")
    plw = offer_widgets(ui, plates)
    designs = ui.widget("Designs", plates, [40, 420, 560, 480], raycast=False)
    ui.text("Heading", plates, [40, 900, 560, 60], "Plate designs")
    pl = lambda method, arg=None: on(plate_obj, "platecontroller", method, arg)
    for k in range(len(looks["plates"])):
        rect = [40 + 140 * (k % 4), 820 - 64 * (k // 4), 128, 48]
        bid = ui.button("Plate%d" % k, designs, rect, None, sprite=plate_name(k))
        ui.wire(bid, pl("spriteget", ref(bid)), pl("ActiveCurrentColor", k))
    ui.text("TextLabel", plates, [40, 400, 560, 60], "Plate text")
    text_input = ui.widget("PlateText", plates, [40, 330, 400, 60],
                           [{"type": "Image", "sprite": "input"}, {"type": "InputField"}])
    done = ui.button("Done", plates, [460, 330, 140, 60], "Done")
    cam = sc.add("PlateCamera", turntable, position=[0, 0.9, -6.5], rotation=[5, 0, 0],
                 components=[{"type": "Camera", "fieldOfView": 30, "depth": 1, "enabled": False}])
    rear = [ref(i) for i in rear_ids]
    front = [ref(i) for i in front_ids]
    sc.component(plate_obj, {
        "type": "platecontroller",
        "textureplate": [plate_name(k) for k in range(len(looks["plates"]))],
        "price": [p["price"] for p in looks["plates"]],
        "vehicleSetting": [{"vehicle": ref(car_ids[n]), "Texture_car1": ["plate_own"], "bodymat": platemat[n]}
                           for n in range(n_cars)],
        "cam": {"ref": cam, "component": "Camera"}, "NotMoney": not_money, **offer_fields(plw)})
    sc.component(plate_obj, {"type": "TextController", "numberplates": rear, "frontplate": front,
                             "inputfield": ref(text_input), "input": {"ref": text_input, "component": "InputField"}})
    ui.wire(done, on(plate_obj, "TextController", "done"), show(text_input))
    ui.wire(plw["buy"], pl("BuyFunc"))
    ui.wire(plw["video"], pl("plateunlock"))
    plates_back = ui.button("Back", plates, [40, 40, 200, 70], "Back", [pl("back"), show(plates, False), *refresh])

    # ---- engines and horns: one shop, one offer panel
    up_obj = sc.add("UpgradeShop", components=[{"type": "AudioSource", "playOnAwake": False}])
    up = lambda method, arg=None: on(up_obj, "upgradestore", method, arg)
    engines = frame(ui, "Engines", gar, "Engines")
    cards = ui.widget("EngineCards", engines, [40, 420, 560, 480], raycast=False)
    sets = [ui.widget("Set1", cards, [40, 660, 560, 220], raycast=False),
            ui.widget("Set2", cards, [40, 420, 560, 220], raycast=False)]
    for k, e in enumerate(looks["engines"]):
        rect = [40 + 140 * (k % 4), 660 - 240 * (k // 4), 130, 200]
        bid = ui.button("Engine%d" % k, sets[k // 4], rect, None)
        ui.widget("Highlight", bid, [rect[0] - 4, rect[1] - 4, rect[2] + 8, rect[3] + 8],
                  [{"type": "Image", "sprite": "day_highlight"}], active=False, raycast=False)
        ui.text("Label", bid, rect, e["name"] + ("" if k == 0 else "\n%d" % e["price"]))
        ui.wire(bid, up("Enginenumber", k))
    choose = ui.button("UseEngine", engines, [40, 300, 300, 70], "Use this engine")
    ui.wire(choose, up("selectengine"))
    horns = frame(ui, "Horns", gar, "Horns")
    horn_cards = ui.widget("HornCards", horns, [40, 420, 560, 480], raycast=False)
    for h in range(1, len(looks["horns"])):
        rect = grid([40, 440, 560, 440], h - 1, 4, 140, 130)
        bid = ui.button("Horn%d" % h, horn_cards, rect, None)
        ui.text("Label", bid, rect, "Horn %d\n%d" % (h, looks["horns"][h]["price"]), size=30)
        ui.wire(bid, up("hornnumber", h))
    # Over both panels (and the tuning panel): the price and buttons of the card picked.
    offer = ui.widget("UpgradeOffer", gar, RIGHT, active=False, raycast=False)
    ui.widget("Backing", offer, RIGHT, [{"type": "Image", "sprite": "panel_background"}])
    uw = offer_widgets(ui, offer)
    # The tuning panel's sliders stay under a lock until their panel is bought:
    # each lock covers its sliders only, the names beside them stay in sight.
    camber_lock = tuning_lock(ui, sc, tuning, "CamberLock", ("FrontCamber", "BackCamber"))
    susp_lock = tuning_lock(ui, sc, tuning, "SuspensionLock", ("Suspension",))
    ui.wire(camber_lock, up("openCamberPanel", 0), show(offer))
    ui.wire(susp_lock, up("opensuspenion", 1), show(offer))
    sc.component(up_obj, {
        "type": "upgradestore",
        "price": [looks["panels"]["camber"], looks["panels"]["suspension"]],
        "EnginePrice": [e["price"] for e in looks["engines"]], "horanprice": [h["price"] for h in looks["horns"]],
        "CamberPanel": ref(tuning), "suspensionpanel": ref(tuning),
        "camberLock": ref(camber_lock), "suspensionLock": ref(susp_lock),
        "engineset1": ref(sets[0]), "engineset2": ref(sets[1]), "NotMoneyupgrade": not_money,
        **offer_fields(uw)})
    # The bought panel of the upgrades names what came: its first child's
    # children 1 engine, 2 horn, 3 camber, 4 suspension.
    ui.wire(uw["buy"], up("BuyFunc"))
    ui.wire(uw["video"], up("upgrade_unlock"))
    engines_back = ui.button("Back", engines, [40, 40, 200, 70], "Back",
                             [up("back"), show(engines, False), show(offer, False), *refresh])
    horns_back = ui.button("Back", horns, [40, 40, 200, 70], "Back",
                           [up("back"), show(horns, False), show(offer, False), *refresh])

    return {
        "paint": paint_obj, "offer": offer, "bought": uw["bought"],
        "panels": {"Paint": (paint, [pp("checktexture")]), "Skins": (skins, [st("checktexture")]),
                   "Plates": (plates, []),
                   "Engines": (engines, [up("setenginebool"), show(offer)]),
                   "Horns": (horns, [up("sethornbool"), show(offer)])},
        "rear_plates": rear, "front_plates": front,
    }
