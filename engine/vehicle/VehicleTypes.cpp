/*
 * Enters the vehicle package's component types in a registry, each under a text name with the
 * fields and methods that can be reached by name. Everything happens in one function, which first
 * has the physics and UI types registered and then adds the vehicle types one by one. The quoted
 * names are the ones scene files use, so renaming one here breaks the scenes that mention it,
 * while renaming a C++ member does not as long as its string stays.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/Vehicle.h"

namespace engine {

void registerVehicleTypes(Registry& r) {
  // The function itself is the key: a second call with the same registry stops here, so several
  // callers may ask for these types without adding them twice.
  if (!r.once(registerVehicleTypes)) return;
  registerPhysicsTypes(r);
  registerUiTypes(r);
  using C = VehicleController;
  // engineRunning is bound straight to engineRunning_, so setting that field by name does not run
  // startEngine or stopEngine, which are listed as methods of their own.
  r.add<VehicleController>("VehicleController")
      .field("maxDriveForce", &C::maxDriveForce)
      .field("topSpeedKmh", &C::topSpeedKmh)
      .field("reverseTopSpeedKmh", &C::reverseTopSpeedKmh)
      .field("reverseDriveForce", &C::reverseDriveForce)
      .field("maxBrakeForce", &C::maxBrakeForce)
      .field("handbrakeForce", &C::handbrakeForce)
      .field("airDrag", &C::airDrag)
      .field("rollingResistance", &C::rollingResistance)
      .field("maxSteerAngle", &C::maxSteerAngle)
      .field("highSpeedSteerAngle", &C::highSpeedSteerAngle)
      .field("steerLimitSpeedKmh", &C::steerLimitSpeedKmh)
      .field("keySteerSpeed", &C::keySteerSpeed)
      .field("gearShiftDelay", &C::gearShiftDelay)
      .field("creepSpeedKmh", &C::creepSpeedKmh)
      .field("driveType", &C::driveType)
      .field("inputMode", &C::inputMode)
      .field("playerControlled", &C::playerControlled)
      .field("frontLeftWheel", &C::frontLeftWheel)
      .field("frontRightWheel", &C::frontRightWheel)
      .field("rearLeftWheel", &C::rearLeftWheel)
      .field("rearRightWheel", &C::rearRightWheel)
      .field("indicatorState", &C::indicatorState)
      .field("lowBeam", &C::lowBeam)
      .field("neutral", &C::neutral)
      .field("semiAutomatic", &C::semiAutomatic)
      .field("engineRunning", &C::engineRunning_)
      .method("startEngine", &C::startEngine)
      .method("stopEngine", &C::stopEngine)
      .method("toggleEngine", &C::toggleEngine)
      .method("changeGear", &C::changeGear)
      .method("setSemiAutomatic", &C::setSemiAutomatic)
      .method("setEnabled", &Component::setEnabled);

  using W = VehicleWheel;
  // Only the tuning values are listed. motorForce, brakeForce, steerAngle and holdWhenStopped are
  // left out, as the controller sets them each step, and so are the results of the last step.
  r.add<VehicleWheel>("VehicleWheel")
      .field("radius", &W::radius)
      .field("suspensionDistance", &W::suspensionDistance)
      .field("springStiffness", &W::springStiffness)
      .field("damperRate", &W::damperRate)
      .field("friction", &W::friction)
      .field("corneringStiffness", &W::corneringStiffness)
      .field("camber", &W::camber)
      .field("groundMask", &W::groundMask)
      .method("realign", &W::realign);

  // Both fields are handles and either may stay unset in a scene, as playerVehicle() and
  // playerCamera() then fall back to the live lists.
  r.add<VehicleSceneManager>("VehicleSceneManager")
      .field("activePlayerVehicle", &VehicleSceneManager::activePlayerVehicle)
      .field("activePlayerCamera", &VehicleSceneManager::activePlayerCamera);

  using K = VehicleCamera;
  // setEnabled is a method of Component, yet it is listed type by type; the wheel and scene
  // manager entries above do without it.
  r.add<VehicleCamera>("VehicleCamera")
      .field("target", &K::target)
      .field("distance", &K::distance)
      .field("height", &K::height)
      .field("pitch", &K::pitch)
      .field("followSharpness", &K::followSharpness)
      .field("orbitX", &K::orbitX)
      .field("orbitY", &K::orbitY)
      .field("orbitResetDelay", &K::orbitResetDelay)
      .field("orbitReturnSpeed", &K::orbitReturnSpeed)
      .field("minOrbitY", &K::minOrbitY)
      .field("maxOrbitY", &K::maxOrbitY)
      .field("useHoodView", &K::useHoodView)
      .field("hoodCameraPoint", &K::hoodCameraPoint)
      .field("useWheelView", &K::useWheelView)
      .field("wheelCameraPoint", &K::wheelCameraPoint)
      .field("cameraMode", &K::cameraMode)
      .method("changeView", &K::changeView)
      .method("setEnabled", &Component::setEnabled);
  r.add<VehicleCameraDrag>("VehicleCameraDrag")
      .field("sensitivity", &VehicleCameraDrag::sensitivity)
      .method("setEnabled", &Component::setEnabled);

  using D = VehicleDashboard;
  // The choice between km/h and mph is not a field here: it is kept in VehicleSettings, shared by
  // the whole engine.
  r.add<VehicleDashboard>("VehicleDashboard")
      .field("displayMode", &D::displayMode)
      .field("topButtons", &D::topButtons)
      .field("controllerButtons", &D::controllerButtons)
      .field("gauges", &D::gauges)
      .field("customizationMenu", &D::customizationMenu)
      .field("speedLabel", &D::speedLabel)
      .field("gearLabel", &D::gearLabel)
      .field("speedGauge", &D::speedGauge)
      .field("speedNeedle", &D::speedNeedle)
      .field("needleTopSpeed", &D::needleTopSpeed)
      .field("needleSweep", &D::needleSweep)
      .method("useMph", &D::useMph)
      .method("setEnabled", &Component::setEnabled);
  using B = VehicleDashboardButton;
  // interactable_ is inherited, so its address has the type of a pointer into the base class; the
  // cast makes it a pointer into the button class, like the other fields. Writing this field sets
  // the bool alone, without a call to setInteractable.
  r.add<VehicleDashboardButton>("VehicleDashboardButton")
      .field("buttonType", &B::buttonType)
      .field("interactable", static_cast<bool B::*>(&B::interactable_))
      .method("click", &B::click)
      .method("setInteractable", &Selectable::setInteractable);

  r.add<VehicleControlLayout>("VehicleControlLayout")
      .field("steerButtons", &VehicleControlLayout::steerButtons)
      .field("steeringWheel", &VehicleControlLayout::steeringWheel);

  using O = VehicleOnScreenControl;
  // pressed is listed, so a scene can start with a pedal held down, and it stays down until the
  // next pointer edge. The holding finger, the steer value and the last refreshed frame are left
  // out: they belong to the running control.
  r.add<VehicleOnScreenControl>("VehicleOnScreenControl")
      .field("kind", &O::kind)
      .field("pressed", &O::pressed)
      .field("returnSpeed", &O::returnSpeed)
      .field("wheelTurn", &O::wheelTurn);
}

}  // namespace engine
