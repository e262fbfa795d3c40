#include "game/parking/ParkingTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/parking/car_hit_check.h"

namespace game {

void registerParkingTypes() {
  static const bool done = [] {
    using C = car_hit_check;
    engine::Registry::global()
        .add<C>("car_hit_check")
        .field("hits", &C::hits)
        .field("hit_america", &C::hit_america)
        .field("carhit", &C::carhit)
        .field("leveltext", &C::leveltext)
        .field("carhitalram", &C::carhitalram)
        .method("delayinlevelfail", &C::delayinlevelfail);
    return true;
  }();
  (void)done;
}

}  // namespace game
