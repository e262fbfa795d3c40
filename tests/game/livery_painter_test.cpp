// The livery painter on a small fixture: a flat sticker mesh under an
// orthographic garage camera (screen point and texture coordinate meet
// linearly), a 64 x 64 canvas, three one-colour stickers and a gallery in a
// temporary folder. Bakes draw with the renderer, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Png.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/services/Gallery.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/PaintCamera.h"
#include "game/garage/PainterHelpers.h"
#include "game/garage/TexturePainter.h"
#include "tests/TempDir.h"

namespace {

using namespace engine;
using game::TexturePainter;

// The layer keeps two worlds apart. The garage camera draws everything but layer 9 and the canvas
// camera draws nothing else, so an object made for the canvas without this layer would be missing
// from the bakes and could turn up in the garage view.
constexpr int kCanvasLayer = 9;
constexpr int kCanvas = 64;
// The canvas stands 100 units under the garage, far beyond the canvas camera's far clip of 5, so
// the two scenes share no space either.
const Vec3 kCanvasOrigin{0, -100, 0};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// Compares red, green and blue, each within the tolerance, and leaves alpha out. The default of
// 0.05 is about 13 steps of 255, which absorbs rounding to bytes but still tells the three sticker
// colours and white apart.
bool close(const Color& c, const Color& want, float tol = 0.05f) {
  return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol;
}

class LiveryPainter : public ::testing::Test {
 protected:
  // The order matters. Statics left by an earlier test go first, the settings must hold the
  // temporary gallery folder before the platform is installed from them, and the 1920 x 1080
  // resolution is what at() computes with. No frame runs here, so a test can still change the
  // painter's fields before its first frames(1).
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    Settings s;
    s.applyOverride("galleryFolder=" + dir.path("gallery"));
    s.applyOverride("productName=Fixture");
    installPlatform(*e, s);
    game::registerGameTypes(e->registry());
    Screen::setResolution(1920, 1080, true);
    templates();
    build();
    Gallery::current().requestPermission();  // the garage asks once; the player allows it
  }
  // The engine goes while the statics are still in place, and only then are they reset. After this
  // the raw pointers of the fixture (p, sceneCam, sticker) dangle.
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }

  // Registers what stamping needs by name: one template for picture stamps, one for text stamps,
  // and the sticker textures. Both templates set the canvas layer, without which the canvas camera
  // would not draw the stamps.
  void templates() {
    e->registerTemplate("DecalEntity", [](Engine& en) {
      GameObject* o = en.createObject("DecalEntity");
      o->setLayer(kCanvasLayer);
      o->addComponent<SpriteRenderer>();
      return o;
    });
    e->registerTemplate("TextEntity", [](Engine& en) {
      GameObject* o = en.createObject("TextEntity");
      o->setLayer(kCanvasLayer);
      auto* t = o->addComponent<TextMesh>();
      t->fontSize = 40;
      t->characterSize = 3;
      return o;
    });
    // Each sticker is a single flat colour, so a test can read any one pixel inside a stamp and
    // know which sticker made it.
    const std::pair<const char*, Color> stickers[] = {{"stk/red", kRed}, {"stk/green", kGreen}, {"stk/blue", kBlue}};
    for (const auto& [name, colour] : stickers) {
      auto t = std::make_shared<Texture>(8, 8);
      t->fill(colour);
      TextureLibrary::add(name, t);
    }
  }

  // Gives the object either a sprite or a text mesh, never both, and puts it on the canvas layer.
  GameObject* canvasObject(const std::string& name, GameObject* parent, bool sprite) {
    GameObject* o = e->createObject(name, parent);
    o->setLayer(kCanvasLayer);
    if (sprite) o->addComponent<SpriteRenderer>();
    else o->addComponent<TextMesh>();
    return o;
  }

  void build() {
    // The garage camera looks down on a 1 x 1 sticker mesh: u along x, v along z.
    GameObject* cam = e->createObject("GarageCamera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 5, 0});
    cam->transform().setEulerAngles({90, 0, 0});
    sceneCam = cam->addComponent<Camera>();
    sceneCam->orthographic = true;
    // The orthographic size is half the view's height, so one world unit fills the 1080 pixels
    // from bottom to top. That is where the factor in at() comes from: (0.75, 0.25) lies at x =
    // 960 + 0.25 * 1080 = 1230, y = 270.
    sceneCam->orthographicSize = 0.5f;
    sceneCam->cullingMask = ~(1 << kCanvasLayer);
    sticker = e->createObject("Sticker");
    // The sheet has a collider and no renderer: the tests need it to be hit by touches and the
    // pointer, not to be seen.
    sticker->addComponent<MeshCollider>(CollisionMesh::unitQuad());

    // The canvas: one frame for the stamps and the cursors.
    GameObject* canvas = e->createObject("Canvas");
    canvas->transform().setPosition(kCanvasOrigin);
    GameObject* camObj = e->createObject("CanvasCamera", canvas);
    camObj->transform().setLocalPosition({0, 0, -1});
    auto* cc = camObj->addComponent<Camera>();
    cc->orthographic = true;
    // Again a view one unit high, and square because the target is 64 x 64. A texture coordinate
    // minus 0.5 is therefore a stamp's local position: (0.75, 0.25) becomes (0.25, -0.25).
    cc->orthographicSize = 0.5f;
    cc->clearFlags = ClearFlags::SolidColor;
    cc->backgroundColor = {1, 1, 1, 1};
    cc->cullingMask = 1 << kCanvasLayer;
    cc->nearClip = 0.1f;
    cc->farClip = 5;
    canvasTexture = std::make_shared<RenderTexture>(kCanvas, kCanvas);
    // The same texture is reachable by pointer and by name. Materials refer to textures by name,
    // so "LiveryCanvas" as a car's main texture means that the car shows the live canvas.
    TextureLibrary::add("LiveryCanvas", canvasTexture);
    cc->targetTexture = canvasTexture;
    GameObject* base = canvasObject("Base", canvas, true);
    // The base lies slightly behind the stamps, 1.01 from the camera and so between the clip
    // planes of 0.1 and 5. Its very low sorting order keeps it under the stamps, whose orders
    // start at 0.
    base->transform().setLocalPosition({0, 0, 0.01f});
    auto* bs = base->getComponent<SpriteRenderer>();
    bs->setMaterial("LiveryBase");
    bs->sortingOrder = -100000;
    GameObject* stamps = e->createObject("Stamps", canvas);
    GameObject* cursor = e->createObject("Cursor", canvas);
    GameObject* brush = canvasObject("BrushCursor", cursor, true);
    GameObject* text = canvasObject("TextCursor", cursor, false);
    GameObject* mirror = e->createObject("MirrorCursor", canvas);
    GameObject* mbrush = canvasObject("MirrorBrushCursor", mirror, true);
    GameObject* mtext = canvasObject("MirrorTextCursor", mirror, false);
    // The fixture starts with the picture cursor showing and with neither mirror nor text, so a
    // test has to switch those on through the painter.
    mirror->setActive(false);
    text->setActive(false);

    GameObject* message = e->createObject("Message");
    message->addComponent<UiRect>();
    auto* msg = message->addComponent<Text>();

    GameObject* po = e->createObject("Painter");
    p = po->addComponent<TexturePainter>();
    p->sceneCamera = sceneCam;
    p->canvasCam = cc;
    p->canvasTexture = canvasTexture;
    p->baseMaterial = MaterialLibrary::get("LiveryBase");
    p->brushContainer = stamps;
    p->Cursor = cursor;
    p->brushCursor = brush;
    p->TextCursor = text;
    p->MirrorCursor = mirror;
    p->MirrorBrushCursor = mbrush;
    p->MirrorTextCursor = mtext;
    // The lists run in parallel: the index given to SetBrushDecal picks both the picture and its
    // price. Stickers 0 and 1 cost nothing, while sticker 2 costs 250 and must be owned before it
    // stamps.
    p->decals = {"stk/red", "stk/green", "stk/blue"};
    p->stickerprice = {0, 0, 250};
    p->fonts = {"Sans", "Serif"};
    // One material for each car, in car order, because the painter indexes the list with the car
    // number. The tests work with car 4 and look at CarMaterial[4].
    for (int c = 0; c < TexturePainter::kCars; ++c) p->CarMaterial.push_back(MaterialLibrary::get("Body/" + std::to_string(c)));
    p->HoodZone = {0, 0.1f, 0};
    p->BackZone = {0.3f, 0.2f, 0};
    p->MessageText = msg;
    p->_InputMode = TexturePainter::InputMode::Classic;
    p->CanMove = true;
    p->UseBlink = false;
    p->SetBrushSize(0.1f);
    // Must be set before the first frame, as the painter takes its car from this key. The 4 then
    // turns up in key names such as "4Livery" and in file names such as "Livery_42.png", which is
    // car 4, slot 2.
    e->prefs().setInt("whichcar", 4);
  }

  // The screen point over texture coordinate (u, v).
  static Vec2 at(float u, float v) { return {960 + (u - 0.5f) * 1080, v * 1080}; }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e->frame();
  }
  // Turns seconds into frames at 60 a second, rounding up so that a wait is not cut short: 0.5 s
  // is 30 frames.
  void seconds(double s) { frames(static_cast<int>(std::ceil(s * 60))); }
  // A finger down and up on the point, a frame each.
  void tap(Vec2 point) {
    Input& in = *e->subsystem<Input>();
    // The finger stays down for a whole frame before it is lifted. With both calls ahead of one
    // frame, the painter would never see a frame with the touch held.
    in.touchBegin(0, point);
    e->frame();
    in.touchEnd(0, point);
    e->frame();
  }
  // In Classic mode a tap stamps when the cursor is on the car: bring it first.
  void stampAt(float u, float v) {
    // ISenabled tells whether the cursor is already on the car. If not, the first tap is spent on
    // bringing it, so this takes two or four frames. It does not promise a stamp: several tests
    // call it to show that nothing is placed.
    if (!p->ISenabled) tap(at(u, v));
    tap(at(u, v));
  }
  Gallery& gallery() { return Gallery::current(); }

  // Declared before the engine so that it is destroyed after it: the gallery's folder outlives
  // everything that writes there.
  TempDir dir{"livery"};
  std::unique_ptr<Engine> e;
  // The engine owns the painter and the scene objects. These pointers are only borrowed.
  TexturePainter* p = nullptr;
  Camera* sceneCam = nullptr;
  GameObject* sticker = nullptr;
  std::shared_ptr<RenderTexture> canvasTexture;
};

TEST_F(LiveryPainter, ATapStampsAtTheTouchedTextureCoordinateOnceTheCursorIsOnTheCar) {
  frames(1);
  EXPECT_EQ(p->CarIndex, 4) << "the car comes from \"whichcar\"";
  tap(at(0.5f, 0.5f));
  EXPECT_EQ(p->brushCounter, 0) << "the first tap only brings the cursor";
  tap(at(0.5f, 0.5f));
  ASSERT_EQ(p->brushCounter, 1);
  GameObject* s = p->placed(0);
  ASSERT_NE(s, nullptr);
  // One screen pixel is 1/1080, about 0.0009 units, so the tolerance of 0.002 allows an error of
  // roughly two pixels.
  EXPECT_NEAR(s->transform().localPosition().x, 0, 2e-3f) << "(0.5, 0.5) is the container's origin";
  EXPECT_NEAR(s->transform().localPosition().y, 0, 2e-3f);
  // Stamps are layered in the order they are placed, the first at 0. The cursor's order moves up
  // to 1 after it, so the cursor is not hidden by what it has just placed.
  EXPECT_EQ(s->getComponent<SpriteRenderer>()->sortingOrder, 0);
  EXPECT_EQ(p->brushCursor->getComponent<SpriteRenderer>()->sortingOrder, 1) << "the cursor draws above";

  stampAt(0.75f, 0.25f);
  ASSERT_EQ(p->brushCounter, 2);
  EXPECT_NEAR(p->placed(1)->transform().localPosition().x, 0.25f, 2e-3f);
  EXPECT_NEAR(p->placed(1)->transform().localPosition().y, -0.25f, 2e-3f);

  // Off the car: nothing, and the next tap on the car only moves the cursor.
  tap({10, 10});
  EXPECT_FALSE(p->ISenabled);
  tap(at(0.3f, 0.3f));
  EXPECT_EQ(p->brushCounter, 2);
  tap(at(0.3f, 0.3f));
  EXPECT_EQ(p->brushCounter, 3);

  // Not while CanMove is off, nor with two fingers.
  p->CanMoveVoid(false);
  stampAt(0.3f, 0.3f);
  EXPECT_EQ(p->brushCounter, 3);
  // Movement is allowed again before the two-finger check, so that only the second finger can be
  // the reason nothing is placed.
  p->CanMoveVoid(true);
  Input& in = *e->subsystem<Input>();
  in.touchBegin(0, at(0.3f, 0.3f));
  in.touchBegin(1, at(0.6f, 0.3f));
  e->frame();
  EXPECT_EQ(p->brushCounter, 3);
}

TEST_F(LiveryPainter, MirrorCursorAndCopiesAndUndoOrder) {
  frames(1);
  Transform& c = p->Cursor->transform();
  c.setLocalPosition({0.2f, 0.3f, 0});
  // At size 1 the mirror's scale is just its signs, which makes the flips easy to read below.
  p->SetBrushSize(1);
  p->SetBrushRotation(30);
  // Type 1 reflects across the horizontal centre line: y changes sign, the angle becomes 360 - 30
  // = 330 and the y scale turns negative. Type 2 negates the x scale as well.
  p->SetMirrorType(1);
  const Transform& m = p->MirrorCursor->transform();
  EXPECT_NEAR(m.localPosition().y, -0.3f, 1e-5f);
  EXPECT_NEAR(m.localPosition().x, 0.2f, 1e-5f);
  EXPECT_NEAR(m.localEulerAngles().z, 330, 1e-3f);
  EXPECT_NEAR(m.localScale().x, 1, 1e-5f);
  EXPECT_NEAR(m.localScale().y, -1, 1e-5f);
  p->SetMirrorType(2);
  EXPECT_NEAR(m.localScale().x, -1, 1e-5f);
  EXPECT_NEAR(m.localScale().y, -1, 1e-5f);
  p->SetMirrorType(7);
  EXPECT_EQ(p->_mirrorType, TexturePainter::MirrorType::flipped) << "other values are ignored";

  // Type 2 is still in force for this stamp, as the 7 was ignored. The tap at v = 0.7 puts the
  // stamp at y = 0.2 and its copy at -0.2.
  p->SetBrushSize(0.1f);
  stampAt(0.5f, 0.7f);
  ASSERT_EQ(p->brushCounter, 2) << "a mirrored tap takes two entries";
  GameObject* stamp = p->placed(0);
  // A handle turns false once its object is destroyed, so it can be tested after the undo. A raw
  // pointer would dangle there.
  Handle<GameObject> copy = p->placed(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "DecalEntityMirrored");
  EXPECT_NEAR(copy->transform().localPosition().y, -0.2f, 2e-3f) << "across the canvas's centre line";
  p->Undo();
  // A frame passes before the handle is tested, so a destruction put off until the end of the
  // frame counts too.
  frames(1);
  EXPECT_EQ(p->brushCounter, 1);
  EXPECT_FALSE(copy) << "the copy goes first";
  EXPECT_EQ(p->placed(0), stamp);
  p->Undo();
  p->Undo();  // with nothing left, nothing happens
  EXPECT_EQ(p->brushCounter, 0);
}

TEST_F(LiveryPainter, RotationSnapsNearTheRightAnglesOnly) {
  frames(1);
  // The snap reaches less than 5 degrees to either side of 90, 180 and 270. At 85 the distance is
  // exactly 5 and the angle stays, at 85.5 it is 4.5 and becomes 90. Zero does not attract: 359
  // and 2 are kept as they are.
  const std::pair<float, float> cases[] = {{85, 85},   {95, 95},   {85.5f, 90}, {94.9f, 90}, {180, 180},
                                           {176, 180}, {265.5f, 270}, {359, 359}, {2, 2},     {0, 0}};
  for (auto [in, want] : cases) {
    p->SetBrushRotation(in);
    EXPECT_FLOAT_EQ(p->rotation, want) << in;
  }
}

TEST_F(LiveryPainter, ZonesSendTheCursorAndTurnItAndNudgesFollowTheZone) {
  frames(1);
  // The Back zone puts the cursor at BackZone's x of 0.3 and turns the brush to 90.
  p->BrushZone("Back");
  EXPECT_EQ(p->_zone, TexturePainter::ActualZone::back);
  EXPECT_FLOAT_EQ(p->rotation, 90);
  const Vec3 before = p->Cursor->transform().localPosition();
  EXPECT_NEAR(before.x, 0.3f, 1e-6f);
  // The direction is meant as the player sees the zone. With the brush turned for the back,
  // "right" runs along the canvas's y, so y grows by the step.
  p->MoveBrushRight(0.01f);
  EXPECT_NEAR(p->Cursor->transform().localPosition().y, before.y + 0.01f, 1e-6f);
  EXPECT_TRUE(p->moving);
  // Taps stamp nothing for 2 s after the last nudge.
  stampAt(0.5f, 0.5f);
  EXPECT_EQ(p->brushCounter, 0);
  // Just past the 2 s pause. The nudge is the only thing holding taps back, since the same stampAt
  // works afterwards.
  seconds(2.1);
  EXPECT_FALSE(p->moving);
  stampAt(0.5f, 0.5f);
  EXPECT_EQ(p->brushCounter, 1);

  p->BrushZone("right");  // another case: no zone
  EXPECT_EQ(p->_zone, TexturePainter::ActualZone::back);
}

TEST_F(LiveryPainter, TheStampListNeverOverrunsAndTheAutomaticBakeWritesNoFileAndNoKey) {
  // Set before the first frame, so the painter starts with the small limit.
  p->MAX_BRUSH_COUNT = 3;
  frames(1);
  // The stored number is the slot plus 99: slot 2 is 101 here, and slot 5 is 104 in the loading
  // test. This value has to survive the automatic bake untouched.
  e->prefs().setInt("4Livery", 101);  // a slot saved earlier
  p->SetMirrorType(1);
  stampAt(0.3f, 0.7f);
  ASSERT_EQ(p->brushCounter, 2);
  // One entry left, and a mirrored stamp needs two: the canvas is baked first.
  tap(at(0.6f, 0.7f));
  EXPECT_EQ(p->brushCounter, 2) << "nothing placed past the list";
  EXPECT_TRUE(p->saving);
  seconds(0.5);
  EXPECT_FALSE(p->saving);
  EXPECT_EQ(p->brushCounter, 0);
  // The stamps have moved into a texture that now serves as the base, which is how the list can be
  // emptied without losing the picture.
  EXPECT_EQ(p->baseMaterial->mainTexture, p->bakedTextureName());
  auto baked = TextureLibrary::find(p->bakedTextureName());
  ASSERT_NE(baked, nullptr);
  // The first stamp was at (0.3, 0.7), which on 64 pixels is column 19 and row 44 after
  // truncation.
  EXPECT_TRUE(close(baked->getPixel(static_cast<int>(0.3f * kCanvas), static_cast<int>(0.7f * kCanvas)), kRed))
      << "the stamps are in the baked base";
  EXPECT_FALSE(std::filesystem::exists(gallery().pathFor(TexturePainter::liveryFileName(4, 2))));
  // Slot -99 is the one whose stored number would be 0. An automatic bake must not leave a file
  // under that name either.
  EXPECT_FALSE(std::filesystem::exists(gallery().pathFor(TexturePainter::liveryFileName(4, -99))));
  EXPECT_EQ(e->prefs().getInt("4Livery"), 101);
  EXPECT_FALSE(e->prefs().hasKey("set"));
  // Without the mirror, the third entry fills the list and bakes.
  p->SetMirrorType(0);
  // Three single stamps at u = 0.2, 0.3 and 0.4 use the three entries exactly. The bake starts as
  // the last one is placed, not at the next tap.
  for (int i = 0; i < 3; ++i) stampAt(0.2f + 0.1f * static_cast<float>(i), 0.2f);
  EXPECT_TRUE(p->saving);
  seconds(0.5);
  EXPECT_EQ(p->brushCounter, 0);
}

TEST_F(LiveryPainter, ASavedLiveryIsTheCanvasAsAPngAndItsKeysComeOnlyAfterTheFile) {
  frames(1);
  const struct {
    int sticker;
    float u, v;
    Color colour;
  } stamps[] = {{0, 0.2f, 0.2f, kRed}, {1, 0.5f, 0.8f, kGreen}, {0, 0.8f, 0.5f, kRed}};
  // Marks the paid sticker 2 as owned. It is needed only for the second save further down.
  e->prefs().setInt("stickerselected2", 1);
  for (const auto& s : stamps) {
    p->SetBrushDecal(s.sticker);
    stampAt(s.u, s.v);
  }
  p->SetTextFont(1);
  p->SetTextString("GO");
  // White text with red and green taken away is blue, a colour that none of the three stickers
  // placed here has.
  p->RedDecalMaterial(0);
  p->GreenDecalMaterial(0);
  stampAt(0.5f, 0.3f);
  ASSERT_EQ(p->brushCounter, 4);

  p->SaveLivery(2);
  const std::string file = gallery().pathFor("Livery_42.png");
  // Six frames in, the save is still under way. Neither the file nor the key may exist yet, since
  // a key without its file would point at a picture that cannot be loaded.
  seconds(0.1);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(e->prefs().hasKey("4Livery")) << "no key before the file";
  tap(at(0.5f, 0.5f));
  tap(at(0.5f, 0.5f));  // taps during the save place nothing
  seconds(0.2);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(e->prefs().getInt("4Livery"), 101);
  EXPECT_EQ(e->prefs().getInt("set"), 3);
  EXPECT_EQ(e->prefs().getInt("4customtexture"), 1);
  const Texture png = readPng(file);
  ASSERT_EQ(png.width(), kCanvas);
  ASSERT_EQ(png.height(), kCanvas);
  for (const auto& s : stamps)
    EXPECT_TRUE(close(png.getPixel(static_cast<int>(s.u * kCanvas), static_cast<int>(s.v * kCanvas)), s.colour))
        << s.u << ", " << s.v;
  EXPECT_TRUE(close(png.getPixel(2, 62), {1, 1, 1, 1})) << "the base elsewhere";
  bool text = false;
  // The text is centred on column 32, but letters have gaps, so a fixed pixel might fall between
  // strokes. The scan takes columns 20 to 43 of one row and is satisfied by a single blue pixel.
  for (int x = 20; x < 44; ++x) {
    const Color c = png.getPixel(x, static_cast<int>(0.3f * kCanvas));
    text = text || (c.b > 0.5f && c.r < 0.5f);
  }
  EXPECT_TRUE(text) << "the blue text is on the canvas";
  // Long enough for the steps after the file: the saved picture becomes the base, the stamps are
  // dropped and the car goes back to the live canvas.
  seconds(3);
  EXPECT_FALSE(p->saving);
  EXPECT_EQ(p->brushCounter, 0);
  EXPECT_EQ(p->CarMaterial[4]->mainTexture, "LiveryCanvas") << "the car shows the canvas again";
  EXPECT_EQ(p->baseMaterial->mainTexture, TexturePainter::loadedTextureName(4)) << "with the loaded livery under it";

  // Saving the same slot again leaves one file, the second picture.
  p->SetBrushDecal(2);
  p->RedDecalMaterial(1);
  p->GreenDecalMaterial(1);
  // The same spot as the first red stamp. Blue in the file there shows that the second picture
  // replaced the first and that the new stamp lies over the loaded one.
  stampAt(0.2f, 0.2f);
  p->SaveLivery(2);
  seconds(0.5);
  EXPECT_TRUE(close(readPng(file).getPixel(static_cast<int>(0.2f * kCanvas), static_cast<int>(0.2f * kCanvas)), kBlue));
  int files = 0;
  // Counts the PNG files in the folder, adding 1 for each match, so a copy stored under a changed
  // name would be noticed.
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    files += f.path().extension() == ".png";
  EXPECT_EQ(files, 1);
}

TEST_F(LiveryPainter, ARefusedGalleryOrAFullDiskIsShownAndWritesNoKey) {
  frames(1);
  struct Case {
    const char* name;
    bool refuse;
    std::size_t freeBytes;
  };
  // The free space is used only in the second case. Its 16 bytes cannot hold even the start of a
  // PNG, whose signature and header chunk take 8 + 25 = 33 bytes.
  const Case cases[] = {{"refused", true, 0}, {"full disk", false, 16}};
  for (const Case& c : cases) {
    // SetUp has already been granted permission, so the new answer counts only once it is asked
    // for again. The second pass also restores the permission that the first one refused.
    gallery().setAnswer(!c.refuse);
    gallery().requestPermission();
    if (!c.refuse) gallery().setFreeBytes(c.freeBytes);
    stampAt(0.5f, 0.5f);
    p->SaveLivery(3);
    seconds(3);
    EXPECT_FALSE(e->prefs().hasKey("4Livery")) << c.name;
    EXPECT_FALSE(e->prefs().hasKey("set")) << c.name;
    EXPECT_FALSE(e->prefs().hasKey("4customtexture")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(gallery().pathFor("Livery_43.png"))) << c.name;
    EXPECT_TRUE(p->MessageText->gameObject().activeSelf()) << c.name;
    EXPECT_EQ(p->MessageText->text(), c.refuse ? p->RefusedMessage : p->FailedMessage) << c.name;
    EXPECT_FALSE(p->saving) << c.name << ": the painter takes taps again";
    // Lifts the limit again, so that it does not carry over.
    gallery().setFreeBytes(std::nullopt);
  }
}

TEST_F(LiveryPainter, LoadingASlotShowsItsPictureAndAMissingOrDamagedOneChangesNothing) {
  frames(1);
  Texture pic(kCanvas, kCanvas);
  pic.fill(kGreen);
  // The picture is written straight into the gallery, not through SaveLivery, so this test depends
  // on loading alone.
  gallery().save("Livery_45.png", encodePng(pic, "pic"));
  p->LoadLivery(5);
  // Right after the call the car shows the loaded picture itself. The canvas comes back only after
  // some frames, when the picture has become its base.
  EXPECT_EQ(p->CarMaterial[4]->mainTexture, TexturePainter::loadedTextureName(4));
  EXPECT_EQ(e->prefs().getInt("4Livery"), 104);
  EXPECT_TRUE(close(TextureLibrary::find(TexturePainter::loadedTextureName(4))->getPixel(10, 10), kGreen));
  seconds(0.5);
  EXPECT_EQ(p->CarMaterial[4]->mainTexture, "LiveryCanvas");

  // Four bytes that are no PNG, in slot 1. The other slots tried below have no file at all. In
  // each case both the key and the car's picture must stay as the good load of slot 5 left them.
  gallery().save("Livery_41.png", {1, 2, 3, 4});
  for (int slot : {0, 1, 6, -1}) {
    p->LoadLivery(slot);
    EXPECT_EQ(e->prefs().getInt("4Livery"), 104) << slot;
    EXPECT_EQ(p->CarMaterial[4]->mainTexture, "LiveryCanvas") << slot;
  }
}

TEST_F(LiveryPainter, LeavingRestoresTheFinishTheKeysName) {
  frames(1);
  // Lets the painter finish opening first. Otherwise a late step could put the canvas back on the
  // car in the middle of the cases.
  seconds(0.5);
  Material* body = p->CarMaterial[4];
  p->palette = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  p->skins = {"skin0", "skin1"};
  p->ownTextures.assign(21, "");
  // Own textures are found by car number, while palette and skins are found by the value stored in
  // a key.
  p->ownTextures[4] = "own4";
  Prefs& k = e->prefs();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> keys;
    std::string texture;
    Color colour;
  };
  // "set" chooses the kind of finish and the other keys the entry. Painted: bodycolor4 = 1 takes
  // palette[1], blue. Skins: bodytexture4 = 1 takes skins[1] when defaultmaterial4 is set, and
  // without that key the car's own "own4".
  const Case cases[] = {
      {"factory", {{"set", 0}}, "", {1, 1, 1, 1}},
      {"painted", {{"set", 1}, {"defaultcolor4", 1}, {"bodycolor4", 1}}, "", {0, 0, 1, 1}},
      {"catalogue skin", {{"set", 2}, {"defaultmaterial4", 1}, {"bodytexture4", 1}}, "skin1", {1, 1, 1, 1}},
      {"own skin", {{"set", 2}, {"bodytexture4", 1}}, "own4", {1, 1, 1, 1}},
      {"custom", {{"set", 2}, {"4customtexture", 1}}, "", {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Each case starts without any of these keys, or a choice from the case before it would decide
    // the result.
    for (const char* key : {"set", "defaultcolor4", "bodycolor4", "defaultmaterial4", "bodytexture4", "4customtexture"})
      k.deleteKey(key);
    for (const auto& [key, v] : c.keys) k.setInt(key, v);
    // The canvas is put back on the body each time, so an expected empty texture proves that
    // back() removed it.
    body->mainTexture = "LiveryCanvas";
    body->color = {1, 1, 1, 1};
    p->back();
    EXPECT_EQ(body->mainTexture, c.texture) << c.name;
    EXPECT_TRUE(close(body->color, c.colour)) << c.name;
  }
  // With a livery key and "set" other than 3: nothing but the cursor.
  k.setInt("4Livery", 101);
  k.setInt("set", 2);
  body->mainTexture = "LiveryCanvas";
  p->back();
  EXPECT_EQ(body->mainTexture, "LiveryCanvas");
}

TEST_F(LiveryPainter, ClearDropsTheKeyKeepsTheStampsAndReopensTheDecalMode) {
  auto* cs = e->createObject("ClearSticker")->addComponent<game::clearsticker>();
  GameObject* panel = e->createObject("DecalPanel");
  panel->setActive(false);
  cs->decalpanel = panel;
  cs->decalscript = p;
  frames(1);
  stampAt(0.5f, 0.5f);
  e->prefs().setInt("4Livery", 100);
  p->CLEAR();
  EXPECT_EQ(e->prefs().getInt("4Livery"), 0);
  EXPECT_EQ(p->brushCounter, 1) << "the stamps stay";
  EXPECT_EQ(p->CarMaterial[4]->mainTexture, "");
  // The two waits bracket the delay: after 0.9 s the panel is still closed, after 1.2 s in all it
  // is open.
  seconds(0.9);
  EXPECT_FALSE(panel->activeSelf());
  seconds(0.3);
  EXPECT_TRUE(panel->activeSelf()) << "the decal panel again 1 s later";
}

TEST_F(LiveryPainter, PaidStickersStampOnlyWhenOwnedAndTheShopSellsThem) {
  GameObject* buy = e->createObject("Buy");
  GameObject* label = e->createObject("Label", buy);
  // Starts switched off, so that finding it on later shows that the painter did it.
  label->addComponent<Text>()->setEnabled(false);
  p->Buy = buy;
  GameObject* notMoney = e->createObject("NotMoney");
  notMoney->setActive(false);
  p->NotMoney = notMoney;
  GameObject* price = e->createObject("Price");
  p->CarPrice = price->addComponent<Text>();
  frames(1);
  Prefs& k = e->prefs();
  // One short of the price of 250, the nearest amount that must still be refused.
  k.setInt("Money", 249);
  p->SetBrushDecal(2);
  EXPECT_EQ(k.getInt("buyonce"), 1) << "choosing a sticker starts the walkthrough";
  EXPECT_EQ(p->CarPrice->text(), "250 $");
  EXPECT_FALSE(label->getComponent<Text>()->enabled()) << "one coin short: the buy text stays off";
  stampAt(0.5f, 0.5f);
  EXPECT_EQ(p->brushCounter, 0) << "a paid sticker is not stamped before it is owned";
  p->BuyFunc();
  EXPECT_TRUE(notMoney->activeSelf());
  EXPECT_EQ(k.getInt("Money"), 249);
  k.setInt("Money", 250);
  // The buy label is worked out when a sticker is chosen, so the sticker is chosen again after the
  // money changes.
  p->SetBrushDecal(2);
  EXPECT_TRUE(label->getComponent<Text>()->enabled());
  // The purchase takes the full price, 250 - 250 = 0, and records ownership under the sticker's
  // index. From then on the same tap that failed above places a stamp.
  p->BuyFunc();
  EXPECT_EQ(k.getInt("Money"), 0);
  EXPECT_EQ(k.getInt("stickerselected2"), 1);
  EXPECT_EQ(k.getInt("buyonce"), 4);
  stampAt(0.5f, 0.5f);
  EXPECT_EQ(p->brushCounter, 1);
  // Text stamps are free.
  p->SetTextFont(0);
  p->SetTextString("A");
  stampAt(0.4f, 0.4f);
  EXPECT_EQ(p->brushCounter, 2);
  p->SetTextFont(9);  // no such font: ignored
  EXPECT_EQ(p->fontIndex, 0);
}

TEST_F(LiveryPainter, ARewardedVideoGrantsTheChosenStickerOnce) {
  frames(1);
  Prefs& k = e->prefs();
  p->SetBrushDecal(2);
  // Asking for the video leaves a mark in RewardAdCallDB. The test then plays the ad's part by
  // setting the watched key, which the painter picks up in its next frame and resets to 0.
  p->stickerunlock();
  EXPECT_EQ(k.getInt("RewardAdCallDB"), 1);
  k.setInt("RewardWacthed", 1);
  frames(1);
  EXPECT_EQ(k.getInt("stickerselected2"), 1);
  EXPECT_EQ(k.getInt("RewardWacthed"), 0);
  k.deleteKey("stickerselected2");
  // The earlier request is used up, so a watched key without a request of the painter's own must
  // not give the sticker away.
  k.setInt("RewardWacthed", 1);  // another screen's video
  frames(1);
  EXPECT_FALSE(k.hasKey("stickerselected2")) << "nothing granted twice";
}

TEST_F(LiveryPainter, TheWalkthroughMovesForwardStepByStep) {
  GameObject* o = e->createObject("Walkthrough");
  auto* w = o->addComponent<game::enablebuyfinger>();
  GameObject* one = e->createObject("One");
  GameObject* panel = e->createObject("Panel");
  GameObject* two = e->createObject("Two");
  GameObject* three = e->createObject("Three");
  panel->setActive(false);
  two->setActive(false);
  w->onefinger = one;
  w->panel = panel;
  w->twofinger = two;
  w->threefinger = three;
  // The fields are set before the first frame, and at step 0 the walkthrough leaves the objects
  // alone.
  frames(1);
  EXPECT_TRUE(one->activeSelf()) << "step 0: as the scene has it";
  // The painter and the walkthrough are linked only through the "buyonce" key: one raises it, and
  // the other changes what is shown in its next frame. That is why a frame follows each action
  // whose effect is checked.
  p->SetBrushDecal(0);
  frames(1);
  EXPECT_FALSE(one->activeSelf());
  EXPECT_TRUE(panel->activeSelf());
  p->SetBrushDecal(1);
  EXPECT_EQ(e->prefs().getInt("buyonce"), 1) << "choosing again moves nothing";
  w->ok();
  frames(1);
  EXPECT_FALSE(panel->activeSelf());
  w->disabledrag();
  frames(1);
  EXPECT_TRUE(two->activeSelf());
  EXPECT_FALSE(three->activeSelf());
  // Applying jumps straight to 5, although nothing was bought and the purchase's step of 4 was
  // never reached. Steps can be skipped but not taken back.
  p->ApplyDecals();
  EXPECT_EQ(e->prefs().getInt("buyonce"), 5);
  w->ok();  // a stale press
  EXPECT_EQ(e->prefs().getInt("buyonce"), 5) << "never back";
  frames(1);
  EXPECT_FALSE(two->activeSelf());
}

TEST_F(LiveryPainter, TheCameraEasesToItsViewsAndSendsTheCursorToTheCarsSides) {
  GameObject* camObj = sceneCam->gameObject().getComponent<Camera>() ? &sceneCam->gameObject() : nullptr;
  ASSERT_NE(camObj, nullptr);
  auto* cc = camObj->addComponent<game::CameraController1>();
  cc->pointer = p;
  cc->transitionSpeed = 3;
  for (int i = 0; i < 7; ++i) {
    GameObject* v = e->createObject("View" + std::to_string(i));
    // Each view has its own number as x, so the camera's position tells which view it has reached.
    // The yaw of 350 lies 10 degrees from the camera's start when turning the short way.
    v->transform().setPosition({static_cast<float>(i), 5, -2});
    v->transform().setEulerAngles({90, 350, 0});
    cc->views.push_back(v);
  }
  frames(1);
  const float z = p->Cursor->transform().localPosition().z;
  e->prefs().setInt("whichcar", 0);
  cc->camposition("right");
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().x, -0.38f);
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().y, 0);
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().z, z);
  // Moves the cursor away by hand, so that its return shows "Right", unlike "right", to mean the
  // last preset and not a preset of its own.
  p->Cursor->transform().setLocalPosition({0.1f, 0.1f, z});
  cc->camposition("Right");
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().x, -0.38f) << "back at the last preset";
  // The presets depend on the car, and the key is read at the time of the call: the change from
  // car 0 to 16 takes effect without a frame in between.
  e->prefs().setInt("whichcar", 16);
  cc->camposition("top");
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().x, -0.22f);
  EXPECT_FLOAT_EQ(p->Cursor->transform().localPosition().y, 0.51f);

  // delay1 picks the view, and delay then decides whether the controller keeps running. It does
  // for view 0, while for view 3 after enableboolcam it is switched off.
  cc->delay1(0);
  cc->delay();
  EXPECT_TRUE(cc->enabled()) << "view 0 keeps it running";
  const Vec3 start = camObj->transform().position();
  frames(10);
  const Vec3 mid = camObj->transform().position();
  EXPECT_LT(glm::length(mid - Vec3(0, 5, -2)), glm::length(start - Vec3(0, 5, -2))) << "it eases towards view 0";
  EXPECT_GT(glm::length(mid - Vec3(0, 5, -2)), 0.01f) << "not in one jump";
  cc->delay1(3);
  cc->enableboolcam();
  cc->delay();
  EXPECT_FALSE(cc->enabled());
  // The call before has stopped the controller, and choosing a view does not restart it, as the
  // last check with view 5 shows. It has to be enabled by hand here.
  cc->setEnabled(true);
  cc->delay1(1);
  seconds(20);
  EXPECT_FALSE(cc->enabled()) << "at view 1 it switches itself off";
  EXPECT_NEAR(camObj->transform().position().x, 1, 1e-4f);
  // The same heading can be reported as 350 or as -10, so both are accepted.
  const float yaw = camObj->transform().eulerAngles().y;
  EXPECT_TRUE(std::abs(yaw - 350) < 0.5f || std::abs(yaw + 10) < 0.5f) << yaw;
  cc->delay1(5);
  frames(5);
  EXPECT_NEAR(camObj->transform().position().x, 1, 1e-4f) << "switched off, it stays";
}

TEST_F(LiveryPainter, TheCursorPictureFollowsThePointer) {
  auto* cs = sticker->addComponent<game::CursorScript>();
  cs->Default = "cur/default";
  cs->Over = "cur/over";
  cs->OverUI = "cur/ui";
  Input& in = *e->subsystem<Input>();
  // This point is at u = (1800 - 960) / 1080 + 0.5, about 1.28, past the edge of the sheet.
  in.setMousePosition({1800, 50});
  frames(1);
  EXPECT_EQ(Cursor::image(), "cur/default");
  in.setMousePosition(at(0.5f, 0.5f));
  frames(1);
  EXPECT_EQ(Cursor::image(), "cur/over");
  in.setMousePosition({1800, 50});
  frames(1);
  EXPECT_EQ(Cursor::image(), "cur/default");
  // The interface calls change the picture at once, without a frame. Leaving gives the default
  // because the pointer is still off the sheet.
  cs->OnUIEnter();
  EXPECT_EQ(Cursor::image(), "cur/ui");
  cs->OnUIExit();
  EXPECT_EQ(Cursor::image(), "cur/default");
}

}  // namespace

namespace {

TEST_F(LiveryPainter, TheBaseNeverShowsTheCanvasItIsDrawnInto) {
  // Set before the first frame, because opening the painter moves this picture to the base and
  // gives the car the canvas instead.
  p->CarMaterial[4]->mainTexture = "stk/green";  // the car's own picture
  frames(1);
  seconds(0.5);
  EXPECT_EQ(p->baseMaterial->mainTexture, "stk/green") << "the base takes the car's picture";
  EXPECT_EQ(p->CarMaterial[4]->mainTexture, "LiveryCanvas") << "and the car shows the canvas";
  // The car now shows "LiveryCanvas". Copying its texture to the base again would make the canvas
  // read the very texture it is being drawn into, so the earlier picture has to be kept.
  p->StartDecal();  // opening the decal mode again
  seconds(0.5);
  EXPECT_EQ(p->baseMaterial->mainTexture, "stk/green") << "not the canvas itself";
  p->SetCarSelected(4);
  seconds(0.5);
  EXPECT_EQ(p->baseMaterial->mainTexture, "stk/green");
}

TEST_F(LiveryPainter, ApplyingAtTheCursorNeverOverrunsTheListEither) {
  p->MAX_BRUSH_COUNT = 2;
  // Here stamps come from ApplyDecals at the cursor's place, without any tap. The keys for a
  // custom livery are written with the first one, before any file is saved.
  p->_InputMode = TexturePainter::InputMode::Advanced;
  frames(1);
  p->ApplyDecals();
  EXPECT_EQ(p->brushCounter, 1);
  EXPECT_EQ(e->prefs().getInt("set"), 3);
  EXPECT_EQ(e->prefs().getInt("4customtexture"), 1);
  p->ApplyDecals();
  EXPECT_TRUE(p->saving) << "the full list is baked";
  p->ApplyDecals();  // while it bakes: nothing
  EXPECT_EQ(p->brushCounter, 2);
  seconds(0.5);
  EXPECT_EQ(p->brushCounter, 0);
  // A mirrored stamp takes two entries, which is exactly the limit of 2, so the pair fits only
  // because the list was emptied.
  p->SetMirrorType(1);
  p->ApplyDecals();
  EXPECT_EQ(p->brushCounter, 2) << "a stamp and its copy";
  p->ApplyDecals();  // no room for two more: baked first
  EXPECT_EQ(p->brushCounter, 2);
  EXPECT_TRUE(p->saving);
}

}  // namespace

namespace {

TEST_F(LiveryPainter, TextStampsAreATenthOfTheBrushStretchedByTheirFont) {
  // One stretch for each font, by the same index. The second font is made wider and flatter, with
  // different factors so that swapped axes would show.
  p->fontStretch = {{1, 1}, {1.6f, 0.9f}};
  frames(1);
  p->SetTextString("AB");
  for (int font : {0, 1}) {
    p->SetTextFont(font);
    stampAt(0.3f + 0.3f * static_cast<float>(font), 0.5f);
    GameObject* s = p->placed(p->brushCounter - 1);
    ASSERT_NE(s, nullptr);
    const Vec2 k = p->fontStretch[static_cast<size_t>(font)];
    // Brush size 0.1, times the tenth for text, times the stretch: font 1 gives 0.1 * 0.1 * 1.6 =
    // 0.016 across and 0.009 up. The text cursor's own scale leaves out the brush size, so there
    // it is 0.16.
    EXPECT_NEAR(s->transform().localScale().x, 0.1f * 0.1f * k.x, 1e-6f) << font;
    EXPECT_NEAR(s->transform().localScale().y, 0.1f * 0.1f * k.y, 1e-6f) << font;
    EXPECT_NEAR(p->TextCursor->transform().localScale().x, 0.1f * k.x, 1e-6f) << "the cursor shows it";
    EXPECT_EQ(s->getComponent<TextMesh>()->font, p->fonts[static_cast<size_t>(font)]);
  }
}

}  // namespace
