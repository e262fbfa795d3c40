#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"
#include "engine/vehicle/VehicleOnScreenControl.h"

namespace app {

namespace {

constexpr float kPassRadius = 2.5f;    // m: a point driven through counts as reached
constexpr float kStopRadius = 0.4f;    // m: a halt is aimed this close to its point
constexpr float kDecel = 2.0f;         // m/s^2 planned towards a halt
constexpr float kCrawlKmh = 3;         // the last metres to a halt
constexpr float kHaltedKmh = 0.3f;
constexpr float kHandbrakeKmh = 2.5f;  // below this the handbrake stops the car
constexpr float kSteerFullAngle = 20;  // degrees off the target for full lock
constexpr float kNoSteerDistance = 2;  // m: too close to the point to steer at it
constexpr float kCreepStopRadius = 0.8f;  // m: a creeping car is let go of this far before a halt
constexpr int kFinger = 7;  // the finger id the autopilot holds the one-tap wheel with
constexpr double kMaxLevel = 1e6;  // far above the last lesson or level, well inside an int

float number(const engine::Value& v, const std::string& where) {
  if (!v.isNumber()) throw engine::SceneFileError(where + " must be a number");
  return static_cast<float>(v.asNumber());
}

RoutePoint readPoint(const engine::Value& v, const std::string& where) {
  if (!v.isObject()) throw engine::SceneFileError(where + " must be an object");
  RoutePoint p;
  bool hasAt = false;
  for (const auto& [key, value] : v.members()) {
    const std::string at = where + ": \"" + key + "\"";
    if (key == "at") {
      if (!value.isArray() || value.items().size() != 2)
        throw engine::SceneFileError(at + " must be [x, z]");
      p.x = number(value.items()[0], at);
      p.z = number(value.items()[1], at);
      hasAt = true;
    } else if (key == "speed") {
      p.speedKmh = number(value, at);
      if (!(p.speedKmh > 0)) throw engine::SceneFileError(at + " must be above 0");
    } else if (key == "stop") {
      p.stopSeconds = number(value, at);
      if (!(p.stopSeconds >= 0)) throw engine::SceneFileError(at + " must be 0 or more");
    } else if (key == "reverse") {
      if (!value.isBool()) throw engine::SceneFileError(at + " must be true or false");
      p.reverse = value.asBool();
    } else if (key == "tap" || key == "until" || key == "untilInactive") {
      if (!value.isString()) throw engine::SceneFileError(at + " must be an object path");
      (key == "tap" ? p.tap : key == "until" ? p.until : p.untilInactive) = value.asString();
    } else {
      throw engine::SceneFileError(at + " is not a route point field");
    }
  }
  if (!hasAt) throw engine::SceneFileError(where + ": \"at\" is missing");
  if (!p.until.empty() && p.stopSeconds < 0) throw engine::SceneFileError(where + ": \"until\" needs a \"stop\"");
  if (!p.untilInactive.empty() && p.stopSeconds < 0)
    throw engine::SceneFileError(where + ": \"untilInactive\" needs a \"stop\"");
  return p;
}

}  // namespace

RouteBook RouteBook::load(const std::string& path) {
  RouteBook book;
  book.add(path);
  return book;
}

void RouteBook::add(const std::string& path) {
  const engine::Value root = engine::readDataFile(path);
  const engine::Value* lessons = root.isObject() ? root.find("lessons") : nullptr;
  const engine::Value* parking = root.isObject() ? root.find("parking") : nullptr;
  const engine::Value* list = lessons ? lessons : parking;
  const char* listName = lessons ? "lessons" : "parking";
  if (!list || !list->isArray()) throw engine::SceneFileError(path + ": \"lessons\" or \"parking\" must be an array");
  for (size_t i = 0; i < list->items().size(); ++i) {
    const engine::Value& entry = list->items()[i];
    std::string where = path + ": " + listName + "[" + std::to_string(i) + "]";
    const char* numberKey = lessons ? "lesson" : "level";
    const engine::Value* n = entry.isObject() ? entry.find(numberKey) : nullptr;
    if (!n || !n->isNumber() || n->asNumber() != std::trunc(n->asNumber()) || n->asNumber() < 0 ||
        n->asNumber() > kMaxLevel)
      throw engine::SceneFileError(where + ": \"" + numberKey + "\" must be a " + (lessons ? "lesson" : "level") + " number");
    const int level = static_cast<int>(n->asNumber());
    std::string mode = "lesson";
    if (parking) {
      const engine::Value* m = entry.find("mode");
      if (!m || !m->isString() || (m->asString() != "classic" && m->asString() != "onetap"))
        throw engine::SceneFileError(where + ": \"mode\" must be \"classic\" or \"onetap\"");
      mode = m->asString();
    }
    where = path + ": " + (lessons ? "lesson " : mode + " level ") + std::to_string(level);
    for (const auto& [key, value] : entry.members()) {
      if (key == numberKey || (parking && key == "mode")) continue;
      if (key != "left" && key != "right") throw engine::SceneFileError(where + ": \"" + key + "\" is not a route field");
      const std::string side = where + ": " + key;
      if (!value.isArray() || value.items().empty()) throw engine::SceneFileError(side + " must be a list of points");
      Route r;
      for (size_t k = 0; k < value.items().size(); ++k)
        r.points.push_back(readPoint(value.items()[k], side + ": point " + std::to_string(k)));
      if (!routes_.emplace(std::make_tuple(mode, level, key == "right"), std::move(r)).second)
        throw engine::SceneFileError(side + " is given twice");
    }
  }
}

const Route* RouteBook::find(const std::string& mode, int level, bool rightHand) const {
  auto it = routes_.find({mode, level, rightHand});
  return it == routes_.end() ? nullptr : &it->second;
}

Autopilot::Autopilot(engine::Engine& engine, Route route, Say say)
    : engine_(engine),
      input_(engine.subsystem<engine::Input>()),
      ui_(engine.subsystem<engine::UiSystem>()),
      route_(std::move(route)),
      say_(std::move(say)) {}

Autopilot::~Autopilot() { stop(); }

void Autopilot::hold(const std::string& key, bool down) {
  bool& was = held_[key];
  if (was == down || !input_) return;
  if (down)
    input_->pressKey(key);
  else
    input_->releaseKey(key);
  was = down;
}

void Autopilot::stop() {
  wheel(false, 0);
  for (auto& [key, down] : held_)
    if (down && input_) input_->releaseKey(key);
  held_.clear();
}

void Autopilot::beforeFrame() {
  hold("E", false);  // a key tap lasts one frame
  engine::VehicleController* car = engine::VehicleSceneManager::playerVehicle();
  if (gone_) return;
  if (car_.lifeBlock() && car_.get() != car) {
    gone_ = done_ = true;
    stop();
    say_("autopilot: the car is gone");
    return;
  }
  if (!car) {
    for (const char* k : {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space"}) hold(k, false);
    return;
  }
  car_ = car;
  if (!car->engineRunning() && !engineAsked_) {
    hold("E", true);
    engineAsked_ = true;
  }
  drive(*car);
}

void Autopilot::wheel(bool down, float steer) {
  if (!input_) return;
  if (!down) {
    if (finger_ >= 0) input_->touchEnd(finger_, engine::Vec2(0));
    finger_ = -1;
    return;
  }
  engine::GameObject* w = wheel_.get();
  if (!w || !w->activeInHierarchy()) {
    wheel_ = nullptr;
    for (engine::VehicleOnScreenControl* c : engine::VehicleOnScreenControl::live())
      if (c->kind == engine::VehicleOnScreenControl::Kind::SteeringWheel && c->gameObject().activeInHierarchy())
        wheel_ = &c->gameObject();
    w = wheel_.get();
  }
  const engine::UiRect* r = w ? w->getComponent<engine::UiRect>() : nullptr;
  if (!r) return;
  const engine::Vec2 at(r->rect().x + r->rect().z / 2 + std::clamp(steer, -1.0f, 1.0f) * r->rect().z * 0.45f,
                        r->rect().y + r->rect().w / 2);
  if (finger_ < 0) {
    finger_ = kFinger;
    input_->touchBegin(finger_, at);
  } else {
    input_->touchMove(finger_, at);
  }
}

void Autopilot::drive(engine::VehicleController& car) {
  const float speed = car.speedKmh();
  const bool creep = car.inputMode == engine::VehicleController::InputMode::HoldWheelToCreep;
  const bool inReverse = car.gear() < 0;
  auto brakeToHalt = [&] {
    hold("LeftArrow", false);
    hold("RightArrow", false);
    if (creep) {
      wheel(false, 0);  // let go of the wheel: the car brakes
      return speed < kHaltedKmh;
    }
    // The brake pedal near a standstill would choose a gear: the handbrake
    // takes over for the last of the speed and holds the car. In reverse the
    // gas pedal is the brake.
    hold(inReverse ? "DownArrow" : "UpArrow", false);
    hold(inReverse ? "UpArrow" : "DownArrow", speed > kHandbrakeKmh);
    hold("Space", speed <= kHandbrakeKmh);
    return speed < kHaltedKmh;
  };
  if (done_) {
    brakeToHalt();
    return;
  }

  const engine::Transform& t = car.gameObject().transform();
  const engine::Vec3 pos = t.position();
  engine::Vec3 fwd = t.forward();
  const float flen = std::hypot(fwd.x, fwd.z);
  if (flen < 1e-4f) return;
  fwd.x /= flen;
  fwd.z /= flen;

  const RoutePoint& p = route_.points[next_];
  if (p.reverse) fwd = -fwd;  // the way the car moves
  const float dx = p.x - pos.x, dz = p.z - pos.z;
  const float dist = std::hypot(dx, dz);
  const float ahead = dx * fwd.x + dz * fwd.z;           // along the way the car moves
  const float side = dx * fwd.z - dz * fwd.x;            // to the right of it
  const bool halt = p.stopSeconds >= 0 || next_ + 1 == route_.points.size();

  auto arrive = [&] {
    if (!p.tap.empty()) {
      engine::GameObject* o = engine_.findByPath(p.tap);
      const bool took = o && ui_ && ui_->tap(*o);
      say_("autopilot: tap " + p.tap + (o ? (took ? "" : ": not clickable") : ": no such object"));
    }
    standUntil_ = -1;
    if (++next_ == route_.points.size()) {
      done_ = true;
      say_("autopilot: route done");
    }
  };

  if (standUntil_ >= 0) {  // standing at a stop
    brakeToHalt();
    const engine::GameObject* wait = p.until.empty() ? nullptr : engine_.findByPath(p.until);
    const engine::GameObject* busy = p.untilInactive.empty() ? nullptr : engine_.findByPath(p.untilInactive);
    const bool released =
        (p.until.empty() || (wait && wait->activeInHierarchy())) && !(busy && busy->activeInHierarchy());
    if (engine_.time().time() >= standUntil_ && released) {
      hold("Space", false);
      arrive();
    }
    return;
  }

  // Creeping, a halt is asked for early: the car takes about half a metre to stop.
  const float stopRadius = creep ? kCreepStopRadius : kStopRadius;
  if (halt) {
    if (ahead <= stopRadius) {
      if (brakeToHalt()) {
        if (next_ + 1 == route_.points.size()) {
          arrive();
        } else {
          standUntil_ = engine_.time().time() + p.stopSeconds;
        }
      }
      return;
    }
  } else if (dist < kPassRadius || ahead <= 0) {
    arrive();
    return;
  }

  // Steering towards the point, proportional; backwards the wheel turns the
  // other way to bring the tail round.
  float want = 0;
  if (dist > kNoSteerDistance) {
    const float angle = std::atan2(side, ahead) * 57.29578f;
    want = std::clamp(angle / kSteerFullAngle, -1.0f, 1.0f) * (p.reverse ? -1.0f : 1.0f);
  }

  if (creep) {
    wheel(true, want);
    return;
  }

  // Speed: the point's, less near a halt so the car can stop on it.
  float target = p.speedKmh;
  if (halt) {
    const float room = std::max(0.0f, ahead - kStopRadius);
    target = std::min(target, std::max(kCrawlKmh, 3.6f * std::sqrt(2 * kDecel * room)));
  }
  hold("Space", false);
  const bool wrongGear = p.reverse != inReverse;
  if (wrongGear) {
    // Stop, then the pedal of the wanted direction at a standstill selects its gear.
    const bool moving = speed > kHaltedKmh * 2;
    hold(p.reverse ? "UpArrow" : "DownArrow", false);
    hold(p.reverse ? "DownArrow" : "UpArrow", true);
    hold("Space", moving);
  } else {
    const char* gas = p.reverse ? "DownArrow" : "UpArrow";
    const char* brake = p.reverse ? "UpArrow" : "DownArrow";
    hold(gas, speed < target - 1);
    hold(brake, speed > target + 3);
  }
  hold("RightArrow", car.steerInput < want - 0.05f);
  hold("LeftArrow", car.steerInput > want + 0.05f);
}

}  // namespace app
