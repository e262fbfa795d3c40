/*
 * Scores the player's car on the physics steps it spends in a zone: one class compares its speed
 * with a band looked up by the zone's name, the other applies preset verdicts. One-shot flags keep
 * the repeated steps from scoring again.
 */
#include "game/rules/speed_limit_check.h"

#include <array>
#include <string>

#include "game/driving/DashboardDisplay.h"
#include "game/rules/RuleHelpers.h"

namespace game {

namespace {
constexpr int kPoints = 30;

struct NamedBand {
  const char* name;
  speed_limit_check::Band band;
};
// Columns are charge, low, high. In Speedlimit60 a speed of 72 is charged, 65 does neither, 55 is
// paid, and exactly 60 is not paid.
constexpr std::array<NamedBand, 6> kBands{{
    {"Speedlimit40", {49, 30, 40}},
    {"Speedlimit50", {59, 35, 50}},
    {"Speedlimit60", {69, 40, 60}},
    {"Speedlimit70", {79, 50, 70}},
    {"Speedlimit80", {89, 35, 80}},
    {"Speedlimit100", {109, 80, 100}},
}};
}  // namespace

bool speed_limit_check::bandOf(const std::string& name, Band& band) {
  for (const NamedBand& b : kBands)
    if (name == b.name) {
      band = b.band;
      return true;
    }
  return false;
}

void speed_limit_check::onTriggerStay(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  Band band{};
  if (!bandOf(gameObject().name(), band)) return;
  const float v = DashboardDisplay::Instance().speed;
  if (v > band.charge) minuspoints();
  // The charge and the payment have separate flags, so slowing from 72 to 55 in a 60 zone costs 30
  // and then earns 30.
  if (v > band.low && v < band.high) givepoints();
}

void speed_limit_check::givepoints() {
  if (!once) return;
  setShown(inlimit_speed, true);
  rules::addScore(kPoints);
  once = false;
}

void speed_limit_check::minuspoints() {
  if (!onceminus) return;
  setShown(overspeed, true);
  rules::addScore(-kPoints);
  onceminus = false;
}

void speed_limit_check::boolvalue() { once = true; }

void dont_cross::start() {
  // Saved before the first stay spends the flags, so that the exit can restore them.
  setDontpass_ = dontpass;
  setPass_ = pass;
}

void dont_cross::onTriggerStay(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  if (dontpass) {
    setShown(dontpass_negative, true);
    rules::addScore(-kPoints);
    dontpass = false;
  }
  if (pass) {
    setShown(pass_postive, true);
    rules::addScore(kPoints);
    pass = false;
  }
}

void dont_cross::onTriggerExit(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  dontpass = setDontpass_;
  pass = setPass_;
}

}  // namespace game
