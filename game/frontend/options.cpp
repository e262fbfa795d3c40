/*
 * Fills the widgets from the stored player settings at start and then writes changes back. The
 * button methods mostly just store a preference, while update() picks up the typed name and
 * applies the chosen quality each frame. QualitySelected is the working copy of the stored
 * quality, and display() reloads only the avatar and the name.
 */
#include "game/frontend/options.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/services/Device.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

// Without a device service the memory counts as 0 MB, which keeps medium and high quality off.
int memoryMB(engine::Engine& e) {
  engine::Device* d = e.subsystem<engine::Device>();
  return d ? d->totalMemoryMB() : 0;
}

}  // namespace

void options::showAvatar() {
  const int a = engine().prefs().getInt(keys::avator);
  // A stored index outside the list shows nothing.
  if (a >= 0 && a < static_cast<int>(avators.size()))
    if (engine::GameObject* o = avators[static_cast<size_t>(a)].get()) o->setActive(true);
}

void options::start() {
  engine::Prefs& p = engine().prefs();
  showAvatar();
  engine().log().debug(std::string(keys::PLayerName) + p.getString(keys::PLayerName));
  QualitySelected = p.getInt(keys::Quality);
  PlayerName = p.getString(keys::PLayerName);
  // The field must hold the stored name before update() runs, or its old text would be saved over
  // that name.
  if (engine::InputField* f = PlayerNameInput.get()) f->setText(PlayerName);
  if (engine::Text* t = drivername.get()) t->setText(PlayerName);
  const float v = p.getFloat(keys::MusicVolume, keys::MusicVolumeDefault);
  if (auto* a = getComponent<engine::AudioSource>()) a->setVolume(v);
  if (engine::Slider* s = VolumeSlider.get()) s->setValue(v);
}

void options::mark(int chosen) {
  const engine::Handle<engine::GameObject>* buttons[] = {&low, &med, &high};
  // The loop visits all three buttons, so choosing one also clears the former tick.
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* b = buttons[i]->get();
    if (!b || b->childCount() == 0) continue;
    engine::GameObject* image = b->child(0);
    if (auto* img = image->getComponent<engine::Image>()) img->setSprite(i == chosen ? selected : deslected);
    if (image->childCount() > 0) image->child(0)->setActive(i == chosen);
  }
}

void options::update() {
  engine::Prefs& p = engine().prefs();
  if (engine::InputField* f = PlayerNameInput.get())
    if (f->text() != p.getString(keys::PLayerName)) p.setString(keys::PLayerName, f->text());
  if (QualitySelected == 0) {
    engine::QualitySettings::setLevel(0);
    mark(0);
  }
  // The limit is strict: with exactly 4096 MB a choice of 1 or 2 is not applied.
  if (memoryMB(engine()) > kHighQualityMemoryMB && (QualitySelected == 1 || QualitySelected == 2)) {
    engine::QualitySettings::setLevel(QualitySelected);
    mark(QualitySelected);
  }
  if (QualitySelected == 3 || QualitySelected == 4) engine::QualitySettings::setLevel(QualitySelected);
}

void options::ChangeVolume(float v) {
  engine().prefs().setFloat(keys::MusicVolume, v);
  if (auto* a = getComponent<engine::AudioSource>()) a->setVolume(v);
}

// Nothing is applied here; the next update() does that, within the memory limit.
void options::setquality_game(int i) {
  QualitySelected = i;
  engine().prefs().setInt(keys::Quality, i);
}

// The avatar shown is not touched until showAvatar() next runs, from start() or display().
void options::setavator(int i) { engine().prefs().setInt(keys::avator, i); }

void options::display() {
  showAvatar();
  const std::string name = engine().prefs().getString(keys::PLayerName);
  if (engine::InputField* f = PlayerNameInput.get()) f->setText(name);
  if (engine::Text* t = drivername.get()) t->setText(name);
}

void options::ok() { engine().prefs().setInt(keys::firsttime, 1); }
void options::tutorialoff() { engine().prefs().setInt(keys::instructor, 2); }

}  // namespace game
