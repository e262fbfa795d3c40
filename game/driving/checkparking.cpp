#include "game/driving/checkparking.h"

#include "engine/physics/Collider.h"
#include "game/driving/lastwaypoint.h"

namespace game {

namespace {
// The flag named by the marker's tag, or null for any other collider.
bool* cornerFlag(const engine::Collider& c) {
  const std::string& tag = c.gameObject().tag();
  if (tag == "p1") return &lastwaypoint::p1;
  if (tag == "p2") return &lastwaypoint::p2;
  if (tag == "p3") return &lastwaypoint::p3;
  if (tag == "p4") return &lastwaypoint::p4;
  return nullptr;
}
}  // namespace

void checkparking::onTriggerStay(engine::Collider& other) {
  if (bool* flag = cornerFlag(other)) *flag = true;
}

void checkparking::onTriggerExit(engine::Collider& other) {
  if (bool* flag = cornerFlag(other)) *flag = false;
}

}  // namespace game
