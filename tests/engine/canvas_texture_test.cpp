// A camera drawing into a texture that a mesh shows, the way a car body shows
// a canvas drawn live: the shown picture follows what the camera sees, and
// textures that change are drawn anew. Headless, in software.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/scene_io/Json.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

// Renders sprites through an orthographic camera into a RenderTexture, then reads pixels back from
// it or from the main frame, where a quad shows a texture by its library name. The canvas has its
// own layer and sits at x = 100, so its sprites reach the main picture through the texture alone.
// Textures are registered in TextureLibrary before a draw needs them, and both materials and
// sprites refer to them by name. The last test covers how a scene field creates or finds such a
// render texture.
struct NoRefs : RefResolver {
  GameObject* object(long long id) const override { throw FieldError("no object " + std::to_string(id)); }
};

// Used as a bit in culling masks: the canvas camera draws 1 << 9 alone, and the main camera of the
// live canvas test draws everything but that bit.
constexpr int kCanvasLayer = 9;

// Compares red, green and blue and ignores alpha. The tolerance of 0.06 is about 15 steps of an
// 8-bit channel, which leaves room for rounding in the renderer.
bool close(const Color& c, const Color& want, float tol = 0.06f) {
  return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol;
}

class CanvasTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes(e.registry());
    // The main frame is 160 by 90, so pixel (80, 45), read in several tests, is its centre.
    Screen::setResolution(160, 90, false);
    renderer = &RenderSystem::install(e);
  }

  // An orthographic camera of half-height 0.5 looking along +z at the origin
  // of a container far from everything else, drawing only the canvas layer.
  Camera* canvasCamera(const std::shared_ptr<RenderTexture>& target) {
    GameObject* o = e.createObject("CanvasCamera");
    // Sprites lie at z = 0, one unit in front of the camera and inside its clip range of 0.1 to
    // 10. With a square target the view is 1 unit wide and high, so local positions from -0.5 to
    // 0.5 span the whole canvas.
    o->transform().setPosition({100, 0, -1});
    auto* c = o->addComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 0.5f;
    c->clearFlags = ClearFlags::SolidColor;
    c->backgroundColor = {1, 1, 1, 1};
    c->cullingMask = 1 << kCanvasLayer;
    c->nearClip = 0.1f;
    c->farClip = 10;
    c->targetTexture = target;
    return c;
  }
  SpriteRenderer* sprite(const std::string& texture, Vec3 local, float scale, int order) {
    GameObject* o = e.createObject("Sprite");
    o->setLayer(kCanvasLayer);
    o->transform().setPosition(Vec3(100, 0, 0) + local);
    o->transform().setLocalScale({scale, scale, 1});
    auto* s = o->addComponent<SpriteRenderer>();
    s->sprite = texture;
    s->sortingOrder = order;
    return s;
  }
  // Registers a single-colour texture, so any pixel of a sprite identifies its picture whatever
  // the filtering. Using a name again puts the new texture in the old one's place.
  static std::shared_ptr<Texture> plain(const std::string& name, Color c) {
    auto t = std::make_shared<Texture>(4, 4);
    t->fill(c);
    TextureLibrary::add(name, t);
    return t;
  }

  Engine e;
  RenderSystem* renderer = nullptr;
};

TEST_F(CanvasTextureTest, SpritesLandAtTheirCanvasPlaceInOrderAndHigherOrdersDrawOver) {
  auto target = std::make_shared<RenderTexture>(64, 64);
  Camera* cam = canvasCamera(target);
  plain("red", {1, 0, 0, 1});
  plain("green", {0, 1, 0, 1});
  // Created first but sorted above: the green one covers the centre.
  sprite("green", {0, 0, 0}, 0.25f, 2);
  sprite("red", {0, 0, 0}, 0.25f, 1);
  // The 0.25 offset from the centre gives u = 0.75, which is pixel 48 of 64. The test also reads
  // the mirrored pixels (16, 48) and (48, 16), which must stay white, so a flipped axis would be
  // noticed.
  sprite("red", {0.25f, 0.25f, 0}, 0.2f, 0);  // towards u = 0.75, v = 0.75
  // Draws this one camera directly, without a whole frame of the render system.
  cam->render();
  EXPECT_TRUE(close(target->getPixel(32, 32), {0, 1, 0, 1})) << "the higher order draws over";
  EXPECT_TRUE(close(target->getPixel(48, 48), {1, 0, 0, 1})) << "+x is +u and +y is +v";
  EXPECT_TRUE(close(target->getPixel(16, 48), {1, 1, 1, 1})) << "the clear colour elsewhere";
  EXPECT_TRUE(close(target->getPixel(48, 16), {1, 1, 1, 1}));
}

TEST_F(CanvasTextureTest, SpritesOfManyPicturesDrawInAFewCallsEachWithItsOwnPictureAndInOrder) {
  auto target = std::make_shared<RenderTexture>(64, 64);
  canvasCamera(target);
  // More pictures than one draw binds, in a 4 x 3 grid, each in a colour of its own.
  constexpr int kPictures = 12;
  // Red rises by 1/11, about 0.09, from one picture to the next, more than the tolerance of 0.06,
  // so a sprite drawn with its neighbour's picture fails the check.
  auto colour = [](int i) { return Color{i / 11.0f, 1 - i / 11.0f, (i % 3) / 2.0f, 1}; };
  // The column is i % 4 and the row i / 4 in integer division, before the division by 3.0. Picture
  // 5 is in column 1, row 1, at (-0.125, 0).
  auto place = [](int i) { return Vec3(-0.375f + 0.25f * (i % 4), -1 / 3.0f + (i / 4) / 3.0f, 0); };
  for (int i = 0; i < kPictures; ++i) {
    plain("pic" + std::to_string(i), colour(i));
    sprite("pic" + std::to_string(i), place(i), 0.2f, i);
  }
  // Over the first cell, last: a half-transparent sprite of a picture drawn before.
  sprite("pic5", place(0), 0.1f, 100)->color = {1, 1, 1, 0.5f};
  renderer->drawFrame();
  EXPECT_LE(renderer->lastFrame().drawCalls, 3) << "a dozen pictures in a few draws";
  // Maps a canvas position to a pixel by adding 0.5 and multiplying by 64. The dx of 0.07 used
  // below stays inside a sprite reaching 0.1 to each side but clear of the small overlay, which
  // reaches 0.05, so picture 0 can still be read unblended.
  auto pixel = [&](Vec3 at, float dx) {
    return target->getPixel(static_cast<int>((at.x + 0.5f + dx) * 64), static_cast<int>((at.y + 0.5f) * 64));
  };
  for (int i = 0; i < kPictures; ++i) EXPECT_TRUE(close(pixel(place(i), 0.07f), colour(i))) << "picture " << i;
  const Color a = colour(0), b = colour(5);
  // At half alpha the result is the plain average. Picture 0 is (0, 1, 0) and picture 5 about
  // (0.45, 0.55, 1), so the centre should be near (0.23, 0.77, 0.5).
  const Color blend{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 1};
  EXPECT_TRUE(close(pixel(place(0), 0), blend)) << "the later sprite blends over the earlier one";
}

TEST_F(CanvasTextureTest, AMeshShowingACamerasTargetFollowsWhatTheCameraSeesFrameByFrame) {
  auto target = std::make_shared<RenderTexture>(32, 32);
  // Registering the camera's target under a name lets the quad's material use it like any other
  // texture.
  TextureLibrary::add("LiveCanvas", target);
  canvasCamera(target);
  plain("red", {1, 0, 0, 1});
  plain("blue", {0, 0, 1, 1});
  SpriteRenderer* s = sprite("red", {0, 0, 0}, 2, 0);  // covers the whole canvas

  GameObject* camObj = e.createObject("Main");
  camObj->setTag("MainCamera");
  camObj->transform().setPosition({0, 0, -3});
  auto* main = camObj->addComponent<Camera>();
  // Leaves out the canvas layer, so red or blue at the centre of the screen can have come only
  // through the quad's texture.
  main->cullingMask = ~(1 << kCanvasLayer);
  main->clearFlags = ClearFlags::SolidColor;
  main->backgroundColor = {0, 0, 0, 1};
  GameObject* quad = e.createObject("Body");
  quad->transform().setLocalScale({3, 3, 1});
  auto* r = quad->addComponent<MeshRenderer>();
  r->mesh = "Quad";
  r->setMaterial("Body");
  r->sharedMaterial->mainTexture = "LiveCanvas";

  renderer->drawFrame();
  Color c = renderer->readFrame().getPixel(80, 45);
  // Compares two channels with a margin instead of an exact colour, so the check holds even if the
  // material's shading dims the picture.
  EXPECT_GT(c.r, c.b + 0.1f);
  s->sprite = "blue";
  // One frame must be enough: the canvas camera has to draw before the main camera samples its
  // target, or the quad would still show the red of the previous frame.
  renderer->drawFrame();
  c = renderer->readFrame().getPixel(80, 45);
  EXPECT_GT(c.b, c.r + 0.1f) << "the shown texture is the camera's latest picture";
}

TEST_F(CanvasTextureTest, ALibraryTextureChangedInPlaceIsDrawnAnew) {
  auto picture = plain("pic", {1, 0, 0, 1});
  GameObject* camObj = e.createObject("Main");
  camObj->setTag("MainCamera");
  camObj->transform().setPosition({0, 0, -3});
  camObj->addComponent<Camera>()->clearFlags = ClearFlags::SolidColor;
  GameObject* quad = e.createObject("Board");
  quad->transform().setLocalScale({3, 3, 1});
  auto* r = quad->addComponent<MeshRenderer>();
  r->mesh = "Quad";
  r->setMaterial("Board");
  r->sharedMaterial->mainTexture = "pic";
  // This first draw matters: the renderer must already have used the red picture, or the later
  // checks would not show that a changed texture is picked up again.
  renderer->drawFrame();
  Color c = renderer->readFrame().getPixel(80, 45);
  EXPECT_GT(c.r, c.g + 0.1f);
  // The revision is how a change made in place shows from outside: the object and its name stay
  // the same, but fill must give it a different number.
  const auto before = picture->revision();
  picture->fill({0, 1, 0, 1});
  EXPECT_NE(picture->revision(), before);
  renderer->drawFrame();
  c = renderer->readFrame().getPixel(80, 45);
  EXPECT_GT(c.g, c.r + 0.1f);
  // A texture of the same name replacing it is drawn too.
  plain("pic", {0, 0, 1, 1});
  renderer->drawFrame();
  c = renderer->readFrame().getPixel(80, 45);
  EXPECT_GT(c.b, c.g + 0.1f);
}

TEST_F(CanvasTextureTest, AScenesRenderTextureIsMadeWithItsSizeOrFoundByName) {
  GameObject* o = e.createObject("Cam");
  auto* cam = o->addComponent<Camera>();
  const FieldInfo* field = cam->typeInfo()->field("targetTexture");
  ASSERT_NE(field, nullptr);
  // The object form creates a texture of the given size and also registers it under its name,
  // which lets the bare string below find the same instance instead of making a second one.
  field->assign(*cam, parseJson(R"({"name": "Canvas", "size": [256, 256]})", "test"), NoRefs{});
  ASSERT_NE(cam->targetTexture, nullptr);
  EXPECT_EQ(cam->targetTexture->width(), 256);
  EXPECT_EQ(TextureLibrary::findRenderTexture("Canvas"), cam->targetTexture);
  const auto first = cam->targetTexture;
  field->assign(*cam, parseJson(R"("Canvas")", "test"), NoRefs{});
  EXPECT_EQ(cam->targetTexture, first) << "the same texture by its name";

  // Takes the name "photo" for a plain texture, so the last bad case asks for a render texture
  // under a name that already belongs to another kind. The first bad case shows that the object
  // form needs a size even though "Canvas" already exists.
  TextureLibrary::add("photo", std::make_shared<Texture>(2, 2));
  const char* bad[] = {
      R"({"name": "Canvas"})",                        // no size
      R"({"size": [8, 8]})",                          // no name
      R"({"name": "X", "size": [0, 8]})",             // empty
      R"({"name": "X", "size": [8.5, 8]})",           // not whole pixels
      R"({"name": "X", "size": [9000, 8]})",          // too large
      R"({"name": "X", "size": [8, 8], "depth": 1})",  // unknown key
      R"({"name": "photo", "size": [8, 8]})",         // a plain texture of that name
  };
  for (const char* text : bad)
    EXPECT_THROW(field->assign(*cam, parseJson(text, "test"), NoRefs{}), FieldError) << text;
}

}  // namespace
