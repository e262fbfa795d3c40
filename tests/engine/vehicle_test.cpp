// The vehicle package: the car on the physics facade (holding on a slope,
// acceleration, braking, gears, steering, suspension, determinism), the
// player's controls (keys, on-screen pedals, steer sources, creeping), the
// orbit camera, the dashboard and its buttons, and scene fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"

using namespace engine;

namespace {

constexpr Micros kStep = Time::kFixedStep;  // frames of one fixed step each
constexpr float kRestHeight = 0.646f;       // the test car's origin above the road at rest

// A long flat road (or one tilted about x by `slopeDeg`) through the origin.
// Triangles: a cast against them is exact.
void buildRoad(Engine& e, float slopeDeg = 0) {
  GameObject* road = e.createObject("Road");
  road->transform().setRotation(angleAxis(slopeDeg, Vec3(1, 0, 0)));
  road->transform().setLocalScale(Vec3(400, 1, 8000));
  road->addComponent<MeshCollider>(CollisionMesh::unitQuad());
}

// A 1200 kg car: a box body and four wheels at (+-0.8, -0.2, +-1.35).
VehicleController* buildCar(Engine& e, const Vec3& position = Vec3(0, kRestHeight, 0), const Quat& rotation = Quat(1, 0, 0, 0)) {
  GameObject* car = e.createObject("Car");
  car->transform().setPosition(position);
  car->transform().setRotation(rotation);
  car->addComponent<Rigidbody>()->setMass(1200);
  auto* box = car->addComponent<BoxCollider>();
  box->setSize(Vec3(1.8f, 0.8f, 4.2f));
  box->setCenter(Vec3(0, 0.2f, 0));
  auto* c = car->addComponent<VehicleController>();
  const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = e.createObject(names[i], car);
    w->transform().setLocalPosition(Vec3(i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.35f : -1.35f));
    w->addComponent<VehicleWheel>();
  }
  return c;
}

// An engine with input, the interface, physics, a road and a car.
struct World {
  Engine e;
  Input& in;
  UiSystem& ui;
  VehicleController* car;

  explicit World(float slopeDeg = 0, float headingDeg = 0)
      : in(static_cast<Input&>(e.addSubsystem(std::make_unique<Input>()))),
        ui(static_cast<UiSystem&>(e.addSubsystem(std::make_unique<UiSystem>()))) {
    registerVehicleTypes(e.registry());
    PhysicsWorld::install(e);
    buildRoad(e, slopeDeg);
    const Quat slope = angleAxis(slopeDeg, Vec3(1, 0, 0));
    car = buildCar(e, slope * Vec3(0, kRestHeight, 0), slope * angleAxis(headingDeg, Vec3(0, 1, 0)));
    e.frame(kStep);  // start
  }

  void run(double seconds) { e.runSeconds(seconds, kStep); }
  Vec3 position() const { return car->transform().position(); }
  Rigidbody& body() const { return *car->body(); }

  // A pedal, button or wheel of the on-screen controls at a screen rectangle.
  VehicleOnScreenControl* control(VehicleOnScreenControl::Kind kind, Vec4 rect) {
    GameObject* o = e.createObject("Control");
    o->addComponent<UiRect>()->setRect(rect);
    auto* k = o->addComponent<VehicleOnScreenControl>();
    k->kind = kind;
    return k;
  }
};

// ---------------------------------------------------------------------------
// The car on the physics facade

// A parked car (engine off, brake 0) holds by static friction on a 3 degree
// slope, facing up, down and across it.
TEST(VehiclePhysics, ParkedCarHoldsOnSlope) {
  for (float heading : {0.0f, 90.0f, 180.0f, 45.0f}) {
    SCOPED_TRACE("heading " + std::to_string(heading));
    World w(3, heading);
    w.car->playerControlled = false;
    w.run(1);  // settles on its springs
    const Vec3 before = w.position();
    w.run(10);
    EXPECT_LT(glm::length(w.position() - before), 0.01f);
    EXPECT_EQ(w.car->brakeInput, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.car->wheel(i)->holding());
  }
}

// Full gas from rest on a flat road: 0-100 km/h in about 11.6 s and a top
// speed of about 161 km/h (docs/vehicle.md).
TEST(VehiclePhysics, FullGasAcceleratesToPlausibleSpeeds) {
  World w;
  w.car->playerControlled = false;
  w.car->startEngine();
  w.car->gasInput = 1;
  double to100 = -1;
  for (int i = 1; i <= 50 * 60; ++i) {
    w.e.frame(kStep);
    if (to100 < 0 && w.car->speedKmh() >= 100) to100 = i * 0.02;
  }
  EXPECT_GE(to100, 9.0);
  EXPECT_LE(to100, 15.0);
  EXPECT_GT(w.car->speedKmh(), 140);
  EXPECT_LT(w.car->speedKmh(), 180);
  EXPECT_NEAR(w.position().x, 0, 0.5f);  // straight on
  EXPECT_GT(w.car->transform().up().y, 0.99f);
}

TEST(VehiclePhysics, BrakeStopsFrom50InAFewSeconds) {
  World w;
  w.car->playerControlled = false;
  w.car->startEngine();
  w.car->gasInput = 1;
  for (int i = 0; i < 1000 && w.car->speedKmh() < 50; ++i) w.e.frame(kStep);
  ASSERT_GE(w.car->speedKmh(), 50);
  w.car->gasInput = 0;
  w.car->brakeInput = 1;
  const Vec3 from = w.position();
  int steps = 0;
  while (w.car->speedKmh() > 0.5f && steps < 500) {
    w.e.frame(kStep);
    ++steps;
  }
  EXPECT_GT(steps * 0.02, 1.0);
  EXPECT_LT(steps * 0.02, 4.0);
  EXPECT_LT(glm::length(w.position() - from), 25.0f);
  w.run(2);
  EXPECT_LT(w.car->speedKmh(), 0.1f);  // and stays stopped
}

// Gas drives only with the engine running, in gear and not changing gear;
// reverse drives backwards up to its own top speed.
TEST(VehiclePhysics, DriveNeedsEngineAndGear) {
  struct Case {
    const char* name;
    bool engine;
    bool neutral;
    int gear;
    float minSpeed, maxSpeed;  // forward speed after 6 s of full gas, m/s
  };
  const Case cases[] = {
      {"engine off", false, false, 0, -0.01f, 0.01f},
      {"neutral", true, true, 0, -0.01f, 0.01f},
      {"first", true, false, 0, 10, 25},
      {"reverse", true, false, -1, -30 / 3.6f - 0.5f, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.car->playerControlled = false;
    if (c.engine) w.car->startEngine();
    w.car->neutral = c.neutral;
    w.car->changeGear(c.gear);
    w.car->gasInput = 1;
    w.run(6);
    EXPECT_EQ(w.car->gear(), c.gear);
    EXPECT_EQ(w.car->direction(), c.gear < 0 ? -1 : 1);
    EXPECT_GE(w.car->forwardSpeed(), c.minSpeed);
    EXPECT_LE(w.car->forwardSpeed(), c.maxSpeed);
  }
}

TEST(VehiclePhysics, GearChangeTakesItsDelayInGameTime) {
  World w;
  w.car->playerControlled = false;
  w.car->changeGear(-1);
  EXPECT_TRUE(w.car->changingGear());
  EXPECT_EQ(w.car->targetGear(), -1);
  w.e.runFrames(12, kStep);  // 0.24 s
  EXPECT_EQ(w.car->gear(), 0);
  EXPECT_EQ(w.car->driveForceAt(0), 0);  // nothing drives while changing
  w.e.time().setTimeScale(0);
  w.e.runFrames(100, kStep);  // no game time passes
  EXPECT_EQ(w.car->gear(), 0);
  w.e.time().setTimeScale(1);
  w.e.runFrames(1, kStep);  // 0.26 s
  EXPECT_EQ(w.car->gear(), -1);
  EXPECT_FALSE(w.car->changingGear());
  w.car->changeGear(0);
  w.car->changeGear(-1);  // back to the engaged gear: nothing pending
  EXPECT_FALSE(w.car->changingGear());
}

// The steer angle narrows with speed, from 35 degrees at rest to 7 at 130 km/h.
TEST(VehiclePhysics, SteerAngleLimitedBySpeed) {
  struct Case {
    float kmh, angle;
  };
  for (const Case& c : {Case{0, 35}, Case{65, 21}, Case{130, 7}, Case{200, 7}}) {
    SCOPED_TRACE(c.kmh);
    World w;
    w.car->playerControlled = false;
    w.car->steerInput = 1;
    w.body().setVelocity(Vec3(0, 0, c.kmh / 3.6f));
    w.e.frame(kStep);
    EXPECT_NEAR(w.car->steerAngle(), c.angle, 0.6f);
    EXPECT_NEAR(w.car->wheel(0)->steerAngle, c.angle, 0.6f);
    EXPECT_EQ(w.car->wheel(2)->steerAngle, 0);
  }
}

// A longer suspension rides higher; the wheels' objects follow the springs
// and show the camber as a roll leaning the tops outwards.
TEST(VehiclePhysics, SuspensionDistanceAndCamber) {
  float lastHeight = 0;
  for (float travel : {0.1f, 0.2f, 0.4f}) {
    SCOPED_TRACE(travel);
    World w;
    w.car->playerControlled = false;
    for (int i = 0; i < 4; ++i) w.car->wheel(i)->suspensionDistance = travel;
    w.run(3);
    const float height = w.position().y;
    EXPECT_GT(height, lastHeight);
    lastHeight = height;
    for (int i = 0; i < 4; ++i) {
      VehicleWheel& wh = *w.car->wheel(i);
      ASSERT_TRUE(wh.grounded());
      EXPECT_NEAR(wh.load(), 1200 * 9.81f / 4, 150);
      // The wheel's centre sits one radius above the road.
      EXPECT_NEAR(wh.transform().position().y, wh.radius, 0.01f);
    }
  }
  World w;
  VehicleWheel& left = *w.car->wheel(0);
  VehicleWheel& right = *w.car->wheel(1);
  left.camber = right.camber = 5;
  left.realign();
  right.realign();
  EXPECT_LT(left.transform().up().x, -0.08f);  // top leans to the left, outwards
  EXPECT_GT(right.transform().up().x, 0.08f);
}

// Gas, steering and braking over a few seconds: two fresh engines give the
// same transforms, step for step.
std::uint64_t scriptedDriveHash() {
  World w;
  w.car->playerControlled = false;
  w.car->startEngine();
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int i = 0; i < 400; ++i) {
    w.car->gasInput = i < 200 ? 1.0f : 0.0f;
    w.car->steerInput = i >= 100 && i < 250 ? 0.6f : 0.0f;
    w.car->brakeInput = i >= 300 ? 1.0f : 0.0f;
    w.e.frame(kStep);
    const Vec3 p = w.position();
    const Quat q = w.car->transform().rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  EXPECT_GT(glm::length(w.position()), 20.0f);     // it went somewhere
  EXPECT_GT(std::fabs(w.position().x), 3.0f);      // and turned
  return h;
}

TEST(VehiclePhysics, ScriptedDriveIsDeterministic) { EXPECT_EQ(scriptedDriveHash(), scriptedDriveHash()); }

// ---------------------------------------------------------------------------
// The player's controls

TEST(VehicleInput, DesktopKeysDrive) {
  World w;
  w.in.pressKey("E");  // engine
  w.in.releaseKey("E");
  w.in.pressKey("UpArrow");
  w.run(3);
  EXPECT_TRUE(w.car->engineRunning());
  EXPECT_EQ(w.car->gasInput, 1);
  EXPECT_GT(w.car->forwardSpeed() * 3.6f, 20);
  w.in.releaseKey("UpArrow");
  w.in.pressKey("DownArrow");  // brakes while rolling...
  w.e.frame(kStep);
  w.e.frame(kStep);
  EXPECT_EQ(w.car->brakeInput, 1);
  EXPECT_EQ(w.car->gasInput, 0);
  w.run(6);  // ...then reverses once stopped
  EXPECT_EQ(w.car->gear(), -1);
  EXPECT_EQ(w.car->brakeInput, 0);
  EXPECT_EQ(w.car->gasInput, 1);
  EXPECT_LT(w.car->forwardSpeed(), -1);
  w.in.releaseKey("DownArrow");
  w.in.pressKey("UpArrow");  // brakes the reversing car, then first again
  w.run(5);
  EXPECT_EQ(w.car->gear(), 0);
  EXPECT_GT(w.car->forwardSpeed(), 1);
  w.in.releaseKey("UpArrow");

  w.in.pressKey("LeftArrow");
  w.run(0.5);
  EXPECT_EQ(w.car->steerInput, -1);
  w.in.releaseKey("LeftArrow");
  w.in.pressKey("Space");
  w.run(0.5);
  EXPECT_EQ(w.car->steerInput, 0);  // back to the middle
  EXPECT_EQ(w.car->handbrakeInput, 1);
}

TEST(VehicleInput, SemiAutomaticBrakeKeyDoesNotSelectReverse) {
  World w;
  w.car->startEngine();
  w.car->semiAutomatic = true;
  w.in.pressKey("DownArrow");
  w.run(2);
  EXPECT_EQ(w.car->targetGear(), 0);
  EXPECT_EQ(w.car->brakeInput, 1);
  EXPECT_LT(glm::length(w.body().velocity()), 0.05f);
}

TEST(VehicleInput, OnScreenPedalsByTouchAndByCode) {
  World w;
  w.car->startEngine();
  VehicleOnScreenControl* gas = w.control(VehicleOnScreenControl::Kind::GasPedal, Vec4(1700, 100, 150, 250));
  VehicleOnScreenControl* brake = w.control(VehicleOnScreenControl::Kind::BrakePedal, Vec4(1500, 100, 150, 250));
  w.in.touchBegin(1, Vec2(1750, 200));
  w.e.frame(kStep);
  EXPECT_TRUE(gas->pressed);
  EXPECT_FALSE(brake->pressed);
  EXPECT_EQ(w.car->gasInput, 1);
  w.in.touchMove(1, Vec2(900, 900));  // a finger sliding off keeps its pedal
  w.run(2);
  EXPECT_EQ(w.car->gasInput, 1);
  EXPECT_GT(w.car->speedKmh(), 10);
  w.in.touchEnd(1, Vec2(900, 900));
  w.e.frame(kStep);
  EXPECT_FALSE(gas->pressed);
  EXPECT_EQ(w.car->gasInput, 0);

  w.in.touchBegin(2, Vec2(1550, 150));
  w.e.frame(kStep);
  EXPECT_EQ(w.car->brakeInput, 1);
  w.in.touchEnd(2, Vec2(1550, 150));
  w.e.frame(kStep);
  EXPECT_EQ(w.car->brakeInput, 0);

  gas->pressed = true;  // game code presses it: stays until released
  w.run(1);
  EXPECT_EQ(w.car->gasInput, 1);
  gas->gameObject().setActive(false);  // a hidden pedal does not count
  w.e.frame(kStep);
  EXPECT_EQ(w.car->gasInput, 0);
  gas->gameObject().setActive(true);
  gas->pressed = false;
  w.e.frame(kStep);
  EXPECT_EQ(w.car->gasInput, 0);
}

// A brake that game code writes stays until the player brakes and lets go.
TEST(VehicleInput, BrakeWrittenByGameCodeStays) {
  World w;
  w.car->brakeInput = 1;
  w.run(1);
  EXPECT_EQ(w.car->brakeInput, 1);
  w.in.pressKey("DownArrow");
  w.e.frame(kStep);
  w.in.releaseKey("DownArrow");
  w.e.frame(kStep);
  EXPECT_EQ(w.car->brakeInput, 0);
}

// Each mobile controller steers from its own source.
TEST(VehicleInput, SteeringByMobileController) {
  using Kind = VehicleOnScreenControl::Kind;
  struct Case {
    MobileController mc;
    float expected;
  };
  for (const Case& c : {Case{MobileController::OnScreenButtons, 1}, Case{MobileController::Tilt, 0.5f},
                        Case{MobileController::SteeringWheel, 0.5f}}) {
    SCOPED_TRACE(static_cast<int>(c.mc));
    World w;
    VehicleSettings::global().mobileController = c.mc;
    VehicleOnScreenControl* right = w.control(Kind::SteerRight, Vec4(200, 100, 100, 100));
    VehicleOnScreenControl* wheel = w.control(Kind::SteeringWheel, Vec4(100, 300, 400, 400));
    w.in.setAcceleration(Vec3(0.25f, -0.3f, -0.9f));
    w.in.touchBegin(1, Vec2(250, 150));  // the right button
    w.in.touchBegin(2, Vec2(400, 500));  // three quarters across the wheel
    w.run(1);
    EXPECT_TRUE(right->pressed);
    EXPECT_TRUE(wheel->pressed);
    EXPECT_NEAR(wheel->steerValue(), 0.5f, 1e-5f);
    EXPECT_NEAR(w.car->steerInput, c.expected, 1e-5f);
  }
}

// One-tap parking: holding the wheel creeps at 6 km/h, letting go brakes to a stop.
TEST(VehicleInput, HoldWheelToCreep) {
  World w;
  VehicleSettings::global().mobileController = MobileController::SteeringWheel;
  w.car->inputMode = VehicleController::InputMode::HoldWheelToCreep;
  VehicleOnScreenControl* wheel = w.control(VehicleOnScreenControl::Kind::SteeringWheel, Vec4(100, 300, 400, 400));
  w.run(1);
  EXPECT_EQ(w.car->brakeInput, 1);
  w.in.touchBegin(1, Vec2(300, 500));
  w.run(5);
  EXPECT_TRUE(w.car->engineRunning());
  EXPECT_GT(w.car->gasInput, 0);
  EXPECT_EQ(w.car->brakeInput, 0);
  EXPECT_NEAR(w.car->forwardSpeed() * 3.6f, w.car->creepSpeedKmh, 0.5f);
  w.car->changeGear(-1);  // reverse creeps backwards
  w.run(5);
  EXPECT_NEAR(w.car->forwardSpeed() * 3.6f, -w.car->creepSpeedKmh, 0.5f);
  w.in.touchEnd(1, Vec2(300, 500));
  w.run(1.5);
  EXPECT_FALSE(wheel->pressed);
  EXPECT_EQ(w.car->gasInput, 0);
  EXPECT_EQ(w.car->brakeInput, 1);
  EXPECT_LT(w.car->speedKmh(), 0.5f);
}

// ---------------------------------------------------------------------------
// Camera

TEST(VehicleCamera, ViewSwitchSkipsUnavailableViews) {
  struct Case {
    bool hood, wheel;
    std::vector<int> views;  // after each switch from third-person
    bool onCar = false;      // the points are the car's own children, not set on the camera
  };
  const Case cases[] = {
      {true, true, {1, 2, 0}},
      {false, true, {2, 0}},
      {true, false, {1, 0}},
      {false, false, {0, 0}},
      {true, true, {1, 2, 0}, true},
      {false, true, {2, 0}, true},
  };
  for (const Case& c : cases) {
    World w;
    GameObject* o = w.e.createObject("Camera");
    auto* cam = o->addComponent<VehicleCamera>();
    if (c.onCar) {
      if (c.hood) w.e.createObject("HoodCameraPoint", &w.car->gameObject());
      if (c.wheel) w.e.createObject("WheelCameraPoint", &w.car->gameObject());
    } else {
      if (c.hood) cam->hoodCameraPoint = w.e.createObject("Hood", &w.car->gameObject());
      if (c.wheel) cam->wheelCameraPoint = w.e.createObject("WheelView", &w.car->gameObject());
    }
    for (int v : c.views) {
      cam->changeView();
      EXPECT_EQ(cam->cameraMode, v);
    }
  }
}

TEST(VehicleCamera, FollowsBehindAndOrbitSwingsBack) {
  World w;
  GameObject* o = w.e.createObject("Camera");
  auto* cam = o->addComponent<VehicleCamera>();
  w.e.frame(kStep);
  EXPECT_EQ(cam->followed(), &w.car->gameObject());
  EXPECT_LT(o->transform().position().z, w.position().z - 4);
  EXPECT_GT(o->transform().position().y, w.position().y);
  EXPECT_GT(o->transform().forward().z, 0.9f);  // looks at the car

  cam->orbit(90, 0);
  w.run(1);
  EXPECT_EQ(cam->orbitX, 90);  // within the reset delay
  w.run(0.5);
  w.run(3);
  EXPECT_LT(cam->orbitX, 5);

  GameObject* hood = w.e.createObject("Hood", &w.car->gameObject());
  hood->transform().setLocalPosition(Vec3(0, 0.8f, 0.5f));
  cam->hoodCameraPoint = hood;
  cam->changeView();
  w.e.frame(kStep);
  EXPECT_EQ(cam->cameraMode, VehicleCamera::Hood);
  EXPECT_LT(glm::length(o->transform().position() - hood->transform().position()), 1e-4f);

  w.in.pressKey("C");  // the change-view key
  w.e.frame(kStep);
  EXPECT_EQ(cam->cameraMode, VehicleCamera::ThirdPerson);
}

TEST(VehicleCamera, DragOffTheInterfaceTurnsTheOrbit) {
  World w;
  GameObject* o = w.e.createObject("Camera");
  auto* cam = o->addComponent<VehicleCamera>();
  o->addComponent<VehicleCameraDrag>()->sensitivity = 0.5f;
  w.control(VehicleOnScreenControl::Kind::GasPedal, Vec4(0, 0, 200, 200));
  w.in.touchBegin(1, Vec2(100, 100));  // on a pedal: no orbit
  w.in.touchBegin(2, Vec2(1000, 500));
  w.e.frame(kStep);
  w.in.touchMove(1, Vec2(150, 100));
  w.in.touchMove(2, Vec2(1040, 500));
  w.e.frame(kStep);
  EXPECT_FLOAT_EQ(cam->orbitX, 20);
  EXPECT_LT(cam->orbitResetTimer, 0.05f);  // restarted by the drag
}

// ---------------------------------------------------------------------------
// Dashboard

struct Hud {
  GameObject* top;
  GameObject* controls;
  GameObject* gauges;
  GameObject* menu;
  Text* speed;
  Text* gear;
  VehicleDashboard* dash;
};

Hud buildHud(Engine& e) {
  Hud h;
  GameObject* root = e.createObject("HUD");
  h.top = e.createObject("Top", root);
  h.controls = e.createObject("Controls", root);
  h.gauges = e.createObject("Gauges", root);
  h.menu = e.createObject("Menu", root);
  h.speed = e.createObject("Speed", h.gauges)->addComponent<Text>();
  h.gear = e.createObject("Gear", h.gauges)->addComponent<Text>();
  h.dash = root->addComponent<VehicleDashboard>();
  h.dash->topButtons = h.top;
  h.dash->controllerButtons = h.controls;
  h.dash->gauges = h.gauges;
  h.dash->customizationMenu = h.menu;
  h.dash->speedLabel = h.speed;
  h.dash->gearLabel = h.gear;
  return h;
}

TEST(VehicleDashboard, GroupsShownByDisplayMode) {
  using M = VehicleDashboard::DisplayMode;
  struct Case {
    M mode;
    bool top, controls, gauges, menu;
  };
  const Case cases[] = {
      {M::Full, true, true, true, false},
      {M::Customization, false, false, false, true},
      {M::TopButtonsOnly, true, false, false, false},
      {M::Off, false, false, false, false},
  };
  World w;
  Hud h = buildHud(w.e);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    h.dash->displayMode = c.mode;
    w.e.frame(kStep);
    EXPECT_EQ(h.top->activeSelf(), c.top);
    EXPECT_EQ(h.controls->activeSelf(), c.controls);
    EXPECT_EQ(h.gauges->activeSelf(), c.gauges);
    EXPECT_EQ(h.menu->activeSelf(), c.menu);
  }
}

TEST(VehicleDashboard, SpeedAndGearLabels) {
  World w;
  Hud h = buildHud(w.e);
  w.e.time().setTimeScale(0);  // no steps: the speed stays as set
  w.body().setVelocity(Vec3(0, 0, 100 / 3.6f));
  w.e.frame();
  EXPECT_EQ(h.speed->text(), "100");
  EXPECT_EQ(h.gear->text(), "1");
  VehicleSettings::global().units = SpeedUnits::Mph;
  w.car->neutral = true;
  w.e.frame();
  EXPECT_EQ(h.speed->text(), "62");
  EXPECT_EQ(h.gear->text(), "N");
}

TEST(VehicleDashboard, NeedleTurnsWithTheShownSpeedUpToFullScale) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float speed, top, sweep, rotation;
  };
  const Case cases[] = {
      {0, 160, 240, 0},        // at rest: the zero mark
      {80, 160, 240, -120},    // half way: half the sweep, clockwise
      {160, 160, 240, -240},   // full scale at the top speed
      {250, 160, 240, -240},   // and no further
      {-5, 160, 240, 0},       // never below the zero mark
      {nan, 160, 240, 0},
      {50, 0, 240, 0},         // a dial without a scale stays at zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_FLOAT_EQ(VehicleDashboard::needleRotation(c.speed, c.top, c.sweep), c.rotation);
  }

  // On the dashboard: the needle follows the label's number in either unit.
  World w;
  Hud h = buildHud(w.e);
  auto* needle = w.e.createObject("Needle", h.gauges)->addComponent<UiRect>();
  needle->setRect({0, 0, 200, 200});
  h.dash->speedNeedle = needle;
  h.dash->needleTopSpeed = 200;
  h.dash->needleSweep = 240;
  w.e.time().setTimeScale(0);  // no steps: the speed stays as set
  w.e.frame();
  EXPECT_FLOAT_EQ(needle->rotation(), 0) << "at rest";
  w.body().setVelocity(Vec3(0, 0, 100 / 3.6f));
  w.e.frame();
  EXPECT_NEAR(needle->rotation(), -120, 0.01f);
  VehicleSettings::global().units = SpeedUnits::Mph;
  w.e.frame();
  EXPECT_NEAR(needle->rotation(), -62.1371f * 240 / 200, 0.01f) << "in mph the dial reads mph";
  w.body().setVelocity(Vec3(0, 0, 400 / 3.6f));
  w.e.frame();
  EXPECT_NEAR(needle->rotation(), -240, 0.01f);
}

TEST(VehicleDashboard, ButtonsActOnThePlayerCar) {
  using T = VehicleDashboardButton::ButtonType;
  World w;
  GameObject* o = w.e.createObject("Button");
  o->addComponent<UiRect>()->setRect(Vec4(0, 1000, 50, 50));
  auto* b = o->addComponent<VehicleDashboardButton>();
  VehicleController& car = *w.car;

  b->buttonType = T::LeftIndicator;
  EXPECT_TRUE(w.ui.tap(*o));
  EXPECT_EQ(car.indicatorState, IndicatorState::Left);
  b->buttonType = T::RightIndicator;
  b->click();
  EXPECT_EQ(car.indicatorState, IndicatorState::Right);
  b->click();
  EXPECT_EQ(car.indicatorState, IndicatorState::Off);
  b->buttonType = T::HazardLights;
  b->click();
  EXPECT_EQ(car.indicatorState, IndicatorState::All);
  b->buttonType = T::LowBeam;
  b->click();
  EXPECT_TRUE(car.lowBeam);
  b->buttonType = T::StartStopEngine;
  b->click();
  EXPECT_TRUE(car.engineRunning());
  b->buttonType = T::Gear;
  b->click();
  EXPECT_EQ(car.targetGear(), -1);

  auto* cam = w.e.createObject("Camera")->addComponent<VehicleCamera>();
  cam->wheelCameraPoint = w.e.createObject("WheelView");
  b->buttonType = T::ChangeView;
  b->click();
  EXPECT_EQ(cam->cameraMode, VehicleCamera::Wheel);

  b->setInteractable(false);  // a locked button does nothing
  b->buttonType = T::LowBeam;
  b->click();
  EXPECT_TRUE(car.lowBeam);
}

// The scene manager's fields win over the fallback search.
TEST(VehicleSceneManager, PlayerCarAndCamera) {
  World w;
  EXPECT_EQ(VehicleSceneManager::playerVehicle(), w.car);
  EXPECT_EQ(VehicleSceneManager::playerCamera(), nullptr);
  VehicleController* other = buildCar(w.e, Vec3(10, kRestHeight, 0));
  auto* m = w.e.createObject("Manager")->addComponent<VehicleSceneManager>();
  auto* cam = w.e.createObject("Camera")->addComponent<VehicleCamera>();
  EXPECT_EQ(VehicleSceneManager::playerCamera(), cam);
  m->activePlayerVehicle = other;
  EXPECT_EQ(VehicleSceneManager::current(), m);
  EXPECT_EQ(VehicleSceneManager::playerVehicle(), other);
  w.e.destroy(&other->gameObject());
  w.e.frame(kStep);
  EXPECT_EQ(VehicleSceneManager::playerVehicle(), w.car);
}

// ---------------------------------------------------------------------------
// Scene fields

struct NoRefs : RefResolver {
  GameObject* object(long long) const override { throw FieldError("no objects"); }
};

TEST(VehicleRegistry, EnumerationsByNameOrNumber) {
  Engine e;
  registerVehicleTypes(e.registry());
  registerVehicleTypes(e.registry());  // again: nothing
  const TypeInfo* t = e.registry().find("VehicleDashboardButton");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->method("click"), nullptr);
  auto* b = e.createObject("B")->addComponent<VehicleDashboardButton>();
  NoRefs refs;
  t->field("buttonType")->assign(*b, Value::string("LowBeam"), refs);
  EXPECT_EQ(b->buttonType, VehicleDashboardButton::ButtonType::LowBeam);
  t->field("buttonType")->assign(*b, Value::number(3), refs);
  EXPECT_EQ(b->buttonType, VehicleDashboardButton::ButtonType::RightIndicator);
  EXPECT_THROW(t->field("buttonType")->assign(*b, Value::string("Horn"), refs), FieldError);
  EXPECT_THROW(t->field("buttonType")->assign(*b, Value::number(9), refs), FieldError);

  const TypeInfo* c = e.registry().find("VehicleController");
  ASSERT_NE(c, nullptr);
  auto* car = e.createObject("C")->addComponent<VehicleController>();
  c->field("indicatorState")->assign(*car, Value::string("All"), refs);
  EXPECT_EQ(car->indicatorState, IndicatorState::All);
  c->method("changeGear")->call(*car, MethodArg::of(-1.0));
  EXPECT_EQ(car->targetGear(), -1);
}

}  // namespace
