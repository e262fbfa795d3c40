#pragma once
// The level manager of the parking scenes: classic parking in scene 7 (mode
// flag `parkingmode`, levels 1 to 40) and one-tap parking in scene 8
// (`parkingmodenew`, levels 0 to 20, driven on the on-screen steering wheel:
// holding it drives, releasing it brakes). Most of it is ParkingManagerBase;
// here are its registration, its statics and the one-tap walkthrough.
//
// One-tap walkthrough ("HTD", kept in the store and never reset: 0 not
// started, 2 braking asked for, 3 wheel released, 4 rewind asked for, 5 rewind
// used). Every frame in scene 8, before anything else: at 0 the how-to-drive
// prompt shows (not under the intro flag) with the brake zone's parent; at 2
// the release-to-brake prompt; at 3 and 5 every prompt goes; while the car has
// gas the how-to-drive prompt goes; at 4 the rewind prompt shows and the other
// two go.
//
// Scene 7 resets the control style to on-screen buttons while
// "defaultcontrols" is 0; the parking style buttons do not set it, so a style
// chosen only here does not outlast the level. Scene 8 drives on the steering
// wheel whatever is stored and leaves the stored style keys alone.

#include <optional>
#include <string>

#include "game/parking/ParkingManagerBase.h"
#include "game/shared/LevelState.h"

namespace game {

// Its statics (`instance` and the mode flags) are in game/shared/LevelState.h.
// Its hand-over to the lesson side is shared::ParkingHandover.
class gamemangerparking : public ParkingManagerBase,
                          public shared::gamemangerparking,
                          public shared::ParkingHandover {
 public:
  gamemangerparking() : ParkingManagerBase(false) {}

  void enablecam() override { ParkingManagerBase::enablecam(); }
  void showhowtodrive() override { howtodrive->setActive(true); }
  std::optional<bool> rewinding() const override;

  // The walkthrough's zones (the trigger dispatcher on the car calls them):
  // the car braked, with drag 1 ("brake") or 2 (rewind).
  void displaybreak(const std::string& what) override;
  void displayrewind() override;
  // The rewind button: the car's recorder plays back, at time scale 1.
  void startrewind();

 protected:
  void walkthroughPrompts() override;
  bool classicMode() const override { return parkingmode; }
  bool oneTapMode() const override { return parkingmodenew; }
  void editorSwitch() override;
  void registerInstance() override { instance = this; }

 private:
  void brakeCar(float drag);
};

}  // namespace game
