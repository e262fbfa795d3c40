"""The livery painter's screen in the menu scene, written into the garage's
`Livery` panel by tools/gen_menu_scene.py.

What it holds, by path under `Canvas/Garage/Livery`:
  - `Painter` (`TexturePainter`, `TexturePainterUI`, `clearsticker`,
    `enablebuyfinger`) and under it the canvas rig far below the showroom:
    `Rig/CanvasCamera` (orthographic, half-height 0.5, drawing the canvas layer
    into the render texture "LiveryCanvas"), `Rig/Base`, `Rig/Stamps` and the
    two cursors;
  - `Tools`: the tool tabs (stickers, text, colour, size, mirror, save, load);
  - `Panels/Stickers` (pages of the catalogue, the shop's price, buy, video and
    use buttons), `Panels/Text`, `Panels/Colour`, `Panels/Size`, `Panels/Mirror`;
  - `Sides`: the five body sides (zone, cursor preset and camera view each),
    the view's slide along the car (`Nose`, `Mid`, `Tail`: `MoveCameraPivot`
    on `PaintViews`, the parent of the camera's views), the nudge arrows,
    Apply and Undo;
  - `SaveSlots`, `LoadSlots` (six slots each), `Processing`, `Message`,
    `NotMoney`, the walkthrough's hands and hints, and `Back`.

Every panel the finger may touch switches the painter's touch handling off
while it is under the finger (`PointerEvents`: `CanMoveVoid` false on entry,
true on exit), so a tap on a control never stamps the car behind it.

The data: content/garage/stickers.json (the catalogue: shape, colours and
price of each sticker, drawn in code) and content/garage/livery.json (fonts,
colours, slider ranges, the side buttons' camera views, messages, the
walkthrough's texts).
"""

from scenegen import load_json, ref
from scenegen.ui import SCREEN, on, show

CANVAS_LAYER = 9
# Pictures of the screen itself, drawn in code like the stickers.
HAND = "sticker/arrow/ffffff/1a1a1a"
POINTER = "sticker/ring/ffffff/1a1a1a"
SWATCH = "sticker/square/ffffff/ffffff"
ART = [HAND, POINTER, SWATCH]


def art():
    """Every picture of the screen the painter draws like its stickers."""
    c = load_json("garage", "livery.json")["cursor"]
    return ART + [p for p in c.values() if p and p not in ART]
RIG_AT = [0, -500, 0]


def cursor_script():
    """The mouse cursor's pictures over a car's sticker collider."""
    c = load_json("garage", "livery.json")["cursor"]
    return {"type": "CursorScript", "Default": c["default"], "Over": c["over"], "OverUI": c["overUI"]}


def sticker_names(catalogue):
    return ["sticker/%s/%s/%s" % (s["shape"], s["fill"], s["line"]) for s in catalogue["stickers"]]


def blocker(sc, oid, painter):
    """The panel takes the finger: no stamping behind it."""
    sc.component(oid, {"type": "PointerEvents",
                       "onPointerEnter": [on(painter, "TexturePainter", "CanMoveVoid", False)],
                       "onPointerExit": [on(painter, "TexturePainter", "CanMoveVoid", True)]})


def slider(ui, name, parent, rect, rng, painter, method):
    return ui.widget(name, parent, rect, [
        {"type": "Image", "sprite": "slider"},
        {"type": "Slider", "min": rng[0], "max": rng[1], "value": rng[2],
         "onValueChanged": [on(painter, "TexturePainter", method, dynamic=True)]}])


def build(sc, ui, panel, cars, camera, menu_manager, paint_screen=None, skin_screen=None):
    """Fills the Livery panel. `cars`: the garage car names (their body
    materials are "Car/<name>"); `camera`: the garage camera's id. Returns
    (painter id, the paint camera's bindings for the way in, for the way out)."""
    catalogue = load_json("garage", "stickers.json")
    looks = load_json("garage", "livery.json")
    decals = sticker_names(catalogue)
    prices = [s["price"] for s in catalogue["stickers"]]

    painter = sc.add("Painter", panel)
    # ---- the canvas rig, far from the showroom, seen only by the canvas camera
    rig = sc.add("Rig", painter, position=RIG_AT, layer=CANVAS_LAYER)
    size = looks["canvasSize"]
    canvas_cam = sc.add("CanvasCamera", rig, position=[0, 0, -1], layer=CANVAS_LAYER, components=[{
        "type": "Camera", "orthographic": True, "orthographicSize": 0.5, "clearFlags": "SolidColor",
        "backgroundColor": [1, 1, 1, 1], "cullingMask": 1 << CANVAS_LAYER, "nearClip": 0.1, "farClip": 5,
        "targetTexture": {"name": "LiveryCanvas", "size": [size, size]}}])
    sc.add("Base", rig, position=[0, 0, 0.01], layer=CANVAS_LAYER, components=[
        {"type": "SpriteRenderer", "material": "LiveryBase", "sortingOrder": -100000}])
    stamps = sc.add("Stamps", rig, layer=CANVAS_LAYER)
    zones = looks["zones"]
    cursor = sc.add("Cursor", rig, layer=CANVAS_LAYER, position=zones["Hood"])
    brush = sc.add("BrushCursor", cursor, layer=CANVAS_LAYER,
                   components=[{"type": "SpriteRenderer", "sprite": decals[0], "sortingOrder": 1}])
    # The text cursors carry the x 0.1 text stamps get (and their font's stretch).
    text_cursor = sc.add("TextCursor", cursor, layer=CANVAS_LAYER, active=False, scale=[0.1, 0.1, 0.1],
                         components=[{"type": "TextMesh", "fontSize": 40, "characterSize": 3}])
    mirror = sc.add("MirrorCursor", rig, layer=CANVAS_LAYER, active=False)
    mbrush = sc.add("MirrorBrushCursor", mirror, layer=CANVAS_LAYER,
                    components=[{"type": "SpriteRenderer", "sprite": decals[0], "sortingOrder": 1}])
    mtext = sc.add("MirrorTextCursor", mirror, layer=CANVAS_LAYER, active=False, scale=[0.1, 0.1, 0.1],
                   components=[{"type": "TextMesh", "fontSize": 40, "characterSize": 3}])

    tp = lambda method, arg=None: on(painter, "TexturePainter", method, arg)
    tui = lambda method, arg=None: on(painter, "TexturePainterUI", method, arg)
    cam = lambda method, arg=None: on(camera, "CameraController1", method, arg)

    # ---- top: title, message, back
    ui.text("Title", panel, [660, 990, 600, 70], "Livery")
    message = ui.text("Message", panel, [560, 900, 800, 70], "", active=False)
    back = ui.button("Back", panel, [40, 980, 200, 70], "Back")

    # ---- the tool tabs on the left
    tools = ui.panel("Tools", panel, [20, 240, 240, 700], "panel_background")
    blocker(sc, tools, painter)
    tabs = ["Stickers", "Text", "Colour", "Size", "Mirror"]
    tab_ids = [ui.button(t, tools, [40, 860 - 90 * i, 200, 76], t, [tui("OpenBottomPanel", i), tp("StartDecal")])
               for i, t in enumerate(tabs)]
    save_btn = ui.button("Save", tools, [40, 400, 200, 76], "Save")
    load_btn = ui.button("Load", tools, [40, 310, 200, 76], "Load")

    # ---- the bottom panels
    panels_root = ui.panel("Panels", panel, [0, 0, *SCREEN], raycast=False)
    bottom = []
    for name in tabs:
        pid = ui.panel(name, panels_root, [280, 20, 1300, 220], "panel_background", active=name == "Stickers")
        blocker(sc, pid, painter)
        bottom.append(pid)
    stickers_panel, text_panel, colour_panel, size_panel, mirror_panel = bottom

    # Stickers: pages of 20, the shop's row.
    per_page = 20
    pages = []
    for page in range((len(decals) + per_page - 1) // per_page):
        pg = ui.panel("Page%d" % page, stickers_panel, [300, 110, 1000, 120], active=page == 0, raycast=False)
        for k in range(per_page):
            n = page * per_page + k
            if n >= len(decals):
                break
            x = 300 + (k % 10) * 100
            y = 180 - (k // 10) * 68
            b = ui.button("Sticker%d" % n, pg, [x, y, 90, 60], None, [tp("SetBrushDecal", n)], sprite=decals[n])
            if prices[n] > 0:
                ui.text("Price", b, [x + 30, y - 6, 60, 30], "%d" % prices[n], size=24)
        pages.append(pg)
    ui.button("PrevPage", stickers_panel, [1310, 170, 120, 56], "<", [tui("PreviousStickerPanel")])
    ui.button("NextPage", stickers_panel, [1440, 170, 120, 56], ">", [tui("NextStickerPanel")])
    price = ui.panel("PriceTag", stickers_panel, [300, 30, 240, 60], "price_tag", active=False, raycast=False)
    price_text = ui.text("Price", price, [300, 30, 240, 60], "")
    buy = ui.button("Buy", stickers_panel, [560, 30, 220, 60], None, [tp("BuyFunc")], active=False)
    ui.widget("Label", buy, [560, 30, 220, 60], [{"type": "Text", "text": "Buy", "fontSize": 36, "enabled": False}],
              raycast=False)
    locked = ui.panel("Locked", stickers_panel, [800, 30, 180, 60], "lock", active=False, raycast=False)
    ui.text("Label", locked, [800, 30, 180, 60], "Locked")
    video = ui.button("UnlockByVideo", stickers_panel, [1000, 30, 300, 60], "Unlock: watch a video",
                      [tp("stickerunlock")], active=False)
    use = ui.button("Select", stickers_panel, [1320, 30, 240, 60], "Apply", [tp("ApplyDecals")], active=False)
    remove = ui.button("Remove", stickers_panel, [1320, 100, 240, 56], "Undo", [tp("Undo")], active=False)

    # Text: the words, the fonts, apply.
    ui.text("Label", text_panel, [300, 160, 200, 60], "Text")
    field = ui.widget("Words", text_panel, [500, 160, 500, 60], [
        {"type": "InputField", "text": "", "onEndEdit": [on(painter, "TexturePainter", "SetTextString", dynamic=True)]}])
    for i, font in enumerate(looks["fonts"]):
        ui.button("Font%d" % i, text_panel, [300 + 260 * i, 60, 240, 70], font["label"], [tp("SetTextFont", i)])
    ui.button("Apply", text_panel, [1320, 60, 240, 70], "Apply", [tp("ApplyDecals")])

    # Colour: four channels and a row of ready colours.
    rng = looks["sliders"]
    for i, (name, method) in enumerate((("Red", "RedDecalMaterial"), ("Green", "GreenDecalMaterial"),
                                        ("Blue", "BlueDecalMaterial"), ("Opacity", "AlphaDecalMaterial"))):
        x = 300 + 320 * i
        ui.text(name + "Label", colour_panel, [x, 170, 300, 50], name)
        slider(ui, name, colour_panel, [x, 120, 300, 50], rng["colour"], painter, method)
    for i, c in enumerate(looks["colours"]):
        sw = ui.button("Colour%d" % i, colour_panel, [300 + 110 * i, 30, 100, 70], None,
                       [tp("RedDecalMaterial", c[0]), tp("GreenDecalMaterial", c[1]), tp("BlueDecalMaterial", c[2])],
                       sprite=SWATCH)
        for comp in sc.components(sw):
            if comp["type"] == "Image":
                comp["color"] = [c[0], c[1], c[2], 1]

    # Size and turn.
    size_slider = slider(ui, "Size", size_panel, [300, 150, 300, 50], rng["size"], painter, "SetBrushSize")
    ui.text("SizeLabel", size_panel, [300, 190, 300, 40], "Size")
    for i, (name, method) in enumerate((("Width", "SetBrushSizeX"), ("Height", "SetBrushSizeY"))):
        x = 640 + 320 * i
        ui.text(name + "Label", size_panel, [x, 190, 300, 40], name)
        slider(ui, name, size_panel, [x, 150, 300, 50], rng["stretch"], painter, method)
    rotation_slider = slider(ui, "Rotation", size_panel, [300, 50, 600, 50], rng["rotation"], painter,
                             "SetBrushRotation")
    rotation_text = ui.text("RotationText", size_panel, [920, 50, 160, 50], "0\u00b0")
    ui.button("FlipX", size_panel, [1100, 40, 200, 70], "Flip across", [tp("FlipX")])
    ui.button("FlipY", size_panel, [1320, 40, 200, 70], "Flip up", [tp("FlipY")])

    # Mirror and clearing.
    for i, label in enumerate(("Mirror off", "Mirror", "Mirror turned")):
        ui.button("Mirror%d" % i, mirror_panel, [300 + 260 * i, 120, 240, 80], label, [tp("SetMirrorType", i)])
    ui.button("DeleteAll", mirror_panel, [300, 30, 240, 70], "Remove all", [tp("DeleteAll")])
    ui.button("Clear", mirror_panel, [560, 30, 240, 70], "Clear livery", [tp("CLEAR")])
    for i, label in enumerate(("Tap to stamp", "Drag and apply")):
        ui.button("Mode%d" % i, mirror_panel, [1100 + 230 * (i % 2), 120, 220, 80], label, [tp("SetInputMode", i)])

    # ---- the body sides, the arrows, apply
    sides = ui.panel("Sides", panel, [1600, 240, 300, 700], "panel_background")
    blocker(sc, sides, painter)
    for i, (zone, side, view) in enumerate(looks["sides"]):
        ui.button(zone, sides, [1620, 866 - 74 * i, 260, 64], zone,
                  # The camera's preset first, the zone last: the zone's place (our
                  # body's texture layout) decides where the cursor goes.
                  [cam("setEnabled", True), cam("delay1", view), cam("camposition", side), tp("BrushZone", zone)])
    # The view slides along the car (the pivot that holds the camera's views),
    # towards its nose or its tail, and back to the middle.
    slide = looks["slide"]
    views_pivot = sc.add("PaintViews")
    pivot = lambda method, arg=None: on(views_pivot, "MoveCameraPivot", method, arg)
    sc.component(views_pivot, {"type": "MoveCameraPivot", "CameraPivot": ref(views_pivot),
                               "Positions": [slide["nose"], slide["tail"]], "Smooth": slide["smooth"]})
    ui.text("SlideLabel", sides, [1610, 512, 280, 50], "Slide the view", size=30)
    for name, rect, move in (("Nose", [1612, 448, 88, 60], pivot("MoveCamPivot", 0)),
                             ("Mid", [1706, 448, 88, 60], pivot("MoveCamPivotInizial")),
                             ("Tail", [1800, 448, 88, 60], pivot("MoveCamPivot", 1))):
        ui.button(name, sides, rect, name, [cam("setEnabled", True), move])
    step = looks["nudge"]
    for name, label, rect in (("Up", "^", [1705, 372, 90, 60]), ("Down", "v", [1705, 252, 90, 60]),
                              ("Left", "<", [1615, 312, 90, 60]), ("Right", ">", [1795, 312, 90, 60])):
        ui.button(name, sides, rect, label, [tp("MoveBrush" + name, step)])
    ui.button("Apply", sides, [1620, 160, 260, 72], "Apply", [tp("ApplyDecals")])
    ui.button("Undo", sides, [1620, 80, 260, 60], "Undo", [tp("Undo")])

    # ---- slots, processing, not enough coins
    slots = {}
    for kind, method in (("SaveSlots", "SaveLivery"), ("LoadSlots", "LoadLivery")):
        sp = ui.panel(kind, panel, [560, 300, 800, 480], "panel_background", active=False)
        blocker(sc, sp, painter)
        ui.text("Title", sp, [560, 700, 800, 60], "Save in a slot" if kind == "SaveSlots" else "Load a slot")
        for k in range(6):
            ui.button("Slot%d" % k, sp, [600 + 250 * (k % 3), 560 - 110 * (k // 3), 220, 90], "Slot %d" % (k + 1),
                      [tp(method, k), show(sp, False)])
        ui.button("Close", sp, [860, 320, 200, 70], "Close", [show(sp, False)])
        slots[kind] = sp
    ui.wire(save_btn, show(slots["SaveSlots"]), show(slots["LoadSlots"], False), tp("OpenSaveSlots", True))
    ui.wire(load_btn, show(slots["LoadSlots"]), show(slots["SaveSlots"], False), tp("OpenLoadSlots", True))
    processing = ui.panel("Processing", panel, [660, 440, 600, 200], "panel_background", active=False)
    blocker(sc, processing, painter)
    ui.text("Text", processing, [660, 480, 600, 120], looks["messages"]["processing"])
    not_money = ui.panel("NotMoney", panel, [560, 340, 800, 400], "panel_background", active=False)
    blocker(sc, not_money, painter)
    ui.text("Message", not_money, [560, 560, 800, 100], "Not enough coins")
    ui.button("Ok", not_money, [860, 380, 200, 80], "OK", [show(not_money, False)])
    pointer = ui.widget("Pointer", panel, [0, 0, 60, 60], [{"type": "Image", "sprite": POINTER}], active=False,
                        raycast=False)

    # ---- the walkthrough: hands pointing at the next thing to do
    walk = looks["walkthrough"]
    hands = {}
    for name, rect in (("OneFinger", [260, 820, 80, 80]), ("TwoFinger", [560, 100, 80, 80]),
                       ("ThreeFinger", [1540, 160, 80, 80])):
        hands[name] = ui.widget(name, panel, rect, [{"type": "Image", "sprite": HAND}], raycast=False,
                                active=name == "OneFinger")
    explain = ui.panel("Explain", panel, [560, 300, 800, 300], "panel_background", active=False)
    blocker(sc, explain, painter)
    ui.text("Text", explain, [580, 440, 760, 140], walk["explain"])
    drag = ui.panel("DragHint", panel, [560, 640, 800, 140], "panel_background", active=False)
    ui.text("Text", drag, [580, 700, 560, 60], walk["drag"])
    view = ui.panel("ViewHint", panel, [560, 800, 800, 90], "panel_background")
    ui.text("Text", view, [580, 810, 560, 60], walk["view"])
    ui.button("Ok", explain, [860, 320, 200, 70], "OK", [on(painter, "enablebuyfinger", "ok"),
                                                           on(painter, "enablebuyfinger", "falepanel")])
    ui.button("GotIt", drag, [1160, 660, 180, 70], "Got it", [on(painter, "enablebuyfinger", "disabledrag")])
    ui.button("GotIt", view, [1160, 810, 180, 60], "Got it", [on(painter, "enablebuyfinger", "disablepanel")])
    # Choosing a sticker during the walkthrough shows the drag hint.
    ui.wire(use, show(drag, False))

    materials = ["Car/" + c for c in cars]
    sc.component(painter, {
        "type": "TexturePainter", "sceneCamera": ref(camera), "canvasCam": ref(canvas_cam),
        "canvasTexture": {"name": "LiveryCanvas", "size": [size, size]}, "baseMaterial": "LiveryBase", "brushContainer": ref(stamps),
        "Cursor": ref(cursor), "brushCursor": ref(brush), "TextCursor": ref(text_cursor),
        "MirrorCursor": ref(mirror), "MirrorBrushCursor": ref(mbrush), "MirrorTextCursor": ref(mtext),
        "decals": decals, "stickerprice": prices, "art": art(), "fonts": [f["name"] for f in looks["fonts"]], "fontStretch": [f["stretch"] for f in looks["fonts"]],
        "CarMaterial": materials,
        "HoodZone": zones["Hood"], "LeftZone": zones["Left"], "RightZone": zones["Right"],
        "FrontZone": zones["Front"], "BackZone": zones["Back"],
        "sizeSlider": ref(size_slider), "rotationSlider": ref(rotation_slider), "rotationText": ref(rotation_text),
        "MessageText": ref(message), "UiManager": ref(painter), "proccessing": ref(processing),
        "SavedMessage": looks["messages"]["saved"], "RefusedMessage": looks["messages"]["refused"],
        "FailedMessage": looks["messages"]["failed"],
        "paintpriceObj": ref(price), "CarPrice": ref(price_text), "Buy": ref(buy), "Locked": ref(locked),
        "reward_btn": ref(video), "Select": ref(use), "NotMoney": ref(not_money), "removebutton": ref(remove),
        "menuobj": ref(menu_manager), "_InputMode": looks["inputMode"],
        "carColorManager": {"ref": paint_screen, "component": "paintcontroller"} if paint_screen is not None else None,
        "texturescript": {"ref": skin_screen, "component": "textureController"} if skin_screen is not None else None,
    })
    sc.component(painter, {
        "type": "TexturePainterUI", "BottomPanels": [ref(b) for b in bottom], "StickerPanels": [ref(p) for p in pages],
        "SaveSlots": ref(slots["SaveSlots"]), "LoadSlots": ref(slots["LoadSlots"]), "Pointer": ref(pointer)})
    sc.component(painter, {"type": "clearsticker", "decalscript": ref(painter), "decalpanel": ref(stickers_panel),
                           "processingpanel": ref(processing)})
    sc.component(painter, {"type": "enablebuyfinger", "onefinger": ref(hands["OneFinger"]),
                           "twofinger": ref(hands["TwoFinger"]), "threefinger": ref(hands["ThreeFinger"]),
                           "panel": ref(explain), "drag": ref(drag), "view": ref(view)})
    # The paint camera on the garage camera: off until a side is chosen.
    views = []
    for i, v in enumerate(looks["views"]):
        views.append(sc.add("PaintView%d" % i, views_pivot, position=v["position"], rotation=v["rotation"]))
    sc.component(camera, {"type": "CameraController1", "views": [ref(v) for v in views],
                          "transitionSpeed": looks["transitionSpeed"], "pointer": ref(painter), "enabled": False})
    way_in = [tp("CanMoveVoid", True), tp("StartDecal"), cam("setEnabled", True), cam("delay1", 0)]
    way_out = [tp("back"), tp("CanMoveVoid", False), cam("delaynew"), pivot("MoveCamPivotInizial")]
    ui.wire(back, *way_out, show(panel, False))
    return painter, way_in, back
