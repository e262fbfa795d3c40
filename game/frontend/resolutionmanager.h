#pragma once
// Lowers the screen resolution of common phone screens on its first frame,
// full screen:
//
//   800 x 480   -> 800 x 480        1920 x 1080 -> 1600 x 900
//   1280 x 720  -> 1024 x 576       2160 x 1080 -> 1920 x 1080
//   1440 x 720  -> 1024 x 576       2560 x 1440 -> 1920 x 1080
//
// Any other resolution is left as it is. The table is the same for devices
// with more memory than RammmSize and for the others.

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/Component.h"

namespace game {

class resolutionmanager : public engine::Component {
 public:
  // The resolution found on the first frame.
  std::int32_t screenwidth = 0;
  std::int32_t screenHeight = 0;
  std::int32_t RammmSize = 1024;  // MB

  // The resolution the table gives for a screen, or none to keep it.
  static std::optional<std::pair<int, int>> lowered(int width, int height);

  void start() override;

  // Bindable: fixed resolutions, full screen, and two quality buttons that do nothing.
  void res1();
  void res2();
  void lowquality() {}
  void verylowquality() {}
};

}  // namespace game
