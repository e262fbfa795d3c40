/*
 * Turns the stored numbers of a car's look into colours and texture names on its materials.
 * apply() settles the finish first, then the body colour, then the body texture, and last the
 * flag; the order matters because a skin's tint overwrites the colour set before it. The
 * catalogues come from the paint and texture screens while the choices come from the preferences,
 * so list positions are saved data.
 */
#include "game/garage/CarLook.h"

#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/services/Gallery.h"
#include "game/garage/GarageKeys.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/textureController.h"

namespace game {

namespace {

template <class T>
const T* at(const std::vector<T>& v, int i) {
  // A negative i is turned away before the cast to size_t would make it huge.
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

// A stored index into a catalogue; null (and a log line) outside it.
template <class T>
const T* stored(engine::Engine& e, const std::vector<T>& v, const std::string& key) {
  const int i = e.prefs().getInt(key);
  const T* x = at(v, i);
  // An empty list is not logged: size() - 1 would wrap to a huge number in the message.
  if (!x && !v.empty())
    e.log().error("garage: stored " + key + " = " + std::to_string(i) + " is outside 0.." + std::to_string(v.size() - 1));
  return x;
}

// Loads the car's saved livery into the texture library: its name, "" when
// the slot holds none, or null when the file could not be read.
std::optional<std::string> loadLivery(engine::Engine& e, int car) {
  const std::string file = CarLook::liveryFile(car, e.prefs().getInt(keys::numWord(car, keys::Livery)));
  engine::Gallery* g = engine::Gallery::find();
  // Tested before the gallery, so a car with no livery slot gives "" even when there is no
  // gallery; null is kept for a slot that does name a file.
  if (file.empty()) return std::string();
  if (!g) return std::nullopt;
  const std::string name = "gallery:" + file;
  try {
    auto t = std::make_shared<engine::Texture>(g->loadTexture(g->pathFor(file)));
    engine::TextureLibrary::add(name, t);
  } catch (const std::exception& err) {
    e.log().info(std::string("garage: the saved livery is not shown: ") + err.what());
    return std::nullopt;
  }
  return name;
}

}  // namespace

std::string CarLook::liveryFile(int car, int slot) {
  // The last digit is the slot, 0..5: car 7 with slot 101 gives Livery_72.png. Being a single
  // digit, it keeps the files of car 1 and car 10 apart.
  if (slot < 99 || slot > 104) return "";
  return "Livery_" + std::to_string(car) + std::to_string(slot - 99) + ".png";
}

int CarLook::finish(engine::Engine& e, int car) {
  engine::Prefs& p = e.prefs();
  const std::string own = keys::wordNum(keys::set, car);
  return p.hasKey(own) ? p.getInt(own) : p.getInt(keys::set);
}

void CarLook::setFinish(engine::Engine& e, int car, int f) {
  // This also changes the finish of each car that has no key of its own yet.
  e.prefs().setInt(keys::set, f);
  e.prefs().setInt(keys::wordNum(keys::set, car), f);
}

void CarLook::apply(engine::Engine& e, const paintcontroller* paint, const textureController* skin, int car) {
  engine::Prefs& p = e.prefs();
  const int f = finish(e, car);
  const bool palette = p.getInt(keys::wordNum(keys::defaultcolor, car)) == 1;
  const bool catalogueSkin = p.getInt(keys::wordNum(keys::defaultmaterial, car)) == 1;
  const std::string colourKey = keys::wordNum(keys::bodycolor, car);
  const std::string textureKey = keys::wordNum(keys::bodytexture, car);

  engine::Material* body = nullptr;
  if (paint)
    if (const auto* r = at(paint->vehicleSetting, car)) body = r->bodymat;
  if (!body && skin)
    if (const auto* r = at(skin->vehicleSetting, car)) body = r->bodymat;

  if (body && paint) {
    const auto* r = at(paint->vehicleSetting, car);
    const engine::Color* c = nullptr;
    // With a palette colour chosen but another finish on show, neither branch runs and the car
    // gets factory colour 0. For "defaultcolor7" = 1 and "bodycolor7" = 3, finish 1 takes palette
    // colour 3 and finish 2 factory colour 0.
    if (palette && f == 1) c = stored(e, paint->color, colourKey);
    else if (!palette && p.hasKey(colourKey) && r) c = stored(e, r->color_car1, colourKey);
    if (!c && r) c = at(r->color_car1, 0);
    if (c) body->color = *c;
  }
  if (body) {
    int texFinish = f;
    std::string livery;
    bool unreadable = false;  // a livery that does not load leaves the texture as it was
    if (f == 3) {
      if (p.getInt(keys::numWord(car, keys::customtexture)) == 1) {
        const std::optional<std::string> loaded = loadLivery(e, car);
        unreadable = !loaded;
        livery = loaded.value_or("");
      }
      // No livery to show: use the catalogue skin if one is stored, else plain paint. An
      // unreadable livery also gets here, but the test of `unreadable` below comes first.
      if (livery.empty()) texFinish = catalogueSkin && p.hasKey(textureKey) ? 2 : 1;
    }
    const auto* own = skin ? at(skin->vehicleSetting, car) : nullptr;
    if (unreadable) {
      // the texture stays as it was
    } else if (!livery.empty()) {
      body->mainTexture = livery;
    } else if (texFinish == 2 && skin && catalogueSkin) {
      if (const std::string* t = stored(e, skin->texturecar, textureKey)) {
        body->mainTexture = *t;
        if (const engine::Color* tint = stored(e, skin->color, keys::wordNum(keys::bodytexturecolor, car)))
          body->color = *tint;
      }
    } else if ((texFinish == 2 || texFinish == 0) && own) {
      const std::string* t = texFinish == 2 || p.hasKey(textureKey) ? stored(e, own->Texture_car1, textureKey) : nullptr;
      if (!t) t = at(own->Texture_car1, 0);
      body->mainTexture = t ? *t : "";
    } else if (texFinish == 1 || texFinish == 0) {
      body->mainTexture = "";
    }
  }

  if (skin)
    if (const auto* r = at(skin->vehicleSetting, car); r && r->flagmat) {
      const std::string flagKey = keys::wordNum(keys::bodyflag, car);
      const std::string* t = nullptr;
      // "defaultflag" has no car number: one switch serves every car, while the flag itself is
      // stored per car.
      if (p.getInt(keys::defaultflag) == 1 && p.hasKey(flagKey)) t = stored(e, skin->flagstexture, flagKey);
      if (!t) t = at(r->flag, 0);
      if (t) r->flagmat->mainTexture = *t;
    }
}

void CarLook::applyAll(engine::Engine& e, const paintcontroller* paint, const textureController* skin) {
  size_t n = paint ? paint->vehicleSetting.size() : 0;
  if (skin) n = std::max(n, skin->vehicleSetting.size());
  for (size_t car = 0; car < n; ++car) apply(e, paint, skin, static_cast<int>(car));
}

}  // namespace game
