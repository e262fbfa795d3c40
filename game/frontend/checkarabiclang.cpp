/*
 * Reads the language anew each frame, so arabic() follows a change at the next update.
 */
#include "game/frontend/checkarabiclang.h"

#include "engine/services/Localization.h"

namespace game {

void checkarabiclang::start() { text_ = getComponent<engine::Text>(); }

void checkarabiclang::update() { arabic_ = engine::Localization::language() == "Arabic"; }

}  // namespace game
