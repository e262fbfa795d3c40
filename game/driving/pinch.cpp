/*
 * Counts single-finger taps and, once two have landed, adjusts the camera's field of view each
 * frame until a delayed reset clears the count.
 */
#include "game/driving/pinch.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game {

namespace {
constexpr float kBandLow = 40, kBandHigh = 60;
constexpr float kStep = 2;
constexpr float kResetDelay = 5;
}  // namespace

void pinch::update() {
  engine::Camera* cam = getComponent<engine::Camera>();
  if (!cam) throw engine::MissingReference("no camera on " + gameObject().path());
  engine::Input& input = engine::Input::current();
  if (input.touchCount() == 1 && input.touch(0).phase == engine::TouchPhase::Began) ++tapCount;
  tapTimer_ += engine().time().deltaTime();
  if (tapCount >= 2) {
    // Inside the band the two steps cancel: 50 drops to 48 and returns to 50, while 38 only gains
    // 2.
    if (cam->fieldOfView >= kBandLow && cam->fieldOfView <= kBandHigh) cam->fieldOfView -= kStep;
    if (cam->fieldOfView < kBandHigh) cam->fieldOfView += kStep;
    invoke(&pinch::resettap, kResetDelay);
  }
}

}  // namespace game
