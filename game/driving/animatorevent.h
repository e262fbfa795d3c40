#pragma once
// The welcome panels of the first lesson, stepped by animation events and
// buttons. `panels`: 0 the opening panel, 1 welcome, 2 engine, 3 seat belt,
// 4 indicator. `anim`: the panels' animators (at least four); each "next"
// plays its panel out (integer "reverse" = 1) and shows the following panel
// 0.8 s later (game time).
//
//   welcomanim  `anim` 0 enabled; 0.7 s later welcome
//   welcome     panel 0 hidden, 1 shown
//   next        `anim` 1 "reverse" = 1; 0.8 s later engine
//   engine      panels 0 and 1 hidden, 2 shown
//   next1       `anim` 2 "reverse" = 1; 0.8 s later belt
//   belt        panels 0 to 2 hidden, 3 shown
//   next2       `anim` 3 "reverse" = 1; 0.8 s later blinker
//   finishtut   as next2
//   blinker     panels 3, 0, 1 and 2 hidden, 4 shown
//
// Missing animators or panels are skipped.

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class animatorevent : public engine::Component {
 public:
  std::vector<engine::Handle<engine::Animator>> anim;
  std::vector<engine::Handle<engine::GameObject>> panels;

  void welcomanim();
  void welcome();
  void next();
  void engine();  // the engine panel (hides Component::engine(); use engine::Engine::get() here)
  void next1();
  void belt();
  void next2();
  void finishtut();
  void blinker();

 private:
  void reverse(long long animIndex, void (animatorevent::*then)());
  void panelsOnly(std::initializer_list<long long> hide, long long show);
};

class animators : public engine::Component {
 public:
  engine::Handle<engine::Animator> two;

  void two_anim();  // enables `two`
};

}  // namespace game
