#pragma once
// Adds a scene, named in the scene data, to the loaded ones on its first
// frame. An unknown name is logged by the engine and adds nothing.

#include <string>

#include "engine/core/Component.h"

namespace game {

class loadscene : public engine::Component {
 public:
  std::string scenename;

  void start() override;
};

}  // namespace game
