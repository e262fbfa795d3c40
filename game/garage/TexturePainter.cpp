/*
 * Paints a car's livery by laying sprite and text stamps on a flat canvas that the car body's
 * material shows as its texture. A touch is cast onto the car's mesh, and the texture coordinate
 * it hits becomes a place on the canvas; stamps go there as objects under brushContainer, listed
 * in DecalsList. Baking copies the rendered canvas into a texture, makes that the base layer and
 * removes the stamps, which frees the list and supplies the picture to save. While `saving` is
 * set, stamping and further bakes are held off. The shop, the car's materials and the panels hang
 * on the same object.
 */
#include "game/garage/TexturePainter.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Png.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderers.h"
#include "engine/services/Device.h"
#include "engine/services/Gallery.h"
#include "engine/core/Log.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/CarLook.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/textureController.h"
#include "game/garage/PainterHelpers.h"
#include "game/garage/StickerArt.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

// A handle that yields null is passed over, so callers can hand in objects that a scene has left
// unset.
void show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

engine::SpriteRenderer* spriteOf(const engine::Handle<engine::GameObject>& o) {
  engine::GameObject* g = o.get();
  return g ? g->getComponent<engine::SpriteRenderer>() : nullptr;
}
engine::TextMesh* textOf(const engine::Handle<engine::GameObject>& o) {
  engine::GameObject* g = o.get();
  return g ? g->getComponent<engine::TextMesh>() : nullptr;
}

// The default float format: the shortest text that reads back as the value.
std::string shortest(float v) {
  char buf[32];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

// Without a Device subsystem the answer is false, so the reward button's Android handling is left
// out.
bool isAndroid(engine::Engine& e) {
  const engine::Device* d = e.subsystem<engine::Device>();
  return d && d->platform() == engine::Platform::Android;
}

constexpr int kLastWalkthroughStep = 5;
constexpr const char* kBuyOnce = "buyonce";  // the sticker walkthrough's step

}  // namespace

// ---------------------------------------------------------------------------
// Stamp settings

engine::Vec3 TexturePainter::brushScale() const {
  // The flips are signs of 1 or -1 multiplied into the size. With flippedX -1, XBrushSize 1.5 and
  // brushSize 2, x becomes -3; z is scaled by brushSize too.
  return engine::Vec3(flippedX * XBrushSize, flippedY * YBrushSize, 1) * brushSize;
}

engine::Vec3 TexturePainter::textFactor() const {
  // A font with no entry in fontStretch keeps its proportions, so that list may be shorter than
  // fonts.
  engine::Vec2 k{1, 1};
  if (fontIndex >= 0 && fontIndex < static_cast<int>(fontStretch.size())) k = fontStretch[static_cast<size_t>(fontIndex)];
  return engine::Vec3(k.x, k.y, 1) * 0.1f;
}

void TexturePainter::SetBrushSize(float v) {
  brushSize = v;
  // The scale is rebuilt from brushScale instead of being multiplied on, so repeated slider moves
  // don't add up and the flips survive a resize.
  if (engine::GameObject* c = Cursor.get()) c->transform().setLocalScale(brushScale());
  UpdateMirror();
}

void TexturePainter::SetBrushSizeX(float v) {
  XBrushSize = v;
  if (engine::GameObject* c = Cursor.get()) c->transform().setLocalScale(brushScale());
  UpdateMirror();
}

void TexturePainter::SetBrushSizeY(float v) {
  YBrushSize = v;
  if (engine::GameObject* c = Cursor.get()) c->transform().setLocalScale(brushScale());
  UpdateMirror();
}

void TexturePainter::SetBrushRotation(float degrees) {
  float r = degrees;
  // Angles within 5 degrees of a quarter turn snap to it, limits excluded: 87 becomes 90, while 85
  // stays 85. Angles near 0 and 360 pass as given. The snapped value is kept in `rotation`, which
  // placeStamp reads.
  if (r > 85 && r < 95) r = 90;
  else if (r > 175 && r < 185) r = 180;
  else if (r > 265 && r < 275) r = 270;
  rotation = r;
  if (engine::GameObject* c = Cursor.get()) c->transform().setLocalEulerAngles({0, 0, r});
  if (engine::Text* t = rotationText.get()) t->setText(shortest(r) + "\u00b0");
  UpdateMirror();
}

void TexturePainter::FlipX() {
  // The stored sign and the cursor's live scale are turned together. Changing only one would make
  // the next size change undo the flip, or leave the cursor showing something other than what gets
  // stamped.
  flippedX = -flippedX;
  if (engine::GameObject* c = Cursor.get()) {
    engine::Vec3 s = c->transform().localScale();
    c->transform().setLocalScale({-s.x, s.y, s.z});
  }
  UpdateMirror();
}

void TexturePainter::FlipY() {
  flippedY = -flippedY;
  if (engine::GameObject* c = Cursor.get()) {
    engine::Vec3 s = c->transform().localScale();
    c->transform().setLocalScale({s.x, -s.y, s.z});
  }
  UpdateMirror();
}

void TexturePainter::setDecalColor() {
  // Rebuilt from the four stored channels, so each slider can change its own without knowing the
  // others. The mirror cursors get the colour through UpdateMirror.
  DecalColor = {redDecalColor, greenDecalColor, blueDecalColor, alphaDecalColor};
  if (auto* s = spriteOf(brushCursor)) s->color = DecalColor;
  if (auto* t = textOf(TextCursor)) t->color = DecalColor;
  UpdateMirror();
}

void TexturePainter::RedDecalMaterial(float v) {
  redDecalColor = std::clamp(v, 0.0f, 1.0f);
  setDecalColor();
}
void TexturePainter::GreenDecalMaterial(float v) {
  greenDecalColor = std::clamp(v, 0.0f, 1.0f);
  setDecalColor();
}
void TexturePainter::BlueDecalMaterial(float v) {
  blueDecalColor = std::clamp(v, 0.0f, 1.0f);
  setDecalColor();
}
void TexturePainter::AlphaDecalMaterial(float v) {
  alphaDecalColor = std::clamp(v, 0.0f, 1.0f);
  setDecalColor();
}

void TexturePainter::SetDecalType(bool sticker) {
  // This choice decides what placeStamp makes and whether ownership is checked: stickers must be
  // owned, texts need not be.
  _DecalType = sticker ? DecalType::Decal : DecalType::Text;
  show(brushCursor, sticker);
  show(MirrorBrushCursor, sticker);
  show(TextCursor, !sticker);
  show(MirrorTextCursor, !sticker);
}

void TexturePainter::SetTextFont(int font) {
  show(removebutton, false);
  // A bad font number leaves the font, the scale and the decal type as they were.
  if (font < 0 || font >= static_cast<int>(fonts.size())) {
    engine().log().error("TexturePainter on '" + gameObject().path() + "': no font " + std::to_string(font));
    return;
  }
  fontIndex = font;
  if (auto* t = textOf(TextCursor)) t->font = fonts[static_cast<size_t>(font)];
  // The text cursor shows the stamp's size: x 0.1 of the cursor's, stretched by the font.
  const engine::Vec3 k = textFactor();
  for (const auto* c : {&TextCursor, &MirrorTextCursor})
    if (engine::GameObject* o = c->get()) o->transform().setLocalScale(k);
  // UpdateMirror may still see the sticker type here and show the wrong mirror child;
  // SetDecalType(false) on the next line puts that right.
  UpdateMirror();
  SetDecalType(false);
  show(Select, true);  // text stamps are free
}

void TexturePainter::SetTextString(const std::string& text) {
  DecalText = text;
  if (auto* t = textOf(TextCursor)) t->setText(text);
}

void TexturePainter::SetMirrorType(int mode) {
  // Modes other than 0, 1 and 2 change nothing.
  if (mode == 0) {
    _mirrorType = MirrorType::off;
    show(MirrorCursor, false);
  } else if (mode == 1 || mode == 2) {
    _mirrorType = mode == 1 ? MirrorType::on : MirrorType::flipped;
    show(MirrorCursor, true);
    UpdateMirror();
  }
}

void TexturePainter::SetInputMode(int mode) {
  // The range is checked before the cast, so _InputMode can't take a value without a named mode.
  if (mode == 0 || mode == 1) _InputMode = static_cast<InputMode>(mode);
}

void TexturePainter::UpdateMirror() {
  const bool sticker = _DecalType == DecalType::Decal;
  const std::string sprite =
      decalsIndex >= 0 && decalsIndex < static_cast<int>(decals.size()) ? decals[static_cast<size_t>(decalsIndex)] : "";
  if (auto* s = spriteOf(MirrorBrushCursor)) {
    // The mirror copies what the cursor shows, not what is selected, so a cursor whose sprite was
    // cleared gives an empty mirror. The list entry serves only when there is no cursor sprite.
    if (auto* c = spriteOf(brushCursor)) s->sprite = c->sprite;
    else s->sprite = sprite;
    s->color = DecalColor;
  }
  if (auto* t = textOf(MirrorTextCursor)) {
    if (fontIndex >= 0 && fontIndex < static_cast<int>(fonts.size())) t->font = fonts[static_cast<size_t>(fontIndex)];
    t->setText(DecalText);
    t->color = DecalColor;
  }
  // Sprite, text and colour above are kept current even with the mirror off, so the copy is right
  // as soon as it is turned on. Place and shape are worked out only when it is in use.
  if (_mirrorType == MirrorType::off) return;
  show(MirrorTextCursor, !sticker);
  show(MirrorBrushCursor, sticker);
  engine::GameObject* c = Cursor.get();
  engine::GameObject* m = MirrorCursor.get();
  if (!c || !m) return;
  const engine::Vec3 p = c->transform().localPosition();
  // Reflects the cursor over the canvas's horizontal axis. A cursor at (2, 3) turned by 30 degrees
  // gives (2, -3) and 330 degrees, with y scale negated; turn and scale must change together or
  // the copy would not be a reflection. The flipped type also negates x, which makes the copy a
  // half turn of the picture, so its lettering is not reversed.
  m->transform().setLocalPosition({p.x, -p.y, p.z});
  const engine::Vec3 s = c->transform().localScale();
  m->transform().setLocalScale(_mirrorType == MirrorType::on ? engine::Vec3(s.x, -s.y, s.z)
                                                             : engine::Vec3(-s.x, -s.y, s.z));
  const engine::Vec3 e = c->transform().localEulerAngles();
  m->transform().setLocalEulerAngles({e.x, e.y, 360 - e.z});
}

// ---------------------------------------------------------------------------
// Zones and nudges

void TexturePainter::BrushZone(const std::string& zone) {
  struct Zone {
    const char* name;
    const engine::Vec3* place;
    ActualZone zone;
    float rotation;
  };
  const Zone zones[] = {{"Right", &RightZone, ActualZone::right, 180},
                        {"Left", &LeftZone, ActualZone::left, 0},
                        {"Hood", &HoodZone, ActualZone::top, 270},
                        {"Back", &BackZone, ActualZone::back, 90},
                        {"Front", &FrontZone, ActualZone::front, 270}};
  for (const Zone& z : zones) {
    // An unknown zone name matches no row, so cursor, zone and rotation stay as they are.
    if (zone != z.name) continue;
    if (engine::GameObject* c = Cursor.get()) c->transform().setLocalPosition(*z.place);
    // The arrows read _zone to decide which canvas direction a press means, so it has to change
    // along with the cursor's place.
    _zone = z.zone;
    if (AutoRotateDecalInZone) {
      // SetBrushRotation turns the cursor and stores the angle; the slider is then set to match,
      // so that it doesn't show the previous zone's angle.
      SetBrushRotation(z.rotation);
      if (engine::Slider* s = rotationSlider.get()) s->setValue(z.rotation);
    }
    break;
  }
  UpdateMirror();
}

void TexturePainter::nudge(float dx, float dy) {
  // While `moving` is set, update() does not treat a new touch in Classic mode as a stamp, so a
  // press on an arrow doesn't also stamp the car.
  moving = true;
  show(Cursor, true);
  if (engine::GameObject* c = Cursor.get()) {
    const engine::Vec3 p = c->transform().localPosition();
    c->transform().setLocalPosition({p.x + dx, p.y + dy, p.z});
  }
  // One timer, restarted: taps stay off for 2 s after the last nudge.
  startRoutine(MovingBool(++nudges_));
  UpdateMirror();
}

// Per zone, the change of (x, y) each arrow makes, in units of the step.
void TexturePainter::MoveBrushRight(float d) {
  // The body parts lie turned on the canvas, so one arrow means a different axis in each zone.
  // With _zone right a step d moves x by -d, with back it moves y by d; top shares left's
  // directions. MoveBrushLeft is the exact opposite in each zone, and a change here needs the same
  // change there.
  switch (_zone) {
    case ActualZone::right: nudge(-d, 0); break;
    case ActualZone::left:
    case ActualZone::top: nudge(d, 0); break;
    case ActualZone::back: nudge(0, d); break;
    case ActualZone::front: nudge(0, -d); break;
  }
}
void TexturePainter::MoveBrushLeft(float d) {
  switch (_zone) {
    case ActualZone::right: nudge(d, 0); break;
    case ActualZone::left:
    case ActualZone::top: nudge(-d, 0); break;
    case ActualZone::back: nudge(0, -d); break;
    case ActualZone::front: nudge(0, d); break;
  }
}
void TexturePainter::MoveBrushUp(float d) {
  // Each entry is the matching MoveBrushRight move turned a quarter counterclockwise: for back,
  // (0, d) becomes (-d, 0). MoveBrushDown negates these.
  switch (_zone) {
    case ActualZone::right: nudge(0, -d); break;
    case ActualZone::left:
    case ActualZone::top: nudge(0, d); break;
    case ActualZone::back: nudge(-d, 0); break;
    case ActualZone::front: nudge(d, 0); break;
  }
}
void TexturePainter::MoveBrushDown(float d) {
  switch (_zone) {
    case ActualZone::right: nudge(0, d); break;
    case ActualZone::left:
    case ActualZone::top: nudge(0, -d); break;
    case ActualZone::back: nudge(d, 0); break;
    case ActualZone::front: nudge(-d, 0); break;
  }
}

engine::Routine TexturePainter::MovingBool(std::uint64_t nudgeNumber) {
  co_await engine::WaitForSeconds(2);
  // Earlier timers are not stopped; they just find that their number is out of date. With nudges
  // at 0 s and 1.5 s, the first wakes at 2 s holding 1 while nudges_ is 2 and does nothing, and
  // the second clears the flag at 3.5 s.
  if (nudgeNumber == nudges_) moving = false;
}

// ---------------------------------------------------------------------------
// Hit test, cursor and stamps

bool TexturePainter::HitTestUVPosition(engine::Vec2 screenPoint, engine::Vec3& canvasPlace) const {
  engine::Camera* cam = sceneCamera.get();
  engine::Camera* canvas = canvasCam.get();
  auto* world = engine().subsystem<engine::PhysicsWorld>();
  if (!cam || !canvas || !world) return false;
  // Pointer positions are interface canvas units; the camera's ray needs screen pixels.
  const engine::Vec3 fit = engine::RenderSystem::canvasToScreen(engine::Screen::width(), engine::Screen::height());
  // fit.x is the scale from canvas units to pixels, and fit.y and fit.z are the offsets.
  const engine::Ray ray = cam->screenPointToRay({screenPoint.x * fit.x + fit.y, screenPoint.y * fit.x + fit.z, 0});
  // Triggers count: the sticker mesh is one, so it pushes nothing on the stand.
  const auto hit = world->raycast(ray.origin, ray.direction, kRayLength, engine::kAllLayers,
                                  engine::QueryTriggers::Collide);
  // Only a mesh carries texture coordinates. The first collider hit decides, so another shape in
  // front of the car makes the test fail. The static_cast below depends on this shape check.
  if (!hit || !hit->collider || hit->collider->shape() != engine::Collider::Shape::Mesh) return false;
  const auto* mesh = static_cast<const engine::MeshCollider*>(hit->collider);
  // Without one uv per vertex the hit's texture coordinate has no meaning, so such a mesh counts
  // as a miss.
  if (mesh->triangles().empty() || mesh->uv().size() != mesh->vertices().size()) return false;
  const float s = canvas->orthographicSize;
  // Moves the texture coordinate so that the canvas camera's centre is the origin. With an
  // orthographic size of 0.5, uv (0.5, 0.5) gives (0, 0) and (1, 0.25) gives (0.5, -0.25). The
  // result is relative to brushContainer, whose position callers add.
  canvasPlace = {hit->textureCoord.x - s, hit->textureCoord.y - s, 0};
  return true;
}

void TexturePainter::UpdateBrushCursor(engine::Vec2 screenPoint) {
  engine::Vec3 place;
  TexturePainterUI* ui = UiManager.get();
  // During a save or bake each touch counts as a miss, so the hidden cursors are not shown again
  // in the middle of it.
  if (!saving && HitTestUVPosition(screenPoint, place)) {
    show(Cursor, true);
    engine::GameObject* c = Cursor.get();
    engine::GameObject* container = brushContainer.get();
    if (c) c->transform().setPosition(place + (container ? container->transform().position() : engine::Vec3(0.0f)));
    ISenabled = true;
    if (_mirrorType != MirrorType::off) {
      show(MirrorCursor, true);
      UpdateMirror();
    }
    if (_InputMode == InputMode::Advanced && ui) ui->EnableDisablePointer(true);
  } else {
    // A miss leaves the cursor where it was and only records that the finger is off the car;
    // update() reads ISenabled before it stamps.
    ISenabled = false;
    if (_InputMode == InputMode::Advanced && ui) ui->EnableDisablePointer(false);
  }
}

engine::GameObject* TexturePainter::placed(int index) const {
  // Slots from brushCounter up hold no stamp, so they give null although the list has room for
  // them.
  if (index < 0 || index >= brushCounter || index >= capacity()) return nullptr;
  return DecalsList[static_cast<size_t>(index)].get();
}

bool TexturePainter::owned(int sticker) const {
  if (sticker < 0 || sticker >= static_cast<int>(decals.size())) return false;
  // A sticker with no price entry costs 0, and a price of 0 or less means owned. An index outside
  // decals is not owned, and placeStamp relies on that when it indexes decals without a further
  // check.
  const int price = sticker < static_cast<int>(stickerprice.size()) ? stickerprice[static_cast<size_t>(sticker)] : 0;
  return price <= 0 || engine().prefs().getInt("stickerselected" + std::to_string(sticker)) >= 1;
}

// Makes one stamp (and its mirror copy) at a world place under the container.
bool TexturePainter::placeStamp(const engine::Vec3& worldPlace, bool classic) {
  engine::GameObject* container = brushContainer.get();
  if (!container) return false;
  const bool text = _DecalType == DecalType::Text;
  if (!text && !owned(decalsIndex)) {
    engine().log().info("TexturePainter: sticker " + std::to_string(decalsIndex) + " is not owned; nothing stamped");
    return false;
  }
  // A mirrored stamp takes two slots, and room for both is checked up front so that the pair isn't
  // split. When there is too little room a bake is started to empty the list, and this stamp is
  // dropped; the player has to place it again.
  const int needed = _mirrorType == MirrorType::off ? 1 : 2;
  if (!roomFor(needed)) {
    startAutoBake();
    return false;
  }
  const char* name = text ? "TextEntity" : "DecalEntity";
  if (!engine().hasTemplate(name)) {
    engine().log().error(std::string("TexturePainter: no template \"") + name + "\"");
    return false;
  }
  engine::GameObject* stamp = engine().instantiate(name, engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
  stamp->transform().setLocalEulerAngles({0, 0, rotation});
  if (text) {
    if (auto* t = stamp->getComponent<engine::TextMesh>()) {
      if (fontIndex >= 0 && fontIndex < static_cast<int>(fonts.size())) t->font = fonts[static_cast<size_t>(fontIndex)];
      t->color = DecalColor;
      t->setText(DecalText);
    }
  } else if (auto* s = stamp->getComponent<engine::SpriteRenderer>()) {
    s->setSprite(decals[static_cast<size_t>(decalsIndex)]);
    s->color = DecalColor;
    if (classic) {
      // Classic stamps are ordered by their slot, so later ones cover earlier ones, and the cursor
      // is kept one above the newest.
      s->sortingOrder = brushCounter;
      if (auto* c = spriteOf(brushCursor)) c->sortingOrder = brushCounter + 1;
    }
  }
  DecalsList[static_cast<size_t>(brushCounter)] = stamp;
  // Parenting comes before position and scale, so both are applied with the container already in
  // place.
  stamp->setParent(container, false);
  stamp->transform().setPosition(worldPlace);
  stamp->transform().setLocalScale(text ? brushScale() * textFactor() : brushScale());
  // The counter moves on before the mirror is made, because SpawnMirrored writes to the slot it
  // names. Starting at 4, the stamp takes slot 4, its copy slot 5, and the counter ends at 6.
  ++brushCounter;
  if (_mirrorType != MirrorType::off) SpawnMirrored(classic);
  return true;
}

void TexturePainter::SpawnMirrored(bool classic) {
  engine::GameObject* m = MirrorCursor.get();
  engine::GameObject* container = brushContainer.get();
  // Without a mirror cursor or container no copy is made, and the first stamp stands alone.
  if (!m || !container) return;
  const bool text = _DecalType == DecalType::Text;
  engine::GameObject* copy =
      engine().instantiate(text ? "TextEntity" : "DecalEntity", m->transform().position(), m->transform().rotation());
  copy->setName(text ? "TextEntityMirrored" : "DecalEntityMirrored");
  // Place, turn and scale come from the mirror cursor, not from the stamp just made, so
  // UpdateMirror must have run since the cursor last changed.
  const engine::Vec3 s = m->transform().localScale();
  copy->transform().setLocalScale(text ? s * textFactor() : s);
  if (text) {
    if (auto* t = copy->getComponent<engine::TextMesh>()) {
      if (fontIndex >= 0 && fontIndex < static_cast<int>(fonts.size())) t->font = fonts[static_cast<size_t>(fontIndex)];
      t->color = DecalColor;
      t->setText(DecalText);
    }
  } else if (auto* sr = copy->getComponent<engine::SpriteRenderer>()) {
    sr->setSprite(decals[static_cast<size_t>(decalsIndex)]);
    sr->color = DecalColor;
    if (classic) {
      sr->sortingOrder = brushCounter;
      if (auto* c = spriteOf(brushCursor)) c->sortingOrder = brushCounter + 1;
    }
  }
  DecalsList[static_cast<size_t>(brushCounter)] = copy;
  copy->setParent(container, true);
  ++brushCounter;
}

bool TexturePainter::DoAction(engine::Vec2 screenPoint) {
  if (saving) return false;
  bool placedOne = false;
  engine::Vec3 place;
  if (HitTestUVPosition(screenPoint, place)) {
    engine::GameObject* container = brushContainer.get();
    placedOne = placeStamp(place + (container ? container->transform().position() : engine::Vec3(0.0f)), true);
  }
  // A list filled by this stamp is baked at once, so the next tap finds room. If placeStamp has
  // already started a bake, the call does nothing.
  if (brushCounter >= capacity()) startAutoBake();
  return placedOne;
}

void TexturePainter::ApplyDecals() {
  if (saving) return;
  shared::Levelselection::loadfromlevelselection = true;
  engine::GameObject* c = Cursor.get();
  if (!c) return;
  const std::string kept = spriteOf(brushCursor) ? spriteOf(brushCursor)->sprite : std::string();
  // The cursor's picture is taken away so that it doesn't lie over the fresh stamp. The stamp
  // itself reads its sprite from decals, so clearing first does not affect it.
  if (auto* s = spriteOf(brushCursor)) s->sprite.clear();
  engine().prefs().setInt(kBuyOnce, kLastWalkthroughStep);
  if (!placeStamp(c->transform().position(), false)) {
    if (auto* s = spriteOf(brushCursor)) s->sprite = kept;  // nothing placed: the cursor keeps its sticker
    return;
  }
  // Only reached once something was stamped. The finish written is the same one SaveSequence sets,
  // and back() reads "customtexture" when no livery is stored.
  if (carOk()) {
    CarLook::setFinish(engine(), CarIndex, 3);
    engine().prefs().setInt(key("customtexture"), 1);
  }
  if (brushCounter >= capacity()) startAutoBake();
}

void TexturePainter::Undo() {
  if (brushCounter <= 0) return;
  // Steps back a single slot, so a mirrored pair takes two calls, the copy going first. Stamps
  // already baked are part of the base picture and out of reach, since a bake sets the counter to
  // 0.
  --brushCounter;
  if (engine::GameObject* o = DecalsList[static_cast<size_t>(brushCounter)].get()) engine().destroy(o);
  DecalsList[static_cast<size_t>(brushCounter)] = nullptr;
}

void TexturePainter::DeleteAll() {
  if (engine::GameObject* container = brushContainer.get())
    for (engine::GameObject* child : container->children()) engine().destroy(child);
  // The slots are emptied but not removed: the list's length is fixed in start(), and placeStamp
  // writes by index.
  for (auto& h : DecalsList) h = nullptr;
  brushCounter = 0;
}

// ---------------------------------------------------------------------------
// Car, canvas and cursor blink

engine::Material* TexturePainter::carMaterial() const {
  if (!carOk() || CarIndex >= static_cast<int>(CarMaterial.size())) return nullptr;
  return CarMaterial[static_cast<size_t>(CarIndex)];
}

void TexturePainter::restartRoutine(engine::RoutineHandle& slot, engine::Routine r) {
  // The run held in the slot is stopped first, so two runs don't work on the same materials or
  // cursor at once. StartDecal, SetCarSelected and LoadLivery share materials_ in this way.
  if (slot) stopRoutine(slot);
  slot = startRoutine(std::move(r));
}

void TexturePainter::SetCarSelected(int car) {
  if (car < 0 || car >= kCars) {
    engine().log().error("TexturePainter: no car " + std::to_string(car));
    return;
  }
  CarIndex = car;
  // The material switch is started only while the object is active; StartDecal starts it again
  // when decal mode opens. Stamps belong to the car before, so they are removed either way.
  if (gameObject().activeInHierarchy()) restartRoutine(materials_, UpdateMaterials(car));
  DeleteAll();
}

engine::Routine TexturePainter::UpdateMaterials(int car) {
  engine::Material* body =
      car >= 0 && car < static_cast<int>(CarMaterial.size()) ? CarMaterial[static_cast<size_t>(car)] : nullptr;
  const std::string canvasName = canvasTexture ? canvasTexture->name : std::string();
  // The base never shows the canvas it is drawn into: that would feed the
  // canvas back into itself.
  if (baseMaterial && body && (canvasName.empty() || body->mainTexture != canvasName))
    baseMaterial->mainTexture = body->mainTexture;
  // The base has taken the body's picture by now, and only then is the body switched to the
  // canvas. In the other order the base would lose the car's own picture. If the body shows the
  // canvas already, the base keeps what it had.
  co_await engine::WaitForSeconds(0.1);
  if (body && !canvasName.empty()) body->mainTexture = canvasName;
  co_await engine::WaitForSeconds(0.3);
}

void TexturePainter::StartDecal() {
  show(removebutton, false);
  restartRoutine(materials_, UpdateMaterials(CarIndex));
  if (UseBlink) restartRoutine(blink_, BlinkCursor());
}

engine::Routine TexturePainter::BlinkCursor() {
  // Runs without end until its handle is stopped. The sprite cursor shows the full colour for 0.5
  // s and half alpha for 0.2 s, and DecalColor is read anew each time, so slider changes show up
  // while it blinks.
  co_await engine::WaitForSeconds(0.2);
  for (;;) {
    if (auto* s = spriteOf(brushCursor)) s->color = DecalColor;
    co_await engine::WaitForSeconds(0.5);
    if (auto* s = spriteOf(brushCursor)) s->color = {DecalColor.r, DecalColor.g, DecalColor.b, 0.5f};
    co_await engine::WaitForSeconds(0.2);
  }
}

void TexturePainter::showCursors(bool on) {
  show(Cursor, on);
  if (on) {
    // Only the child that fits the current decal type is shown, so a text cursor doesn't come back
    // together with the sticker cursor.
    show(_DecalType == DecalType::Decal ? brushCursor : TextCursor, true);
    if (_mirrorType != MirrorType::off) {
      show(MirrorCursor, true);
      show(_DecalType == DecalType::Decal ? MirrorBrushCursor : MirrorTextCursor, true);
    }
  } else {
    show(MirrorCursor, false);
  }
}

// ---------------------------------------------------------------------------
// Bake, save and load

std::string TexturePainter::liveryFileName(int car, int slot) {
  // Car 2 with slot 1 gives "Livery_21.png". SaveSequence and LoadLivery both build the name here,
  // so a change to the pattern also cuts off pictures saved before.
  return "Livery_" + std::to_string(car) + std::to_string(slot) + ".png";
}

// Draws the canvas now and makes the picture the base layer, without stamps.
bool TexturePainter::bake() {
  engine::Camera* cam = canvasCam.get();
  if (!cam || !canvasTexture || canvasTexture->width() <= 0) {
    engine().log().error("TexturePainter on '" + gameObject().path() + "': no canvas to bake");
    return false;
  }
  // Rendered here and now, so that the copy below holds the stamps as they stand and not an
  // earlier frame.
  cam->render();
  auto baked = std::make_shared<engine::Texture>(canvasTexture->width(), canvasTexture->height());
  baked->readPixels(*canvasTexture, 0, 0, canvasTexture->width(), canvasTexture->height());
  engine::TextureLibrary::add(bakedTextureName(), baked);  // replaces (and frees) the last bake
  // The base must show the baked picture before the stamps go, since from here on they exist only
  // in it. Were they kept, they would be drawn a second time over their own image.
  if (baseMaterial) baseMaterial->mainTexture = bakedTextureName();
  DeleteAll();
  return true;
}

void TexturePainter::startAutoBake() {
  if (saving) return;
  // The cursors are hidden before the flag and the wait, so that they are out of the canvas when
  // AutoBake renders it.
  showCursors(false);
  saving = true;
  startRoutine(AutoBake());
}

engine::Routine TexturePainter::AutoBake() {
  co_await engine::WaitForSeconds(0.2);
  bake();
  co_await engine::WaitForSeconds(0.1);
  // Runs whether or not the bake worked, so a missing canvas doesn't leave `saving` set and block
  // the painter.
  ShowCursor();
}

void TexturePainter::ShowCursor() {
  saving = false;
  showCursors(true);
}

void TexturePainter::showMessage(const std::string& text) {
  if (engine::Text* t = MessageText.get()) {
    // start() switches the message's object off, so it has to be activated for the text to be
    // seen.
    t->gameObject().setActive(true);
    t->setText(text);
  }
}

void TexturePainter::SaveLivery(int slot) {
  if (slot < 0 || slot >= kSlots || !carOk()) {
    engine().log().error("TexturePainter: no slot " + std::to_string(slot) + " to save car " + std::to_string(CarIndex));
    return;
  }
  // Refuses a second save, or a save during an automatic bake, since both use the same canvas and
  // the same baked texture.
  if (saving) return;
  show(proccessing, true);
  showCursors(false);
  saving = true;
  startRoutine(SaveSequence(slot));
}

engine::Routine TexturePainter::SaveSequence(int slot) {
  // The player may choose another car during the waits below, so the car is fixed at the start;
  // file name and keys use this copy.
  const int car = CarIndex;
  co_await engine::WaitForSeconds(0.2);
  bool saved = false;
  std::string failure;
  if (bake()) {
    const std::string name = liveryFileName(car, slot);
    try {
      engine::Gallery& gallery = engine::Gallery::current();
      (void)gallery.permission();  // asked; a refusal shows as the save's failure
      // bake() has just stored this texture, so the lookup finds it. An exception from encoding or
      // from the gallery ends up in `failure`.
      const std::vector<unsigned char> png = engine::encodePng(*engine::TextureLibrary::find(bakedTextureName()), name);
      gallery.save(name, png);
      saved = true;
    } catch (const std::exception& ex) {
      failure = ex.what();
    }
  } else {
    failure = "no canvas";
  }
  // On failure the keys are left as they were, so they still name the earlier livery. The painting
  // isn't lost either: a bake that succeeded is now the base layer. ShowCursor also clears
  // `saving`.
  if (!saved) {
    const engine::Gallery* g = engine::Gallery::find();
    const bool refused = g && g->permission() != engine::GalleryPermission::Granted;
    engine().log().error("TexturePainter: livery of car " + std::to_string(car) + " slot " + std::to_string(slot) +
                         " not saved: " + failure);
    showMessage(refused ? RefusedMessage : FailedMessage);
    show(proccessing, false);
    ShowCursor();
    co_return;
  }
  // The file is whole in the gallery: now the keys may name it.
  engine::Prefs& p = engine().prefs();
  // The key holds the slot plus kFirstSlotKey, and readers subtract it again. CLEAR writes 0,
  // which back() takes to mean that no livery is stored.
  p.setInt(std::to_string(car) + "Livery", slot + kFirstSlotKey);
  CarLook::setFinish(engine(), car, 3);
  p.setInt(std::to_string(car) + "customtexture", 1);
  if (paintcontroller* paint = carColorManager.get()) paint->SelectedLivery = slot + kFirstSlotKey;
  co_await engine::WaitForSeconds(2);
  showCursors(true);
  show(proccessing, false);
  co_await engine::WaitForSeconds(0.5);
  const int stored = p.getInt(std::to_string(car) + "Livery");
  // Loads the file just written, but only if the same car is still chosen, as LoadLivery works on
  // CarIndex.
  if (car == CarIndex) LoadLivery(stored - kFirstSlotKey);
  showMessage(SavedMessage);
  // Held until after LoadLivery, which removes the stamps; one placed earlier in this wait would
  // vanish.
  saving = false;
}

void TexturePainter::LoadLivery(int slot) {
  if (slot < 0 || slot >= kSlots || !carOk()) {
    engine().log().error("TexturePainter: no slot " + std::to_string(slot) + " to load for car " + std::to_string(CarIndex));
    return;
  }
  const std::string name = liveryFileName(CarIndex, slot);
  std::shared_ptr<engine::Texture> picture;
  // Reading and decoding come before any change, so a missing or damaged file leaves the car, the
  // keys and the stamps alone.
  try {
    engine::Gallery& gallery = engine::Gallery::current();
    picture = std::make_shared<engine::Texture>(engine::decodePng(gallery.read(gallery.pathFor(name)), name));
  } catch (const std::exception& ex) {
    engine().log().info(std::string("TexturePainter: livery not loaded: ") + ex.what());
    return;  // nothing changes
  }
  engine::TextureLibrary::add(loadedTextureName(CarIndex), picture);
  // The body gets the picture first because UpdateMaterials, started below, copies the body's
  // texture to the base and then gives the body the canvas again. Without this step the base would
  // not receive the livery.
  if (engine::Material* body = carMaterial()) body->mainTexture = loadedTextureName(CarIndex);
  engine().prefs().setInt(key("Livery"), slot + kFirstSlotKey);
  if (paintcontroller* paint = carColorManager.get()) paint->SelectedLivery = slot + kFirstSlotKey;
  restartRoutine(materials_, UpdateMaterials(CarIndex));
  if (MessageText) restartRoutine(hider_, HideProcessing());
  DeleteAll();
}

engine::Routine TexturePainter::HideProcessing() {
  co_await engine::WaitForSeconds(0.2);
  show(proccessing, false);
  co_await engine::NextFrame();
}

void TexturePainter::back() {
  if (auto* s = spriteOf(brushCursor)) s->sprite.clear();
  if (!carOk()) return;
  if (carColorManager || texturescript) {
    // A waiting UpdateMaterials would put the canvas back on the body after CarLook has set the
    // stored look, so it is stopped first.
    if (materials_) stopRoutine(materials_);
    materials_ = {};
    CarLook::apply(engine(), carColorManager.get(), texturescript.get(), CarIndex);
    return;
  }
  engine::Prefs& p = engine().prefs();
  const int livery = p.getInt(key("Livery"));
  engine::Material* body = carMaterial();
  // Without either script the look is rebuilt here from the prefs, in order: a stored livery, then
  // the custom texture flag, then "set". A stored livery ends the method even when "set" is not 3
  // and nothing is loaded.
  if (livery >= 1) {
    if (p.getInt("set") == 3) LoadLivery(livery - kFirstSlotKey);
    return;
  }
  if (!body) return;
  if (p.getInt(key("customtexture")) != 0) {
    body->mainTexture.clear();
    return;
  }
  const std::string c = std::to_string(CarIndex);
  switch (p.getInt("set")) {
    case 2: {
      const int skin = p.getInt("bodytexture" + c);
      // With "defaultmaterial" at 1 the stored skin is used, otherwise the car's own texture. A
      // skin number outside the list leaves the body unchanged.
      if (p.getInt("defaultmaterial" + c) == 1) {
        if (skin >= 0 && skin < static_cast<int>(skins.size())) body->mainTexture = skins[static_cast<size_t>(skin)];
      } else {
        body->mainTexture =
            CarIndex < static_cast<int>(ownTextures.size()) ? ownTextures[static_cast<size_t>(CarIndex)] : "";
      }
      break;
    }
    case 1: {
      if (p.getInt("defaultcolor" + c) != 1) break;
      body->mainTexture.clear();
      const int colour = p.getInt("bodycolor" + c);
      if (colour >= 0 && colour < static_cast<int>(palette.size())) body->color = palette[static_cast<size_t>(colour)];
      break;
    }
    case 0: body->mainTexture.clear(); break;
    default: break;
  }
}

void TexturePainter::CLEAR() {
  // With its texture empty, the body no longer shows the canvas, so the next UpdateMaterials run
  // hands the empty texture to the base and clears that too.
  if (engine::Material* body = carMaterial()) body->mainTexture.clear();
  if (carOk()) engine().prefs().setInt(key("Livery"), 0);
  clearsticker::clearbool = true;
  restartRoutine(hider_, HideProcessing());
}

void TexturePainter::loadimage(int) {
  DeleteAll();
  gameObject().setActive(false);
}

void TexturePainter::OpenSaveSlots(bool on) {
  // Acts only when switched on. Turning the other toggle off may call its handler with false, and
  // that call ends here, so the two don't keep answering each other.
  if (!on) return;
  if (engine::Toggle* t = LoadSlotUItoggle.get()) t->setIsOn(false);
}

void TexturePainter::OpenLoadSlots(bool on) {
  if (!on) return;
  if (engine::Toggle* t = SaveSlotUItoggle.get()) t->setIsOn(false);
}

// ---------------------------------------------------------------------------
// The shop

void TexturePainter::SetBrushDecal(int sticker) {
  show(removebutton, false);
  engine::Prefs& p = engine().prefs();
  // Only step 0 moves to 1, so choosing another sticker later doesn't set the walkthrough back.
  if (p.getInt(kBuyOnce) == 0) p.setInt(kBuyOnce, 1);
  if (sticker < 0 || sticker >= static_cast<int>(decals.size())) {
    engine().log().error("TexturePainter: no sticker " + std::to_string(sticker));
    return;
  }
  decalsIndex = sticker;
  // grantSticker unlocks decalvalue while BuyFunc uses decalsIndex; both are set here and should
  // stay equal.
  decalvalue = sticker;
  if (auto* s = spriteOf(brushCursor)) s->sprite = decals[static_cast<size_t>(sticker)];
  if (_mirrorType != MirrorType::off) UpdateMirror();
  SetDecalType(true);
  const bool android = isAndroid(engine());
  if (owned(sticker)) {
    show(Buy, false);
    if (android) show(reward_btn, false);
    show(paintpriceObj, false);
    show(Select, true);
    textureController::selecteditem = false;
    return;
  }
  const int price = sticker < static_cast<int>(stickerprice.size()) ? stickerprice[static_cast<size_t>(sticker)] : 0;
  if (engine::Text* t = CarPrice.get()) t->setText(std::to_string(price) + " $");
  show(paintpriceObj, true);
  if (price <= p.getInt(keys::Money)) {
    if (engine::GameObject* b = Buy.get(); b && b->childCount() > 0)
      if (auto* label = b->child(0)->getComponent<engine::Text>()) label->setEnabled(true);
    show(Locked, false);
  }
  // Buy appears even when the money is short; BuyFunc then answers with the NotMoney panel.
  show(Buy, true);
  if (android) show(reward_btn, true);
  show(Select, false);
}

void TexturePainter::BuyFunc() {
  if (decalsIndex < 0 || decalsIndex >= static_cast<int>(decals.size())) return;
  engine::Prefs& p = engine().prefs();
  const int price =
      decalsIndex < static_cast<int>(stickerprice.size()) ? stickerprice[static_cast<size_t>(decalsIndex)] : 0;
  // A second press on an owned sticker ends here, before any money is taken.
  if (owned(decalsIndex)) return;  // nothing to pay for
  if (price > p.getInt(keys::Money)) {
    show(NotMoney, true);
    if (engine::AudioSource* a = AuSource.get(); a && !NotMoneySound.empty()) a->playOneShot(NotMoneySound);
    return;
  }
  // The price was checked above, so the balance can't fall below zero: 500 with a price of 200
  // leaves 300.
  p.setInt(keys::Money, p.getInt(keys::Money) - price);
  show(paintpriceObj, false);
  show(Select, true);
  p.setInt("stickerselected" + std::to_string(decalsIndex), 1);
  show(Buy, false);
  if (isAndroid(engine())) show(reward_btn, false);
  // Raises steps 0 to 3 to 4 and leaves 5 alone, so a later purchase doesn't take the walkthrough
  // back.
  if (p.getInt(kBuyOnce) <= 3) p.setInt(kBuyOnce, 4);
  shared::Levelselection::loadfromlevelselection = true;
}

void TexturePainter::stickerunlock() {
  const engine::Device* d = engine().subsystem<engine::Device>();
  if (!d || d->internetReachability() == engine::Reachability::None) {
    if (MenuManager* m = menuobj.get()) show(m->VideoAdNotAvailbleMsg, true);
    return;
  }
  // The answer arrives through the prefs: while this flag is set, update() waits for RewardWacthed
  // to become 1 and then calls grantSticker.
  stickeritem = true;
  engine().prefs().setInt(keys::RewardWacthed, 0);  // only a video watched for this offer pays it
  engine().prefs().setInt(keys::RewardAdCallDB, 1);
}

void TexturePainter::grantSticker() {
  engine::Prefs& p = engine().prefs();
  show(paintpriceObj, false);
  show(Select, true);
  // Gives the sticker without touching the money; otherwise the steps match BuyFunc, and a change
  // to one usually belongs in the other. Clearing stickeritem at the end keeps one video from
  // paying twice.
  p.setInt("stickerselected" + std::to_string(decalvalue), 1);
  show(Buy, false);
  if (isAndroid(engine())) show(reward_btn, false);
  if (p.getInt(kBuyOnce) <= 3) p.setInt(kBuyOnce, 4);
  shared::Levelselection::loadfromlevelselection = true;
  stickeritem = false;
}

void TexturePainter::back_close_sticker() {
  show(reward_btn, false);
  show(Select, false);
  show(Buy, false);
  show(removebutton, false);
}

// ---------------------------------------------------------------------------
// Life cycle

void TexturePainter::onEnable() {
  // A menu that is already set is kept; the search runs only for an empty handle.
  if (!menuobj) menuobj = engine().findObjectOfType<MenuManager>();
}

void TexturePainter::start() {
  // The pictures are drawn before any cursor or stamp asks for them by name. `art` adds pictures
  // that are not for sale as stickers but come from the same code.
  std::vector<std::string> pictures = decals;
  pictures.insert(pictures.end(), art.begin(), art.end());
  for (const std::string& bad : addStickerArt(pictures))
    engine().log().error("TexturePainter on '" + gameObject().path() + "': sticker \"" + bad + "\" cannot be drawn");
  show(reward_btn, false);
  show(Select, false);
  show(Buy, false);
  show(removebutton, false);
  mobile = true;
  // Fixes the number of slots; a negative maximum counts as 0, since the cast would otherwise turn
  // it into a huge size.
  DecalsList.assign(static_cast<size_t>(std::max(MAX_BRUSH_COUNT, 0)), nullptr);
  if (engine::Slider* s = sizeSlider.get()) SetBrushSize(s->value());
  if (engine::Slider* s = rotationSlider.get()) SetBrushRotation(s->value());
  if (baseMaterial) baseMaterial->color = {1, 1, 1, 1};
  const int car = engine().prefs().getInt(keys::whichcar);
  // A saved car outside the range falls back to car 0 instead of being refused by SetCarSelected.
  SetCarSelected(car >= 0 && car < kCars ? car : 0);
  if (engine::GameObject* c = Cursor.get()) c->transform().setLocalPosition(HoodZone);
  if (_mirrorType != MirrorType::off) {
    show(MirrorCursor, true);
    UpdateMirror();
  }
  if (engine::Text* t = MessageText.get()) {
    t->setText("");
    t->gameObject().setActive(false);
  }
  started_ = true;
}

void TexturePainter::update() {
  engine::Prefs& p = engine().prefs();
  // Checked before the input tests below, so the reward is paid even with no finger on the screen.
  // Setting the key back to 0 afterwards uses the reward up.
  if (stickeritem && p.getInt(keys::RewardWacthed) == 1) {
    grantSticker();
    p.setInt(keys::RewardWacthed, 0);
  }
  auto* input = engine().subsystem<engine::Input>();
  // Exactly one finger is needed; with two or more, nothing is stamped and the cursor stays.
  if (!input || !CanMove || input->touchCount() != 1) return;
  const engine::Touch& t = input->touch(0);
  if (_InputMode == InputMode::Classic) {
    // ISenabled still holds the result of the previous touch test, because UpdateBrushCursor runs
    // afterwards. A tap that follows a miss therefore only brings the cursor to the finger, and
    // the next one stamps.
    if (t.phase == engine::TouchPhase::Began && !moving && ISenabled) DoAction(t.position);
    UpdateBrushCursor(t.position);
  } else if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) {
    UpdateBrushCursor(t.position);
    if (TexturePainterUI* ui = UiManager.get()) ui->MovePointer();
  }
}

// ---------------------------------------------------------------------------
// The painter's panels

void TexturePainterUI::MovePointer() {
  auto* input = engine().subsystem<engine::Input>();
  engine::GameObject* p = Pointer.get();
  if (!input || !p || input->touchCount() < 1) return;
  if (auto* r = p->getComponent<engine::UiRect>()) {
    const engine::Vec4 old = r->rect();
    const engine::Vec2 at = input->touch(0).position;
    // Centres the pointer on the finger and keeps its size: a finger at (300, 200) with an 80 by
    // 40 pointer gives a corner of (260, 180).
    r->setRect({at.x - old.z * 0.5f, at.y - old.w * 0.5f, old.z, old.w});
  }
}

void TexturePainterUI::EnableDisablePointer(bool on) { show(Pointer, on); }

void TexturePainterUI::OpenBottomPanel(int i) {
  for (auto& panel : BottomPanels) show(panel, false);
  // All panels were closed above, so an index outside the list simply leaves them closed.
  if (i >= 0 && i < static_cast<int>(BottomPanels.size())) show(BottomPanels[static_cast<size_t>(i)], true);
  show(SaveSlots, false);
  show(LoadSlots, false);
}

void TexturePainterUI::showPage() {
  for (auto& page : StickerPanels) show(page, false);
  if (StickerPanel >= 0 && StickerPanel < static_cast<int>(StickerPanels.size()))
    show(StickerPanels[static_cast<size_t>(StickerPanel)], true);
}

void TexturePainterUI::NextStickerPanel() {
  const int n = static_cast<int>(StickerPanels.size());
  if (n == 0) return;
  // Wraps at the end: with 3 pages, page 2 is followed by page 0, and PreviousStickerPanel goes
  // from 0 to 2. The early return for an empty list keeps the index from becoming -1 there.
  StickerPanel = StickerPanel + 1 >= n ? 0 : StickerPanel + 1;
  showPage();
}

void TexturePainterUI::PreviousStickerPanel() {
  const int n = static_cast<int>(StickerPanels.size());
  if (n == 0) return;
  StickerPanel = StickerPanel <= 0 ? n - 1 : StickerPanel - 1;
  showPage();
}

}  // namespace game
