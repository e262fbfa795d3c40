/*
 * Gathers the run's state into one string, the player car's object tree first and the stored keys
 * after it, and stateDigest hashes that string. When two digests differ, comparing the two
 * stateText results shows which line differs.
 */
#include "app/Digest.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Hash.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/Vehicle.h"

namespace app {

namespace {

// Writes 1.0f as "3f800000". 0.0f and -0.0f compare equal but give different text, "00000000" and
// "80000000".
std::string bits(float f) {
  char s[12];
  std::snprintf(s, sizeof s, "%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(f)));
  return s;
}

void writePoses(const engine::GameObject& o, std::string& out) {
  const engine::Vec3 p = o.transform().position();
  const engine::Quat q = o.transform().rotation();
  out += o.path() + " p " + bits(p.x) + " " + bits(p.y) + " " + bits(p.z) + " r " + bits(q.w) + " " + bits(q.x) +
         " " + bits(q.y) + " " + bits(q.z) + "\n";
  for (const engine::GameObject* c : o.children()) writePoses(*c, out);
}

}  // namespace

std::string stateText(engine::Engine& e) {
  std::string out;
  if (engine::VehicleController* car = engine::VehicleSceneManager::playerVehicle()) writePoses(car->gameObject(), out);
  else out += "no car\n";
  for (const engine::Prefs::Entry& k : e.prefs().entries()) {
    out += "key " + k.key + " ";
    switch (k.type) {
      case engine::Prefs::Entry::Type::Int: out += "i " + std::to_string(k.i); break;
      case engine::Prefs::Entry::Type::Float: out += "f " + bits(k.f); break;
      // The length tells where the value ends, even if it holds line breaks: "ab" is written as "s
      // 2:ab".
      case engine::Prefs::Entry::Type::String: out += "s " + std::to_string(k.s.size()) + ":" + k.s; break;
    }
    out += "\n";
  }
  return out;
}

std::string stateDigest(engine::Engine& e) {
  char s[20];
  // Padded with leading zeros, so the digest has the same width for small hashes.
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(engine::fnv1a64(stateText(e))));
  return s;
}

}  // namespace app
