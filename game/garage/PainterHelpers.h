#pragma once
// Two small companions of the livery painter: the decal mode's restart after
// a clear, and the sticker walkthrough's pointing hands.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class TexturePainter;

// After a clear (which sets `clearbool`), re-opens the decal panel 1 s later,
// hides the processing panel and restarts the painter's decal mode.
class clearsticker : public engine::Component {
 public:
  static inline bool clearbool = false;

  engine::Handle<TexturePainter> decalscript;
  engine::Handle<engine::GameObject> decalpanel;
  engine::Handle<engine::GameObject> processingpanel;

  void start() override;
  void update() override;
  void renderapply();
};

// Shows the walkthrough's hands and panels by the step in "buyonce": 1 a
// sticker chosen, 2 its explanation read, 3 the drag hint dismissed, 4 a
// sticker owned, 5 a stamp applied. The step only moves forward, so a stale
// button press never brings back a hand the player is past.
class enablebuyfinger : public engine::Component {
 public:
  engine::Handle<engine::GameObject> onefinger, twofinger, threefinger, panel, drag, view;

  void update() override;
  void ok();           // step 2
  void disabledrag();  // step 3
  void falepanel();    // hides the drag hint
  void disablepanel(); // hides the view hint

 private:
  void advanceTo(int step);
};

}  // namespace game
