#pragma once
// The sign preview: each physics step a 150 m ray along the object's forward
// (a child of the player's car looking ahead) picks the picture of the sign
// it meets and shows it in the preview of the chosen traffic side
// (`warningimage` when "pakistani_style" is 1, `warningimage2` when
// "american_style" is 1). Rows, first match wins: name "Giveway" 1, name
// "Stop" 2, tag "Red" or "Green" 3, tag "roundabout" 4, tag "OnewayStreet" 5,
// tag "onlyleftturn" 6, name "onlyrightturn" 9, tag "u_turnTrigger" 7 (left-
// hand traffic) or 8 (right-hand). Meeting something that is no sign hides
// both previews; meeting nothing changes nothing.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class camerarender : public engine::Component {
 public:
  std::vector<std::string> signs;  // sprite names, elements 1 to 9 used
  engine::Handle<engine::GameObject> warningimage, warningimage2;
  int layerMask = -1;  // what the ray meets

  void fixedUpdate() override;
  // The picture element for an object, or 0 for none.
  static int signOf(const engine::GameObject& o, bool leftHandTraffic);
};

}  // namespace game
