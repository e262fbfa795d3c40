"""Interface pieces: rectangles, texts, images, buttons and their bindings.

Rectangles are [x, y, w, h] on the 1920 x 1080 canvas, y from the bottom as
the canvas keeps them (`ui_rect`), or laid out from the top (`top_rect`).

    ui = Ui(sc)
    panel = ui.panel("Options", canvas, [0, 0, 1920, 1080], "panel_background", active=False)
    ok = ui.button("Ok", panel, [860, 380, 200, 80], "OK", [show(panel, False)])
    ui.wire(ok, on(manager, "options", "ok"))   # more clicks, once the target exists
    ui.finish()                                 # adds every button's Button component
"""

SCREEN = (1920, 1080)

# Font sizes in canvas units, shared by every generated screen: a screen's
# title, a text of its own (labels, messages, amounts) and a button's label.
# A text never gets larger than its rectangle's height allows (`fit_size`).
TITLE_SIZE = 64
TEXT_SIZE = 40
LABEL_SIZE = 40
# The colour over the screen behind a dialog.
DIM = (0.02, 0.04, 0.08, 0.6)


def fit_size(size, rect):
    """`size`, or less when the rectangle is too low for one line of it."""
    return max(12, min(size, int(rect[3] * 0.6)))


def ui_rect(rect, raycast=True):
    r = {"type": "UiRect", "rect": list(rect)}
    if not raycast:
        r["raycastTarget"] = False
    return r


def top_rect(x, y, w, h, raycast=True):
    """A rectangle laid out from the top of the screen (y down)."""
    return ui_rect([x, SCREEN[1] - y - h, w, h], raycast)


def full_screen(raycast=False):
    """A full-screen panel's rectangle; by default its own area takes no taps."""
    return ui_rect([0, 0, *SCREEN], raycast)


def text(value="", size=None):
    t = {"type": "Text", "text": value}
    if size is not None:
        t["fontSize"] = size
    return t


def image(sprite=None, **fields):
    i = {"type": "Image"}
    if sprite is not None:
        i["sprite"] = sprite
    i.update(fields)
    return i


def group():
    return {"type": "CanvasGroup"}


def on(target, component, method, arg=None, dynamic=False):
    """A binding: a click or value change calls `method` of `component` on `target`."""
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    if dynamic:
        b["dynamic"] = True
    return b


def show(target, is_on=True):
    """A binding that switches an object on or off."""
    return {"target": target, "component": "GameObject", "method": "SetActive", "arg": is_on}


def click(*bindings):
    return {"type": "Button", "onClick": list(bindings)}


def grid(panel, index, columns, cell, size):
    """The rectangle of grid cell `index` of a panel, rows from its top."""
    x, y, _, h = panel
    col, row = index % columns, index // columns
    return [x + col * cell, y + h - (row + 1) * cell, size, size]


class Ui:
    """Widgets on a scene's layer "UI", with clicks wired once every object has its id."""

    def __init__(self, sc):
        self.sc = sc
        self.clicks = []

    def widget(self, name, parent, rect, components=(), active=True, raycast=True):
        return self.sc.add(name, parent, [ui_rect(rect, raycast), *components], layer="UI",
                           active=None if active else False)

    def panel(self, name, parent, rect, sprite=None, active=True, raycast=True):
        comps = [image(sprite)] if sprite else []
        return self.widget(name, parent, rect, comps, active=active, raycast=raycast and sprite is not None)

    def dialog(self, name, parent, card, active=False):
        """A dialog: the screen dimmed behind a card at `card` (its first child,
        `Card`), taking every tap, so what lies behind neither shows through nor
        takes taps while it is open. Its texts and buttons go on the dialog."""
        did = self.widget(name, parent, [0, 0, *SCREEN], [image(color=list(DIM))], active=active)
        self.widget("Card", did, card, [image("panel_background")])
        return did

    def text(self, name, parent, rect, value="", active=True, size=None):
        """A text; a screen's "Title" at TITLE_SIZE, others at TEXT_SIZE, unless `size` says."""
        if size is None:
            size = TITLE_SIZE if name == "Title" else TEXT_SIZE
        return self.widget(name, parent, rect, [text(value, fit_size(size, rect))], active=active, raycast=False)

    def button(self, name, parent, rect, label, clicks=(), active=True, interactable=True, sprite="button"):
        bid = self.widget(name, parent, rect, [image(sprite)], active=active)
        if label is not None:
            self.text("Label", bid, rect, label, size=LABEL_SIZE)
        self.clicks.append((bid, list(clicks), interactable))
        return bid

    def wire(self, bid, *bindings):
        for entry in self.clicks:
            if entry[0] == bid:
                entry[1].extend(bindings)
                return
        raise KeyError(bid)

    def finish(self):
        for bid, clicks, interactable in self.clicks:
            button = click(*clicks)
            if not interactable:
                button["interactable"] = False
            self.sc.component(bid, button)
