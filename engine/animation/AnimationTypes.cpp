/*
 * Describes Animator to the registry, so that its fields and methods can be reached by name.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"

namespace engine {

void registerAnimationTypes(Registry& r) {
  if (!r.once(registerAnimationTypes)) return;
  // controller_ is private: Animator befriends this function so that the member can be named here.
  r.add<Animator>("Animator")
      .field("controller", &Animator::controller_)
      .field("speed", &Animator::speed)
      .method("play", &Animator::play)
      .method("setTrigger", &Animator::setTrigger)
      .method("resetTrigger", &Animator::resetTrigger);
}

}  // namespace engine
