"""The scene-generation library every tools/gen_*.py writes its scenes with.

    from scenegen import Scene, ref, refs, write      # the scene builder
    from scenegen import ui                           # rectangles, texts, buttons, bindings
    from scenegen import recipes                      # road, stop, give way, signal, turn, goal, bay

See tools/scenegen/README.md.
"""

from .scene import ROOT, Late, Scene, content, dumps, load_json, r3, ref, refs, scenes_dir, write, write_routes, write_text  # noqa: F401
from . import parking, recipes, scenery, ui  # noqa: F401
