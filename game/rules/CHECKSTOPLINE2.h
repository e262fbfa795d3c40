#pragma once
// A check line that reacts to nothing (it only marks an object in a scene).

#include "engine/core/Component.h"

namespace game {

class CHECKSTOPLINE2 : public engine::Component {};

}  // namespace game
