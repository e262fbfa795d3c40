/*
 * Measures how long one target stays in a camera's view and switches the renderers of the whole
 * group of children by the result.
 */
#include "game/driving/cameraview.h"

#include <sstream>

#include "engine/core/Engine.h"
#include "engine/render/Renderers.h"

namespace game {

namespace {
std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void cameraview::showTargets(bool on) {
  for (engine::GameObject* c : targetPoint->children())
    if (auto* r = c->getComponent<engine::MeshRenderer>()) r->setEnabled(on);
}

void cameraview::update() {
  engine::Log& log = engine().log();
  const auto& children = targetPoint->children();
  for (size_t k = 0; k < children.size(); ++k) {
    j = static_cast<int>(k);
    log.debug("For loop: " + children[k]->name());
  }
  engine::GameObject* target = targetPoint->child(static_cast<long long>(children.size()) - 1);
  const engine::Vec3 v = playerhead->worldToViewportPoint(target->transform().position());
  log.debug("z" + number(v.z));
  log.debug("x" + number(v.x));
  log.debug("y" + number(v.y));
  // A point behind the camera can also project into the 0 to 1 range of x and y, so z must be
  // positive too.
  const bool inView = v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0;
  if (!inView) {
    gazeTime = 0;
    showTargets(false);
    return;
  }
  gazeTime += engine().time().deltaTime();
  if (gazeTime >= holdGazeTimeInSeconds) {
    // With the target still in view the count starts over, and the renderers are switched on again
    // after each further hold time.
    gazeTime = 0;
    showTargets(true);
    log.debug("jojoj");
  }
}

}  // namespace game
