/*
 * Holds small independent components, each driven by an engine callback such as start, update or
 * onTriggerEnter. They look up the renderer, animator or target they need when they run, and skip
 * the work if it is missing. Some act once and keep the result, while others recompute their state
 * every frame. The name table is the one larger piece: a country slot selects a row of given
 * names, and an index selects the name within it.
 */
#include "game/driving/SmallBehaviours.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/services/Localization.h"
#include "game/driving/ObjectSwitch.h"

namespace game {

namespace {
constexpr float kLineWidth = 0.5f;
constexpr float kWheelDegreesPerFrame = 5;
constexpr float kOffsetPerSecond = 0.5f;
}  // namespace

void ObjectEnabler::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  // Hiding runs second, so an object listed in both vectors ends up hidden.
  for (const auto& o : enableobj) setShown(o, true);
  for (const auto& o : disableobj) setShown(o, false);
}

// Static, so instances share it: the one enabled last overwrites the name, while Country2Str stays
// with its own instance.
std::string NamesScrptss::Name2Str;

namespace {
// Given names by region; the countries below name their list.
const char* const kGivenNames[][NamesScrptss::kNames] = {
    {"Ahmed", "Bilal", "Hamza", "Usman", "Ayesha", "Fatima", "Zainab", "Imran", "Sana", "Hassan", "Mariam"},
    {"Arjun", "Priya", "Rahul", "Anika", "Vikram", "Meera", "Rohan", "Kavya", "Sanjay", "Divya", "Aditya"},
    {"James", "Olivia", "Liam", "Emma", "Noah", "Ava", "Ethan", "Mia", "Lucas", "Grace", "Henry"},
    {"Luis", "Sofia", "Mateo", "Valentina", "Diego", "Camila", "Javier", "Lucia", "Pablo", "Elena", "Carlos"},
    {"Lukas", "Anna", "Jonas", "Marie", "Felix", "Lena", "Paul", "Clara", "Leon", "Hanna", "Emil"},
    {"Omar", "Layla", "Yusuf", "Noor", "Khalid", "Huda", "Tariq", "Amira", "Samir", "Rania", "Karim"},
    {"Chen", "Mei", "Hiro", "Yuki", "Min-jun", "Ji-woo", "Wei", "Lan", "Kenji", "Aiko", "Tao"},
    {"Kwame", "Amara", "Tunde", "Zuri", "Kofi", "Nia", "Jabari", "Ayo", "Sekou", "Imani", "Femi"},
};
// Several countries can share one row of names. The row number must lie between 0 and 7, because
// name() checks the slot and the index but not this value.
struct CountryEntry {
  const char* text;
  int names;  // row of kGivenNames
};
// The array size is fixed by kCountries, so the two must change together: too many entries fail to
// compile, and too few leave a null text that country() would return.
const CountryEntry kCountryTable[NamesScrptss::kCountries] = {
    {"Pakistan", 0},  {"India", 1},       {"United States", 2}, {"United Kingdom", 2}, {"Canada", 2},
    {"Australia", 2}, {"Spain", 3},       {"Mexico", 3},        {"Argentina", 3},      {"Colombia", 3},
    {"Germany", 4},   {"Austria", 4},     {"Netherlands", 4},   {"Sweden", 4},         {"Saudi Arabia", 5},
    {"Egypt", 5},     {"Turkey", 5},      {"Jordan", 5},        {"Morocco", 5},        {"China", 6},
    {"Japan", 6},     {"South Korea", 6}, {"Nigeria", 7},       {"Ghana", 7},          {"Kenya", 7},
    {"Bangladesh", 1}, {"Sri Lanka", 1},  {"Ireland", 2},       {"New Zealand", 2},    {"Chile", 3},
    {"Norway", 4},    {"Qatar", 5},       {"Malaysia", 0},
};
// Slots that keep the name index drawn before instead of drawing a new one.
constexpr int kKeepsName[] = {7, 19, 28};
}  // namespace

const char* NamesScrptss::country(int slot) {
  return slot >= 0 && slot < kCountries ? kCountryTable[slot].text : "";
}

// Goes through the country to its row: slot 7 is Mexico with row 3, so index 4 gives "Diego". An
// out-of-range slot or index gives an empty string instead of reading past the table.
const char* NamesScrptss::name(int slot, int index) {
  if (slot < 0 || slot >= kCountries || index < 0 || index >= kNames) return "";
  return kGivenNames[kCountryTable[slot].names][index];
}

void NamesScrptss::onEnable() {
  User2CountryCounter = engine().randomRange(0, kCountries);
  bool keep = false;
  // For a slot in the keep list the index from this instance's last draw is reused with the new
  // country's row. On a first enable that index is still 0, so slot 7 gives "Luis".
  for (int slot : kKeepsName) keep = keep || slot == User2CountryCounter;
  if (!keep) User2NameCounter = engine().randomRange(0, kNames);
  Country2Str = country(User2CountryCounter);
  Name2Str = name(User2CountryCounter, User2NameCounter);
}

void fadeout::start() { engine().prefs().setInt("showbtn", 0); }

void fadeout::fadeou_anim() {
  if (auto* a = getComponent<engine::Animator>()) a->setBool("fade", true);
}

void drawline::start() {
  const engine::GameObject* from = startpoint.get();
  const engine::GameObject* to = endpoint.get();
  // Both ends are needed; without them no "line" object is created.
  if (!from || !to) return;
  engine::GameObject* o = engine().createObject("line");
  o->transform().setPosition(from->transform().position());
  auto* line = o->addComponent<engine::LineRenderer>();
  line->sharedMaterial = mat;
  line->startWidth = line->endWidth = kLineWidth;
  // The end positions are read once here, so the line does not follow the two objects if they move
  // later.
  line->positions = {from->transform().position(), to->transform().position()};
}

void Lines::start() {
  // The material is assigned even when mat is null, which replaces the one the renderer had.
  if (auto* line = getComponent<engine::LineRenderer>()) line->sharedMaterial = mat;
  UpdateLine();
}

void Lines::UpdateLine() {
  // Rebuilt from scratch, so repeated calls do not pile up points. Missing objects are left out:
  // with A, a lost B and C, the line runs straight from A to C. Call this again after points move.
  positionsOfPoints.clear();
  for (const auto& p : points)
    if (const engine::GameObject* o = p.get()) positionsOfPoints.push_back(o->transform().position());
  if (auto* line = getComponent<engine::LineRenderer>()) line->positions = positionsOfPoints;
}

// A fixed step per frame, not scaled by frame time: at 60 frames per second the wheel turns 300
// degrees per second.
void roratewheel::update() { transform().rotate(engine::Vec3(kWheelDegreesPerFrame, 0, 0)); }

void textureoffset::update() {
  auto* r = getComponent<engine::Renderer>();
  // Derived from total game time, so no rounding error builds up: at 3 s the offset is 1.5. It is
  // written to the shared material, so other renderers using that material scroll as well.
  if (r && r->sharedMaterial) r->sharedMaterial->mainTextureOffset = engine::Vec2(engine().time().time() * kOffsetPerSecond, 0);
}

void SIGNSLOOKAT::update() {
  if (const engine::GameObject* p = player.get()) transform().lookAt(p->transform().position());
}

void getcolorfromarray::start() {
  auto* ps = getComponent<engine::ParticleSystem>();
  // Element 2 is the third colour, so a shorter list leaves the particle system's own colour in
  // place.
  if (ps && color.size() >= 3) ps->startColor = color[2];
}

void talk::start() { engine().log().info("lang" + engine::Localization::language()); }

void ArrowTest::update() {
  auto* r = getComponent<engine::Renderer>();
  // Hidden first, so each early return below leaves the arrow off.
  if (r) r->setEnabled(false);
  const engine::GameObject* target = goTarget.get();
  const engine::Camera* cam = engine::Camera::main();
  if (!target || !cam) return;
  const engine::Vec3 v = cam->worldToViewportPoint(target->transform().position());
  // A target behind the camera or nearer than the near plane gets no arrow, since its viewport
  // position would not give a usable direction.
  if (v.z < cam->nearClip) return;
  if (v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) return;
  if (r) r->setEnabled(true);
  // The angle is measured from straight up, hence x before y. A target at viewport (1.5, 0.5)
  // gives a quarter turn, which becomes a local z rotation of -90 degrees and a place at (1, 0.5).
  const float a = std::atan2(v.x - 0.5f, v.y - 0.5f);
  transform().setLocalRotation(engine::quatFromEuler(engine::Vec3(0, 0, a * -57.29578f)));
  // The place lies on a circle of radius 0.5 around the viewport centre, so a diagonal target puts
  // the arrow near (0.85, 0.85), not in the corner. The extra 0.01 of depth keeps it just beyond
  // the near plane.
  transform().setPosition(
      cam->viewportToWorldPoint(engine::Vec3(std::sin(a) * 0.5f + 0.5f, std::cos(a) * 0.5f + 0.5f, cam->nearClip + 0.01f)));
}

}  // namespace game
