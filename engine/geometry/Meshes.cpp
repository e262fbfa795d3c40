#include "engine/geometry/Meshes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 tint = {1, 1, 1}) {
  // a b c d counter-clockwise seen from the side the normal points to.
  const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}, tint});
  m.vertices.push_back({b, n, {1, 0}, tint});
  m.vertices.push_back({c, n, {1, 1}, tint});
  m.vertices.push_back({d, n, {0, 1}, tint});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// An axis-aligned box from its min and max corner.
void box(MeshData& m, Vec3 lo, Vec3 hi, Vec3 tint = {1, 1, 1}) {
  const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  quad(m, p[1], p[0], p[3], p[2], tint);  // -z
  quad(m, p[4], p[5], p[6], p[7], tint);  // +z
  quad(m, p[0], p[4], p[7], p[3], tint);  // -x
  quad(m, p[5], p[1], p[2], p[6], tint);  // +x
  quad(m, p[3], p[7], p[6], p[2], tint);  // +y
  quad(m, p[0], p[1], p[5], p[4], tint);  // -y
}

// A cylinder about an axis through the origin: `axis` 1 for y, 0 for x.
void cylinder(MeshData& m, float radius, float halfLength, int sides, int axis, Vec3 tint, Vec3 capTint) {
  auto at = [&](float angle, float along) {
    const float u = std::cos(angle) * radius, v = std::sin(angle) * radius;
    return axis == 1 ? Vec3(u, along, v) : Vec3(along, u, v);
  };
  auto radial = [&](float angle) {
    const float u = std::cos(angle), v = std::sin(angle);
    return axis == 1 ? Vec3(u, 0, v) : Vec3(0, u, v);
  };
  const Vec3 up = axis == 1 ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    m.vertices.push_back({at(a0, -halfLength), radial(a0), {u0, 0}, tint});
    m.vertices.push_back({at(a1, -halfLength), radial(a1), {u1, 0}, tint});
    m.vertices.push_back({at(a1, halfLength), radial(a1), {u1, 1}, tint});
    m.vertices.push_back({at(a0, halfLength), radial(a0), {u0, 1}, tint});
    const bool flip = axis == 0;  // keep the winding outward for both axes
    if (!flip)
      for (std::uint32_t k : {0u, 3u, 2u, 0u, 2u, 1u}) m.indices.push_back(base + k);
    else
      for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
    for (int cap = -1; cap <= 1; cap += 2) {
      const auto c = static_cast<std::uint32_t>(m.vertices.size());
      const Vec3 n = up * static_cast<float>(cap);
      m.vertices.push_back({up * (halfLength * cap), n, {0.5f, 0.5f}, capTint});
      m.vertices.push_back({at(a0, halfLength * cap), n, {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)}, capTint});
      m.vertices.push_back({at(a1, halfLength * cap), n, {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)}, capTint});
      const bool ccw = (cap > 0) != flip;
      if (ccw) {
        for (std::uint32_t k : {0u, 2u, 1u}) m.indices.push_back(c + k);
      } else {
        for (std::uint32_t k : {0u, 1u, 2u}) m.indices.push_back(c + k);
      }
    }
  }
}

MeshData sphere(float radius, int rings, int sectors) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * r / rings;
    for (int s = 0; s <= sectors; ++s) {
      const float theta = 2 * kPi * s / sectors;
      const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      m.vertices.push_back({n * radius, n, {static_cast<float>(s) / sectors, static_cast<float>(r) / rings}, {1, 1, 1}});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sectors; ++s) {
      const std::uint32_t a = r * (sectors + 1) + s, b = a + sectors + 1;
      for (std::uint32_t k : {a, a + 1, b, a + 1, b + 1, b}) m.indices.push_back(k);
    }
  return m;
}

// Texture coordinates of the car body by side, so that one picture dresses the
// whole car (docs/car-texture-layout.md): the left side in v 0..0.25, the
// right side in 0.25..0.5 (both with u from the rear, 0, to the front, 1, and
// v from the sill up to the waist), the top (bonnet, roof, boot) in 0.5..0.75
// (u rear to front, v left to right), the front end in u 0..0.5 and the rear
// end in u 0.5..1 of 0.75..1 (u left to right as seen from outside, v up).
// Glass, lamps, bumpers and plates (the parts with a tint of their own) and the
// underside all sample the top right corner, which a skin keeps white.
void carBodyUv(MeshData& m, float halfWidth) {
  constexpr float kRear = -2.15f, kLength = 4.3f;
  constexpr float kSill = -0.3f, kWaist = 0.3f;
  const Vec2 trim{0.97f, 0.97f};
  auto clamp01 = [](float t) { return std::min(1.0f, std::max(0.0f, t)); };
  for (auto& v : m.vertices) {
    const Vec3 p = v.position, n = v.normal;
    const float along = clamp01((p.z - kRear) / kLength);
    const float up = clamp01((p.y - kSill) / (kWaist - kSill));
    const float across = clamp01((p.x + halfWidth) / (2 * halfWidth));
    if (v.tint != Vec3(1, 1, 1)) v.uv = trim;
    else if (n.x < -0.5f) v.uv = {along, 0.25f * up};
    else if (n.x > 0.5f) v.uv = {along, 0.25f + 0.25f * up};
    else if (n.y > 0.5f) v.uv = {along, 0.5f + 0.25f * across};
    else if (n.z > 0.5f) v.uv = {0.5f * (1 - across), 0.75f + 0.25f * up};
    else if (n.z < -0.5f) v.uv = {0.5f + 0.5f * across, 0.75f + 0.25f * up};
    else v.uv = trim;
  }
}

// A low-poly car: a body with a sloped bonnet and boot, a glass cabin, lights.
MeshData carBody() {
  MeshData m;
  const Vec3 glass{0.25f, 0.3f, 0.38f};
  const Vec3 dark{0.12f, 0.12f, 0.12f};
  const float w = 0.82f;  // the tyres stand out a little
  // The lower body from the sill to the waist, between the wheels' arches.
  box(m, {-w, -0.15f, -2.1f}, {w, 0.45f, 2.1f});
  // Bumpers.
  box(m, {-w + 0.02f, -0.2f, 2.05f}, {w - 0.02f, 0.05f, 2.15f}, dark);
  box(m, {-w + 0.02f, -0.2f, -2.15f}, {w - 0.02f, 0.05f, -2.05f}, dark);
  // The cabin: a trapezoid with glass sides, roof in body colour.
  const float y0 = 0.45f, y1 = 0.98f;
  const float zf0 = 0.75f, zf1 = 0.15f, zb0 = -1.45f, zb1 = -1.05f;  // windscreen and rear window
  const float wi = w - 0.08f, wt = w - 0.18f;
  quad(m, {wi, y0, zf0}, {-wi, y0, zf0}, {-wt, y1, zf1}, {wt, y1, zf1}, glass);      // windscreen
  quad(m, {-wi, y0, zb0}, {wi, y0, zb0}, {wt, y1, zb1}, {-wt, y1, zb1}, glass);      // rear window
  quad(m, {-wi, y0, zf0}, {-wi, y0, zb0}, {-wt, y1, zb1}, {-wt, y1, zf1}, glass);    // left side
  quad(m, {wi, y0, zb0}, {wi, y0, zf0}, {wt, y1, zf1}, {wt, y1, zb1}, glass);        // right side
  quad(m, {-wt, y1, zf1}, {-wt, y1, zb1}, {wt, y1, zb1}, {wt, y1, zf1});             // roof
  // Lamps: white at the front, red at the back.
  box(m, {-w + 0.1f, 0.22f, 2.1f}, {-w + 0.45f, 0.38f, 2.12f}, {2.5f, 2.5f, 2.2f});
  box(m, {w - 0.45f, 0.22f, 2.1f}, {w - 0.1f, 0.38f, 2.12f}, {2.5f, 2.5f, 2.2f});
  box(m, {-w + 0.1f, 0.22f, -2.12f}, {-w + 0.45f, 0.38f, -2.1f}, {2.0f, 0.1f, 0.1f});
  box(m, {w - 0.45f, 0.22f, -2.12f}, {w - 0.1f, 0.38f, -2.1f}, {2.0f, 0.1f, 0.1f});
  // Number plates.
  box(m, {-0.3f, -0.1f, 2.15f}, {0.3f, 0.02f, 2.17f}, {3, 3, 3});
  box(m, {-0.3f, -0.1f, -2.17f}, {0.3f, 0.02f, -2.15f}, {3, 3, 3});
  for (auto& v : m.vertices) v.position.y -= 0.15f;  // the sills a third of a metre over the road
  carBodyUv(m, w);
  return m;
}

MeshData wheel() {
  MeshData m;
  cylinder(m, 0.33f, 0.12f, 14, 0, {0.08f, 0.08f, 0.08f}, {0.55f, 0.55f, 0.58f});
  return m;
}

MeshData build(const std::string& name) {
  MeshData m;
  if (name == "Cube") {
    box(m, Vec3(-0.5f), Vec3(0.5f));
    m.metricUv = true;
  } else if (name == "Plane") {
    quad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    m.metricUv = true;
  } else if (name == "Quad") {
    quad(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
    // Seen from -z, +x is on the right: u runs left to right.
    for (auto& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.y + 0.5f};
  } else if (name == "Cylinder") {
    cylinder(m, 0.5f, 1.0f, 20, 1, {1, 1, 1}, {1, 1, 1});
  } else if (name == "Sphere") {
    m = sphere(0.5f, 12, 18);
  } else if (name == "CarBody") {
    m = carBody();
  } else if (name == "Wheel") {
    m = wheel();
  }
  return m;
}

}  // namespace

const MeshData* builtinMesh(const std::string& name) {
  static std::map<std::string, MeshData> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    MeshData m = build(name);
    if (m.vertices.empty()) return nullptr;
    it = cache.emplace(name, std::move(m)).first;
  }
  return &it->second;
}

}  // namespace engine
