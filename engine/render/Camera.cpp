/*
 * Converts points between world, viewport and target pixels, chooses which cameras draw, and
 * renders one camera into its texture. The conversions meet in viewport space: halfExtent() serves
 * the world side, pixelRect() the pixel side, and the screen functions and rays chain the two.
 * Sizes are read from the target or the screen on every call, so results follow a resize with
 * nothing to refresh.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kMinDistance = 1e-6f;  // a point in the camera's plane maps as if just in front of it

// Keeps a divisor away from zero, keeping its sign.
float nonZero(float d) { return std::fabs(d) < kMinDistance ? (d < 0 ? -kMinDistance : kMinDistance) : d; }
}  // namespace

// The first match in engine object order wins, and depth plays no part: of two tagged cameras, the
// one on the earlier object is returned.
Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  for (GameObject* o : Engine::get().objects()) {
    if (!o->activeInHierarchy() || o->destroyed() || !o->compareTag("MainCamera")) continue;
    for (const auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && !cam->destroyed() && cam->enabled()) return cam;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!Engine::exists()) return out;
  for (Camera* c : Engine::get().findObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  // The sort must be stable so that cameras of equal depth keep the order they were found in:
  // depths 1, 0, 1 draw as second, first, third.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

bool Camera::drawsLayer(int layer) const {
  // The range test has to come first, since shifting a 32-bit value by a negative count or by 32
  // or more is undefined. With a mask of 5, layers 0 and 2 pass and layer 1 does not.
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1u) != 0;
}

bool Camera::draws(const GameObject& o) const { return drawsLayer(o.layer()); }

ViewRect Camera::pixelRect() const {
  const float w = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
  const float h = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  const ViewRect p = pixelRect();
  return p.width / nonZero(p.height);
}

Vec2 Camera::halfExtent(float distance) const {
  // At 60 degrees and distance 10 the half height is 10 * tan(30°), about 5.77; an orthographic
  // view has the same extent at any distance.
  const float halfHeight = orthographic ? orthographicSize : distance * std::tan(fieldOfView * 0.5f * kDegToRad);
  return {halfHeight * aspect(), halfHeight};
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  // Behind a perspective camera z is negative, so both half extents turn negative and x and y come
  // out mirrored. The z returned is the unclamped one, so callers can test its sign.
  const Vec2 half = halfExtent(nonZero(local.z));
  return {0.5f + 0.5f * local.x / nonZero(half.x), 0.5f + 0.5f * local.y / nonZero(half.y), local.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  // The distance is not clamped here: at z = 0 a perspective camera maps every viewport point to
  // its own position.
  const Vec2 half = halfExtent(viewport.z);
  const Vec3 local{(viewport.x - 0.5f) * 2 * half.x, (viewport.y - 0.5f) * 2 * half.y, viewport.z};
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  const ViewRect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  const ViewRect p = pixelRect();
  return {(s.x - p.x) / nonZero(p.width), (s.y - p.y) / nonZero(p.height), s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Ray Camera::viewportPointToRay(const Vec3& viewport) const {
  const Vec3 nearPoint = viewportToWorldPoint({viewport.x, viewport.y, nearClip});
  if (orthographic) return {nearPoint, transform().forward()};
  // Perspective rays start on the near plane, so hit distances count from there, not from the
  // camera. nearClip must not be 0, or the difference has no direction to normalize.
  return {nearPoint, glm::normalize(nearPoint - transform().position())};
}

Ray Camera::screenPointToRay(const Vec3& screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

void Camera::render() {
  if (!targetTexture) return;
  if (RenderSystem* r = RenderSystem::current()) {
    try {
      // Success ends here; a false return or a GlError falls through to the plain clear below.
      if (r->renderToTexture(*this)) return;
    } catch (const GlError& ex) {
      // Without drawing, the texture still gets its clear.
      struct Told {
        bool told = false;  // once per engine
      };
      bool& told = engine().state<Told>().told;
      if (!told) engine().log().error(std::string("cannot draw: ") + ex.what());
      told = true;
    }
  }
  if ((clearFlags != ClearFlags::Skybox && clearFlags != ClearFlags::SolidColor)) return;
  const ViewRect p = pixelRect();
  // Both edges are rounded rather than the size, so neighbouring rects share a border: on a target
  // 101 wide, two halves become 0..51 and 51..101, with no gap or overlap.
  const int x0 = static_cast<int>(std::lround(p.x)), y0 = static_cast<int>(std::lround(p.y));
  const int x1 = static_cast<int>(std::lround(p.x + p.width)), y1 = static_cast<int>(std::lround(p.y + p.height));
  targetTexture->fillRect(x0, y0, x1 - x0, y1 - y0, backgroundColor);
}

const char* clearFlagsName(ClearFlags f) {
  switch (f) {
    case ClearFlags::Skybox: return "Skybox";
    case ClearFlags::SolidColor: return "SolidColor";
    case ClearFlags::Depth: return "Depth";
    case ClearFlags::Nothing: return "Nothing";
  }
  return "?";
}

void FieldTraits<ClearFlags>::assign(ClearFlags& d, const Value& v, const RefResolver&) {
  expectKind(v, Value::Kind::String);
  // Matching goes through clearFlagsName(), so reading and printing share one spelling; an unknown
  // name throws and leaves the field as it was.
  for (ClearFlags f : {ClearFlags::Skybox, ClearFlags::SolidColor, ClearFlags::Depth, ClearFlags::Nothing})
    if (v.asString() == clearFlagsName(f)) {
      d = f;
      return;
    }
  throw FieldError("expected one of Skybox, SolidColor, Depth, Nothing, found \"" + v.asString() + "\"");
}

void FieldTraits<ViewRect>::assign(ViewRect& d, const Value& v, const RefResolver&) {
  float r[4];
  readFloats(v, r, 4, "a rect [x, y, width, height]");
  d = {r[0], r[1], r[2], r[3]};
}

}  // namespace engine
