/*
 * Copies the inverse of the shared hood-view flag to the drag component every frame, and throws
 * MissingReference without that component.
 */
#include "game/driving/canvasactive.h"

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleCamera.h"
#include "game/driving/OrbitCamera.h"

namespace game {

void canvasactive::update() {
  engine::VehicleCameraDrag* drag = getComponent<engine::VehicleCameraDrag>();
  if (!drag) throw engine::MissingReference("no orbit drag on " + gameObject().path());
  drag->setEnabled(!OrbitCamera::camerachangebool);
}

}  // namespace game
