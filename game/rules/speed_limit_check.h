#pragma once
// Speed-limit and overtaking zones; both judge only the player's car.
//
// speed_limit_check: the limit comes from the zone object's name
// ("Speedlimit40", "50", "60", "70", "80", "100"; any other name judges
// nothing). While the car stays in it, every physics step, with v the
// dashboard's shown speed (`speed`, km/h x 0.87 in either unit):
//   - v above the limit + 9: `minuspoints` (-30 and `overspeed`, once);
//   - then v inside the zone's band (strictly): `givepoints` (+30 and
//     `inlimit_speed`, once).
// Leaving re-arms nothing; a scene event may call `boolvalue` to re-arm the
// payment.
//
// dont_cross: while the car stays in it, every physics step, a pending
// `dontpass` charges 30 (`dontpass_negative`) and a pending `pass` pays 30
// (`pass_postive`), each once. When the car leaves, the verdicts the zone
// was set up with are pending again, so each pass is judged as the first.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class speed_limit_check : public engine::Component {
 public:
  engine::Handle<engine::GameObject> overspeed;
  engine::Handle<engine::GameObject> inlimit_speed;
  bool once = true;
  bool onceminus = true;

  void onTriggerStay(engine::Collider& other) override;
  void givepoints();
  void minuspoints();
  void boolvalue();

  struct Band {
    float charge;     // a charge above this
    float low, high;  // a payment strictly between
  };
  // The band of a zone name; false for a name that is not a limit.
  static bool bandOf(const std::string& name, Band& band);
};

class dont_cross : public engine::Component {
 public:
  engine::Handle<engine::GameObject> dontpass_negative;
  engine::Handle<engine::GameObject> pass_postive;
  bool dontpass = false;
  bool pass = false;

  void start() override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  bool setDontpass_ = false;
  bool setPass_ = false;
};

}  // namespace game
