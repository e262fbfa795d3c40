/*
 * Switches views between a car camera and a sign camera on scene events; update keeps looking for
 * the tagged main camera until `carcam`, which displayoff needs, is set.
 */
#include "game/driving/canvasobject.h"

#include "engine/core/Engine.h"

namespace game {

void canvasobject::update() {
  if (carcam) return;
  if (engine::GameObject* main = engine().findWithTag("MainCamera")) carcam = main->getComponent<engine::Camera>();
}

void canvasobject::display() { onewaystreet->setActive(true); }

void canvasobject::displayoff() {
  carcam->setEnabled(true);
  engine::Camera* sign = camera->getComponent<engine::Camera>();
  if (!sign) throw engine::MissingReference("no camera on " + camera->path());
  sign->depth = -1;
  camera->setActive(false);
}

}  // namespace game
