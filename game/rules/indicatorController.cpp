/*
 * Compares the turn ahead with the player's indicator on entry and hands the verdict to the
 * scene's addpoints, which shows and scores it.
 */
#include "game/rules/indicatorController.h"

#include "game/driving/CarController.h"
#include "game/rules/RuleHelpers.h"
#include "game/rules/addpoints.h"

namespace game {

void indicatorController::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  addpoints* hints = addpoints::Instance();
  if (!hints) return;
  const CarController& car = CarController::Instance();
  using engine::IndicatorState;
  // The indicator is read afresh for each row, so a change made during an earlier verdict is seen
  // by the later ones.
  auto indicator = [&car] { return car.indicatorState; };
  const auto none = [&] { return indicator() == IndicatorState::Off || indicator() == IndicatorState::All; };

  if (left && indicator() == IndicatorState::Right) {
    // Arm before calling: the verdict acts only while its flag is set. On the hints `left` means a
    // wrong indicator, not a left turn.
    hints->left = true;
    hints->rightturn();
  }
  if (left && indicator() == IndicatorState::Left) {
    hints->right = true;
    hints->leftturn();
  }
  if (right && indicator() == IndicatorState::Left) {
    hints->left = true;
    hints->rightturn_2();
  }
  if (right && indicator() == IndicatorState::Right) {
    hints->right = true;
    hints->leftturn_2();
  }
  if (left && none()) hints->noblinker = true;
  if (right && none()) hints->noblinker = true;
}

}  // namespace game
