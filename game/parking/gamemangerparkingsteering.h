#pragma once
// The older classic parking manager. No mode, level list or component leads
// to it: nothing raises its result flags and the loading screen never calls
// its `enablecam`. Where a scene carries it, it behaves as ParkingManagerBase
// describes for `older()`: levels are set up only under its editor switch
// (`parkingmodeontap`), events are "parking_level_" + action + level, the
// traffic-side chooser shows until it was confirmed, and the next-level
// button reloads the scene, stepping along the unlock keys.

#include "engine/core/Handle.h"
#include "game/parking/ParkingManagerBase.h"

namespace game {

class gamemangerparkingsteering : public ParkingManagerBase {
 public:
  static inline bool lernova = false;
  static inline bool parkingmodeontap = false;

  gamemangerparkingsteering() : ParkingManagerBase(true) {}

  // The scene's manager: the one found first, or a new object carrying one.
  static gamemangerparkingsteering& Instance();
  // What Instance() found (game/Statics.cpp resets it).
  static inline engine::Handle<gamemangerparkingsteering> instance;

 protected:
  bool classicMode() const override;
  bool oneTapMode() const override { return false; }
  void editorSwitch() override;
};

}  // namespace game
