/*
 * Opens level buttons from saved progress and loads the scene of the level the player picks. The
 * start step reports unusable list entries, and update then reads the counters each frame and
 * opens what they allow. A press goes through levelselected, which records the level, starts the
 * load and leaves loading and loadingAsked_ for a later update to show the panel. The handle
 * pending_ links one press to the next, so that a running load is not started twice.
 */
#include "game/frontend/Levelselection.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/LevelState.h"
#include "game/shared/SceneIndex.h"

namespace game {


namespace {

// Opens a button: its lock image hidden, the button interactable.
void open(engine::Button& b) {
  engine::GameObject& o = b.gameObject();
  // A button without a lock image is still made interactable; the guard only avoids asking for a
  // child that is not there.
  if (o.childCount() > 0) o.child(0)->setActive(false);
  b.setInteractable(true);
}

}  // namespace

Levelselection* Levelselection::Instance() {
  if (Levelselection* l = instance.get()) return l;
  if (!engine::Engine::exists()) return nullptr;
  Levelselection* l = engine::Engine::get().findObjectOfType<Levelselection>();
  // A failed search stores null, which leaves the cache empty, so the next call searches again.
  instance = l;
  return l;
}

int Levelselection::lessonScene(int lesson) const {
  if (lessonscenes.empty()) return -1;
  // Tested before the cast below: a negative number turned into size_t would become huge and pick
  // the last scene instead of the first.
  if (lesson < 0) return lessonscenes.front();
  if (static_cast<size_t>(lesson) >= lessonscenes.size()) return lessonscenes.back();
  return lessonscenes[static_cast<size_t>(lesson)];
}

void Levelselection::awake() { AdCallerScriptComboObj = AdsCallerManager::Instance(); }

void Levelselection::start() {
  engine::Prefs& p = engine().prefs();
  engine().log().debug("parkinglevelonetap" + std::to_string(p.getInt(keys::parkinglevel)));
  if (engine::GameObject* panel = upgradecarpaenl.get()) panel->setActive(false);
  if (unlockalllevels) {
    // Every level of each list done: element k of a lesson list is lesson k,
    // element 0 of a parking list is no level.
    auto levels = [](const std::vector<engine::Handle<engine::Button>>& list, size_t placeholders) {
      // Sizes are unsigned, so the comparison keeps a list shorter than its placeholders from
      // wrapping round. A parking list of 41 elements gives 40, an empty one 0.
      return static_cast<int>(list.size() > placeholders ? list.size() - placeholders : 0);
    };
    // These writes replace the player's real counters in the store. Turning the switch off later
    // does not bring them back.
    p.setInt(keys::level, levels(array, 0));
    p.setInt(keys::parkinglevel, levels(parkinglevels, 1));
    p.setInt(keys::parkinglevelonetap, levels(parkinglevels_steering, 1));
  }
  frommenu = false;
  // Checked here and not in update, which would log the same entries every frame.
  checkList(array, "array");
  checkList(parkinglevels, "parkinglevels");
  checkList(parkinglevels_steering, "parkinglevels_steering");
}

// Scene data the screen cannot use is reported once; such entries are skipped.
void Levelselection::checkList(const std::vector<engine::Handle<engine::Button>>& list, const char* name) {
  for (size_t k = 0; k < list.size(); ++k) {
    const std::string where = "Levelselection on " + gameObject().path() + ": " + name + " element " + std::to_string(k);
    if (!list[k])
      engine().log().error(where + " is not set");
    else if (list[k]->gameObject().childCount() == 0)
      engine().log().error(where + " has no lock image");
  }
}

void Levelselection::update() {
  // A press in frame 100 is passed over by that frame's update and shows the panel in frame 101.
  if (loading && engine().time().frameCount() > loadingAsked_) {
    if (engine::GameObject* panel = loadingscreen.get()) panel->setActive(true);
    loading = false;
  }
  engine::Prefs& p = engine().prefs();
  const int lessons = p.getInt(keys::level);
  // The cast keeps the comparison signed; against a size_t, a negative counter would count as huge
  // and open everything. A counter of 3 opens elements 1, 2 and 3.
  for (size_t k = 1; k < array.size(); ++k)
    if (lessons >= static_cast<long long>(k))
      if (engine::Button* b = array[k].get()) open(*b);
  openParking(parkinglevels, p.getInt(keys::parkinglevel), false);
  openParking(parkinglevels_steering, p.getInt(keys::parkinglevelonetap), true);
}

// Level k + 1 opens once k levels of the mode are done.
void Levelselection::openParking(const std::vector<engine::Handle<engine::Button>>& list, int done, bool oneTap) {
  engine::Log& log = engine().log();
  const bool debug = log.debugEnabled();
  // Writing k + 1 < size instead of k < size - 1 keeps an empty list from wrapping round. With 3
  // levels done, k runs through 1, 2 and 3 and opens elements 2, 3 and 4.
  for (size_t k = 1; k + 1 < list.size(); ++k) {
    if (debug) log.debug(std::to_string(done));
    if (done < static_cast<long long>(k)) continue;
    if (debug) log.debug(oneTap ? "parkinglevelonetap" + std::to_string(done) : std::string("inder a yara"));
    if (engine::Button* b = list[k + 1].get()) open(*b);
  }
}

void Levelselection::levelselected(int level) {
  // A finished or failed load no longer blocks, so a press after a failure can try again.
  if (pending_ && !pending_->isDone && !pending_->failed) return;  // the chosen level is loading already
  frommenu = true;
  loading = true;
  loadingAsked_ = engine().time().frameCount();
  levelnum = level;
  if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->ShowBanner();
  // The flags are tested one by one; the garage's mode buttons set at most one.
  if (shared::gamemanger::lernova) {
    // An empty list gives -1 and leaves pending_ as it was, so this press does not block the next
    // one.
    if (const int scene = lessonScene(levelnum); scene >= 0)
      pending_ = engine().loadSceneAsync(scene);
    else
      engine().log().error("Levelselection on " + gameObject().path() + ": lessonscenes is empty, lesson " +
                           std::to_string(levelnum) + " has no scene to load");
  }
  if (shared::gamemangerparking::parkingmode) pending_ = engine().loadSceneAsync(scenes::kClassicParking);
  if (shared::gamemangerparking::parkingmodenew) pending_ = engine().loadSceneAsync(scenes::kOneTapParking);
}

}  // namespace game
