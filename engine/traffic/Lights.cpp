#include "engine/traffic/Lights.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

void show(const Handle<GameObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

float TrafficSignal::duration(int p) const {
  if (p < 0 || p >= static_cast<int>(durations.size())) return 10;
  return durations[static_cast<size_t>(p)];
}

void TrafficSignal::setPhase(int p) {
  const int n = static_cast<int>(phases.size());
  phase = n > 0 ? ((p % n) + n) % n : 0;
  elapsed = 0;
  apply();
}

void TrafficSignal::apply() {
  applied_ = true;
  for (size_t i = 0; i < phases.size(); ++i)
    if (static_cast<int>(i) != phase) show(phases[i], false);
  if (phase >= 0 && phase < static_cast<int>(phases.size())) show(phases[static_cast<size_t>(phase)], true);
}

void TrafficSignal::update() {
  if (phases.empty()) return;
  if (!applied_) setPhase(phase);
  if (!running) return;
  elapsed += engine().time().deltaTime();
  // A phase of no time is passed over; one pass round at most per frame.
  for (size_t guard = 0; guard <= phases.size() && elapsed >= duration(phase); ++guard) {
    const float over = elapsed - duration(phase);
    setPhase(phase + 1);
    elapsed = over;
  }
}

void TrafficLamp::refresh() {
  if (redPhase) red = redPhase->activeInHierarchy();
  if (greenPhase) green = greenPhase->activeInHierarchy();
  if (arrowPhase) arrow = arrowPhase->activeInHierarchy();
  show(redBulb, red);
  show(greenBulb, green);
  show(arrowBulb, arrow);
  show(stopMark, red && !green);
}

void TrafficLamp::lateUpdate() { refresh(); }

bool PedestrianLight::cycles() const { return carsSeconds > 0 && peopleSeconds > 0; }

PedestrianLight* PedestrianLight::leading() const {
  PedestrianLight* l = leader.get();
  return l && l != this && !l->leader ? l : nullptr;  // one level: a leader follows no one
}

void PedestrianLight::set(bool people) {
  carsMayGo = !people;
  peopleMayGo = people;
}

// On a light with its own cycle the game's permission moves the cycle to the
// start of that phase (one already in it keeps its time), so the permission
// lasts the phase's time and is not undone on the next frame.
void PedestrianLight::letPeopleGo() {
  if (PedestrianLight* l = leading()) {
    l->letPeopleGo();
    set(l->peopleMayGo);
    return;
  }
  if (cycles() && elapsed < carsSeconds) elapsed = carsSeconds;
  set(true);
}

void PedestrianLight::letCarsGo() {
  if (PedestrianLight* l = leading()) {
    l->letCarsGo();
    set(l->peopleMayGo);
    return;
  }
  if (cycles() && elapsed >= carsSeconds) elapsed = 0;
  set(false);
}

void PedestrianLight::update() {
  if (const PedestrianLight* l = leading()) {
    carsMayGo = l->carsMayGo;
    peopleMayGo = l->peopleMayGo;
  } else if (cycles()) {
    elapsed += engine().time().deltaTime();
    const float total = carsSeconds + peopleSeconds;
    while (elapsed >= total) elapsed -= total;
    set(elapsed >= carsSeconds);
  }
  show(walkSign, peopleMayGo);
  show(dontWalkSign, !peopleMayGo);
}

}  // namespace engine
