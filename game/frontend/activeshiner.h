#pragma once
// A highlight that appears after ten lessons: when enabled, with "level"
// above 10, its first child is shown. It never hides it again.

#include "engine/core/Component.h"

namespace game {

class activeshiner : public engine::Component {
 public:
  void onEnable() override;
};

}  // namespace game
