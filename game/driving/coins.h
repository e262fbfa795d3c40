#pragma once
// Coins along the lesson roads.
//
// collectcoins, on the player's car: a coin (tagged "coin") coming into one of
//   the car's triggers plays `clip` on `source`, goes, and adds 1 to
//   "TotalScore"; a "failtrigger" touched while the lesson runs (a lesson
//   manager whose `levelfail` is not set) vibrates the device once.
// coingenerate, a refill zone: the player's car entering it puts a new coin
//   from the template `prefeb` on every spot of `point` that has none.
// disablecoins, on a group of coins: once the group has no coin left it goes
//   0.3 s later.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace game {

class collectcoins : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> source;
  engine::AudioClipRef clip;

  void onTriggerEnter(engine::Collider& other) override;
};

class coingenerate : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> point;  // the coin spots
  std::string prefeb;                                      // the coin template's name
  std::vector<engine::Handle<engine::GameObject>> made;    // the last coin made on each spot

  void start() override;
  void onTriggerEnter(engine::Collider& other) override;
};

class disablecoins : public engine::Component {
 public:
  void update() override;
};

}  // namespace game
