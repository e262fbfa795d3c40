#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/geometry/Meshes.h"
#include "engine/render/Png.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

constexpr float kCellSize = 100;
const Vec3 kSunDirection = glm::normalize(Vec3(-0.35f, -0.8f, 0.45f));  // the way the light travels
const Vec3 kSunColour{0.95f, 0.92f, 0.85f};

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aTint;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uUvTransform;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vLight;
out vec2 vUv;
out vec3 vTint;
out vec3 vWorld;
// The light is worked out at the corners: the same on a flat face as at each
// pixel, and close to it over a curved one (diffuse light only), for far less.
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(uNormalMat * aNormal);
  float d = max(dot(n, -uLightDir), 0.0);
  float fill = max(dot(n, uLightDir), 0.0) * 0.3;  // light the sky sends back onto faces turned away
  vLight = uAmbient + uLightColor * (d + fill);
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vTint = aTint;
  gl_Position = uViewProj * w;
})";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vLight;
in vec2 vUv;
in vec3 vTint;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
  vec4 t = texture(uTex, vUv);
  vec3 base = uColor.rgb * t.rgb * min(vTint, vec3(1.0));
  vec3 lit = base * vLight + uEmission + max(vTint - 1.0, vec3(0.0));
  float dist = length(vWorld - uCamPos);
  float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  oColor = vec4(mix(lit, uFogColor, f * f), uColor.a * t.a);
})";

const char* kFlatVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aUnit;
layout(location = 4) in float aBias;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out int vUnit;
flat out float vBias;
void main() {
  vUv = aUv;
  vColor = aColor;
  vUnit = int(aUnit);
  vBias = aBias;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// Flat quads of several pictures in one draw: each vertex names the texture unit
// its picture is bound to. A triangle's pixels all take the same branch, so the
// sampling (and its level of detail) is that of a draw with the one picture.
// One program per number of units, so a draw samples no more than it binds.
constexpr int kFlatUnitCounts[] = {1, 2, 4, 8};
constexpr int kFlatUnits = 8;

std::string flatFragmentShader(int units) {
  std::string s =
      "#version 300 es\nprecision mediump float;\nin vec2 vUv;\nin vec4 vColor;\nflat in int vUnit;\nflat in float vBias;\n";
  s += "uniform sampler2D uTex[" + std::to_string(units) + "];\nout vec4 oColor;\nvec4 picture() {\n";
  for (int i = 0; i + 1 < units; ++i)
    s += "  if (vUnit == " + std::to_string(i) + ") return texture(uTex[" + std::to_string(i) + "], vUv, vBias);\n";
  s += "  return texture(uTex[" + std::to_string(units - 1) + "], vUv, vBias);\n}\n";
  s += "void main() { oColor = picture() * vColor; }\n";
  return s;
}

struct FlatVertex {
  Vec3 pos;
  Vec2 uv;
  Vec4 color;
  float unit = 0;  // the texture unit of its picture
  float bias = 0;  // added to the level of detail: kSharpBias reads the full-size picture only
};

// Far enough below any level of detail that a sample reads the picture's full
// size, magnified or not: glyphs, baked without smaller levels, stay as sharp.
constexpr float kSharpBias = -16;

// Sets up the flat vertex attributes of the buffer bound to GL_ARRAY_BUFFER.
void flatAttributes() {
  const GLsizei stride = sizeof(FlatVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FlatVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FlatVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FlatVertex, unit)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(FlatVertex, bias)));
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  void release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
    count = 0;
  }
};

GpuMesh upload(const std::vector<MeshVertex>& v, const std::vector<std::uint32_t>& idx) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

GLuint compileProgram(const char* vs, const char* fs) {
  auto stage = [](GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      throw GlError(std::string("shader: ") + log);
    }
    return s;
  };
  GLuint p = glCreateProgram();
  GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) throw GlError("shader program does not link");
  return p;
}

GLuint uploadTexture(int w, int h, const std::uint8_t* rgba, bool repeat, bool mipmaps) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return t;
}

Vec4 toVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// The sky's colours: the skybox material's colour at the top, paler at the horizon.
void skyColours(Vec3& top, Vec3& horizon) {
  top = {0.32f, 0.55f, 0.86f};
  if (Material* m = RenderSettings::skyboxMaterial()) top = {m->color.r, m->color.g, m->color.b};
  horizon = glm::mix(top, Vec3(0.86f, 0.9f, 0.95f), 0.65f);
}

// A framebuffer at a size: multisampled colour and depth, resolved into a
// single-sample colour buffer that reads back.
struct Target {
  int width = 0, height = 0, samples = 0;
  GLuint drawFbo = 0, colour = 0, depth = 0;  // what is drawn into
  GLuint resolveFbo = 0, resolveColour = 0;   // when multisampled
  void release() {
    GLuint fbos[] = {drawFbo, resolveFbo};
    GLuint rbs[] = {colour, depth, resolveColour};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    *this = {};
  }
  void ensure(int w, int h, int s) {
    if (w == width && h == height && s == samples && drawFbo) return;
    release();
    width = w;
    height = h;
    samples = s;
    glGenFramebuffers(1, &drawFbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) throw GlError("framebuffer incomplete");
    if (s > 0) {
      glGenFramebuffers(1, &resolveFbo);
      glGenRenderbuffers(1, &resolveColour);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour);
    }
  }
  GLuint readFbo() const { return resolveFbo ? resolveFbo : drawFbo; }
  void resolve() const {
    if (!resolveFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
};

bool underRigidbody(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->getComponent<Rigidbody>()) return true;
  return false;
}

std::size_t hashMix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

// Pictures packed side by side into a few large textures (pages), so that
// quads of different pictures can go in one draw. Each picture sits in a block
// whose edges repeat its border pixels kGutter deep, and whose place and size
// are multiples of kAlign: each smaller level of a page, down to kLevels, is
// made block by block from that block's own pixels, so a sample near a
// picture's edge reads what the picture alone, clamped at its edges, would.
// Blocks go in rows (shelves) filled left to right, a new page when one is full.
class Atlas {
 public:
  static constexpr int kPage = 2048, kGutter = 8, kAlign = 16, kLevels = 4;
  struct Place {
    GLuint texture = 0;
    Vec4 uv;  // u0, v0, u1, v1 of the picture's pixels
  };

  // Places a w x h picture (RGBA rows, the first at v 0) and uploads it with
  // its smaller levels. False when it is larger than a page.
  bool add(int w, int h, const std::uint8_t* rgba, Place& at) {
    const int bw = alignUp(w + 2 * kGutter), bh = alignUp(h + 2 * kGutter);
    if (w <= 0 || h <= 0 || bw > kPage || bh > kPage) return false;
    if (pages_.empty() || !fits(pages_.back(), bw, bh)) pages_.push_back(newPage());
    Page& p = pages_.back();
    if (p.shelfX + bw > kPage) {
      p.shelfY += p.shelfHeight;
      p.shelfX = p.shelfHeight = 0;
    }
    const int x = p.shelfX, y = p.shelfY;
    p.shelfX += bw;
    p.shelfHeight = std::max(p.shelfHeight, bh);

    std::vector<std::uint8_t> level(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
    for (int by = 0; by < bh; ++by) {
      const int sy = std::clamp(by - kGutter, 0, h - 1);
      for (int bx = 0; bx < bw; ++bx) {
        const int sx = std::clamp(bx - kGutter, 0, w - 1);
        std::memcpy(&level[(static_cast<size_t>(by) * bw + bx) * 4], rgba + (static_cast<size_t>(sy) * w + sx) * 4, 4);
      }
    }
    glBindTexture(GL_TEXTURE_2D, p.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int lw = bw, lh = bh;
    for (int l = 0;; ++l) {
      glTexSubImage2D(GL_TEXTURE_2D, l, x >> l, y >> l, lw, lh, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
      if (l == kLevels) break;
      // The next level: each pixel the mean of the four it covers.
      const int nw = lw / 2, nh = lh / 2;
      std::vector<std::uint8_t> next(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
      for (int ny = 0; ny < nh; ++ny)
        for (int nx = 0; nx < nw; ++nx)
          for (int c = 0; c < 4; ++c) {
            auto px = [&](int xx, int yy) { return level[(static_cast<size_t>(yy) * lw + xx) * 4 + c]; };
            const int sum = px(2 * nx, 2 * ny) + px(2 * nx + 1, 2 * ny) + px(2 * nx, 2 * ny + 1) + px(2 * nx + 1, 2 * ny + 1);
            next[(static_cast<size_t>(ny) * nw + nx) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
          }
      level = std::move(next);
      lw = nw;
      lh = nh;
    }
    const float k = 1.0f / kPage;
    at.texture = p.id;
    at.uv = {(x + kGutter) * k, (y + kGutter) * k, (x + kGutter + w) * k, (y + kGutter + h) * k};
    return true;
  }

  int pages() const { return static_cast<int>(pages_.size()); }

  void release() {
    for (const Page& p : pages_) glDeleteTextures(1, &p.id);
    pages_.clear();
  }

 private:
  struct Page {
    GLuint id = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };
  static int alignUp(int v) { return (v + kAlign - 1) / kAlign * kAlign; }
  static bool fits(const Page& p, int bw, int bh) {
    const int y = p.shelfX + bw > kPage ? p.shelfY + p.shelfHeight : p.shelfY;
    return y + bh <= kPage;
  }
  static Page newPage() {
    Page p;
    glGenTextures(1, &p.id);
    glBindTexture(GL_TEXTURE_2D, p.id);
    glTexStorage2D(GL_TEXTURE_2D, kLevels + 1, GL_RGBA8, kPage, kPage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels);
    return p;
  }
  std::vector<Page> pages_;
};

}  // namespace

// ---------------------------------------------------------------------------

struct RenderSystem::Impl {
  bool ready = false;
  GLuint meshProgram = 0;
  struct FlatProgram {
    GLuint id = 0;
    GLint viewProj = -1;
  };
  FlatProgram flatPrograms[std::size(kFlatUnitCounts)];
  struct {
    GLint viewProj, model, normalMat, uvTransform, color, emission, tex, lightDir, lightColor, ambient, camPos,
        fogColor, fog;
  } mu{};
  GLuint white = 0;
  GLuint flatVao = 0, flatVbo = 0;
  std::vector<FlatVertex> flat;
  std::vector<GLuint> flatTextures;  // the pictures of the flat vertices not drawn yet, by unit
  float flatUnit = 0;                // the unit of the vertices added next
  std::map<std::string, GpuMesh> meshes;
  // Textures from the library and built-in ones, per scene; a library texture
  // is uploaded again when it changed (a camera's target shown on a car).
  struct NamedTexture {
    GLuint id = 0;
    const Texture* source = nullptr;  // null: built in, or none
    std::uint64_t revision = 0;
  };
  std::map<std::string, NamedTexture> namedTextures;
  struct Slice {
    int border = 0, width = 0, height = 0;
    bool fit = false;
  };
  std::map<std::string, Slice> slices;  // of the pictures drawn in nine parts or fitted
  std::unordered_set<std::string> placeholdersLogged;  // names drawn as placeholders, logged once each

  // A picture the content names but does not have is a fault in the content:
  // logged once per name, then drawn as a placeholder.
  void placeholder(const std::string& what) {
    ++stats.placeholders;
    if (placeholdersLogged.insert(what).second)
      Engine::get().log().error("no picture for " + what + ": drawn as a placeholder");
  }
  GLuint fontTexture = 0;
  Target screen;
  std::map<const RenderTexture*, std::pair<GLuint, GLuint>> textureTargets;  // fbo, texture
  std::map<const RenderTexture*, GLuint> textureDepths;

  struct Batch {
    Material* material;
    int layer;
    Vec3 lo, hi;
    GpuMesh mesh;
  };
  std::vector<Batch> batches;
  std::vector<std::pair<float, size_t>> order;  // batches to draw, by distance
  std::size_t batchSignature = 0;
  bool batchesBuilt = false;
  std::vector<MeshRenderer*> dynamicRenderers;
  // Renderers no rigid body carries that have moved in this scene (a coin that
  // turns): drawn one by one from then on, so the static batches are not built
  // again each frame.
  std::unordered_map<const MeshRenderer*, std::size_t> poses;
  std::unordered_set<const MeshRenderer*> moved;
  std::vector<const MeshAssembly*> assemblies;  // models drawn from the parts they list
  std::vector<MeshAssembly::Part> parts;

  RenderSystem::Stats stats;

  // One frame may be in flight while the next is built: each frame waits for the
  // one before it to be drawn, so the rasteriser's queue never grows (headless
  // nothing else waits, as a window's buffer swap does).
  GLsync frameFence = nullptr;
  void fenceFrame() {
    waitForFrame();
    frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
  }
  void waitForFrame() {
    if (!frameFence) return;
    glClientWaitSync(frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10) * 1000 * 1000 * 1000);
    glDeleteSync(frameFence);
    frameFence = nullptr;
  }

  // ---- a frame's GL calls recorded, to time them again alone (benchmarks)

  struct Recorded {
    GLuint program = 0, vao = 0, tex = 0, fbo = 0;
    std::vector<GLuint> units;  // flat draws: the texture on each unit
    bool indexed = false;
    GLsizei count = 0;
    GLint first = 0;  // flat draws: the first vertex in recordedFlat
    GLint viewport[4] = {}, scissor[4] = {};
    bool scissorOn = false, blend = false, depthTest = false;
    GLboolean depthMask = GL_TRUE;
    std::vector<float> uniforms;  // the program's uniform values, in location order
  };
  bool recording = false;
  std::vector<Recorded> recorded;
  std::vector<FlatVertex> recordedFlat;

  // The uniforms of a program and their sizes in floats.
  std::vector<std::pair<GLint, int>> uniformsOf(GLuint program) const {
    for (const FlatProgram& f : flatPrograms)
      if (program == f.id) return {{f.viewProj, 16}};
    return {{mu.viewProj, 16}, {mu.model, 16}, {mu.normalMat, 9}, {mu.uvTransform, 4}, {mu.color, 4},
            {mu.emission, 3},  {mu.lightDir, 3}, {mu.lightColor, 3}, {mu.ambient, 3}, {mu.camPos, 3},
            {mu.fogColor, 3},  {mu.fog, 2}};
  }

  void record(GLuint vao, GLsizei count, bool indexed, GLint first) {
    Recorded r;
    GLint v = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &v);
    r.program = static_cast<GLuint>(v);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    r.tex = static_cast<GLuint>(v);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
    r.fbo = static_cast<GLuint>(v);
    r.vao = vao;
    r.count = count;
    r.indexed = indexed;
    r.first = first;
    glGetIntegerv(GL_VIEWPORT, r.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, r.scissor);
    r.scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    r.blend = glIsEnabled(GL_BLEND);
    r.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &r.depthMask);
    for (auto [loc, n] : uniformsOf(r.program)) {
      float buf[16] = {};
      if (loc >= 0) glGetUniformfv(r.program, loc, buf);
      r.uniforms.insert(r.uniforms.end(), buf, buf + n);
    }
    recorded.push_back(std::move(r));
  }

  // Issues the recorded calls `times` times into the screen's target, each time
  // after one clear, and waits until they are drawn; seconds per time.
  double replay(int times) {
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(recordedFlat.size() * sizeof(FlatVertex)),
                 recordedFlat.data(), GL_STATIC_DRAW);
    flatAttributes();
    glFinish();
    const auto started = std::chrono::steady_clock::now();
    for (int t = 0; t < times; ++t) {
      glBindFramebuffer(GL_FRAMEBUFFER, screen.drawFbo);
      glDisable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      GLuint bound = screen.drawFbo;
      for (const Recorded& r : recorded) {
        if (r.fbo != bound) glBindFramebuffer(GL_FRAMEBUFFER, bound = r.fbo);
        glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
        glScissor(r.scissor[0], r.scissor[1], r.scissor[2], r.scissor[3]);
        r.scissorOn ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        r.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        r.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthMask(r.depthMask);
        glUseProgram(r.program);
        size_t at = 0;
        for (auto [loc, n] : uniformsOf(r.program)) {
          const float* u = r.uniforms.data() + at;
          at += static_cast<size_t>(n);
          if (loc < 0) continue;
          switch (n) {
            case 16: glUniformMatrix4fv(loc, 1, GL_FALSE, u); break;
            case 9: glUniformMatrix3fv(loc, 1, GL_FALSE, u); break;
            case 4: glUniform4fv(loc, 1, u); break;
            case 3: glUniform3fv(loc, 1, u); break;
            case 2: glUniform2fv(loc, 1, u); break;
          }
        }
        for (size_t u = r.units.size(); u-- > 0;) {
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
          glBindTexture(GL_TEXTURE_2D, r.units[u]);
        }
        glActiveTexture(GL_TEXTURE0);
        if (r.units.empty()) glBindTexture(GL_TEXTURE_2D, r.tex);
        if (r.indexed) {
          glBindVertexArray(r.vao);
          glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, nullptr);
        } else {
          glBindVertexArray(vao);
          glDrawArrays(GL_TRIANGLES, r.first, r.count);
        }
      }
    }
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return seconds / std::max(times, 1);
  }

  void init() {
    if (ready) return;
    meshProgram = compileProgram(kMeshVs, kMeshFs);
    for (size_t i = 0; i < std::size(kFlatUnitCounts); ++i) {
      const int units = kFlatUnitCounts[i];
      FlatProgram& f = flatPrograms[i];
      f.id = compileProgram(kFlatVs, flatFragmentShader(units).c_str());
      f.viewProj = glGetUniformLocation(f.id, "uViewProj");
      GLint unitsOf[kFlatUnits];
      for (int u = 0; u < units; ++u) unitsOf[u] = u;
      glUseProgram(f.id);
      glUniform1iv(glGetUniformLocation(f.id, "uTex"), units, unitsOf);
    }
    glUseProgram(0);
    auto loc = [&](const char* n) { return glGetUniformLocation(meshProgram, n); };
    mu = {loc("uViewProj"), loc("uModel"), loc("uNormalMat"), loc("uUvTransform"), loc("uColor"), loc("uEmission"),
          loc("uTex"), loc("uLightDir"), loc("uLightColor"), loc("uAmbient"), loc("uCamPos"), loc("uFogColor"),
          loc("uFog")};
    const std::uint8_t px[4] = {255, 255, 255, 255};
    white = uploadTexture(1, 1, px, true, false);
    glGenVertexArrays(1, &flatVao);
    glBindVertexArray(flatVao);
    glGenBuffers(1, &flatVbo);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    flatAttributes();
    glBindVertexArray(0);
    ready = true;
  }

  void releaseScene() {
    for (Batch& b : batches) b.mesh.release();
    batches.clear();
    batchesBuilt = false;
    batchSignature = 0;
    poses.clear();
    moved.clear();
    // A name with no picture maps to the shared white texture, which outlives the scene.
    for (auto& [name, t] : namedTextures)
      if (t.id != white) glDeleteTextures(1, &t.id);
    namedTextures.clear();
    slices.clear();
    for (auto& [rt, ft] : textureTargets) {
      glDeleteFramebuffers(1, &ft.first);
      glDeleteTextures(1, &ft.second);
    }
    textureTargets.clear();
    for (auto& [rt, d] : textureDepths) glDeleteRenderbuffers(1, &d);
    textureDepths.clear();
  }

  void releaseAll() {
    if (!ready) return;
    waitForFrame();
    releaseScene();
    for (auto& [n, m] : meshes) m.release();
    meshes.clear();
    screen.release();
    GLuint ts[] = {white, fontTexture};
    glDeleteTextures(2, ts);
    fontTexture = 0;
    atlas.release();
    sprites.clear();
    atlasReady = false;
    glDeleteBuffers(1, &flatVbo);
    glDeleteVertexArrays(1, &flatVao);
    glDeleteProgram(meshProgram);
    for (FlatProgram& f : flatPrograms) glDeleteProgram(f.id);
    ready = false;
  }

  const GpuMesh* mesh(const std::string& name) {
    auto it = meshes.find(name);
    if (it != meshes.end()) return &it->second;
    const MeshData* d = builtinMesh(name);
    if (!d) d = builtinMesh("Cube");
    return &(meshes[name] = upload(d->vertices, d->indices));
  }

  GLuint texture(const std::string& name) {
    if (name.empty()) return white;
    std::shared_ptr<Texture> tex = TextureLibrary::find(name);
    if (tex && (tex->width() <= 0 || tex->height() <= 0)) tex = nullptr;
    auto it = namedTextures.find(name);
    if (it != namedTextures.end()) {
      const NamedTexture& n = it->second;
      if (n.source == tex.get() && (!tex || n.revision == tex->revision())) return n.id;
      if (n.id != white) glDeleteTextures(1, &n.id);
      namedTextures.erase(it);
    }
    NamedTexture t{white, tex.get(), tex ? tex->revision() : 0};
    if (tex) {
      const Texture& source = *tex;  // reading does not change it
      t.id = uploadTexture(source.width(), source.height(), source.pixels().data(), true, true);
    } else if (Texture built; proceduralTexture(name, built)) {
      t.id = uploadTexture(built.width(), built.height(), std::as_const(built).pixels().data(), true, true);
    } else if (auto pic = TextureLibrary::picture(name); pic && pic->width() > 0 && pic->height() > 0) {
      // A picture: drawn whole or in nine parts, its edges clamped.
      const Texture& source = *pic;
      t.id = uploadTexture(source.width(), source.height(), source.pixels().data(), false, true);
      if (source.slice > 0 || source.fit) slices[name] = {source.slice, source.width(), source.height(), source.fit};
    }
    namedTextures[name] = t;
    return t.id;
  }

  GLuint font() {
    if (!fontTexture) {
      const Font& f = Font::get();
      fontTexture = uploadTexture(f.atlasSize(), f.atlasSize(), f.atlas().data(), false, false);
    }
    return fontTexture;
  }

  // ---- static batches

  std::size_t staticSignature(const Engine& e) {
    std::size_t h = 0;
    dynamicRenderers.clear();
    assemblies.clear();
    for (GameObject* o : e.objects()) {
      if (!o->activeInHierarchy() || o->destroyed()) continue;
      for (const auto& c : o->components()) {
        if (auto* a = dynamic_cast<const MeshAssembly*>(c.get()); a && !a->destroyed()) assemblies.push_back(a);
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (!r || r->destroyed() || !r->enabled()) continue;
        if (moved.count(r) || underRigidbody(*o)) {
          dynamicRenderers.push_back(r);
          continue;
        }
        const Mat4 m = o->transform().localToWorld();
        std::uint32_t bits[16];
        std::memcpy(bits, glm::value_ptr(m), sizeof bits);
        std::size_t pose = 0;
        for (std::uint32_t b : bits) pose = hashMix(pose, b);
        if (auto [it, first] = poses.try_emplace(r, pose); !first && it->second != pose) {
          moved.insert(r);
          poses.erase(it);
          dynamicRenderers.push_back(r);  // the batches are built once more, without it
          continue;
        }
        h = hashMix(h, reinterpret_cast<std::uintptr_t>(r));
        h = hashMix(h, reinterpret_cast<std::uintptr_t>(r->sharedMaterial));
        h = hashMix(h, std::hash<std::string>()(r->mesh));
        h = hashMix(h, static_cast<std::size_t>(o->layer()));
        h = hashMix(h, pose);
      }
    }
    return h;
  }

  void buildBatches(const Engine& e) {
    for (Batch& b : batches) b.mesh.release();
    batches.clear();
    struct Building {
      std::vector<MeshVertex> v;
      std::vector<std::uint32_t> i;
      Vec3 lo{1e30f}, hi{-1e30f};
      Material* material;
      int layer;
    };
    std::map<std::tuple<Material*, int, int, int>, Building> groups;
    for (GameObject* o : e.objects()) {
      if (!o->activeInHierarchy() || o->destroyed()) continue;
      for (const auto& c : o->components()) {
        auto* r = dynamic_cast<MeshRenderer*>(c.get());
        if (!r || r->destroyed() || !r->enabled() || moved.count(r) || underRigidbody(*o)) continue;
        const MeshData* d = builtinMesh(r->mesh);
        if (!d) d = builtinMesh("Cube");
        const Mat4 m = o->transform().localToWorld();
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        const Vec3 scale = o->transform().lossyScale();
        const Vec3 centre = Vec3(m * Vec4(0, 0, 0, 1));
        const int cx = static_cast<int>(std::floor(centre.x / kCellSize));
        const int cz = static_cast<int>(std::floor(centre.z / kCellSize));
        Building& b = groups[{r->sharedMaterial, o->layer(), cx, cz}];
        b.material = r->sharedMaterial;
        b.layer = o->layer();
        const auto base = static_cast<std::uint32_t>(b.v.size());
        for (const MeshVertex& src : d->vertices) {
          MeshVertex v = src;
          v.position = Vec3(m * Vec4(src.position, 1));
          v.normal = glm::normalize(nm * src.normal);
          if (d->metricUv) {
            const Vec3 p = src.position * scale;
            const Vec3 n = glm::abs(src.normal);
            v.uv = n.y >= n.x && n.y >= n.z ? Vec2(p.x, p.z) : n.x >= n.z ? Vec2(p.z, p.y) : Vec2(p.x, p.y);
          }
          b.lo = glm::min(b.lo, v.position);
          b.hi = glm::max(b.hi, v.position);
          b.v.push_back(v);
        }
        for (std::uint32_t i : d->indices) b.i.push_back(base + i);
      }
    }
    for (auto& [key, b] : groups) batches.push_back({b.material, b.layer, b.lo, b.hi, upload(b.v, b.i)});
    batchesBuilt = true;
  }

  // ---- drawing

  void setMaterial(const Material* m) {
    const Color c = m ? m->color : Color{1, 1, 1, 1};
    glUniform4f(mu.color, c.r, c.g, c.b, c.a);
    const Color em = m ? m->emissionColor : Color{0, 0, 0, 1};
    glUniform3f(mu.emission, em.r, em.g, em.b);
    const Vec2 s = m ? m->mainTextureScale : Vec2(1), off = m ? m->mainTextureOffset : Vec2(0);
    glUniform4f(mu.uvTransform, s.x, s.y, off.x, off.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(m ? m->mainTexture : std::string()));
  }

  // The flat vertices added next show this picture. The vertices waiting are
  // drawn first when `units` units already hold other pictures; otherwise they
  // wait, so quads of a few pictures one after another go in one draw, in their
  // order. The software rasteriser samples every unit a program has for each
  // pixel, so the interface's large rectangles keep to one picture a draw.
  void useFlatTexture(const Mat4& viewProj, GLuint tex, int units = kFlatUnits) {
    auto it = std::find(flatTextures.begin(), flatTextures.end(), tex);
    if (it == flatTextures.end()) {
      if (flatTextures.size() >= static_cast<size_t>(units)) flushFlat(viewProj);
      flatTextures.push_back(tex);
      it = flatTextures.end() - 1;
    }
    flatUnit = static_cast<float>(it - flatTextures.begin());
  }

  // Draws the flat vertices waiting, under this view.
  void flushFlat(const Mat4& viewProj) {
    if (flat.empty()) {
      flatTextures.clear();
      return;
    }
    size_t p = 0;
    while (static_cast<size_t>(kFlatUnitCounts[p]) < flatTextures.size()) ++p;
    const FlatProgram& program = flatPrograms[p];
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    for (size_t u = flatTextures.size(); u-- > 0;) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
      glBindTexture(GL_TEXTURE_2D, flatTextures[u]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.size() * sizeof(FlatVertex)), flat.data(),
                 GL_STREAM_DRAW);
    if (recording) {
      record(flatVao, static_cast<GLsizei>(flat.size()), false, static_cast<GLint>(recordedFlat.size()));
      recorded.back().units = flatTextures;
      recordedFlat.insert(recordedFlat.end(), flat.begin(), flat.end());
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(flat.size()));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(flat.size() / 3);
    flat.clear();
    flatTextures.clear();
    glBindVertexArray(0);
  }

  void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 colour, Vec4 uv = {0, 0, 1, 1}, float bias = 0) {
    // a b c d: bottom-left, bottom-right, top-right, top-left
    const FlatVertex va{a, {uv.x, uv.y}, colour, flatUnit, bias}, vb{b, {uv.z, uv.y}, colour, flatUnit, bias},
        vc{c, {uv.z, uv.w}, colour, flatUnit, bias}, vd{d, {uv.x, uv.w}, colour, flatUnit, bias};
    flat.insert(flat.end(), {va, vb, vc, va, vc, vd});
  }

  void drawSky(const Camera& cam) {
    Vec3 top, horizon;
    skyColours(top, horizon);
    // The horizon's height in the view follows the camera's pitch.
    const Vec3 fwd = cam.transform().forward();
    const float pitch = std::asin(std::clamp(fwd.y, -1.0f, 1.0f));
    const float halfFov = cam.orthographic ? 0.5f : cam.fieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float h = std::clamp(-pitch / std::max(halfFov, 0.01f), -1.5f, 1.5f);  // horizon in clip y
    const Vec4 t{top, 1}, hz{horizon, 1};
    const Vec4 ground{glm::mix(horizon, Vec3(0.55f, 0.6f, 0.5f), 0.5f), 1};
    // Drawn after the opaque world at the far plane, so only the sky's own pixels are shaded.
    glDepthMask(GL_FALSE);
    useFlatTexture(Mat4(1), white);
    flatQuad({-1, h, 1}, {1, h, 1}, {1, 1, 1}, {-1, 1, 1}, hz);
    // The upper part fades to the top colour.
    flat[flat.size() - 4].color = flat[flat.size() - 2].color = flat[flat.size() - 1].color = t;
    flatQuad({-1, -1, 1}, {1, -1, 1}, {1, h, 1}, {-1, h, 1}, ground);
    flat[flat.size() - 4].color = flat[flat.size() - 2].color = flat[flat.size() - 1].color = hz;
    flushFlat(Mat4(1));
    glDepthMask(GL_TRUE);
  }

  void drawCamera(const Engine& e, Camera& cam, int targetW, int targetH) {
    const ViewRect pr = cam.pixelRect();
    const int x0 = std::clamp(static_cast<int>(std::lround(pr.x)), 0, targetW);
    const int y0 = std::clamp(static_cast<int>(std::lround(pr.y)), 0, targetH);
    const int x1 = std::clamp(static_cast<int>(std::lround(pr.x + pr.width)), 0, targetW);
    const int y1 = std::clamp(static_cast<int>(std::lround(pr.y + pr.height)), 0, targetH);
    if (x1 <= x0 || y1 <= y0) return;
    glViewport(x0, y0, x1 - x0, y1 - y0);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
    switch (cam.clearFlags) {
      case ClearFlags::Skybox:
      case ClearFlags::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case ClearFlags::Nothing: break;
    }

    const float aspect = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
    const float farClip = std::max(cam.farClip, cam.nearClip + 0.01f);
    const float reach = std::min(farClip, cam.orthographic ? farClip : drawDistance());
    Mat4 proj = cam.orthographic ? glm::ortho(-cam.orthographicSize * aspect, cam.orthographicSize * aspect,
                                              -cam.orthographicSize, cam.orthographicSize, cam.nearClip, farClip)
                                 : glm::perspective(glm::radians(cam.fieldOfView), aspect, cam.nearClip, farClip);
    const Vec3 camPos = cam.transform().position();
    const Mat4 camWorld = glm::translate(Mat4(1), camPos) * glm::mat4_cast(cam.transform().rotation());
    const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
    const Mat4 viewProj = proj * view;

    Vec3 top, horizon;
    skyColours(top, horizon);
    const Vec3 fogColour = cam.clearFlags == ClearFlags::Skybox
                               ? horizon
                               : Vec3(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b);
    const Color amb = RenderSettings::ambientLight();
    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(mu.tex, 0);
    glUniform3f(mu.lightDir, kSunDirection.x, kSunDirection.y, kSunDirection.z);
    glUniform3f(mu.lightColor, kSunColour.x, kSunColour.y, kSunColour.z);
    glUniform3f(mu.ambient, std::max(amb.r, 0.35f), std::max(amb.g, 0.35f), std::max(amb.b, 0.38f));
    glUniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);
    glUniform3f(mu.fogColor, fogColour.x, fogColour.y, fogColour.z);
    glUniform2f(mu.fog, cam.orthographic ? 1e9f : reach * 0.55f, cam.orthographic ? 2e9f : reach);

    // A box is seen when some corner lies within the reach and not all are behind.
    // A box is seen unless it lies beyond the reach or wholly outside one side of
    // the view (so the rasteriser is not handed the triangles of cells beside it).
    auto visible = [&](Vec3 lo, Vec3 hi) {
      if (!cam.orthographic && glm::length(glm::clamp(camPos, lo, hi) - camPos) > reach) return false;
      Vec4 corners[8];
      for (int k = 0; k < 8; ++k)
        corners[k] = viewProj * Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1);
      for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
          bool allOutside = true;
          for (const Vec4& c : corners) allOutside = allOutside && side * c[axis] > c.w;
          if (allOutside) return false;
        }
      return true;
    };

    std::vector<std::pair<const Material*, std::function<void()>>> transparent;
    const Mat4 identity(1);
    const glm::mat3 identity3(1);
    // Nearest first, so hidden surfaces fail the depth test before they are shaded.
    order.clear();
    for (size_t i = 0; i < batches.size(); ++i) {
      const Batch& b = batches[i];
      if (!cam.drawsLayer(b.layer) || !visible(b.lo, b.hi)) continue;
      order.emplace_back(glm::length(glm::clamp(camPos, b.lo, b.hi) - camPos), i);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [distance, index] : order) {
      const Batch& b = batches[index];
      auto draw = [this, &b, &identity, &identity3] {
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(identity3));
        setMaterial(b.material);
        glBindVertexArray(b.mesh.vao);
        if (recording) record(b.mesh.vao, b.mesh.count, true, 0);
        glDrawElements(GL_TRIANGLES, b.mesh.count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += b.mesh.count / 3;
      };
      if (b.material && b.material->color.a < 1)
        transparent.emplace_back(b.material, draw);
      else
        draw();
    }
    for (MeshRenderer* r : dynamicRenderers) {
      const GameObject& o = r->gameObject();
      if (!cam.draws(o)) continue;
      const Vec3 p = o.transform().position();
      if (!visible(p - Vec3(3), p + Vec3(3))) continue;
      const Mat4 m = o.transform().localToWorld();
      const GpuMesh* gm = mesh(r->mesh);
      auto draw = [this, m, gm, r] {
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(m));
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        setMaterial(r->sharedMaterial);
        glBindVertexArray(gm->vao);
        if (recording) record(gm->vao, gm->count, true, 0);
        glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += gm->count / 3;
      };
      if (r->sharedMaterial && r->sharedMaterial->color.a < 1)
        transparent.emplace_back(r->sharedMaterial, draw);
      else
        draw();
    }
    for (const MeshAssembly* a : assemblies) {
      const GameObject& o = a->gameObject();
      if (!cam.draws(o)) continue;
      const Vec3 p = o.transform().position();
      if (!visible(p - Vec3(3), p + Vec3(3))) continue;
      parts.clear();
      a->meshParts(parts);
      for (const MeshAssembly::Part& part : parts) drawMesh(*mesh(part.mesh), part.transform, part.material);
    }
    if (cam.clearFlags == ClearFlags::Skybox) drawSky(cam);
    glUseProgram(meshProgram);
    glBindVertexArray(0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!transparent.empty()) {
      glDepthMask(GL_FALSE);
      for (auto& [m, draw] : transparent) draw();
      glDepthMask(GL_TRUE);
    }
    drawWorldFlat(e, cam, viewProj, camPos, reach);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  void drawMesh(const GpuMesh& gm, const Mat4& m, const Material* material) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(m));
    glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    setMaterial(material);
    glBindVertexArray(gm.vao);
    if (recording) record(gm.vao, gm.count, true, 0);
    glDrawElements(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += gm.count / 3;
  }

  // Sprites by sorting order, lines, 3D text and particles: unlit, blended.
  void drawWorldFlat(const Engine& e, Camera& cam, const Mat4& viewProj, Vec3 camPos, float reach) {
    struct Item {
      int order;
      size_t sceneOrder;
      std::function<void()> draw;
    };
    std::vector<Item> items;
    const Vec3 camRight = cam.transform().rotation() * Vec3(1, 0, 0);
    const Vec3 camUp = cam.transform().rotation() * Vec3(0, 1, 0);
    size_t n = 0;
    for (GameObject* o : e.objects()) {
      ++n;
      if (!o->activeInHierarchy() || o->destroyed() || !cam.draws(*o)) continue;
      if (glm::length(o->transform().position() - camPos) > reach + 50) continue;
      for (const auto& c : o->components()) {
        if (c->destroyed() || !c->enabled()) continue;
        const Mat4 m = o->transform().localToWorld();
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) {
          items.push_back({s->sortingOrder, n, [this, s, m, &viewProj] {
                             Vec4 col = toVec(s->color);
                             if (s->sharedMaterial) col *= toVec(s->sharedMaterial->color);
                             const float fx = s->flipX ? -1.f : 1.f, fy = s->flipY ? -1.f : 1.f;
                             auto at = [&](float x, float y) { return Vec3(m * Vec4(x * fx, y * fy, 0, 1)); };
                             // A sprite without a picture of its own shows its material's.
                             const std::string& pic =
                                 s->sprite.empty() && s->sharedMaterial ? s->sharedMaterial->mainTexture : s->sprite;
                             useFlatTexture(viewProj, texture(pic));
                             flatQuad(at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0.5f, 0.5f), at(-0.5f, 0.5f), col);
                           }});
        } else if (auto* l = dynamic_cast<LineRenderer*>(c.get())) {
          items.push_back({l->sortingOrder, n, [this, l, m, &viewProj, camPos] { line(*l, m, viewProj, camPos); }});
        } else if (auto* t = dynamic_cast<TextMesh*>(c.get())) {
          items.push_back({0, n, [this, t, m, &viewProj] { textMesh(*t, m, viewProj); }});
        } else if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) {
          if (!p->isPlaying()) continue;
          items.push_back({0, n, [this, p, m, &viewProj, camRight, camUp] { particles(*p, m, viewProj, camRight, camUp); }});
        }
      }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    glDepthMask(GL_FALSE);
    for (Item& i : items) i.draw();
    flushFlat(viewProj);
    glDepthMask(GL_TRUE);
  }

  void line(const LineRenderer& l, const Mat4& m, const Mat4& viewProj, Vec3 camPos) {
    std::vector<Vec3> pts;
    for (const Vec3& p : l.positions) pts.push_back(l.useWorldSpace ? p : Vec3(m * Vec4(p, 1)));
    if (l.loop && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() < 2) return;
    Vec4 tint{1, 1, 1, 1};
    if (l.sharedMaterial) tint = toVec(l.sharedMaterial->color);
    useFlatTexture(viewProj, l.sharedMaterial ? texture(l.sharedMaterial->mainTexture) : white);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const float t0 = static_cast<float>(i) / (pts.size() - 1), t1 = static_cast<float>(i + 1) / (pts.size() - 1);
      const Vec3 a = pts[i], b = pts[i + 1];
      const Vec3 dir = b - a;
      Vec3 side = glm::cross(dir, camPos - a);
      if (glm::length(side) < 1e-6f) continue;
      side = glm::normalize(side) * 0.5f;
      const float w0 = glm::mix(l.startWidth, l.endWidth, t0), w1 = glm::mix(l.startWidth, l.endWidth, t1);
      const Vec4 c0 = glm::mix(toVec(l.startColor), toVec(l.endColor), t0) * tint;
      const Vec4 c1 = glm::mix(toVec(l.startColor), toVec(l.endColor), t1) * tint;
      flatQuad(a - side * w0, b - side * w1, b + side * w1, a + side * w0, c0);
      flat[flat.size() - 5].color = flat[flat.size() - 4].color = flat[flat.size() - 2].color = c1;
    }
  }

  void textMesh(const TextMesh& t, const Mat4& m, const Mat4& viewProj) {
    const Font& f = Font::get();
    const float px = t.fontSize > 0 ? static_cast<float>(t.fontSize) : 13.0f;
    // One line is characterSize / 10 metres per font pixel, centred on the object.
    const float unit = t.characterSize * 0.1f;
    const auto lines = f.layout(t.text, px, 0);
    const float lh = f.lineHeight(px);
    float y = lines.size() * lh * 0.5f - f.ascent(px);
    useFlatTexture(viewProj, font());
    for (const auto& ln : lines) {
      const float x0 = -ln.width * 0.5f;
      for (const Font::Glyph& g : ln.glyphs) {
        // Read from -z (a camera looking along +z), which has +x on its right.
        auto at = [&](float x, float yy) { return Vec3(m * Vec4((x0 + x) * unit, (y + yy) * unit, 0, 1)); };
        flatQuad(at(g.rect.x, g.rect.y), at(g.rect.x + g.rect.z, g.rect.y), at(g.rect.x + g.rect.z, g.rect.y + g.rect.w),
                 at(g.rect.x, g.rect.y + g.rect.w), toVec(t.color), g.uv);
      }
      y -= lh;
    }
  }

  void particles(const ParticleSystem& p, const Mat4& m, const Mat4& viewProj, Vec3 right, Vec3 up) {
    const float time = p.time();
    const Vec3 origin(m * Vec4(0, 0, 0, 1));
    constexpr int kCount = 24;
    const float life = 1.5f;
    useFlatTexture(viewProj, texture("builtin:particle"));
    for (int i = 0; i < kCount; ++i) {
      // Fixed directions per particle, each restarting every `life` seconds.
      const float seed = static_cast<float>(i) * 12.9898f;
      const float age = std::fmod(time + i * (life / kCount), life) / life;
      const Vec3 dir{std::sin(seed) * 0.6f, 1.0f, std::cos(seed * 1.7f) * 0.6f};
      const Vec3 c = origin + dir * (age * 2.0f);
      const float s = 0.15f + age * 0.35f;
      Vec4 col = toVec(p.startColor);
      col.a *= 1 - age;
      flatQuad(c - right * s - up * s, c + right * s - up * s, c + right * s + up * s, c - right * s + up * s, col);
    }
  }

  // ---- the interface

  struct UiContext {
    Mat4 proj;
    float scale, ox, oy;
    int screenW, screenH;
  };

  // The interface's pictures, the font's glyphs and plain white share the
  // atlas's pages, so that the interface goes in a draw per page and clip.
  // Textures the program draws into or changes (the library's: a camera's
  // target, a canvas painted at run time) stay their own.
  struct Sprite {
    GLuint tex = 0;
    Vec4 uv{0, 0, 1, 1};   // the picture's part of its texture
    float bias = 0;
    bool picture = false;  // false: no picture of that name, drawn white
    Slice look;            // in nine parts or fitted
  };
  Atlas atlas;
  std::string atlasFolder;  // the pictures folder the atlas holds pictures of
  bool atlasReady = false;
  std::unordered_map<std::string, Sprite> sprites;  // in the atlas, or known to have no picture
  Sprite whiteSprite, fontSprite, ownSprite;

  void ensureAtlas() {
    if (atlasReady && atlasFolder == TextureLibrary::pictureFolder()) return;
    atlas.release();
    sprites.clear();
    atlasFolder = TextureLibrary::pictureFolder();
    const Font& f = Font::get();
    Atlas::Place at;
    // The glyphs first, while the first page is empty: a block of its size fits.
    if (!atlas.add(f.atlasSize(), f.atlasSize(), f.atlas().data(), at)) throw GlError("the font does not fit a page");
    fontSprite = {at.texture, at.uv, kSharpBias, true, {}};
    const std::vector<std::uint8_t> px(16 * 16 * 4, 255);
    atlas.add(16, 16, px.data(), at);
    // Every corner at the middle of the white block: one colour, however drawn.
    const Vec2 mid{(at.uv.x + at.uv.z) * 0.5f, (at.uv.y + at.uv.w) * 0.5f};
    whiteSprite = {at.texture, {mid.x, mid.y, mid.x, mid.y}, 0, false, {}};
    atlasReady = true;
  }

  const Sprite& uiSprite(const std::string& name) {
    ensureAtlas();
    if (name.empty()) return whiteSprite;
    if (std::shared_ptr<Texture> t = TextureLibrary::find(name); t && t->width() > 0 && t->height() > 0) {
      ownSprite = {texture(name), {0, 0, 1, 1}, 0, true, {}};
      return ownSprite;
    }
    if (auto it = sprites.find(name); it != sprites.end()) return it->second;
    Texture built;
    std::shared_ptr<Texture> pic;
    const Texture* source = nullptr;
    if (proceduralTexture(name, built)) source = &built;
    else if (pic = TextureLibrary::picture(name); pic && pic->width() > 0 && pic->height() > 0) source = pic.get();
    if (!source) return sprites[name] = whiteSprite;
    const Texture& src = *source;  // reading does not change it
    const Slice look{src.slice, src.width(), src.height(), src.fit};
    if (Atlas::Place at; atlas.add(src.width(), src.height(), src.pixels().data(), at))
      return sprites[name] = {at.texture, at.uv, 0, true, look};
    // Larger than a page: a texture of its own, for this scene.
    ownSprite = {texture(name), {0, 0, 1, 1}, 0, true, look};
    return ownSprite;
  }

  // What the interface draws turns about a point (a rectangle's "rotation").
  struct Turn {
    bool on = false;
    Vec2 centre{0};
    float cosine = 1, sine = 0;
    Vec3 at(float x, float y) const {
      if (!on) return {x, y, 0};
      const float dx = x - centre.x, dy = y - centre.y;
      return {centre.x + dx * cosine - dy * sine, centre.y + dx * sine + dy * cosine, 0};
    }
  } turn;

  // Interface quads of one picture after another, as a draw each would have
  // drawn them (the statistics' count to compare with).
  GLuint runTex = 0;
  Vec4 runUv{-1};

  // Draws in canvas units; `clip` in canvas units (x, y, w, h), w < 0 for none.
  void uiRect(const UiContext& ui, Vec4 r, Vec4 colour, const Sprite& s, Vec4 uv = {0, 0, 1, 1}) {
    if (colour.a <= 0.001f || r.z <= 0 || r.w <= 0) return;
    useFlatTexture(ui.proj, s.tex, 1);
    if (s.tex != runTex || s.uv != runUv) {
      ++stats.interfacePictureRuns;
      runTex = s.tex;
      runUv = s.uv;
    }
    const float du = s.uv.z - s.uv.x, dv = s.uv.w - s.uv.y;
    const Vec4 part{s.uv.x + uv.x * du, s.uv.y + uv.y * dv, s.uv.x + uv.z * du, s.uv.y + uv.w * dv};
    flatQuad(turn.at(r.x, r.y), turn.at(r.x + r.z, r.y), turn.at(r.x + r.z, r.y + r.w), turn.at(r.x, r.y + r.w), colour,
             part, s.bias);
  }

  // A picture in nine parts: its corners keep their size, its edges stretch
  // along and its middle both ways; on a rectangle too small for the corners
  // they shrink together.
  void uiSliced(const UiContext& ui, Vec4 r, Vec4 colour, const Sprite& tex) {
    const Slice& sl = tex.look;
    if (r.z <= 0 || r.w <= 0) return;
    const float b = static_cast<float>(sl.border);
    const float k = std::min({1.0f, r.z * 0.5f / b, r.w * 0.5f / b});
    const float xs[4] = {r.x, r.x + b * k, r.x + r.z - b * k, r.x + r.z};
    const float ys[4] = {r.y, r.y + b * k, r.y + r.w - b * k, r.y + r.w};
    const float bu = b / static_cast<float>(sl.width), bv = b / static_cast<float>(sl.height);
    const float us[4] = {0, bu, 1 - bu, 1}, vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        uiRect(ui, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, colour, tex, {us[i], vs[j], us[i + 1], vs[j + 1]});
  }

  void setClip(const UiContext& ui, Vec4 clip) {
    flushFlat(ui.proj);
    runTex = 0;
    if (clip.z < 0) {
      glScissor(0, 0, ui.screenW, ui.screenH);
      return;
    }
    const int x = static_cast<int>(std::floor(ui.ox + clip.x * ui.scale));
    const int y = static_cast<int>(std::floor(ui.oy + clip.y * ui.scale));
    const int w = static_cast<int>(std::ceil(clip.z * ui.scale));
    const int h = static_cast<int>(std::ceil(clip.w * ui.scale));
    glScissor(x, y, std::max(w, 0), std::max(h, 0));
  }

  void uiText(const UiContext& ui, const std::string& text, int fontSize, Vec4 r, Vec4 colour, bool centred) {
    if (text.empty() || colour.a <= 0.001f) return;
    const Font& f = Font::get();
    // A text too long for its rectangle is drawn smaller, down to 60% of its
    // size, so that it stays inside (wrapped a little in from the sides).
    const float size = static_cast<float>(std::max(fontSize, 1));
    float px = size;
    auto lines = f.layout(text, px, r.z);
    for (int step = 0; step < 6 && lines.size() > 1 && f.lineHeight(px) * lines.size() > r.w * 0.78f; ++step) {
      px = size * (0.92f - 0.064f * step);
      lines = f.layout(text, px, r.z - 2 * px * 0.4f);
    }
    const float lh = f.lineHeight(px);
    const float total = lh * lines.size();
    // The block is centred vertically; lines centred or from the left edge.
    const float top = r.y + r.w * 0.5f + total * 0.5f - f.ascent(px) - (lh - (f.ascent(px) - f.descent(px))) * 0.5f;
    // Light text gets a soft dark shadow, so it reads over any background.
    const bool light = 0.3f * colour.x + 0.59f * colour.y + 0.11f * colour.z > 0.55f;
    const float drop = std::max(2.0f, px * 0.06f);
    for (int pass = light ? 0 : 1; pass < 2; ++pass) {
      const Vec4 c = pass == 0 ? Vec4(0, 0, 0, 0.6f * colour.w) : colour;
      const Vec2 shift = pass == 0 ? Vec2(drop, -drop) : Vec2(0, 0);
      float baseline = top;
      for (const auto& ln : lines) {
        const float x0 = centred ? r.x + (r.z - ln.width) * 0.5f : r.x + 4;
        for (const Font::Glyph& g : ln.glyphs)
          uiRect(ui, {x0 + g.rect.x + shift.x, baseline + g.rect.y + shift.y, g.rect.z, g.rect.w}, c, fontSprite, g.uv);
        baseline -= lh;
      }
    }
  }

  void drawInterface(const Engine& e, int w, int h) {
    UiContext ui;
    const Vec3 t = canvasToScreen(w, h);
    ui.scale = t.x;
    ui.ox = t.y;
    ui.oy = t.z;
    ui.screenW = w;
    ui.screenH = h;
    ui.proj = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f) *
              glm::translate(Mat4(1), Vec3(ui.ox, ui.oy, 0)) * glm::scale(Mat4(1), Vec3(ui.scale, ui.scale, 1));
    std::vector<std::pair<int, Canvas*>> canvases;
    for (Canvas* c : e.findObjectsOfType<Canvas>())
      if (c->enabled() && c->gameObject().activeInHierarchy()) canvases.emplace_back(c->sortingOrder(), c);
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (canvases.empty()) return;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    textSlots.clear();
    ensureAtlas();
    runTex = 0;
    const int drawsBefore = stats.drawCalls;
    for (auto& [order, canvas] : canvases) drawUiTree(ui, canvas->gameObject(), 1.0f, {0, 0, -1, -1}, nullptr);
    flushFlat(ui.proj);
    stats.interfaceDrawCalls = stats.drawCalls - drawsBefore;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
  }

  // `parentRect`: the nearest rectangle above, for texts without their own;
  // several such texts under one object share it in rows (`slot` of `slots`).
  std::unordered_map<const GameObject*, std::pair<int, int>> textSlots;

  static bool fillsScreen(Vec4 r) { return r.z >= kCanvasWidth * 0.9f && r.w >= kCanvasHeight * 0.9f; }

  static bool hasText(const GameObject& o) {
    if (o.getComponent<Text>()) return true;
    for (const GameObject* c : o.children())
      if (c->activeInHierarchy() && hasText(*c)) return true;
    return false;
  }

  // "SteeringWheel2" -> "STEERING WHEEL 2"
  static std::string spacedName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      const auto prev = i ? static_cast<unsigned char>(name[i - 1]) : 0;
      if (i && ((std::isupper(c) && std::islower(prev)) || (std::isdigit(c) && std::isalpha(prev)))) out += ' ';
      out += c == '_' ? ' ' : static_cast<char>(std::toupper(c));
    }
    return out;
  }

  // The texts without a rectangle whose nearest rectangle is `o`'s, in order.
  void collectTexts(const GameObject& o, std::vector<const GameObject*>& out) {
    for (const GameObject* c : o.children()) {
      if (!c->activeInHierarchy() || c->getComponent<UiRect>()) continue;
      if (c->getComponent<Text>()) out.push_back(c);
      collectTexts(*c, out);
    }
  }

  void drawUiTree(const UiContext& ui, GameObject& o, float alpha, Vec4 clip, const UiRect* parentRect) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha();
    if (alpha <= 0.001f) return;  // nothing under it shows
    const UiRect* own = o.getComponent<UiRect>();
    if (own && !own->enabled()) own = nullptr;
    const UiRect* rectComp = own ? own : parentRect;
    if (own) {
      std::vector<const GameObject*> texts;
      collectTexts(o, texts);
      for (size_t i = 0; i < texts.size(); ++i)
        textSlots[texts[i]] = {static_cast<int>(i), static_cast<int>(texts.size())};
    }
    const Vec4 r = rectComp ? rectComp->rect() : Vec4(0, 0, kCanvasWidth, kCanvasHeight);
    auto faded = [&](const Color& c) { return Vec4(c.r, c.g, c.b, c.a * alpha); };

    // A toggle whose own picture is an icon (a tick) shows it when on, and an empty
    // check box when off; a toggle on a plate gets a check box at its left.
    const Toggle* toggle = o.getComponent<Toggle>();
    if (toggle && !toggle->enabled()) toggle = nullptr;
    bool iconToggle = false;
    // What this rectangle draws turns with it; what lies under it does not.
    turn.on = own && own->rotation() != 0;
    if (turn.on) {
      const float a = glm::radians(own->rotation());
      turn.centre = {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
      turn.cosine = std::cos(a);
      turn.sine = std::sin(a);
    }
    if (auto* img = o.getComponent<Image>(); img && img->enabled() && own) {
      const float fill = img->fillAmount();
      Sprite tex = uiSprite(img->sprite());
      if (toggle && tex.look.fit) {
        iconToggle = true;
        if (const Sprite& box = uiSprite("check_box"); !toggle->isOn() && box.picture) {
          const Slice look = tex.look;  // drawn in the icon's place
          tex = box;
          tex.look = look;
        }
      }
      if (!tex.picture && !img->sprite().empty()) {
        placeholder("\"" + img->sprite() + "\" (first at " + o.path() + ")");
        // A picture the content names but does not ship: a plate in the style
        // of what it is called (buttons, panels, bars); an icon also shows its name.
        std::string name = img->sprite();
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
        const bool button = has("button") || has("btn");
        const bool panel = has("panel") || has("background") || has("bg") || has("popup") || has("frame") ||
                           has("window");
        const bool bar = has("bar") || has("track") || has("fill") || has("progress");
        const Color c = img->color();
        Vec4 tint{c.r, c.g, c.b, c.a};
        if (c == Color{1, 1, 1, 1}) {
          tint = button  ? Vec4(0.16f, 0.45f, 0.85f, 1)
                 : panel ? Vec4(0.1f, 0.12f, 0.17f, 0.88f)
                 : bar   ? Vec4(0.22f, 0.24f, 0.3f, 1)
                         : Vec4(0.18f, 0.2f, 0.26f, 0.9f);
        }
        tint.a *= alpha;
        uiRect(ui, {r.x, r.y, r.z * fill, r.w}, tint, panel ? whiteSprite : uiSprite("builtin:plate"), {0, 0, fill, 1});
        if (!button && !panel && !bar) {
          std::string label = img->sprite();
          for (char& ch : label) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          uiText(ui, label, static_cast<int>(std::clamp(r.w * 0.2f, 10.0f, 40.0f)), r, {1, 1, 1, alpha}, true);
        }
      } else if (img->sprite().empty() && img->color() == Color{1, 1, 1, 1} && !fillsScreen(r)) {
        // No picture and no colour chosen: a plain plate, named after its object
        // when nothing else labels it (an unfinished control still reads as one).
        if (!hasText(o)) placeholder("the image of " + o.path());
        uiRect(ui, {r.x, r.y, r.z * fill, r.w}, {0.18f, 0.2f, 0.26f, 0.8f * alpha}, uiSprite("builtin:plate"),
               {0, 0, fill, 1});
        if (!hasText(o)) uiText(ui, spacedName(o.name()), static_cast<int>(std::clamp(r.w * 0.16f, 10.0f, 32.0f)), r,
                                {1, 1, 1, alpha}, true);
      } else if (tex.look.fit) {
        // As large as fits, centred; the fill still runs from the left.
        const float k = std::min(r.z / static_cast<float>(tex.look.width), r.w / static_cast<float>(tex.look.height));
        const float w = tex.look.width * k, h = tex.look.height * k;
        uiRect(ui, {r.x + (r.z - w) * 0.5f, r.y + (r.w - h) * 0.5f, w * fill, h}, faded(img->color()), tex, {0, 0, fill, 1});
      } else if (tex.look.border > 0) {
        uiSliced(ui, {r.x, r.y, r.z * fill, r.w}, faded(img->color()), tex);
      } else {
        uiRect(ui, {r.x, r.y, r.z * fill, r.w}, faded(img->color()), tex, {0, 0, fill, 1});
      }
    }
    if (const Toggle* tg = toggle; tg && own && !iconToggle) {
      // A plate behind it unless it has a picture of its own, and a check box at its left.
      if (!o.getComponent<Image>()) uiRect(ui, r, {0.12f, 0.15f, 0.22f, 0.75f * alpha}, uiSprite("builtin:plate"));
      const float s = std::clamp(std::min(r.z, r.w) * 0.4f, 16.0f, 56.0f);
      const Vec4 box{r.x + s * 0.4f, r.y + (r.w - s) * 0.5f, s, s};
      // The content's check box pictures when it has them ("check_box", "check_box_on").
      if (const Sprite& pic = uiSprite(tg->isOn() ? "check_box_on" : "check_box"); pic.picture) {
        uiRect(ui, box, {1, 1, 1, alpha}, pic);
      } else {
        uiRect(ui, box, {0.15f, 0.15f, 0.18f, 0.9f * alpha}, whiteSprite);
        uiRect(ui, {box.x + 3, box.y + 3, box.z - 6, box.w - 6}, {1, 1, 1, alpha}, whiteSprite);
        if (tg->isOn())
          uiRect(ui, {box.x + s * 0.25f, box.y + s * 0.25f, s * 0.5f, s * 0.5f}, {0.1f, 0.6f, 0.2f, alpha}, whiteSprite);
      }
    }
    if (auto* sl = o.getComponent<Slider>(); sl && sl->enabled() && own) {
      const float span = sl->maxValue() - sl->minValue();
      const float k = span > 0 ? (sl->value() - sl->minValue()) / span : 0;
      // The handle: the content's "slider_knob" picture when it has one.
      const Sprite knob = uiSprite("slider_knob");
      const Sprite& handle = knob.picture ? knob : whiteSprite;
      const float hs = knob.picture ? 22.0f : 16.0f;
      if (sl->vertical()) {
        const float cx = r.x + r.z * 0.5f;
        uiRect(ui, {cx - 6, r.y, 12, r.w}, {0.2f, 0.2f, 0.25f, 0.8f * alpha}, whiteSprite);
        uiRect(ui, {cx - 6, r.y, 12, r.w * k}, {0.2f, 0.6f, 1.0f, alpha}, whiteSprite);
        uiRect(ui, {cx - hs, r.y + r.w * k - hs, hs * 2, hs * 2}, {1, 1, 1, alpha}, handle);
      } else {
        const float cy = r.y + r.w * 0.5f;
        uiRect(ui, {r.x, cy - 6, r.z, 12}, {0.2f, 0.2f, 0.25f, 0.8f * alpha}, whiteSprite);
        uiRect(ui, {r.x, cy - 6, r.z * k, 12}, {0.2f, 0.6f, 1.0f, alpha}, whiteSprite);
        uiRect(ui, {r.x + r.z * k - hs, cy - hs, hs * 2, hs * 2}, {1, 1, 1, alpha}, handle);
      }
    }
    if (auto* in = o.getComponent<InputField>(); in && in->enabled() && own) {
      uiRect(ui, r, {0.1f, 0.1f, 0.12f, alpha}, whiteSprite);
      uiRect(ui, {r.x + 2, r.y + 2, r.z - 4, r.w - 4}, {1, 1, 1, alpha}, whiteSprite);
      uiText(ui, in->text(), static_cast<int>(std::max(12.0f, r.w * 0.5f)), r, {0.05f, 0.05f, 0.05f, alpha}, false);
    }
    if (auto* tx = o.getComponent<Text>(); tx && tx->enabled() && rectComp) {
      Vec4 tr = r;
      const auto slotIt = textSlots.find(&o);
      const int slot = slotIt == textSlots.end() ? 0 : slotIt->second.first;
      const int slots = slotIt == textSlots.end() ? 1 : slotIt->second.second;
      if (!own && slots > 1) {
        const float row = std::max(tx->fontSize() * 1.8f, 48.0f);
        const float top = r.y + r.w * 0.5f + row * slots * 0.5f;
        tr = {r.x, top - row * (slot + 1), r.z, row};
      }
      uiText(ui, tx->text(), tx->fontSize(), tr, faded(tx->color()), true);
    }

    turn.on = false;
    // A scroll view clips what lies under it to its rectangle.
    if (auto* sv = o.getComponent<ScrollView>(); sv && sv->enabled() && own) {
      Vec4 c = r;
      if (clip.z >= 0) {
        const float x0 = std::max(c.x, clip.x), y0 = std::max(c.y, clip.y);
        const float x1 = std::min(c.x + c.z, clip.x + clip.z), y1 = std::min(c.y + c.w, clip.y + clip.w);
        c = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
      }
      setClip(ui, c);
      for (GameObject* child : o.children()) drawUiTree(ui, *child, alpha, c, rectComp);
      setClip(ui, clip);
      return;
    }
    for (GameObject* child : o.children()) drawUiTree(ui, *child, alpha, clip, rectComp);
  }
};

// ---------------------------------------------------------------------------

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() {
  if (impl_->ready) {
    try {
      if (context_) context_->makeCurrent();
      else headlessContext();
      impl_->releaseAll();
    } catch (const std::exception&) {
    }
  }
}

RenderSystem* RenderSystem::current() { return Engine::exists() ? Engine::get().subsystem<RenderSystem>() : nullptr; }

RenderSystem& RenderSystem::install(Engine& engine) {
  if (RenderSystem* r = engine.subsystem<RenderSystem>()) return *r;
  return static_cast<RenderSystem&>(engine.addSubsystem(std::make_unique<RenderSystem>()));
}

void RenderSystem::setContext(GlContext* context) {
  if (impl_->ready) {
    if (context_) context_->makeCurrent();
    else headlessContext();
    impl_->releaseAll();
  }
  context_ = context;
}

RenderSystem::Impl& RenderSystem::impl() {
  if (context_) context_->makeCurrent();
  else headlessContext();
  impl_->init();
  return *impl_;
}

void RenderSystem::render() {
  if (everyFrame_) drawFrame();
}

void RenderSystem::sceneLoaded(int) {
  if (!impl_->ready) return;
  impl();
  impl_->releaseScene();
}

int RenderSystem::antiAliasingSamples() {
  static const int samples[] = {0, 0, 0, 4, 4};
  return samples[std::clamp(QualitySettings::level(), 0, 4)];
}

float RenderSystem::drawDistance() {
  static const float distance[] = {150, 250, 400, 600, 1000};
  const int lod = std::clamp(QualitySettings::maximumLodLevel(), 0, 8);
  return distance[std::clamp(QualitySettings::level(), 0, 4)] / static_cast<float>(1 << lod);
}

Vec3 RenderSystem::canvasToScreen(int w, int h) {
  const float s = std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
  return {s, (static_cast<float>(w) - kCanvasWidth * s) * 0.5f, (static_cast<float>(h) - kCanvasHeight * s) * 0.5f};
}

Vec2 RenderSystem::screenToCanvas(Vec2 p, int w, int h) {
  const Vec3 t = canvasToScreen(w, h);
  return {(p.x - t.y) / t.x, (p.y - t.z) / t.x};
}

void RenderSystem::drawFrame() {
  Impl& im = impl();
  Engine& e = Engine::get();
  im.stats = {};
  const std::size_t sig = im.staticSignature(e);
  if (!im.batchesBuilt || sig != im.batchSignature) {
    im.buildBatches(e);
    im.batchSignature = sig;
    im.stats.batchesBuilt = true;
  }
  std::vector<Camera*> cams = Camera::allCameras();
  for (Camera* c : cams)
    if (c->targetTexture) renderToTexture(*c);
  const int w = Screen::width(), h = Screen::height();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  im.screen.ensure(w, h, std::min(antiAliasingSamples(), static_cast<int>(maxSamples)));
  glBindFramebuffer(GL_FRAMEBUFFER, im.screen.drawFbo);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  for (Camera* c : cams)
    if (!c->targetTexture) im.drawCamera(e, *c, w, h);
  im.drawInterface(e, w, h);
  im.screen.resolve();
  if (context_ && !context_->headless()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screen.readFbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->screenFramebuffer());
    int dw = w, dh = h;
    context_->drawableSize(dw, dh);  // code may have set another resolution for this frame
    glBlitFramebuffer(0, 0, w, h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, dw == w && dh == h ? GL_NEAREST : GL_LINEAR);
    context_->present();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  im.fenceFrame();
  stats_ = im.stats;
  stats_.staticBatches = static_cast<int>(im.batches.size());
  drewFrame_ = true;
}

double RenderSystem::timeFrameAlone(int times) {
  Impl& im = impl();
  im.recorded.clear();
  im.recordedFlat.clear();
  im.recording = true;
  try {
    drawFrame();
  } catch (...) {
    im.recording = false;
    throw;
  }
  im.recording = false;
  im.waitForFrame();
  const double seconds = im.replay(times);
  im.recorded.clear();
  im.recordedFlat.clear();
  return seconds;
}

Texture RenderSystem::readFrame() {
  if (!drewFrame_) drawFrame();
  Impl& im = impl();
  Texture out(im.screen.width, im.screen.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, im.screen.readFbo());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width(), out.height(), GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (size_t i = 3; i < out.pixels().size(); i += 4) out.pixels()[i] = 255;  // the screen is opaque
  return out;
}

void RenderSystem::screenshot(const std::string& path) {
  drawFrame();
  writePng(path, readFrame());
}

bool RenderSystem::renderToTexture(Camera& cam) {
  RenderTexture* rt = cam.targetTexture.get();
  if (!rt || rt->width() <= 0 || rt->height() <= 0) return false;
  Impl& im = impl();
  Engine& e = Engine::get();
  if (!im.batchesBuilt) {
    im.batchSignature = im.staticSignature(e);
    im.buildBatches(e);
  } else {
    im.staticSignature(e);  // the dynamic renderers of this frame
  }
  auto& [fbo, tex] = im.textureTargets[rt];
  GLuint& depth = im.textureDepths[rt];
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &tex);
    glGenRenderbuffers(1, &depth);
  }
  // The texture's own pixels go in first, so clear flags that keep them keep them.
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt->width(), rt->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rt->pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt->width(), rt->height());
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  im.drawCamera(e, cam, rt->width(), rt->height());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, rt->width(), rt->height(), GL_RGBA, GL_UNSIGNED_BYTE, rt->pixels().data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

}  // namespace engine
