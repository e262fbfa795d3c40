#pragma once
// The app-store check: at creation it asks, through the Android bridge,
// whether the platform's app store is installed (its package name is a
// platform value, the device's "storePackage" setting). On its first frame,
// when it is, the advert suppression key "PServicesDB" is written 0.
//
// A failing bridge logs "exception" followed by the error and counts as not
// installed. Other platforms have no bridge: the store counts as not
// installed and nothing is asked.

#include "engine/core/Component.h"

namespace game {

class PlayservicesChecker : public engine::Component {
 public:
  bool serviceavlbl = false;

  void awake() override;
  void start() override;
};

}  // namespace game
