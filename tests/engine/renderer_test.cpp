// The renderer draws headless in software; these check pixels with tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialCatalogue.h"
#include "engine/render/Png.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Compares red, green and blue only; alpha is left out. The default tolerance of 0.08 is about 20
// steps of an 8-bit channel, room for shading and rounding, and tests that compare two frames pass
// a tighter one.
bool near(const Color& c, const Color& want, float tol = 0.08f) {
  return std::fabs(c.r - want.r) <= tol && std::fabs(c.g - want.g) <= tol && std::fabs(c.b - want.b) <= tol;
}
// Needs strong red and little of the others, so kBackground (red 0.2, blue 0.9) fails it, and so
// does white, whose green and blue are too high.
bool reddish(const Color& c) { return c.r > 0.5f && c.g < 0.25f && c.b < 0.25f; }
// Every channel must be low, which lets black glyphs through but not kBackground, whose blue is
// 0.9.
bool dark(const Color& c) { return c.r < 0.4f && c.g < 0.4f && c.b < 0.4f; }

// Chosen to fail both reddish and dark, so a pixel that nothing covered can't pass for a drawn
// one.
const Color kBackground{0.2f, 0.4f, 0.9f, 1};

// Gives each test its own engine with the renderer installed. A test builds its objects with
// camera, shape, canvas and uiObject, calls frame to draw and read back, and then checks pixels or
// the counters in renderer->lastFrame(). Pixel y grows upwards, so row 0 is the bottom of the
// picture.
class RendererTest : public ::testing::Test {
 protected:
  // Sets the resolution for every test but no quality level, so a test whose result depends on the
  // level has to set it itself.
  void SetUp() override {
    registerEngineTypes(e.registry());
    // At 320 x 180 the centre pixel is (160, 90), which many tests sample. Interface tests switch
    // to 960 x 540 to get round numbers.
    Screen::setResolution(320, 180, false);
    renderer = &RenderSystem::install(e);
  }

  // The default place looks along +z at the origin from 5 m away, where shape puts its objects
  // unless told otherwise.
  Camera* camera(Vec3 at = {0, 0, -5}) {
    GameObject* o = e.createObject("Camera");
    o->setTag("MainCamera");
    o->transform().setPosition(at);
    auto* c = o->addComponent<Camera>();
    // Clearing to one solid colour is what lets a test take a pixel near kBackground as not
    // covered.
    c->clearFlags = ClearFlags::SolidColor;
    c->backgroundColor = kBackground;
    return c;
  }
  // The mesh name also becomes the object's name.
  GameObject* shape(const std::string& mesh, const std::string& material, Color colour, Vec3 at = {0, 0, 0},
                    Vec3 scale = {1, 1, 1}) {
    GameObject* o = e.createObject(mesh);
    o->transform().setPosition(at);
    o->transform().setLocalScale(scale);
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = mesh;
    // setMaterial has to come first: the next line writes through sharedMaterial. The colour
    // belongs to the material and not to the renderer, so shapes that need different colours
    // should get different material names.
    r->setMaterial(material);
    r->sharedMaterial->color = colour;
    return o;
  }
  GameObject* canvas() {
    GameObject* o = e.createObject("Canvas");
    o->addComponent<Canvas>();
    return o;
  }
  // The rectangle is x, y, width and height in canvas units from the lower left of a 1920 x 1080
  // canvas, even for nested widgets. On a 960 x 540 screen {200, 400, 600, 120} covers pixels
  // 100..400 x 200..260.
  GameObject* uiObject(GameObject* parent, Vec4 rect) {
    GameObject* o = e.createObject("Widget", parent);
    o->addComponent<UiRect>()->setRect(rect);
    return o;
  }
  // Draws exactly one frame before reading it, so the counters in lastFrame() that a test reads
  // next belong to the picture returned here.
  Texture frame() {
    renderer->drawFrame();
    return renderer->readFrame();
  }

  Engine e;
  // Points at the renderer that install returned for e; the fixture doesn't delete it.
  RenderSystem* renderer = nullptr;
};

TEST_F(RendererTest, ALitRedCubeInFrontOfTheCameraCoversTheCentre) {
  camera();
  GameObject* cube = shape("Cube", "Red", {1, 0, 0, 1});
  cube->transform().setEulerAngles({20, 30, 0});  // three faces, all lit a little differently
  Texture f = frame();
  EXPECT_TRUE(reddish(f.getPixel(160, 90))) << "centre";
  EXPECT_TRUE(near(f.getPixel(5, 5), kBackground)) << "corner shows the background";
  // Faces turned differently to the light are shaded differently.
  const Color a = f.getPixel(150, 100), b = f.getPixel(170, 75);
  // Both samples lie a few pixels either side of the centre and must stay red although the cube is
  // turned.
  EXPECT_TRUE(reddish(a) && reddish(b));
  EXPECT_GT(renderer->lastFrame().drawCalls, 0);
}

TEST_F(RendererTest, ACullingMaskHidesItsLayer) {
  // A mask holds one bit per layer and the cube is on layer 8, bit 256. -1 has every bit set, ~(1
  // << 8) has all but that one, 1 << 8 has only that one, and 1 << 3 selects layer 3, so the cube
  // shows in the first and third cases.
  struct Case {
    int mask;
    bool seen;
  } cases[] = {{-1, true}, {~(1 << 8), false}, {1 << 8, true}, {1 << 3, false}};
  Camera* cam = camera();
  GameObject* cube = shape("Cube", "Red", {1, 0, 0, 1});
  cube->setLayer(8);
  for (const Case& c : cases) {
    // Only the mask changes between frames, so the renderer must read it afresh for each draw.
    cam->cullingMask = c.mask;
    EXPECT_EQ(reddish(frame().getPixel(160, 90)), c.seen) << "mask " << c.mask;
  }
}

TEST_F(RendererTest, AnOrthographicCamerasSizeFramesAQuadExactly) {
  Screen::setResolution(200, 100, false);
  Camera* cam = camera();
  cam->orthographic = true;
  // The size is half the view's height: 2 gives 4 m over 100 pixels, or 25 pixels to the metre.
  cam->orthographicSize = 2;  // 4 m tall, 8 m wide on a 2:1 screen
  shape("Quad", "White", {1, 1, 1, 1}, {0, 0, 0}, {4, 2, 1});  // the middle half across, the middle half down
  Texture f = frame();
  auto covered = [&](int x, int y) { return !near(f.getPixel(x, y), kBackground); };
  // 4 m of 8 is 100 px of 200 starting at 50; 2 m of 4 is 50 px of 100 starting at 25.
  for (int x : {51, 100, 148}) EXPECT_TRUE(covered(x, 50)) << x;
  // The quad's sides are at 50 and 150. The samples 48 and 152 stay two pixels clear, so the
  // rounding of an edge pixel can't decide the test.
  for (int x : {0, 48, 152, 199}) EXPECT_FALSE(covered(x, 50)) << x;
  // The quad covers rows 25 to 75, so 26 and 73 are just inside and 23 and 77 just outside.
  for (int y : {26, 73}) EXPECT_TRUE(covered(100, y)) << y;
  for (int y : {23, 77}) EXPECT_FALSE(covered(100, y)) << y;
}

TEST_F(RendererTest, ARenderTextureReadBackEqualsTheSameCamerasViewOnScreen) {
  QualitySettings::setLevel(0);  // no anti-aliasing on screen either, so edges match
  Camera* cam = camera({1, 2, -6});
  cam->transform().setEulerAngles({12, -8, 0});
  shape("Cube", "Red", {1, 0, 0, 1});
  shape("Sphere", "Green", {0.1f, 0.8f, 0.2f, 1}, {-1.5f, 0.5f, 1});
  shape("Plane", "Ground", {0.5f, 0.5f, 0.5f, 1}, {0, -0.5f, 0});
  // Taken while the camera still draws to the screen; from the targetTexture assignment on, its
  // view goes to the texture.
  Texture screen = frame();

  auto target = std::make_shared<RenderTexture>(320, 180);
  cam->targetTexture = target;
  // Draws this one camera straight into its target, without a whole frame.
  cam->render();
  Texture copy(320, 180);
  copy.readPixels(*target, 0, 0, 320, 180);
  int differing = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x)
      if (!near(copy.getPixel(x, y), screen.getPixel(x, y), 0.05f)) ++differing;
  // Allows 1 % of the picture, 576 of 57600 pixels, for edges that rasterise differently.
  EXPECT_LT(differing, 320 * 180 / 100) << "pixels that differ";
  int red = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) red += reddish(copy.getPixel(x, y));
  // Two empty pictures would also agree, so this makes sure that something was drawn.
  EXPECT_GT(red, 500) << "the cube is in the texture";
}

TEST_F(RendererTest, ATextShowsDarkPixelsInsideItsRectangleAndNoneOutside) {
  Screen::setResolution(960, 540, false);  // half the canvas: every canvas unit is half a pixel
  Camera* cam = camera();
  // On white, only the black glyphs can give dark pixels, so the counts below measure the text
  // alone.
  cam->backgroundColor = {1, 1, 1, 1};
  GameObject* label = uiObject(canvas(), {200, 400, 600, 120});
  auto* text = label->addComponent<Text>();
  text->setText("Driving School");
  text->setFontSize(60);
  text->setColor({0, 0, 0, 1});
  Texture f = frame();
  int inside = 0, outside = 0;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 960; ++x) {
      if (!dark(f.getPixel(x, y))) continue;
      // The label's rectangle halved: x 200..800 becomes 100..400 and y 400..520 becomes 200..260,
      // with the upper bounds outside.
      const bool in = x >= 100 && x < 400 && y >= 200 && y < 260;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, AnImageWithFillHalfCoversHalfItsRectangle) {
  Screen::setResolution(960, 540, false);
  camera();
  GameObject* gauge = uiObject(canvas(), {400, 200, 800, 400});  // pixels 200..600 x 100..300
  auto* img = gauge->addComponent<Image>();
  img->setColor({1, 0, 0, 1});
  // Half of the 400 pixel width is filled from the left, so red should end at x = 400. The samples
  // at 395 and 405 sit on either side of that, and 605 lies beyond the whole rectangle.
  img->setFillAmount(0.5f);
  Texture f = frame();
  for (int x : {205, 300, 395}) EXPECT_TRUE(reddish(f.getPixel(x, 200))) << x;
  for (int x : {405, 500, 595, 605}) EXPECT_TRUE(near(f.getPixel(x, 200), kBackground)) << x;
  EXPECT_TRUE(near(f.getPixel(300, 95), kBackground)) << "below";
}

TEST_F(RendererTest, CanvasGroupAlphaFadesAndAtZeroHidesItsChildren) {
  Screen::setResolution(960, 540, false);
  camera();
  // The group sits on a panel that draws nothing itself. The image is its child and the text its
  // grandchild, so the alpha has to reach down two levels.
  GameObject* panel = uiObject(canvas(), {0, 0, 1920, 1080});
  auto* group = panel->addComponent<CanvasGroup>();
  GameObject* child = uiObject(panel, {400, 200, 800, 400});
  child->addComponent<Image>()->setColor({1, 0, 0, 1});
  GameObject* label = uiObject(child, {400, 200, 800, 400});
  auto* text = label->addComponent<Text>();
  text->setText("Hidden");
  text->setFontSize(80);
  // The expected red is the image mixed with the background's 0.2: at alpha 0.5 that is 0.5 * 1 +
  // 0.5 * 0.2 = 0.6, and at 0 the background alone.
  struct Case {
    float alpha;
    float red;  // of the image's pixel
  } cases[] = {{1, 1}, {0.5f, 0.6f}, {0, kBackground.r}};
  for (const Case& c : cases) {
    group->setAlpha(c.alpha);
    Texture f = frame();
    EXPECT_NEAR(f.getPixel(220, 120).r, c.red, 0.06f) << "alpha " << c.alpha;
    // Counts glyph pixels by their green, since the red image has none and the background only
    // 0.4. At alpha 0.5 white text over the faded image reaches about 0.5 + 0.5 * 0.2 = 0.6, below
    // the 0.9 limit, so only full alpha gives a count.
    int white = 0;
    for (int y = 100; y < 300; ++y)
      for (int x = 200; x < 600; ++x)
        if (f.getPixel(x, y).g > 0.9f) ++white;
    EXPECT_EQ(white > 0, c.alpha == 1) << "the text at alpha " << c.alpha;
  }
}

TEST_F(RendererTest, StaticRenderersAreBatchedAndMovingOnesDrawnOneByOne) {
  camera({0, 20, -40})->transform().setEulerAngles({25, 0, 0});
  // Twenty columns from x = -20 to 18 and ten rows from z = 0 to 18. The field straddles x = 0,
  // which is how a single material can need two batches.
  for (int i = 0; i < 200; ++i) shape("Cube", "Grey", {0.5f, 0.5f, 0.5f, 1}, {(i % 20) * 2.0f - 20, 0, (i / 20) * 2.0f});
  frame();
  // Kept as the baseline: the later checks count draws above it, so they hold whether the field
  // took one call or two.
  const int statics = renderer->lastFrame().drawCalls;
  EXPECT_LE(statics, 2) << "one material, two 100 m cells";
  // A renderer under a rigid body moves every frame: it is drawn on its own.
  GameObject* car = e.createObject("Car");
  // The body is on the parent while the renderer is on a child, so the renderer must look up the
  // hierarchy to find that it moves.
  car->addComponent<Rigidbody>();
  GameObject* body = shape("CarBody", "Paint", {0.9f, 0.1f, 0.1f, 1});
  body->setParent(car);
  frame();
  EXPECT_EQ(renderer->lastFrame().drawCalls, statics + 1) << "static batches stay as they were";
  // One that turns without a rigid body (a coin) is drawn on its own once it has
  // moved, and the batches are not built again every frame.
  GameObject* coin = shape("Cube", "Gold", {1, 0.8f, 0.1f, 1}, {0, 2, -30});
  frame();
  EXPECT_TRUE(renderer->lastFrame().batchesBuilt) << "a renderer came";
  // The first turn takes the coin out of the batch it was built into, which costs one rebuild.
  // Turns 2 to 4 must leave the batches alone. The two calls above the baseline are the car's body
  // and the coin.
  for (int i = 1; i <= 4; ++i) {
    coin->transform().setEulerAngles({0, 20.0f * i, 0});
    frame();
    EXPECT_EQ(renderer->lastFrame().batchesBuilt, i == 1) << "turn " << i;
    EXPECT_EQ(renderer->lastFrame().drawCalls, statics + 2) << "turn " << i;
  }
}

TEST_F(RendererTest, ATexturedQuadReadsLeftToRightFromTheCamera) {
  camera();
  auto tex = std::make_shared<Texture>(2, 1);
  tex->setPixel(0, 0, {1, 0, 0, 1});  // left: red
  tex->setPixel(1, 0, {0, 1, 0, 1});  // right: green
  // Registered under the name that the quad's material refers to, before the frame that looks it
  // up.
  TextureLibrary::add("halves", tex);
  GameObject* quad = shape("Quad", "Halves", {1, 1, 1, 1}, {0, 0, 0}, {4, 2, 1});
  quad->getComponent<MeshRenderer>()->sharedMaterial->mainTexture = "halves";
  Texture f = frame();
  // Samples 40 pixels either side of the centre. The checks compare red with green inside one
  // pixel, so neither lighting nor blending between the two texels matters.
  const Color left = f.getPixel(120, 90), right = f.getPixel(200, 90);
  EXPECT_GT(left.r, left.g) << "the left half is red";
  EXPECT_GT(right.g, right.r) << "the right half is green";
}

TEST_F(RendererTest, TheQualityLevelSetsTheDrawDistanceAndTheMaximumDetailLevelShortensIt) {
  // Each case sets both settings, so none depends on what the one before it left. The last case
  // keeps level 4 but raises the maximum detail level to 2, which must bring the draw distance
  // below the cube's 300 m.
  struct Case {
    int quality, maxLod;
    bool farCubeSeen;
  } cases[] = {{0, 0, false}, {2, 0, true}, {4, 0, true}, {4, 2, false}};
  Camera* cam = camera();
  // Puts the camera's own far plane well past the cube, so that only the quality settings can hide
  // it.
  cam->farClip = 2000;
  // 300 m away and 60 m across: beyond Low's 150 m, inside High's 400 m.
  shape("Cube", "Red", {1, 0, 0, 1}, {0, 0, 300}, {60, 60, 1});
  for (const Case& c : cases) {
    QualitySettings::setLevel(c.quality);
    QualitySettings::setMaximumLodLevel(c.maxLod);
    const Color centre = frame().getPixel(160, 90);
    EXPECT_EQ(!near(centre, kBackground, 0.15f), c.farCubeSeen) << "quality " << c.quality << ", lod " << c.maxLod;
  }
}

TEST_F(RendererTest, TheHighestQualityLevelsSmoothEdges) {
  camera();
  GameObject* cube = shape("Cube", "White", {1, 1, 1, 1});
  cube->transform().setEulerAngles({0, 0, 30});  // slanted edges
  auto blended = [&] {
    Texture f = frame();
    int n = 0;
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x) {
        const Color c = f.getPixel(x, y);
        // Looks for pixels that have left the background yet aren't as bright as the cube's face.
        // Flat pixels that happen to pass are counted at both levels, so the comparison below
        // cancels them.
        if (!near(c, kBackground, 0.05f) && std::fabs(c.b - kBackground.b) > 0.05f && c.r < 0.6f) ++n;  // between
      }
    return n;
  };
  QualitySettings::setLevel(0);
  const int jagged = blended();
  QualitySettings::setLevel(4);
  // The margin of 20 pixels keeps a chance difference of a few pixels from passing as smoothing.
  EXPECT_GT(blended(), jagged + 20) << "anti-aliased edges mix the cube and the background";
}

TEST_F(RendererTest, TheMaterialCatalogueSetsMaterialsAndNamesItsErrors) {
  const std::string dir = ::testing::TempDir();
  const std::string good = dir + "/materials_good.json", bad = dir + "/materials_bad.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader opens it.
  std::ofstream(good) << R"({"materials": {"Kerb": {"color": [1, 0, 0, 1], "mainTexture": "builtin:kerb",
                            "mainTextureScale": [0.5, 0.5], "emissionColor": [0.1, 0, 0, 1]}}})";
  loadMaterialCatalogue(good);
  Material* kerb = MaterialLibrary::find("Kerb");
  // Stops the test here on a null result, since the lines below dereference it.
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(kerb->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(kerb->mainTexture, "builtin:kerb");
  EXPECT_EQ(kerb->mainTextureScale, Vec2(0.5f, 0.5f));
  // The three texts fail in different ways: a misspelt key, a colour with two numbers instead of
  // four, and a list where an object belongs.
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {{R"({"materials": {"Road": {"colour": [1, 1, 1, 1]}}})", "material \"Road\": unknown key \"colour\""},
               {R"({"materials": {"Road": {"color": [1, 1]}}})", "material \"Road\""},
               {R"({"materials": []})", "expected {\"materials\""}};
  for (const Case& c : cases) {
    // Reopening truncates the file, so each case replaces the text of the one before.
    std::ofstream(bad) << c.text;
    try {
      loadMaterialCatalogue(bad);
      ADD_FAILURE() << c.text;
    } catch (const std::exception& ex) {
      // The message must name the file as well as the fault, so that a content author can find it.
      EXPECT_NE(std::string(ex.what()).find(bad), std::string::npos) << ex.what();
      EXPECT_NE(std::string(ex.what()).find(c.says), std::string::npos) << ex.what();
    }
  }
}

}  // namespace

TEST_F(RendererTest, SurfacesKeepTheirLookAcrossASceneLoad) {
  // A picture name the content lacks draws as plain white, before and after a load.
  camera();
  GameObject* quad = shape("Quad", "Unpictured", {1, 1, 1, 1}, {0, 0, 0}, {4, 2, 1});
  quad->getComponent<MeshRenderer>()->sharedMaterial->mainTexture = "no such picture";
  const Color before = frame().getPixel(160, 90);
  EXPECT_GT(before.r, 0.5f) << "lit white";
  // Calls the renderer's scene hook directly, twice and with no objects replaced, so anything the
  // hook drops must come back the same in the next frame.
  renderer->sceneLoaded(1);
  renderer->sceneLoaded(2);
  EXPECT_TRUE(near(frame().getPixel(160, 90), before, 0.02f)) << "the same after the scene loads";
}

// Cube and sprite both cover the centre, so either one alone makes it red and only switching off
// both shows the background.
TEST_F(RendererTest, DisabledRenderersDrawNothing) {
  camera();
  GameObject* cube = shape("Cube", "Red", {1, 0, 0, 1});
  GameObject* sprite = e.createObject("Sprite");
  sprite->transform().setLocalScale({3, 3, 1});
  auto* s = sprite->addComponent<SpriteRenderer>();
  s->color = {1, 0, 0, 1};
  struct Case {
    bool cubeOn, spriteOn, seen;
  } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    cube->getComponent<MeshRenderer>()->setEnabled(c.cubeOn);
    s->setEnabled(c.spriteOn);
    EXPECT_EQ(reddish(frame().getPixel(160, 90)), c.seen) << "cube " << c.cubeOn << ", sprite " << c.spriteOn;
  }
}

// Resident memory of this process in kilobytes, from /proc.
long residentKb() {
  std::ifstream status("/proc/self/status");
  // The line looks like "VmRSS:   51200 kB". Skipping the six characters of the label leaves the
  // number, and stol passes over the blanks before it and stops at the unit, giving 51200.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  // Reached when the file can't be read or has no such line; the caller's check for a positive
  // value then fails.
  return -1;
}

TEST_F(RendererTest, FramesDrawnOneAfterAnotherKeepMemoryBounded) {
  // Each frame is drawn before the next is queued: hundreds of frames of a
  // world and an interface of many texts and pictures leave memory where it was.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so resident memory grows regardless";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // GCC defines __SANITIZE_ADDRESS__ while Clang answers __has_feature. The second test is nested
  // because a preprocessor without __has_feature can't parse the call, even behind a defined().
  GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so resident memory grows regardless";
#endif
#endif
  Screen::setResolution(640, 360, false);
  camera();
  for (int i = 0; i < 20; ++i) shape("Cube", "Grey", {0.5f, 0.5f, 0.5f, 1}, {i * 0.3f - 3, 0, 3});
  // The loops below run e.frame and never call the fixture's frame(), so the drawing has to happen
  // inside the engine's own frame.
  renderer->setDrawEveryFrame(true);
  GameObject* ui = canvas();
  // Ten columns by six rows; the last cell ends at 1890 x 1010, still on the canvas.
  for (int i = 0; i < 60; ++i) {
    GameObject* o = uiObject(ui, {static_cast<float>(i % 10) * 190, static_cast<float>(i / 10) * 170, 180, 160});
    o->addComponent<Image>()->setColor({0.2f, 0.3f, 0.4f, 1});
    GameObject* label = uiObject(o, {static_cast<float>(i % 10) * 190, static_cast<float>(i / 10) * 170, 180, 160});
    label->addComponent<Text>()->setText("Label " + std::to_string(i));
  }
  // Lets caches and buffers reach their working size first, so that the measurement starts from a
  // settled value.
  for (int i = 0; i < 30; ++i) e.frame(16667);
  const long settled = residentKb();
  ASSERT_GT(settled, 0);
  for (int i = 0; i < 600; ++i) e.frame(16667);
  // 30 MB over 600 frames is about 51 kB a frame, so a steady leak above that fails while
  // allocator noise passes.
  EXPECT_LT(residentKb() - settled, 30 * 1024) << "kB grown over the frames";
}

TEST_F(RendererTest, PicturesComeFromThePicturesFolderAndADamagedOneIsNamedInTheLog) {
  Screen::setResolution(960, 540, false);
  camera();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pictures_" + std::to_string(::getpid()));
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  std::filesystem::create_directories(dir);
  Texture red(8, 4);
  red.fill({0.9f, 0.1f, 0.1f, 1});
  writePng((dir / "plate.png").string(), red);
  std::ofstream(dir / "broken.png") << "not a picture";
  std::ofstream(dir / "pictures.json") << R"({"plate": {"fit": true}})";
  TextureLibrary::setPictureFolder(dir.string());
  GameObject* ui = canvas();
  // An 8 x 4 picture fitted into a square: as wide as the square, half as tall, centred.
  uiObject(ui, {200, 200, 400, 400})->addComponent<Image>()->setSprite("plate");
  // Pixels 600..800 x 100..300, clear of the fitted picture, so the placeholder can't disturb the
  // samples.
  uiObject(ui, {1200, 200, 400, 400})->addComponent<Image>()->setSprite("broken");
  Texture f = frame();
  // The square is pixels 100..300 both ways. At 2:1 the picture is 200 wide and 100 tall, so it
  // covers rows 150 to 250: row 200 is inside and row 120 is not.
  EXPECT_TRUE(reddish(f.getPixel(200, 200))) << "the picture's middle";
  EXPECT_FALSE(reddish(f.getPixel(200, 120))) << "above the fitted picture";
  EXPECT_EQ(renderer->lastFrame().placeholders, 1) << "the damaged picture is drawn as a placeholder";
  EXPECT_TRUE(e.log().contains((dir / "broken.png").string())) << "the log names the damaged file";
  EXPECT_TRUE(e.log().contains("\"broken\""));
  std::filesystem::remove_all(dir);
}

TEST_F(RendererTest, AToggleWithAnIconShowsItWhenOnAndTheContentsCheckBoxWhenOff) {
  Screen::setResolution(960, 540, false);
  camera();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("toggle_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Texture tick(4, 4), box(4, 4);
  tick.fill({0.1f, 0.8f, 0.2f, 1});
  box.fill({0.9f, 0.1f, 0.1f, 1});
  writePng((dir / "tick.png").string(), tick);
  // Nothing below hands this picture to the toggle. It is found by its file name, so the name must
  // stay as it is.
  writePng((dir / "check_box.png").string(), box);
  std::ofstream(dir / "pictures.json") << R"({"tick": {"fit": true}, "check_box": {"fit": true}})";
  TextureLibrary::setPictureFolder(dir.string());
  GameObject* o = uiObject(canvas(), {400, 400, 200, 200});
  o->addComponent<Image>()->setSprite("tick");
  auto* toggle = o->addComponent<Toggle>();
  struct Case {
    bool on;
    bool green;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    toggle->setIsOn(c.on);
    // The rectangle is pixels 200..300 both ways, so this is its centre. Both pictures are square
    // and fill it when fitted.
    const Color centre = frame().getPixel(250, 250);
    EXPECT_EQ(centre.g > 0.6f && centre.r < 0.3f, c.green) << "on " << c.on;
    EXPECT_EQ(reddish(centre), !c.green) << "on " << c.on;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(RendererTest, AFramesCallsTimedAloneLeaveTheNextFrameAsItWas) {
  camera();
  shape("Cube", "Red", {1, 0, 0, 1});
  GameObject* label = uiObject(canvas(), {200, 400, 600, 120});
  label->addComponent<Text>()->setText("Timed");
  const Color before = frame().getPixel(160, 90);
  // Timing draws the frame's calls again outside the normal order; the frame after it must still
  // match to within 0.02, about 5 steps of 255.
  EXPECT_GT(renderer->timeFrameAlone(3), 0.0);
  EXPECT_TRUE(near(frame().getPixel(160, 90), before, 0.02f));
}

// Pictures, plain rectangles and texts of the interface share the atlas: one
// draw for them all, in their order, each picture's edges its own.
TEST_F(RendererTest, InterfacePicturesAndTextsGoInOneDrawInTheirOrderEachWithItsOwnEdges) {
  Screen::setResolution(960, 540, false);
  camera();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("atlas_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Texture red(8, 8), green(8, 8), frameSliced(16, 16);
  red.fill({0.9f, 0.1f, 0.1f, 1});
  green.fill({0.1f, 0.8f, 0.2f, 1});
  frameSliced.fill({0.1f, 0.1f, 0.9f, 1});
  // Leaves a blue border 4 texels wide around a white 8 x 8 middle, matching the slice of 4 in
  // pictures.json.
  frameSliced.fillRect(4, 4, 8, 8, {1, 1, 1, 1});
  writePng((dir / "red.png").string(), red);
  writePng((dir / "green.png").string(), green);
  writePng((dir / "frame.png").string(), frameSliced);
  std::ofstream(dir / "pictures.json") << R"({"frame": {"slice": 4}})";
  TextureLibrary::setPictureFolder(dir.string());
  GameObject* ui = canvas();
  uiObject(ui, {200, 200, 600, 400})->addComponent<Image>()->setSprite("red");      // pixels 100..400 x 100..300
  auto* label = uiObject(ui, {200, 700, 600, 120})->addComponent<Text>();
  label->setText("Atlas");
  label->setFontSize(60);
  uiObject(ui, {600, 200, 600, 400})->addComponent<Image>()->setSprite("green");    // over the red one's right half
  uiObject(ui, {1400, 200, 400, 400})->addComponent<Image>()->setSprite("frame");   // pixels 700..900 x 100..300
  uiObject(ui, {1400, 800, 100, 100})->addComponent<Image>()->setColor({1, 1, 0, 1});  // a plain rectangle
  Texture f = frame();
  // Three pictures, a text and a plain rectangle have to share one draw, which works only if they
  // all sample the same atlas.
  EXPECT_EQ(renderer->lastFrame().interfaceDrawCalls, 1);
  EXPECT_GT(renderer->lastFrame().interfacePictureRuns, renderer->lastFrame().interfaceDrawCalls);
  // Each picture's edge pixels are its own, not a neighbour's in the atlas.
  for (int y : {100, 200, 299}) {
    // Column 100 is the red picture's first and 599 the green one's last. Sampling that reached
    // past a picture's own area of the atlas would tint these pixels first.
    EXPECT_TRUE(reddish(f.getPixel(100, y))) << "the red picture's left edge at " << y;
    EXPECT_TRUE(near(f.getPixel(599, y), {0.1f, 0.8f, 0.2f, 1})) << "the green picture's right edge at " << y;
  }
  // Red covers columns 100 to 400 and green 300 to 600, so 350 lies in both. Merging the draws
  // must not change who is on top.
  EXPECT_TRUE(near(f.getPixel(350, 200), {0.1f, 0.8f, 0.2f, 1})) << "the later picture covers the earlier";
  EXPECT_TRUE(near(f.getPixel(250, 200), {0.9f, 0.1f, 0.1f, 1}));
  // The nine parts: a border 4 canvas units (2 pixels) wide, the middle white.
  EXPECT_TRUE(near(f.getPixel(700, 200), {0.1f, 0.1f, 0.9f, 1}, 0.15f)) << "the frame's left border";
  EXPECT_TRUE(near(f.getPixel(800, 299), {0.1f, 0.1f, 0.9f, 1}, 0.15f)) << "the frame's top border";
  EXPECT_TRUE(near(f.getPixel(800, 200), {1, 1, 1, 1})) << "the frame's middle";
  EXPECT_TRUE(near(f.getPixel(725, 425), {1, 1, 0, 1})) << "the plain rectangle";
  std::filesystem::remove_all(dir);
}

// A turned rectangle draws its picture turned about its centre, counter-clockwise.
TEST_F(RendererTest, ATurnedRectangleDrawsTurnedAboutItsCentre) {
  Screen::setResolution(960, 540, false);
  camera();
  // Half the bar is 100 pixels long and 20 high. A sample 80 pixels from the centre is inside
  // along the bar and outside across it.
  GameObject* bar = uiObject(canvas(), {760, 500, 400, 80});  // centre (960, 540): pixel (480, 270)
  bar->addComponent<Image>()->setColor({1, 0, 0, 1});
  // At 0 degrees the right sample is covered, at 90 the upper one. At 45 the point (+50, +50) lies
  // about 71 pixels along the bar, while (+50, -50) lies 71 across it; a clockwise turn would swap
  // the two.
  struct Case {
    float degrees;
    Vec2 inside, outside;  // pixels
  } cases[] = {{0, {560, 270}, {480, 350}}, {90, {480, 350}, {560, 270}}, {45, {530, 320}, {530, 220}}};
  for (const Case& c : cases) {
    // The angle is absolute and doesn't add to the last one: the third case goes from 90 back to
    // 45.
    bar->getComponent<UiRect>()->setRotation(c.degrees);
    Texture f = frame();
    EXPECT_TRUE(reddish(f.getPixel(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y)))) << c.degrees;
    EXPECT_TRUE(near(f.getPixel(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), kBackground))
        << c.degrees;
  }
}
