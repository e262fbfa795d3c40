#pragma once
// The per-lesson object switch: when it is created, `levelnum` takes the
// chosen level and, for lessons 0 to 4, the element of `leveobject` at that
// index is shown. Other levels (and missing elements) change nothing.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class levelcheck : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> leveobject;  // by lesson, 0..4
  int levelnum = 0;                                            // a copy of the chosen level

  void awake() override;
};

}  // namespace game
