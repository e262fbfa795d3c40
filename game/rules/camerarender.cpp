/*
 * Each physics step turns the first object ahead of the car into a sign number, uses that number
 * as an index into `signs`, and passes the sprite on to the preview of the chosen side. The sprite
 * pointer carries both picture and visibility: null means hide.
 */
#include "game/rules/camerarender.h"

#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "game/rules/RuleHelpers.h"

namespace game {

namespace {
constexpr float kReach = 150;

void showPreview(const engine::Handle<engine::GameObject>& holder, const std::string* sprite) {
  engine::GameObject* o = holder.get();
  if (!o) return;
  if (sprite)
    if (auto* image = o->getComponent<engine::Image>()) image->setSprite(*sprite);
  o->setActive(sprite != nullptr);
}
}  // namespace

int camerarender::signOf(const engine::GameObject& o, bool leftHandTraffic) {
  const std::string& n = o.name();
  if (n == "Giveway") return 1;
  if (n == "Stop") return 2;
  if (o.compareTag("Red") || o.compareTag("Green")) return 3;
  if (o.compareTag("roundabout")) return 4;
  if (o.compareTag("OnewayStreet")) return 5;
  if (o.compareTag("onlyleftturn")) return 6;
  if (n == "onlyrightturn") return 9;
  if (o.compareTag("u_turnTrigger")) return leftHandTraffic ? 7 : 8;
  return 0;
}

void camerarender::fixedUpdate() {
  const engine::Transform& t = transform();
  const auto hit = engine::PhysicsWorld::current().raycast(t.position(), t.forward(), kReach, layerMask);
  if (!hit || !hit->gameObject) return;
  const engine::Prefs& prefs = engine().prefs();
  const bool lht = prefs.getInt(keys::pakistani_style) == 1;
  const bool rht = prefs.getInt(keys::american_style) == 1;
  const int sign = signOf(*hit->gameObject, lht);
  // An index past the end of `signs` yields null, so with 5 sprites sign 7 hides the preview
  // instead of reading out of range.
  const std::string* sprite = sign > 0 && sign < static_cast<int>(signs.size()) ? &signs[static_cast<size_t>(sign)] : nullptr;
  if (!sign) {
    showPreview(warningimage, nullptr);
    showPreview(warningimage2, nullptr);
    return;
  }
  // Only the chosen side is updated here; the other preview keeps its state until a non-sign is
  // met, which clears both.
  if (lht) showPreview(warningimage, sprite);
  if (rht) showPreview(warningimage2, sprite);
}

}  // namespace game
