"""The menu scene's screens beside the garage (tools/gen_menu_scene.py calls
each in turn and wires what they return into the menu's flows):

  - `level_lists`: `Canvas/LevelSelection` (`Levelselection`) with `Lessons`,
    `Classic` and `OneTap`; element k of a list is level k, each with its lock
    image first; lesson 0 and elements 0 and 1 of the parking lists are open,
    the code opens the rest by progress;
  - `controls`: `Canvas/Controls`, the two drive layouts and their styles;
  - `options`: `Canvas/Options` and its component on `OptionsScreen`;
  - `daily_reward`: `Canvas/DailyReward` (`DailyRewardCheck`) with its seven days;
  - `dialogs`: the first-run tutorial, the privacy step, the gallery
    permission, the quit dialog, the no-video panel and, last on the canvas,
    the loading screen.
"""

from scenegen import ref
from scenegen.ui import SCREEN, TEXT_SIZE, on, show


LEVEL_AREA = [160, 80, 1600, 800]  # the tiles of a level list fill this, rows from its top
LEVEL_ROW = 160
LEVEL_NUMBER_SIZE = 56


def level_tile(index, columns):
    """The rectangle of tile `index` of a level list of `columns` columns."""
    x, y, w, h = LEVEL_AREA
    cell = w // columns
    col, row = index % columns, index // columns
    return [x + col * cell + 12, y + h - (row + 1) * LEVEL_ROW + 12, cell - 24, LEVEL_ROW - 24]


def level_button(ui, parent, name, rect, level, selection, is_open, active=True):
    """A level button: its lock first (a grey cover with a padlock, hidden once
    the level is open), then its number."""
    button = {"type": "Button"}
    if not is_open:
        button["interactable"] = False
    if level is not None:
        button["onClick"] = [
            {"target": selection, "component": "Levelselection", "method": "levelselected", "arg": level}]
    bid = ui.widget(name, parent, rect, [{"type": "Image", "sprite": "level_button"}, button], active=active)
    lock = ui.widget("Lock", bid, rect, [{"type": "Image", "sprite": "level_locked"}], active=not is_open,
                     raycast=False)
    badge = min(64, rect[3] // 2)
    ui.widget("Padlock", lock, [rect[0] + rect[2] - badge - 6, rect[1] + rect[3] - badge - 6, badge, badge],
              [{"type": "Image", "sprite": "lock"}], raycast=False)
    # Players count lessons from 1; the parking lists already start at level 1.
    shown = level + 1 if name.startswith("Lesson") else level
    label = "" if level is None else ("How to drive" if name == "HowToDrive" else str(shown))
    size = TEXT_SIZE if name == "HowToDrive" else LEVEL_NUMBER_SIZE
    ui.widget("Label", bid, rect, [{"type": "Text", "text": label, "fontSize": size}], raycast=False)
    return bid


def level_lists(ui, canvas, lessons_count, classic_count, one_tap_count):
    """The three level lists; returns their panels, buttons and ways back."""
    selection = ui.widget("LevelSelection", canvas, [0, 0, *SCREEN], raycast=False)
    lessons = ui.panel("Lessons", selection, [0, 0, *SCREEN], "panel_background", active=False)
    array = [level_button(ui, lessons, "Lesson%d" % k, level_tile(k, 6), k, selection, is_open=k == 0)
             for k in range(lessons_count)]
    classic = ui.panel("Classic", selection, [0, 0, *SCREEN], "panel_background", active=False)
    parking = [level_button(ui, classic, "Placeholder", level_tile(0, 8), None, selection, is_open=True,
                            active=False)]
    parking += [level_button(ui, classic, "Level%d" % k, level_tile(k - 1, 8), k, selection, is_open=k == 1)
                for k in range(1, classic_count + 1)]
    one_tap = ui.panel("OneTap", selection, [0, 0, *SCREEN], "panel_background", active=False)
    steering = [level_button(ui, one_tap, "HowToDrive", level_tile(0, 7), 0, selection, is_open=True)]
    steering += [level_button(ui, one_tap, "Level%d" % k, level_tile(k, 7), k, selection, is_open=k == 1)
                 for k in range(1, one_tap_count + 1)]
    for lst, title in ((lessons, "Driving lessons"), (classic, "Classic parking"), (one_tap, "One-tap parking")):
        ui.text("Title", lst, [560, 960, 800, 90], title)
    list_backs = [ui.button("Back", lst, [40, 960, 200, 70], "Back") for lst in (lessons, classic, one_tap)]

    return {"selection": selection, "lessons": lessons, "classic": classic, "one_tap": one_tap, "array": array,
            "parking": parking, "steering": steering, "backs": list_backs}


def controls_screen(sc, ui, canvas, camera):
    """The control screen; its choices call the menu camera's `MenuManager`."""
    controls = ui.panel("Controls", canvas, [0, 0, *SCREEN], "panel_background", active=False)
    ui.text("Title", controls, [660, 980, 600, 80], "Controls")
    layouts = {}
    for i, (name, label) in enumerate((("LeftHandDrive", "Left-hand drive, right-hand traffic"),
                                       ("RightHandDrive", "Right-hand drive, left-hand traffic"))):
        x = 160 + 880 * i
        layouts[name] = ui.widget(name, controls, [x, 820, 720, 90], [{"type": "Image", "sprite": "toggle"}])
        ui.text("Label", layouts[name], [x + 64, 820, 650, 90], label)
    style_panels = {}
    for i, name in enumerate(("LeftHandDriveStyles", "RightHandDriveStyles")):
        x = 160 + 880 * i
        pid = ui.panel(name, controls, [x, 300, 720, 480], None, active=False)
        style_panels[name] = pid
        for k, (style, label) in enumerate((("Tilt", "Tilt"), ("Wheel", "Steering wheel"),
                                            ("Buttons", "Buttons"))):
            rect = [x + 240 * k, 420, 220, 220]
            bid = ui.button(style, pid, rect, None)
            ui.widget("Tick", bid, [rect[0] + 160, rect[1] + 160, 50, 50],
                  [{"type": "Image", "sprite": "tick"}, {"type": "Toggle"}], raycast=False)
            ui.text("Label", bid, rect, label)
            ui.wire(bid, on(camera, "MenuManager", ("tilcontrol", "steeringcontrol", "buttoncontrol")[k]))
        # After the three styles: the menu finds a style as child k of its panel.
        ui.text("Heading", pid, [x, 680, 720, 70], "Steer with")
    controls_back = ui.button("Back", controls, [40, 40, 200, 70], "Back", [show(controls, False)])
    for name, method in (("LeftHandDrive", "left"), ("RightHandDrive", "right")):
        sc.component(layouts[name], {"type": "Toggle", "onValueChanged": [on(camera, "MenuManager", method)]})

    return {"panel": controls, "layouts": layouts, "styles": style_panels}


def options_screen(sc, ui, canvas):
    """The options panel and its `options` component, wired."""
    opts = ui.panel("Options", canvas, [0, 0, *SCREEN], "panel_background", active=False)
    ui.text("Title", opts, [660, 980, 600, 80], "Options")
    ui.text("NameLabel", opts, [160, 840, 300, 70], "Your name")
    name_input = ui.widget("NameInput", opts, [480, 840, 600, 70], [{"type": "Image", "sprite": "input"},
                                                                {"type": "InputField"}])
    driver = ui.text("DriverName", opts, [1120, 840, 600, 70], "")
    ui.text("AvatarLabel", opts, [160, 695, 300, 70], "Avatar")
    pictures = [ui.widget("Avatar%d" % i, opts, [1500, 560, 240, 240], [{"type": "Image", "sprite": "avatar%d" % i}],
                      active=False, raycast=False) for i in range(4)]
    avatar_buttons = []
    for i in range(4):
        bid = ui.button("Choose%d" % i, opts, [480 + 160 * i, 660, 140, 140], None, sprite="avatar%d" % i)
        avatar_buttons.append(bid)
    ui.text("VolumeLabel", opts, [160, 560, 300, 70], "Music")
    volume = ui.widget("Volume", opts, [480, 560, 600, 70],
                   [{"type": "Image", "sprite": "slider"}, {"type": "Slider", "min": 0, "max": 1, "value": 0.17}])
    ui.text("QualityLabel", opts, [160, 420, 300, 70], "Graphics")
    quality = []
    for i, label in enumerate(("Low", "Medium", "High")):
        rect = [480 + 220 * i, 400, 200, 90]
        bid = ui.button(label, opts, rect, None, sprite="quality_button")
        frame = ui.widget("Frame", bid, rect, [{"type": "Image", "sprite": "quality_deselected"}], raycast=False)
        ui.widget("Tick", frame, [rect[0] + 150, rect[1] + 40, 40, 40], [{"type": "Image", "sprite": "tick"}],
              active=False, raycast=False)
        ui.text("Label", bid, rect, label)
        quality.append(bid)
    privacy_ok = ui.button("PrivacyAccepted", opts, [480, 260, 580, 80], "I accept the privacy policy")
    tutorial_off = ui.button("TutorialOff", opts, [1100, 260, 440, 80], "Game tutorial off")
    options_back = ui.button("Back", opts, [40, 40, 200, 70], "Back", [show(opts, False)])
    # The options' component stands outside its panel: its per-frame step applies
    # the stored graphics quality from the menu's first frame, shown or not.
    opt_screen = sc.add("OptionsScreen")
    sc.component(opt_screen, {"type": "AudioSource"})
    sc.component(opt_screen, {"type": "options", "PlayerNameInput": ref(name_input), "drivername": ref(driver),
                        "VolumeSlider": ref(volume), "avators": [ref(p) for p in pictures],
                        "low": ref(quality[0]), "med": ref(quality[1]), "high": ref(quality[2])})
    for i, bid in enumerate(avatar_buttons):
        ui.wire(bid, *[show(p, False) for p in pictures], on(opt_screen, "options", "setavator", i),
                on(opt_screen, "options", "display"))
    for i, bid in enumerate(quality):
        ui.wire(bid, on(opt_screen, "options", "setquality_game", i))
    ui.wire(privacy_ok, on(opt_screen, "options", "ok"))
    ui.wire(tutorial_off, on(opt_screen, "options", "tutorialoff"))

    return {"panel": opts, "screen": opt_screen, "volume": volume}


def daily_reward(sc, ui, canvas):
    """The daily reward: always there, its panel shown from the menu."""
    daily = ui.widget("DailyReward", canvas, [0, 0, *SCREEN], raycast=False)
    daily_panel = ui.dialog("Panel", daily, [360, 240, 1200, 600])
    ui.text("Title", daily_panel, [360, 760, 1200, 70], "Daily reward")
    ui.widget("Coin", daily_panel, [1300, 768, 54, 54], [{"type": "Image", "sprite": "coin"}], raycast=False)
    daily_score = ui.text("Coins", daily_panel, [1330, 760, 160, 70], "0")
    blinks, days = [], []
    for d in range(7):
        rect = [400 + 160 * d, 460, 140, 200]
        bid = ui.button("Day%d" % (d + 1), daily_panel, rect, None, interactable=False, sprite="day")
        blinks.append(ui.widget("Blink", bid, rect, [{"type": "Image", "sprite": "day_highlight"}], active=False,
                            raycast=False))
        # The day and its amount above the tile's coin.
        ui.text("Label", bid, [rect[0], rect[1] + 70, rect[2], rect[3] - 70], "Day %d\n%d" % (d + 1, 100 * (d + 1)),
                size=34)
        days.append(bid)
    claim = ui.button("Claim", daily_panel, [660, 300, 280, 90], "Claim")
    cancel = ui.button("Close", daily_panel, [980, 300, 280, 90], "Close")
    reward = {"type": "DailyRewardCheck", "DailyRewradPanel": ref(daily_panel), "ScoreText": ref(daily_score)}
    for d in range(7):
        reward["Blink_img%d" % (d + 1)] = ref(blinks[d])
        reward["day%d" % (d + 1)] = ref(days[d])
    sc.component(daily, reward)
    ui.wire(claim, on(daily, "DailyRewardCheck", "DailyReward_Claim_Btn_Click"))
    ui.wire(cancel, on(daily, "DailyRewardCheck", "DailyReward_Cancel_Btn_Click"))

    return daily_panel


def dialogs(sc, ui, canvas, opt_screen):
    """The dialogs over everything but the loading screen, then the loading screen."""
    game_tutorial = ui.dialog("GameTutorial", canvas, [460, 290, 1000, 500])
    ui.text("Text", game_tutorial, [460, 560, 1000, 160], "Drive carefully, keep the rules and earn coins.")
    ui.button("Ok", game_tutorial, [860, 330, 200, 80], "OK", [show(game_tutorial, False)])
    privacy = ui.dialog("PrivacyPolicy", canvas, [360, 240, 1200, 600])
    ui.text("Text", privacy, [360, 560, 1200, 200], "Please read and accept our privacy policy.")
    privacy_read = ui.button("Read", privacy, [520, 300, 380, 90], "Read it")
    privacy_accept = ui.button("Accept", privacy, [1020, 300, 380, 90], "Accept",
                               [on(opt_screen, "options", "ok"), show(privacy, False)])
    permission = ui.dialog("GalleryPermission", canvas, [560, 340, 800, 400])
    ui.text("Text", permission, [560, 560, 800, 100], "Allow saving liveries to the gallery")
    permission_ok = ui.button("Ok", permission, [640, 380, 280, 80], "Allow", [show(permission, False)])
    ui.button("NotNow", permission, [1000, 380, 280, 80], "Not now", [show(permission, False)])
    quit_dialog = ui.dialog("QuitDialog", canvas, [560, 340, 800, 400])
    ui.text("Question", quit_dialog, [560, 580, 800, 100], "Quit the game?")
    quit_yes = ui.button("Yes", quit_dialog, [640, 400, 280, 90], "Yes")
    ui.button("No", quit_dialog, [1000, 400, 280, 90], "No", [show(quit_dialog, False)])
    no_video = ui.dialog("NoVideo", canvas, [560, 340, 800, 400])
    ui.text("Message", no_video, [560, 560, 800, 100], "No video available: check your connection")
    ui.button("Ok", no_video, [860, 380, 200, 80], "OK", [show(no_video, False)])

    # Last on the canvas: drawn over everything else.
    loading = ui.widget("LoadingScreen", canvas, [0, 0, *SCREEN], [{"type": "Image", "sprite": "loading_background"}],
                    active=False)
    ui.widget("LoadingText", loading, [760, 500, 400, 80], [{"type": "Text", "text": "Loading..."}], raycast=False)

    return {"privacy": privacy, "privacy_read": privacy_read, "game_tutorial": game_tutorial,
            "permission": permission, "permission_ok": permission_ok, "quit": quit_dialog, "quit_yes": quit_yes,
            "no_video": no_video, "loading": loading}
