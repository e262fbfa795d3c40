"""Reads the scene map (content/lessons/scenemap.json) for the scene generators.

    import scenemap
    m = scenemap.load(ROOT, lessons=30)
    m.scene_of[n]        # the build index that plays lesson n
    m.lessons_of[s]      # the lessons scene s plays, in order
    m.free_scene         # the build index of free driving
    m.free_draws         # free driving draws 0 .. free_draws - 1

A map that does not fit (a lesson in no block or in two, a block out of
order) stops the generator with the file and the entry at fault.
"""

import json
import os


class SceneMap:
    def __init__(self, scene_of, lessons_of, free_scene, free_draws):
        self.scene_of = scene_of
        self.lessons_of = lessons_of
        self.free_scene = free_scene
        self.free_draws = free_draws


def load(root, lessons):
    path = os.path.join(root, "content", "lessons", "scenemap.json")
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8") as f:
        data = json.load(f)

    def fail(where, what):
        raise SystemExit("%s: %s: %s" % (rel, where, what))

    def whole(v):
        return isinstance(v, int) and not isinstance(v, bool)

    scene_of = [None] * lessons
    lessons_of = {}
    for i, block in enumerate(data.get("lessonScenes", [])):
        where = "lessonScenes[%d]" % i
        scene, span = block.get("scene"), block.get("lessons")
        if not whole(scene) or scene < 0:
            fail(where, "\"scene\" must be a build index")
        if scene in lessons_of:
            fail(where, "scene %d is listed twice" % scene)
        if not (isinstance(span, list) and len(span) == 2 and all(whole(v) for v in span)
                and 0 <= span[0] <= span[1] < lessons):
            fail(where, "\"lessons\" must be [first, last] within 0..%d" % (lessons - 1))
        lessons_of[scene] = list(range(span[0], span[1] + 1))
        for n in lessons_of[scene]:
            if scene_of[n] is not None:
                fail(where, "lesson %d is played by scene %d already" % (n, scene_of[n]))
            scene_of[n] = scene
    for n, s in enumerate(scene_of):
        if s is None:
            fail("lessonScenes", "no scene plays lesson %d" % n)
    free = data.get("freeDriving", {})
    if free.get("scene") not in lessons_of:
        fail("freeDriving", "\"scene\" must be one of the lesson scenes")
    if not whole(free.get("draws")) or not 1 <= free["draws"] <= lessons:
        fail("freeDriving", "\"draws\" must be a whole number in 1..%d" % lessons)
    return SceneMap(scene_of, lessons_of, free["scene"], free["draws"])
