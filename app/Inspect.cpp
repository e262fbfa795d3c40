/*
 * Turns the names a script gives into reads and calls on live engine objects. readProperty finds a
 * component by its registered type name and looks the field up in a table of typed readers.
 * readStatic tries a small table of manager instances before the game's own statics. callMethod
 * converts its text argument to the kind the registered method declares and then runs it, and
 * readMaterial reads from the material library. A name that is not found ends in
 * std::invalid_argument.
 */
#include "app/Inspect.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/core/Registry.h"
#include "engine/services/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/Statics.h"
#include "game/driving/DashboardDisplay.h"
#include "game/parking/TimeBody.h"
#include "game/parking/gamemangerparking.h"

namespace app {

namespace {

using engine::Component;
using engine::GameObject;

// Six significant digits hide the noise of a float widened to double: 0.1f gives "0.1". Large
// values lose digits: 1234567 gives "1.23457e+06".
std::string number(double v) {
  char s[40];
  std::snprintf(s, sizeof s, "%.6g", v);
  return s;
}
std::string flag(bool b) { return b ? "true" : "false"; }

// Cuts at the first dot and needs text on both sides of it. Later dots stay in the second half:
// "A.b.c" gives "A" and "b.c".
std::pair<std::string, std::string> split(const std::string& dotted, const char* what) {
  const size_t dot = dotted.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size())
    throw std::invalid_argument("expected " + std::string(what) + ", found \"" + dotted + "\"");
  return {dotted.substr(0, dot), dotted.substr(dot + 1)};
}

template <class T>
using Reader = std::function<std::string(const T&)>;

// Readable fields by the C++ type they need: each entry casts the component.
struct Field {
  // Not unique in the table: several component types share a name such as "interactable", and
  // `fits` tells them apart.
  std::string name;
  std::function<bool(const Component*)> fits;
  std::function<std::string(const Component&)> read;
};

// Wraps a typed reader so that readers for different classes fit in one table. `fits` must have
// returned true before `read` is called, because the cast to a reference throws std::bad_cast on
// the wrong type.
template <class T>
Field field(std::string name, Reader<T> read) {
  return {std::move(name), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
          [read](const Component& c) { return read(dynamic_cast<const T&>(c)); }};
}

const std::vector<Field>& fields() {
  using namespace engine;
  // Built on the first call and kept. An entry also fits classes derived from its type, so
  // "enabled" works for every component. If two fitting entries share a name, the earlier one is
  // used, so the order counts.
  static const std::vector<Field> table = {
      field<Component>("enabled", [](const Component& c) { return flag(c.enabled()); }),
      field<CanvasGroup>("alpha", [](const CanvasGroup& c) { return number(c.alpha()); }),
      field<CanvasGroup>("interactable", [](const CanvasGroup& c) { return flag(c.interactable()); }),
      field<Text>("text", [](const Text& c) { return c.text(); }),
      field<Image>("sprite", [](const Image& c) { return c.sprite(); }),
      field<Image>("fillAmount", [](const Image& c) { return number(c.fillAmount()); }),
      field<Image>("fill", [](const Image& c) { return number(c.fillAmount()); }),
      field<Selectable>("interactable", [](const Selectable& c) { return flag(c.interactable()); }),
      field<Toggle>("isOn", [](const Toggle& c) { return flag(c.isOn()); }),
      field<Slider>("value", [](const Slider& c) { return number(c.value()); }),
      field<Scrollbar>("value", [](const Scrollbar& c) { return number(c.value()); }),
      field<Rigidbody>("isKinematic", [](const Rigidbody& c) { return flag(c.isKinematic()); }),
      field<Rigidbody>("kinematic", [](const Rigidbody& c) { return flag(c.isKinematic()); }),
      field<AudioSource>("clip", [](const AudioSource& c) { return c.clip ? c.clip->name : std::string(); }),
      field<AudioSource>("isPlaying", [](const AudioSource& c) { return flag(c.isPlaying()); }),
      field<AudioSource>("volume", [](const AudioSource& c) { return number(c.volume()); }),
      field<LocalizedText>("key", [](const LocalizedText& c) { return c.key(); }),
      field<Camera>("cullingMask", [](const Camera& c) { return std::to_string(c.cullingMask); }),
      field<TextMesh>("text", [](const TextMesh& c) { return c.text; }),
      field<TextMesh>("color", [](const TextMesh& c) {
        return number(c.color.r) + " " + number(c.color.g) + " " + number(c.color.b) + " " + number(c.color.a);
      }),
      field<MeshRenderer>("material", [](const MeshRenderer& c) { return c.materialName(); }),
      field<game::DashboardDisplay>("speed", [](const game::DashboardDisplay& c) { return number(c.speed); }),
  };
  return table;
}

// Readings through a manager's static instance, for scripts; the statics
// themselves are game::gameStatics().
const std::map<std::string, std::function<std::string()>>& instanceReadings() {
  // Each reader fetches the instance when it is called, not when the table is built, so it follows
  // the instance of the moment. With no instance it returns a short text instead of throwing.
  static const std::map<std::string, std::function<std::string()>> table = {
      {"gamemangerparking.levelnum", [] {
         game::gamemangerparking* m = game::gamemangerparking::instance.get();
         return m ? std::to_string(m->levelnum) : std::string("no parking manager");
       }},
      {"TimeBody.isRewinding", [] {
         game::TimeBody* t = game::TimeBody::instance_.get();
         return t ? flag(t->isRewinding) : std::string("no recorder");
       }},
      {"TimeBody.pointsInTime", [] {
         game::TimeBody* t = game::TimeBody::instance_.get();
         return t ? std::to_string(t->pointsInTime.size()) : std::string("no recorder");
       }},
  };
  return table;
}

// Compares the registered name exactly, so a base class's name does not find a derived component,
// unlike the casts in the field table. An object whose destruction has been requested counts as
// having no components.
Component* componentOf(const GameObject& o, const std::string& type) {
  for (const auto& c : o.components())
    if (c->typeInfo() && c->typeInfo()->name == type && !o.destroyRequested()) return c.get();
  throw std::invalid_argument(o.path() + " has no " + type);
}

std::string listOf(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

}  // namespace

std::string readProperty(const GameObject& o, const std::string& typeDotField) {
  const auto [type, name] = split(typeDotField, "Component.field");
  // "GameObject" is not a component, so it is handled before the component search, which would
  // refuse it.
  if (type == "GameObject") {
    if (name == "active") return flag(o.activeInHierarchy());
    if (name == "activeSelf") return flag(o.activeSelf());
    throw std::invalid_argument("GameObject has the fields active, activeSelf");
  }
  const Component* c = componentOf(o, type);
  std::vector<std::string> readable;
  // Names that fit the component but do not match are collected on the way, so the error below can
  // list what this component offers.
  for (const Field& f : fields())
    if (f.fits(c)) {
      if (f.name == name) return f.read(*c);
      readable.push_back(f.name);
    }
  throw std::invalid_argument(type + " has no readable field \"" + name + "\"; readable: " + listOf(readable));
}

std::string readStatic(const std::string& classDotField) {
  // Called only for its check: a name without two halves throws here, before either source is
  // searched. The halves themselves are not needed, as both lookups take the whole name.
  split(classDotField, "Class.field");
  if (auto it = instanceReadings().find(classDotField); it != instanceReadings().end()) return it->second();
  try {
    return game::readStatic(classDotField);
  } catch (const std::invalid_argument& e) {
    // Adds the names of the instance table to the game's own message, so the error covers both
    // places searched.
    std::string more;
    for (const auto& kv : instanceReadings()) more += ", " + kv.first;
    throw std::invalid_argument(e.what() + more);
  }
}

void callMethod(GameObject& o, const std::string& typeDotMethod, const std::optional<std::string>& given) {
  // A missing argument and an empty one both become "" here. Where the difference matters, the
  // code below tests `given` instead.
  const std::string arg = given.value_or("");
  const auto [type, name] = split(typeDotMethod, "Component.method");
  Component* c = componentOf(o, type);
  // typeInfo() cannot be null here: componentOf only returns a component that has one.
  const engine::MethodInfo* m = c->typeInfo()->method(name);
  if (!m) {
    std::vector<std::string> names;
    for (const auto& mi : c->typeInfo()->methods) names.push_back(mi.name);
    throw std::invalid_argument(type + " has no method \"" + name + "\"; methods: " + listOf(names));
  }
  using Kind = engine::MethodArg::Kind;
  engine::MethodArg a;
  // Always throws, so the lines after a call to it run only when the argument was good.
  auto needs = [&](const char* what) {
    throw std::invalid_argument(typeDotMethod + " takes " + what + (given ? ", found \"" + arg + "\"" : ""));
  };
  switch (m->arg) {
    case Kind::None:
      // Even an empty text counts as an argument here.
      if (given) needs("no argument");
      break;
    case Kind::Number: {
      size_t used = 0;
      double v = 0;
      try {
        v = std::stod(arg, &used);
      } catch (const std::exception&) {
        // std::stod throws when there are no digits or the value is out of range. Zero characters
        // used makes the test below refuse the word.
        used = 0;
      }
      // "12x" uses 2 of 3 characters and is refused. An empty argument would pass the length test
      // as 0 == 0, so it has its own. "nan" and "inf" do parse, and std::isfinite stops them.
      if (arg.empty() || used != arg.size() || !std::isfinite(v)) needs("a number");
      // Both limits are themselves allowed.
      if (!(v >= m->lo && v <= m->hi)) {
        char range[64];
        std::snprintf(range, sizeof range, "a number from %g to %g", m->lo, m->hi);
        needs(range);
      }
      a = engine::MethodArg::of(v);
      break;
    }
    case Kind::String:
      // An empty text is a valid argument; only a missing one is refused.
      if (!given) needs("a text");
      a = engine::MethodArg::of(arg);
      break;
    case Kind::Bool:
      if (arg != "true" && arg != "false") needs("true or false");
      a = engine::MethodArg::of(arg == "true");
      break;
    case Kind::Object: {
      // The path is looked up through the engine, not below `o`. An empty path is treated as not
      // found.
      GameObject* target = arg.empty() ? nullptr : o.engine().findByPath(arg);
      if (!target) needs("an object path");
      a = engine::MethodArg::of(target);
      break;
    }
  }
  m->call(*c, a);
}

}  // namespace app

namespace app {

namespace {
// At most three decimals, without trailing zeros: 1.5 goes from "1.500" to "1.5", and 2 from
// "2.000" through "2." to "2". The point stops the loop, so 100 keeps its zeros. If this overload
// stood above the field table, float arguments there would pick it over the double one and their
// text would change.
std::string number(float f) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", static_cast<double>(f));
  std::string s = b;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A small negative such as -0.0001 rounds to "-0.000" and is trimmed to "-0"; the sign is
  // dropped.
  return s == "-0" ? "0" : s;
}
}  // namespace

std::string readMaterial(const std::string& name, const std::string& field) {
  const engine::Material* m = engine::MaterialLibrary::find(name);
  if (!m) throw std::invalid_argument("no material \"" + name + "\" in this run");
  auto colour = [](const engine::Color& c) {
    return number(c.r) + " " + number(c.g) + " " + number(c.b) + " " + number(c.a);
  };
  if (field == "color") return colour(m->color);
  if (field == "emissionColor") return colour(m->emissionColor);
  // An unset texture reads as a word, so the result is not an empty text.
  if (field == "mainTexture") return m->mainTexture.empty() ? "none" : m->mainTexture;
  if (field == "mainTextureOffset") return number(m->mainTextureOffset.x) + " " + number(m->mainTextureOffset.y);
  if (field == "mainTextureScale") return number(m->mainTextureScale.x) + " " + number(m->mainTextureScale.y);
  throw std::invalid_argument("a material has no field \"" + field +
                              "\" (color, mainTexture, mainTextureOffset, mainTextureScale, emissionColor)");
}

}  // namespace app
