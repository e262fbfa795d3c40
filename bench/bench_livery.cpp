// The livery painter on a 1024 x 1024 canvas, drawn headless in software:
//   Bake/1000:  1,000 stickers under the canvas camera drawn and read back into
//               the canvas (goal: under 50 ms);
//   Encode:     that canvas encoded as PNG, apart from the drawing (goal: under 100 ms);
//   Stamp:      one stamp from the finger's touch to the stamp on the canvas: the
//               frame with the touch, its ray to the sticker mesh and the new
//               stamp (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Png.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/services/Settings.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/TexturePainter.h"

namespace {

using namespace engine;
constexpr int kLayer = 9;
constexpr int kSize = 1024;

struct Canvas {
  std::unique_ptr<Engine> e = std::make_unique<Engine>();
  Camera* camera = nullptr;
  GameObject* stamps = nullptr;
  std::shared_ptr<RenderTexture> target = std::make_shared<RenderTexture>(kSize, kSize);
  game::TexturePainter* painter = nullptr;

  Canvas() {
    game::resetStatics();
    installPlatform(*e, Settings());
    game::registerGameTypes(e->registry());
    Screen::setResolution(1920, 1080, true);
    for (int i = 0; i < 4; ++i) {
      auto t = std::make_shared<Texture>(96, 96);
      t->fill({i == 0 ? 1.0f : 0.2f, i == 1 ? 1.0f : 0.2f, i == 2 ? 1.0f : 0.2f, 1});
      TextureLibrary::add("bench/sticker" + std::to_string(i), t);
    }
    e->registerTemplate("DecalEntity", [](Engine& en) {
      GameObject* o = en.createObject("DecalEntity");
      o->setLayer(kLayer);
      o->addComponent<SpriteRenderer>();
      return o;
    });
    GameObject* root = e->createObject("Canvas");
    root->transform().setPosition({0, -100, 0});
    GameObject* camObj = e->createObject("CanvasCamera", root);
    camObj->transform().setLocalPosition({0, 0, -1});
    camera = camObj->addComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 0.5f;
    camera->clearFlags = ClearFlags::SolidColor;
    camera->cullingMask = 1 << kLayer;
    camera->nearClip = 0.1f;
    camera->farClip = 5;
    camera->targetTexture = target;
    TextureLibrary::add("BenchCanvas", target);
    stamps = e->createObject("Stamps", root);
  }
  ~Canvas() { game::resetStatics(); }

  // A sticker at a canvas place, as a stamp is.
  void sticker(int i) {
    GameObject* o = e->instantiate("DecalEntity", Vec3(0.0f), Quat(1, 0, 0, 0));
    o->setParent(stamps, false);
    const float x = static_cast<float>((i * 37) % 100) / 100.0f - 0.5f, y = static_cast<float>((i * 61) % 100) / 100.0f - 0.5f;
    o->transform().setLocalPosition({x, y, 0});
    o->transform().setLocalEulerAngles({0, 0, static_cast<float>(i * 13 % 360)});
    o->transform().setLocalScale({0.06f, 0.06f, 1});
    auto* s = o->getComponent<SpriteRenderer>();
    s->sprite = "bench/sticker" + std::to_string(i % 4);
    s->sortingOrder = i;
  }

  // The painter with its garage camera over a flat sticker mesh, ready to stamp.
  void painterOverAMesh() {
    GameObject* cam = e->createObject("GarageCamera");
    cam->transform().setPosition({0, 5, 0});
    cam->transform().setEulerAngles({90, 0, 0});
    auto* garage = cam->addComponent<Camera>();
    garage->orthographic = true;
    garage->orthographicSize = 0.5f;
    e->createObject("Sticker")->addComponent<MeshCollider>(CollisionMesh::unitQuad());
    GameObject* cursor = e->createObject("Cursor", camera->gameObject().parent());
    GameObject* brush = e->createObject("Brush", cursor);
    brush->setLayer(kLayer);
    brush->addComponent<SpriteRenderer>();
    painter = e->createObject("Painter")->addComponent<game::TexturePainter>();
    painter->sceneCamera = garage;
    painter->canvasCam = camera;
    painter->canvasTexture = target;
    painter->brushContainer = stamps;
    painter->Cursor = cursor;
    painter->brushCursor = brush;
    painter->decals = {"bench/sticker0", "bench/sticker1"};
    painter->_InputMode = game::TexturePainter::InputMode::Classic;
    painter->CanMove = true;
    painter->UseBlink = false;
    e->frame();
  }
};

void BM_Bake(benchmark::State& state) {
  Canvas c;
  for (int i = 0; i < state.range(0); ++i) c.sticker(i);
  c.camera->render();  // first upload of the sticker pictures
  for (auto _ : state) {
    c.camera->render();
    Texture baked(kSize, kSize);
    baked.readPixels(*c.target, 0, 0, kSize, kSize);
    benchmark::DoNotOptimize(baked.pixels().data());
  }
  state.SetLabel("1024 x 1024, draw and read back");
}
BENCHMARK(BM_Bake)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode(benchmark::State& state) {
  Canvas c;
  for (int i = 0; i < 1000; ++i) c.sticker(i);
  c.camera->render();
  for (auto _ : state) {
    auto png = encodePng(*c.target, "bench");
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stamp(benchmark::State& state) {
  Canvas c;
  c.painterOverAMesh();
  Input& in = *c.e->subsystem<Input>();
  const Vec2 at{960, 540};
  in.touchBegin(0, at);  // the first touch brings the cursor onto the car
  c.e->frame();
  in.touchEnd(0, at);
  c.e->frame();
  for (auto _ : state) {
    in.touchBegin(0, at);
    c.e->frame();  // the touch's frame: the ray, the stamp, the cursor
    state.PauseTiming();
    in.touchEnd(0, at);
    c.e->frame();
    if (c.painter->brushCounter > 900) c.painter->DeleteAll();
    state.ResumeTiming();
  }
  state.SetLabel("stamps placed: " + std::to_string(c.painter->brushCounter));
}
BENCHMARK(BM_Stamp)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
