#pragma once
// The intro orbit camera of a level scene, as the level managers see it: a
// component they find by type, whose object they show or hide and which they
// enable 5 s after the scene starts. The lessons' camera (Camerarotation)
// is one; a manager in another folder finds it through this base.

#include "engine/core/Component.h"

namespace game::shared {

class IntroCamera : public engine::Component {};

}  // namespace game::shared
