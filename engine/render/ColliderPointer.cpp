/*
 * Finds the object under the pointer once per frame and tells its listeners when the pointer
 * enters, stays or leaves. beginFrame() casts a ray from the main camera, compares the hit with
 * the object remembered in hovered_, and passes changes to send(). Listeners count themselves in
 * engine state, so a frame with none enabled skips the raycast.
 */
#include "engine/render/ColliderPointer.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

using Callback = void (ColliderPointerListener::*)();

void send(GameObject& o, Callback cb, const char* name) {
  // Handles are collected before any callback runs, because a callback may add or destroy
  // components while the list is being walked.
  std::vector<Handle<ColliderPointerListener>> targets;
  for (const auto& c : o.components())
    if (auto* l = dynamic_cast<ColliderPointerListener*>(c.get()); l && !l->destroyed() && l->enabled())
      targets.emplace_back(l);
  for (const auto& h : targets) {
    ColliderPointerListener* l = h.get();
    // An earlier callback in this loop may have destroyed or disabled this listener.
    if (!l || !l->enabled()) continue;
    try {
      (l->*cb)();
    } catch (const std::exception& e) {
      o.engine().log().error(l->typeName() + "." + name + " on '" + o.path() + "': " + e.what());
    }
  }
}

}  // namespace

// A subclass overriding onEnable() or onDisable() must call the base version, or the count tested
// by beginFrame() drifts.
void ColliderPointerListener::onEnable() { ++engine().state<ColliderPointer::Listeners>().enabled; }

void ColliderPointerListener::onDisable() {
  auto& n = engine().state<ColliderPointer::Listeners>().enabled;
  if (n > 0) --n;
}

ColliderPointer& ColliderPointer::install(Engine& engine) {
  if (auto* p = engine.subsystem<ColliderPointer>()) return *p;
  return static_cast<ColliderPointer&>(engine.addSubsystem(std::make_unique<ColliderPointer>()));
}

void ColliderPointer::beginFrame() {
  Engine& e = Engine::get();
  // Stays null without a listener, camera or hit, or when the interface covers the pointer, so the
  // previously hovered object still gets its exit.
  GameObject* now = nullptr;
  if (e.state<Listeners>().enabled > 0) {
    Camera* cam = Camera::main();
    Input* input = e.subsystem<Input>();
    PhysicsWorld* world = e.subsystem<PhysicsWorld>();
    if (cam && input && world) {
      const Vec2 at = input->touchCount() > 0 ? input->touch(0).position : input->mousePosition();
      const UiSystem* ui = e.subsystem<UiSystem>();
      if (!ui || !ui->raycast(at)) {
        // Pointer positions are interface canvas units; the ray needs screen pixels.
        const Vec3 fit = RenderSystem::canvasToScreen(Screen::width(), Screen::height());
        // fit.x is the scale, fit.y and fit.z the offsets: with scale 2 and offset 10, canvas 100
        // becomes pixel 210.
        const Ray ray = cam->screenPointToRay({at.x * fit.x + fit.y, at.y * fit.x + fit.z, 0});
        if (auto hit = world->raycast(ray.origin, ray.direction, cam->farClip, kAllLayers, QueryTriggers::Ignore))
          now = hit->gameObject;
      }
    }
  }
  GameObject* before = hovered_.get();
  if (now != before) {
    hovered_ = Handle<GameObject>(now);
    if (before) send(*before, &ColliderPointerListener::onMouseExit, "onMouseExit");
    if (now) send(*now, &ColliderPointerListener::onMouseEnter, "onMouseEnter");
  }
  // The handle is read again because the callbacks above may have destroyed the object. The
  // entering frame sends both enter and over.
  if (GameObject* o = hovered_.get()) send(*o, &ColliderPointerListener::onMouseOver, "onMouseOver");
}

}  // namespace engine
