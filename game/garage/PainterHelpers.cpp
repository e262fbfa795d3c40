/*
 * Drives two small interface sequences by polling state every frame. One waits for a flag, then
 * queues a delayed step that swaps the processing panel for the decal panel and restarts the
 * decal. The other reads a saved step number and shows the matching hints, while its button
 * handlers move that number forward or hide single objects.
 */
#include "game/garage/PainterHelpers.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/TexturePainter.h"

namespace game {

namespace {

constexpr const char* kBuyOnce = "buyonce";

void show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

void clearsticker::start() { clearbool = false; }

void clearsticker::update() {
  if (!clearbool) return;
  invoke(&clearsticker::renderapply, 1);
  // Lowering the flag at once keeps the following frames from queuing renderapply again.
  clearbool = false;
}

void clearsticker::renderapply() {
  show(decalpanel, true);
  show(processingpanel, false);
  if (TexturePainter* p = decalscript.get()) p->StartDecal();
  clearbool = false;
}

void enablebuyfinger::update() {
  // Applied each frame, so a change made elsewhere to an object the current step controls is
  // overridden. Other step values change nothing.
  switch (engine().prefs().getInt(kBuyOnce)) {
    case 1:
      show(onefinger, false);
      show(panel, true);
      break;
    case 2: show(panel, false); break;
    case 3:
      show(threefinger, false);
      show(twofinger, true);
      show(drag, false);
      break;
    case 4:
      show(threefinger, true);
      show(twofinger, false);
      show(drag, false);
      break;
    case 5:
      show(threefinger, false);
      show(twofinger, false);
      show(drag, false);
      show(onefinger, false);
      break;
    default: break;
  }
}

void enablebuyfinger::advanceTo(int step) {
  engine::Prefs& p = engine().prefs();
  // Progress only rises: with 4 stored, ok() asks for 2 and nothing changes.
  if (p.getInt(kBuyOnce) < step) p.setInt(kBuyOnce, step);
}

void enablebuyfinger::ok() { advanceTo(2); }
void enablebuyfinger::disabledrag() { advanceTo(3); }
// Stays hidden, because no step in update() turns drag on.
void enablebuyfinger::falepanel() { show(drag, false); }
void enablebuyfinger::disablepanel() { show(view, false); }

}  // namespace game
