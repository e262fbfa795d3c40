#include "app/AppTypes.h"
#include "engine/core/Engine.h"
#include "engine/scene_io/Registry.h"

namespace app {

namespace {

// Scene 0's stand-in loader: after `delay` seconds of game time it loads
// `scene`. The game's own loaders replace it.
class PlaceholderLoader : public engine::Component {
 public:
  int scene = 1;
  float delay = 2;
  void start() override { invoke("go", delay); }
  void go() { engine().loadScene(scene); }
};

}  // namespace

void registerAppTypes() {
  static const bool done = [] {
    engine::Registry::global()
        .add<PlaceholderLoader>("PlaceholderLoader")
        .field("scene", &PlaceholderLoader::scene)
        .field("delay", &PlaceholderLoader::delay)
        .method("go", &PlaceholderLoader::go);
    return true;
  }();
  (void)done;
}

}  // namespace app
