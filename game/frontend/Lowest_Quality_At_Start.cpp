/*
 * Works down from quality level 2 to 0, selecting each level before setting its limit, so level 0
 * stays active.
 */
#include "game/frontend/Lowest_Quality_At_Start.h"

#include "engine/render/RenderState.h"

namespace game {

void Lowest_Quality_At_Start::onEnable() {
  using engine::QualitySettings;
  struct Step {
    int level, maximumLod;
  };
  for (const Step s : {Step{2, 0}, Step{1, 1}, Step{0, 2}}) {
    QualitySettings::setLevel(s.level, true);
    QualitySettings::setMaximumLodLevel(s.maximumLod);
  }
}

}  // namespace game
