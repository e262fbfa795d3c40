#pragma once
// Small generic behaviours the scenes put on panels, signs, lines and props.
//
//   ObjectEnabler      the player's car entering: `enableobj` shown, then `disableobj` hidden
//   fadeout            first frame "showbtn" = 0; `fadeou_anim` sets the animator bool "fade"
//   drawline           first frame: a new object at `startpoint` with a 0.5-wide line to `endpoint`
//   Lines              first frame and `UpdateLine`: its line renderer through `points`
//   roratewheel        turns 5 degrees about its local x every frame
//   textureoffset      its material's main texture offset = (game time x 0.5, 0)
//   SIGNSLOOKAT        faces `player` every frame
//   getcolorfromarray  first frame: its particle system's start colour = `color` element 2
//   talk               first frame: logs "lang" and the current language
//   ArrowTest          a pointer on the screen's edge toward `goTarget` while it is off screen
//   NamesScrptss       each time it is enabled: a country and a given name drawn from its table
// Markers with no behaviour: checkrewardavail, collisionenter, controlsoption,
// enable_block, NewBehaviourScript, timecontroller, and the editor-only
// PrintAxes and VisualizeJoint (they draw nothing in the game).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
class Material;
}  // namespace engine

namespace game {

class ObjectEnabler : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> enableobj, disableobj;
  void onTriggerEnter(engine::Collider& other) override;
};

class fadeout : public engine::Component {
 public:
  void start() override;
  void fadeou_anim();
};

class drawline : public engine::Component {
 public:
  engine::Handle<engine::GameObject> startpoint, endpoint;
  engine::Material* mat = nullptr;
  void start() override;
};

class Lines : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> points;
  engine::Material* mat = nullptr;
  std::vector<engine::Vec3> positionsOfPoints;
  void start() override;
  void UpdateLine();
};

class roratewheel : public engine::Component {
 public:
  void update() override;
};

class textureoffset : public engine::Component {
 public:
  void update() override;
};

class SIGNSLOOKAT : public engine::Component {
 public:
  engine::Handle<engine::GameObject> player;
  void update() override;
};

class getcolorfromarray : public engine::Component {
 public:
  std::vector<engine::Color> color;
  void start() override;
};

class talk : public engine::Component {
 public:
  void start() override;
};

// A random country and given name, drawn each time it is enabled (a walker
// gets a name as it appears). Nothing reads them.
class NamesScrptss : public engine::Component {
 public:
  static std::string Name2Str;
  std::string Country2Str;
  int User2CountryCounter = 0;
  int User2NameCounter = 0;

  void onEnable() override;

  static constexpr int kCountries = 33;
  static constexpr int kNames = 11;
  // The table: a country's text and its given names.
  static const char* country(int slot);
  static const char* name(int slot, int index);
};

class ArrowTest : public engine::Component {
 public:
  engine::Handle<engine::GameObject> goTarget;
  void update() override;
};

class checkrewardavail : public engine::Component {};
class collisionenter : public engine::Component {};
class controlsoption : public engine::Component {};
class enable_block : public engine::Component {};
class NewBehaviourScript : public engine::Component {};
class timecontroller : public engine::Component {};
class PrintAxes : public engine::Component {};
class VisualizeJoint : public engine::Component {};

}  // namespace game
