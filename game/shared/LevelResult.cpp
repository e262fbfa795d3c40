#include "game/shared/LevelResult.h"

namespace game {

LevelResult::Outcome LevelResult::takeResult() {
  if (!levelcomplete && !levelfail) return Outcome::None;
  const Outcome raised = levelcomplete ? Outcome::Won : Outcome::Failed;
  levelcomplete = false;
  levelfail = false;
  if (outcome_ != Outcome::None) return Outcome::None;  // the level has its result already
  outcome_ = raised;
  return raised;
}

}  // namespace game
