#pragma once
// What the lesson side asks of a parking scene's manager: the loading screen
// hands the scene over to the intro camera (`enablecam`), the intro camera
// shows the how-to-drive prompt (`howtodrive`) when its orbit ends, the
// walkthrough's zones report the car braking, and the gameplay buttons ask
// whether the car's recorder plays back. The manager implements it; others
// reach it through `shared::gamemangerparking::instance` (game/shared/LevelState.h)
// without including the parking folder.

#include <optional>
#include <string>

namespace game::shared {

class ParkingHandover {
 public:
  // Enables the intro camera and hides the top banner.
  virtual void enablecam() = 0;
  // Shows the hold-the-wheel-to-drive prompt.
  virtual void showhowtodrive() = 0;
  // The one-tap walkthrough: the car braked ("brake"), then the rewind.
  virtual void displaybreak(const std::string& what) = 0;
  virtual void displayrewind() = 0;
  // Whether the car's recorder is playing back; none when the scene has no recorder.
  virtual std::optional<bool> rewinding() const = 0;

 protected:
  ~ParkingHandover() = default;
};

}  // namespace game::shared
