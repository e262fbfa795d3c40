#include "game/parking/ParkingTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/parking/car_hit_check.h"

namespace game {

void registerParkingTypes(engine::Registry& r) {
  if (!r.once(registerParkingTypes)) return;
  using C = car_hit_check;
  r.add<C>("car_hit_check")
      .field("hits", &C::hits)
      .field("hit_america", &C::hit_america)
      .field("carhit", &C::carhit)
      .field("leveltext", &C::leveltext)
      .field("carhitalram", &C::carhitalram)
      .method("delayinlevelfail", &C::delayinlevelfail);
}

}  // namespace game
