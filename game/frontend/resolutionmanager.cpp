/*
 * Looks the screen size up in a fixed table when the component starts and sets the size found
 * there; two bindable methods set a fixed size without the table.
 */
#include "game/frontend/resolutionmanager.h"

#include "engine/render/RenderState.h"

namespace game {

namespace {

struct Row {
  int width, height;        // the screen found
  int toWidth, toHeight;    // what it becomes
};

constexpr Row kTable[] = {
    {800, 480, 800, 480},     {1280, 720, 1024, 576},   {1440, 720, 1024, 576},
    {1920, 1080, 1600, 900},  {2160, 1080, 1920, 1080}, {2560, 1440, 1920, 1080},
};

}  // namespace

std::optional<std::pair<int, int>> resolutionmanager::lowered(int width, int height) {
  // Both sides must match exactly, so 1920 x 1080 gives 1600 x 900 but 1080 x 1920 matches no row.
  for (const Row& r : kTable)
    if (r.width == width && r.height == height) return std::pair{r.toWidth, r.toHeight};
  return std::nullopt;
}

void resolutionmanager::start() {
  screenwidth = engine::Screen::width();
  screenHeight = engine::Screen::height();
  if (const auto to = lowered(screenwidth, screenHeight)) engine::Screen::setResolution(to->first, to->second, true);
}

void resolutionmanager::res1() { engine::Screen::setResolution(1024, 576, true); }
void resolutionmanager::res2() { engine::Screen::setResolution(1920, 1080, true); }

}  // namespace game
