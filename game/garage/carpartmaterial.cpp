/*
 * On awake, climbs from the parent to the nearest vehicle controller and names the renderer's
 * material after that object; if either is absent, it logs and keeps the current material.
 */
#include "game/garage/carpartmaterial.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderers.h"
#include "engine/vehicle/VehicleController.h"

namespace game {

void carpartmaterial::awake() {
  engine::GameObject* car = gameObject().parent();
  while (car && !car->getComponent<engine::VehicleController>()) car = car->parent();
  auto* r = getComponent<engine::MeshRenderer>();
  if (!car || !r) {
    engine().log().error("carpartmaterial on " + gameObject().path() + ": no car above it or no mesh renderer on it");
    return;
  }
  r->setMaterial(prefix + car->name());
}

}  // namespace game
