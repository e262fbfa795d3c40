#pragma once
// Registers the components of the driving lessons (the lesson manager, the
// goal zone and bay check, the intro hand-over and the gameplay cameras) with
// their scene fields and bindable methods. Safe to call more than once.

namespace game {

void registerDrivingLessonTypes();

}  // namespace game
