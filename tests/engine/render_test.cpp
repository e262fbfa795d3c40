// Rendering state: camera projections, culling, materials shared across
// scenes, textures and the global render settings.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

// Every lookup throws, so a value that refers to an object cannot be assigned through this
// resolver. The scene values used below are numbers, strings, arrays and empty values.
struct NoRefs : RefResolver {
  GameObject* object(long long id) const override { throw FieldError("no object " + std::to_string(id)); }
};

// Assigns a field as a scene file would.
void setField(Component& c, const std::string& name, const Value& v) {
  const FieldInfo* f = c.typeInfo()->field(name);
  // ASSERT_NE returns from this helper only, which therefore has to return void. The calling test
  // carries on with the field unchanged.
  ASSERT_NE(f, nullptr) << c.typeName() << " has no field " << name;
  f->assign(c, v, NoRefs{});
}

Value numbers(std::initializer_list<double> xs) {
  std::vector<Value> items;
  for (double x : xs) items.push_back(Value::number(x));
  return Value::array(std::move(items));
}

// The tolerance is absolute and the same for all three components, so callers scale it to the size
// of the coordinates they compare.
void expectNear(const Vec3& got, const Vec3& want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Each test gets its own Engine, but Screen, the libraries and the settings are reached through
// static calls, not through e.
class RenderTest : public ::testing::Test {
 protected:
  // The engine member is already constructed here, so the types are registered before any test
  // body adds a component or looks up a field.
  void SetUp() override { registerRenderTypes(e.registry()); }

  Camera* makeCamera(const std::string& name = "Camera") {
    GameObject* o = e.createObject(name);
    return o->addComponent<Camera>();
  }

  Engine e;
};

// ---- projections

struct CameraSetup {
  const char* name;
  bool orthographic;
  float fov;   // or the orthographic size
  Vec3 position;
  Vec3 euler;  // degrees
  ViewRect rect;
  int screenWidth, screenHeight;
};

// Tests reuse one camera for many rows, so every setting that varies between rows is written here.
// Anything else, such as nearClip or cullingMask, keeps its earlier value.
void apply(Camera& c, const CameraSetup& s) {
  c.orthographic = s.orthographic;
  // Only the value for the chosen projection is written; the other one stays as the previous row
  // left it.
  if (s.orthographic) c.orthographicSize = s.fov;
  else c.fieldOfView = s.fov;
  c.transform().setPosition(s.position);
  c.transform().setEulerAngles(s.euler);
  c.rect = s.rect;
  Screen::setResolution(s.screenWidth, s.screenHeight, true);
}

// The rows vary the aspect ratio as well as the pose. Half of 1920 by 1080 is a 960 by 1080 view,
// and the corner rect on 1024 by 768 is 512 by 384.
const CameraSetup kSetups[] = {
    {"perspective at the origin", false, 60, {0, 0, 0}, {0, 0, 0}, {}, 1920, 1080},
    {"perspective turned and moved", false, 45, {3, -2, 7}, {20, 130, 10}, {}, 1080, 1920},
    {"perspective in half the screen", false, 75, {0, 5, -10}, {10, 0, 0}, {0.5f, 0, 0.5f, 1}, 1920, 1080},
    {"orthographic at the origin", true, 5, {0, 0, 0}, {0, 0, 0}, {}, 1920, 1080},
    {"orthographic top-down", true, 12, {4, 30, 2}, {90, 0, 0}, {}, 800, 600},
    {"orthographic in a corner", true, 3, {-1, 1, -1}, {0, 45, 0}, {0, 0.25f, 0.5f, 0.5f}, 1024, 768},
};

TEST_F(RenderTest, ViewportRoundTripsThroughTheWorld) {
  Camera* cam = makeCamera();
  // The last point lies outside the view, so conversions must not clamp to 0..1. No point has z 0,
  // where a perspective view shrinks to the camera position and x and y could not be recovered.
  const Vec3 points[] = {{0.5f, 0.5f, 10}, {0, 0, 1}, {1, 1, 50}, {0.2f, 0.9f, 0.3f}, {-0.5f, 1.5f, 4}};
  for (const CameraSetup& s : kSetups) {
    apply(*cam, s);
    for (const Vec3& v : points) {
      const std::string what = std::string(s.name) + " at (" + std::to_string(v.x) + ", " + std::to_string(v.y) +
                               ", " + std::to_string(v.z) + ")";
      const Vec3 world = cam->viewportToWorldPoint(v);
      expectNear(cam->worldToViewportPoint(world), v, 1e-4f, what);
      // z is the distance along the view direction, whatever the x and y.
      EXPECT_NEAR(glm::dot(world - cam->transform().position(), cam->transform().forward()), v.z, 1e-3f) << what;
      // The same point also goes through pixel coordinates, so the viewport and screen conversions
      // have to agree with each other.
      const Vec3 screen = cam->viewportToScreenPoint(v);
      expectNear(cam->worldToScreenPoint(world), screen, 0.05f, what);
      // The tolerance grows with depth because a small pixel error spreads with distance in a
      // perspective view: about 0.002 at z 1 and 0.051 at z 50.
      expectNear(cam->screenToWorldPoint(screen), world, 1e-3f * (1 + v.z), what);
    }
  }
}

TEST_F(RenderTest, WorldPointsLandWhereTheViewSays) {
  struct Case {
    const char* name;
    bool orthographic;
    float fov;
    Vec3 euler;
    int w, h;
    Vec3 world, viewport;
  };
  // Expected values are worked out by hand, so a mistake shared by a conversion and its inverse
  // still shows. Turned to +x, the camera's right is -z, so (3, 0, -3) is 3 ahead and 3 to the
  // right, on the edge. With orthographic size 5 and aspect 2 the view reaches 10 sideways and 5
  // up.
  const Case cases[] = {
      // fov 90 on a square screen: the view edge is at x = z.
      {"right edge", false, 90, {0, 0, 0}, 1000, 1000, {1, 0, 1}, {1, 0.5f, 1}},
      {"bottom edge", false, 90, {0, 0, 0}, 1000, 1000, {0, -2, 2}, {0.5f, 0, 2}},
      {"wide screen widens x", false, 90, {0, 0, 0}, 2000, 1000, {2, 0, 1}, {1, 0.5f, 1}},
      {"behind the camera", false, 90, {0, 0, 0}, 1000, 1000, {0, 0, -5}, {0.5f, 0.5f, -5}},
      {"turned to +x", false, 90, {0, 90, 0}, 1000, 1000, {3, 0, -3}, {1, 0.5f, 3}},
      {"looking down", false, 90, {90, 0, 0}, 1000, 1000, {0, -4, 0}, {0.5f, 0.5f, 4}},
      {"orthographic corner", true, 5, {0, 0, 0}, 2000, 1000, {10, 5, 3}, {1, 1, 3}},
      {"orthographic ignores depth", true, 5, {0, 0, 0}, 2000, 1000, {-10, -5, 300}, {0, 0, 300}},
  };
  Camera* cam = makeCamera();
  for (const Case& c : cases) {
    apply(*cam, {c.name, c.orthographic, c.fov, {0, 0, 0}, c.euler, {}, c.w, c.h});
    expectNear(cam->worldToViewportPoint(c.world), c.viewport, 1e-4f, c.name);
  }
}

TEST_F(RenderTest, ScreenPointsFollowTheRectAndTheTarget) {
  Camera* cam = makeCamera();
  Screen::setResolution(1000, 800, false);
  cam->rect = {0.5f, 0, 0.5f, 1};
  // The rect starts at pixel 500 and is 500 wide, so its centre is 500 + 250 = 750; half the
  // height of 800 is 400.
  expectNear(cam->worldToScreenPoint({0, 0, 5}), {750, 400, 5}, 1e-3f, "centre of the right half");
  EXPECT_FLOAT_EQ(cam->aspect(), 500.0f / 800.0f);

  auto target = std::make_shared<RenderTexture>(64, 32);
  cam->targetTexture = target;
  // Back to the full rect, so the centre is half of 64 by 32. The 1000 by 800 screen no longer
  // counts once a target is set.
  cam->rect = {};
  expectNear(cam->worldToScreenPoint({0, 0, 5}), {32, 16, 5}, 1e-3f, "centre of the target texture");
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(RenderTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
  Camera* cam = makeCamera();
  for (const CameraSetup& s : kSetups) {
    apply(*cam, s);
    // Set after apply(), which leaves the clip planes alone, so that the ray origin has a known
    // depth to be checked against.
    cam->nearClip = 0.5f;
    // The 20 is depth along the view direction; in a perspective view the distance along an
    // off-centre ray is longer.
    const Vec3 world = cam->viewportToWorldPoint({0.3f, 0.8f, 20});
    const Ray ray = cam->screenPointToRay(cam->worldToScreenPoint(world));
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f) << s.name;
    EXPECT_NEAR(cam->worldToViewportPoint(ray.origin).z, 0.5f, 1e-4f) << s.name;
    // With a unit direction, this dot product is the distance along the ray to the point nearest
    // to world. The ray point there equals world only if the ray really passes through it.
    const float along = glm::dot(world - ray.origin, ray.direction);
    expectNear(ray.point(along), world, 2e-3f, s.name);
  }
}

// ---- culling and the main camera

TEST_F(RenderTest, CullingMaskSelectsLayers) {
  struct Case {
    int mask;
    int layer;
    bool drawn;
  };
  // Bit n of the mask stands for layer n. Layers 32 and -1 have no bit, so even the all-ones mask
  // -1 must refuse them. Layer 31 uses the sign bit, and its neighbours must not be drawn with it.
  const Case cases[] = {
      {-1, 0, true},           {-1, 31, true},          {0, 0, false},           {0, 31, false},
      {1 << 31, 31, true},     {1 << 31, 30, false},    {1 << 31, 0, false},     {1 << 5, 5, true},
      {1 << 5, 4, false},      {1 << 5, 6, false},      {(1 << 0) | (1 << 8), 8, true},
      {~(1 << 5), 5, false},   {~(1 << 5), 6, true},    {-1, 32, false},         {-1, -1, false},
  };
  Camera* cam = makeCamera();
  GameObject* thing = e.createObject("thing");
  for (const Case& c : cases) {
    cam->cullingMask = c.mask;
    EXPECT_EQ(cam->drawsLayer(c.layer), c.drawn) << "mask " << c.mask << " layer " << c.layer;
    // Only layers 0 to 31 are put on an object; the out-of-range ones are tested through
    // drawsLayer alone.
    if (c.layer >= 0 && c.layer < 32) {
      thing->setLayer(c.layer);
      EXPECT_EQ(cam->draws(*thing), c.drawn) << "mask " << c.mask << " layer " << c.layer;
    }
  }
}

TEST_F(RenderTest, CullingMaskFromASceneValue) {
  // Scenes write the mask as a signed 32-bit number: the last layer alone is -2^31.
  const std::pair<double, int> cases[] = {{-1, -1}, {-2147483648.0, 1 << 31}, {32, 1 << 5}, {0, 0}};
  Camera* cam = makeCamera();
  for (auto [written, mask] : cases) {
    setField(*cam, "cullingMask", Value::number(written));
    EXPECT_EQ(cam->cullingMask, mask) << written;
  }
  // The loop ended with mask 0, so the sign-bit mask is assigned again before the layer checks.
  setField(*cam, "cullingMask", Value::number(-2147483648.0));
  EXPECT_TRUE(cam->drawsLayer(31));
  EXPECT_FALSE(cam->drawsLayer(0));
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOneOnAnActiveObject) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = makeCamera("untagged");
  Camera* disabled = makeCamera("disabled");
  disabled->gameObject().setTag("MainCamera");
  disabled->setEnabled(false);
  Camera* inactive = makeCamera("inactive");
  inactive->gameObject().setTag("MainCamera");
  inactive->gameObject().setActive(false);
  // Each of the three cameras fails just one condition: no tag, not enabled, or on an inactive
  // object.
  EXPECT_EQ(Camera::main(), nullptr);

  Camera* main = makeCamera("main");
  main->gameObject().setTag("MainCamera");
  Camera* second = makeCamera("second");
  second->gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), main);

  main->setEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  // This camera was created before the other two, so it wins as soon as it is enabled. Creation
  // order decides, not the order of enabling.
  disabled->setEnabled(true);
  EXPECT_EQ(Camera::main(), disabled);
  (void)untagged;
}

TEST_F(RenderTest, AllCamerasComeInDepthOrder) {
  Camera* a = makeCamera("a");
  Camera* b = makeCamera("b");
  Camera* c = makeCamera("c");
  Camera* off = makeCamera("off");
  a->depth = 2;
  b->depth = -1;
  c->depth = 2;
  off->setEnabled(false);
  // Lower depth comes first. The tie at depth 2 keeps creation order, a before c, and the disabled
  // camera is left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
}

// ---- scene fields

TEST_F(RenderTest, CameraFieldsFromSceneValues) {
  Camera* cam = makeCamera();
  const std::pair<const char*, ClearFlags> flags[] = {{"Skybox", ClearFlags::Skybox},
                                                      {"SolidColor", ClearFlags::SolidColor},
                                                      {"Depth", ClearFlags::Depth},
                                                      {"Nothing", ClearFlags::Nothing}};
  for (auto [name, flag] : flags) {
    setField(*cam, "clearFlags", Value::string(name));
    EXPECT_EQ(cam->clearFlags, flag) << name;
  }
  setField(*cam, "rect", numbers({0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(cam->rect, (ViewRect{0.1f, 0.2f, 0.3f, 0.4f}));
  // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
  // tolerance below.
  setField(*cam, "backgroundColor", Value::string("#ff000080"));
  EXPECT_FLOAT_EQ(cam->backgroundColor.r, 1);
  EXPECT_NEAR(cam->backgroundColor.a, 0.5f, 0.01f);

  auto target = std::make_shared<RenderTexture>(4, 4);
  // Scene values refer to textures by name, so the target has to be in the library before the
  // field is assigned.
  TextureLibrary::add("minimap", target);
  setField(*cam, "targetTexture", Value::string("minimap"));
  EXPECT_EQ(cam->targetTexture, target);
  // An empty value clears the reference instead of being rejected.
  setField(*cam, "targetTexture", Value());
  EXPECT_EQ(cam->targetTexture, nullptr);
}

TEST_F(RenderTest, BadSceneValuesAreRejected) {
  Camera* cam = makeCamera();
  TextureLibrary::add("plain", std::make_shared<Texture>(2, 2));
  // Flags are accepted by exact name and not by number, a rect needs four numbers, and a texture
  // name must be both known and of the right kind.
  const std::pair<const char*, Value> bad[] = {
      {"clearFlags", Value::string("Sky")},
      {"clearFlags", Value::number(1)},
      {"rect", numbers({0, 0, 1})},
      {"targetTexture", Value::string("missing")},
      {"targetTexture", Value::string("plain")},  // not a render texture
  };
  for (const auto& [field, value] : bad)
    EXPECT_THROW(cam->typeInfo()->field(field)->assign(*cam, value, NoRefs{}), FieldError) << field;
  // The failed assignments must leave the field at the value it had before.
  EXPECT_EQ(cam->clearFlags, ClearFlags::Skybox);
}

TEST_F(RenderTest, EveryRendererTakesAMaterialByName) {
  GameObject* o = e.createObject("o");
  // The base type and three derived ones share an object, to show that the material field and
  // setMaterial are reachable through each type's own type info.
  Renderer* renderers[] = {o->addComponent<Renderer>(), o->addComponent<MeshRenderer>(),
                           o->addComponent<SpriteRenderer>(), o->addComponent<LineRenderer>()};
  for (Renderer* r : renderers) {
    setField(*r, "material", Value::string("Asphalt"));
    EXPECT_EQ(r->sharedMaterial, MaterialLibrary::find("Asphalt")) << r->typeName();
    EXPECT_EQ(r->materialName(), "Asphalt");
    r->typeInfo()->method("setMaterial")->call(*r, MethodArg::of(std::string("Grass")));
    EXPECT_EQ(r->materialName(), "Grass") << r->typeName();
    setField(*r, "material", Value());
    EXPECT_EQ(r->sharedMaterial, nullptr);
  }
  // Four renderers used each name, yet it is listed once. Clearing a renderer's material does not
  // remove it from the library.
  EXPECT_EQ(MaterialLibrary::names(), (std::vector<std::string>{"Asphalt", "Grass"}));
}

// ---- materials

TEST_F(RenderTest, MaterialsKeepTheirSettingsAcrossASceneLoad) {
  // Builds a scene loader that runs later, at loadSceneNow. The captured pointer stays valid
  // because the names passed in are string literals.
  auto sceneWithCar = [](const char* objectName) {
    return [objectName](Engine& en) {
      GameObject* car = en.createObject(objectName);
      setField(*car->addComponent<MeshRenderer>(), "material", Value::string("CarBody"));
    };
  };
  e.registerScene({0, "menu", sceneWithCar("MenuCar")});
  e.registerScene({1, "level", sceneWithCar("LevelCar")});

  e.loadSceneNow(0);
  // This pointer is kept across the scene change on purpose: the material must outlive the
  // renderer and object that first used it.
  Material* m = e.find("MenuCar")->getComponent<MeshRenderer>()->sharedMaterial;
  ASSERT_NE(m, nullptr);
  m->color = {1, 0, 0, 1};
  m->mainTexture = "stripes";
  m->mainTextureOffset = {0.25f, 0.5f};
  m->emissionColor = {0, 0.5f, 0, 1};
  e.frame();

  e.loadSceneNow(1);
  EXPECT_EQ(e.find("MenuCar"), nullptr);
  Material* level = e.find("LevelCar")->getComponent<MeshRenderer>()->sharedMaterial;
  // Same object, not an equal copy, which is why the colours and offsets set in the menu are seen
  // in the level.
  EXPECT_EQ(level, m);
  EXPECT_EQ(level->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(level->mainTexture, "stripes");
  EXPECT_EQ(level->mainTextureOffset, Vec2(0.25f, 0.5f));
  EXPECT_EQ(level->emissionColor, (Color{0, 0.5f, 0, 1}));
}

// ---- textures

TEST_F(RenderTest, CameraRendersIntoATextureThatCanBeReadBack) {
  Camera* cam = makeCamera();
  auto target = std::make_shared<RenderTexture>(8, 4);
  cam->targetTexture = target;
  cam->backgroundColor = {0, 0, 1, 1};
  cam->clearFlags = ClearFlags::SolidColor;
  // Half of 8 columns is 0 to 3, so (3, 3) below is the last cleared column and (4, 0) the first
  // untouched one.
  cam->rect = {0, 0, 0.5f, 1};  // the left half only
  cam->render();
  EXPECT_EQ(target->getPixel(3, 3), (Color{0, 0, 1, 1}));
  EXPECT_EQ(target->getPixel(4, 0), (Color{0, 0, 0, 0}));

  // The background changes to red so that an unwanted colour clear would show in the pixel read
  // below.
  cam->backgroundColor = {1, 0, 0, 1};
  cam->clearFlags = ClearFlags::Depth;  // keeps what is there
  cam->render();
  EXPECT_EQ(target->getPixel(0, 0), (Color{0, 0, 1, 1}));

  Texture shot(4, 4);
  // Source columns 2 and 3 are blue and land in columns 0 and 1; columns 4 and 5 were never
  // cleared and land in 2 and 3.
  shot.readPixels(*target, 2, 0, 4, 4);  // straddles the cleared half
  EXPECT_EQ(shot.getPixel(1, 2), (Color{0, 0, 1, 1}));
  EXPECT_EQ(shot.getPixel(2, 2), (Color{0, 0, 0, 0}));
  EXPECT_EQ(shot.pixels().size(), 4u * 4u * 4u);
  // Four bytes per pixel, row after row: row 2 of width 4, column 1, channel 2 gives byte 38.
  EXPECT_EQ(shot.pixels()[(2 * 4 + 1) * 4 + 2], 255) << "blue byte of (1, 2)";
}

TEST_F(RenderTest, ReadPixelsClipsAtBothTextures) {
  Texture src(4, 4);
  // Every pixel gets its own colour, so a match proves which source pixel was copied. Alpha is 1,
  // so even (0, 0) differs from an untouched pixel.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel(x, y, {x / 4.0f, y / 4.0f, 0, 1});
  struct Case {
    const char* name;
    int x, y, w, h, destX, destY;
    int probeX, probeY;  // a pixel of the destination
    int fromX, fromY;    // the source pixel expected there, -1 for untouched
  };
  // Clipping must not move what remains. Shifted by (1, 2), destination (3, 3) comes from source
  // (2, 1). With source x starting at -2, destination column 2 gets source column 0, and columns 0
  // and 1 stay untouched.
  const Case cases[] = {
      {"whole", 0, 0, 4, 4, 0, 0, 3, 3, 3, 3},
      {"shifted", 0, 0, 4, 4, 1, 2, 1, 2, 0, 0},
      {"shifted off the edge", 0, 0, 4, 4, 1, 2, 3, 3, 2, 1},
      {"source block past its edge", 2, 2, 10, 10, 0, 0, 1, 1, 3, 3},
      {"source block past its edge leaves the rest", 2, 2, 10, 10, 0, 0, 2, 2, -1, -1},
      {"negative source origin", -2, 0, 4, 4, 0, 0, 2, 0, 0, 0},
      {"negative source origin leaves the rest", -2, 0, 4, 4, 0, 0, 1, 0, -1, -1},
      {"negative destination", 0, 0, 4, 4, -3, -3, 0, 0, 3, 3},
      {"nothing overlaps", 0, 0, 4, 4, 9, 9, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    // A fresh texture for each case, so untouched pixels read as transparent black.
    Texture dst(4, 4);
    dst.readPixels(src, c.x, c.y, c.w, c.h, c.destX, c.destY);
    const Color want = c.fromX < 0 ? Color{0, 0, 0, 0} : src.getPixel(c.fromX, c.fromY);
    EXPECT_EQ(dst.getPixel(c.probeX, c.probeY), want) << c.name;
  }
  // Within one texture, overlapping blocks copy what was there before.
  Texture self = src;
  // Copying in place from the first pixel on would overwrite (1, 1) and then (2, 2) before they
  // are read, and (3, 3) would end up with the colour of (0, 0).
  self.readPixels(self, 0, 0, 3, 3, 1, 1);
  EXPECT_EQ(self.getPixel(3, 3), src.getPixel(2, 2));
  EXPECT_EQ(self.getPixel(1, 1), src.getPixel(0, 0));
}

TEST_F(RenderTest, PixelsConvertToBytes) {
  // Out-of-range channels are clamped, and the result is rounded: 0.5 * 255 is 127.5, which
  // becomes 128.
  const std::pair<float, int> cases[] = {{0, 0}, {1, 255}, {0.5f, 128}, {-3, 0}, {7, 255}, {1.0f / 255, 1}};
  for (auto [channel, byte] : cases) EXPECT_EQ(toByte(channel), byte) << channel;
  // NaN passes through ordinary comparisons as false, and converting it to an integer is undefined
  // in C++, so it needs a defined result of its own.
  EXPECT_EQ(toByte(std::nanf("")), 0);
  Texture t(2, 2);
  t.setPixel(5, 0, {1, 1, 1, 1});  // outside: ignored
  EXPECT_EQ(t.getPixel(-1, 0), (Color{0, 0, 0, 0}));
  t.fill({1, 0, 1, 1});
  EXPECT_EQ(t.getPixel(1, 1), (Color{1, 0, 1, 1}));
}

// ---- global state and the other renderers

TEST_F(RenderTest, ScreenAndSettingsHoldWhatIsSetWithinLimits) {
  // These are the values before this test sets a resolution, so it relies on no earlier
  // setResolution call carrying over.
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  // Each dimension is held to at least 1, which also keeps the aspect ratio finite.
  Screen::setResolution(0, -5, false);
  EXPECT_EQ(Screen::width(), 1);
  EXPECT_EQ(Screen::height(), 1);
  EXPECT_FALSE(Screen::fullScreen());

  // Levels are clamped to the valid indexes of names(), so 99 gives the last one.
  const std::pair<int, int> levels[] = {{-4, 0}, {0, 0}, {2, 2}, {99, static_cast<int>(QualitySettings::names().size()) - 1}};
  for (auto [asked, got] : levels) {
    QualitySettings::setLevel(asked);
    EXPECT_EQ(QualitySettings::level(), got) << asked;
  }
  QualitySettings::setMaximumLodLevel(-1);
  EXPECT_EQ(QualitySettings::maximumLodLevel(), 0);

  EXPECT_EQ(RenderSettings::skyboxMaterial(), nullptr);
  RenderSettings::setSkybox("Sunset");
  Material* sky = RenderSettings::skyboxMaterial();
  EXPECT_EQ(sky, MaterialLibrary::find("Sunset"));
  // Needed besides the comparison above, which two null pointers would also satisfy.
  EXPECT_NE(sky, nullptr);
  Cursor::setCursor("hand", {4, 2});
  EXPECT_EQ(Cursor::image(), "hand");
}

TEST_F(RenderTest, ParticlesPlayInGameTime) {
  GameObject* o = e.createObject("smoke");
  auto* ps = o->addComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  ps->loop = false;
  ps->duration = 0.5f;
  ps->play();
  // Four frames of 0.1 s each give 0.4 s, just short of the 0.5 s duration.
  e.runFrames(4, 100000);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_NEAR(ps->time(), 0.4f, 1e-6f);
  e.time().setTimeScale(0);
  e.runFrames(10, 100000);
  EXPECT_TRUE(ps->isPlaying()) << "held at time scale 0";
  e.time().setTimeScale(1);
  // Time held at scale 0 did not count, so this fifth 0.1 s step is the one that reaches the
  // duration and ends the non-looping system.
  e.frame(100000);
  EXPECT_FALSE(ps->isPlaying());

  // Looping rules out the duration as a reason to stop, so only the deactivation can end it.
  ps->loop = true;
  ps->play();
  o->setActive(false);
  EXPECT_FALSE(ps->isPlaying());
  // Turned off before reactivating, since otherwise the object coming back could start the system
  // again.
  ps->playOnAwake = false;
  o->setActive(true);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, LinePositionsAreBoundsChecked) {
  auto* line = e.createObject("skid")->addComponent<LineRenderer>();
  line->setPositionCount(2);
  line->setPosition(1, {1, 2, 3});
  EXPECT_EQ(line->position(1), Vec3(1, 2, 3));
  // With a count of 2 the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(line->setPosition(2, {}), IndexOutOfRange);
  EXPECT_THROW(line->position(-1), IndexOutOfRange);
  // Assigning the field replaces the whole list and its count, which makes index 2 valid.
  setField(*line, "positions", Value::array({numbers({0, 0, 0}), numbers({4, 5, 6}), numbers({7, 8, 9})}));
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->position(2), Vec3(7, 8, 9));
}

TEST_F(RenderTest, RegisteringTwiceIsHarmless) {
  // SetUp has already registered the types in this registry, so this is the second call, and every
  // name must still be found after it.
  registerRenderTypes(e.registry());
  for (const char* type : {"Camera", "Renderer", "MeshRenderer", "SpriteRenderer", "LineRenderer", "TextMesh", "ParticleSystem"})
    EXPECT_NE(e.registry().find(type), nullptr) << type;
  EXPECT_NE(e.registry().find("TextMesh")->method("setText"), nullptr);
}

}  // namespace
