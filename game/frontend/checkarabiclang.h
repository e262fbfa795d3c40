#pragma once
// Takes the text widget on its object at start and compares the current
// language with "Arabic" every frame. Nothing depends on the outcome.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class checkarabiclang : public engine::Component {
 public:
  void start() override;
  void update() override;

  bool arabic() const { return arabic_; }

 private:
  engine::Handle<engine::Text> text_;
  bool arabic_ = false;
};

}  // namespace game
