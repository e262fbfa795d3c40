#pragma once
// The level manager of the lesson scenes (scenes 2 to 6, six lessons each;
// scene 2 also plays free driving). One sits in each of these scenes.
//
// Creation registers it as `instance`, applies the control defaults and the
// layout, switches on the chosen car and sets up the lesson (spawn point and
// heading for the traffic side, the lesson's objects, objective and sign) or
// free driving. The first frame picks between the intro orbit camera and the
// HUD at once, and highlights the stored control style. Every frame it polls
// the result flags of the level-manager contract (LevelResult) and runs the
// result flow once per level: 0.2 s after a win the completion panel pays
// "TotalScore" + 500 into "Money"; 0.2 s after a failure the failure panel
// adds "TotalScore". Once the lesson's parking-plot reveal (activeparkingareas)
// is raised it hides disableobjects 0 and 1. Its handlers serve the
// control-style buttons, the layout toggles and the pause and result buttons.
//
// Creation (from finding the advertising components on), the first frame and
// the per-frame result steps drop any error: a missing scene reference, an
// index outside a wired array or a stored index out of range ("whichcar")
// ends that step at the failing operation. The handlers do not: an error ends
// the handler with what it wrote before kept.
//
// Naming: "pakistani" is left-hand traffic, "american" right-hand traffic;
// `spawnpositons` are the left-hand traffic spawn points and
// `spawnpositonslefthand` the right-hand ones; `lefthandobject` and
// `lefthandobjectoption` are the right-hand traffic layout's style pickers.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/core/Registry.h"
#include "engine/services/Localization.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleDashboard.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/shared/ControlStyles.h"
#include "game/shared/LevelResult.h"
#include "game/shared/LevelState.h"

namespace game {

class AdsCallerManager;
class Camerarotation;
class RectangleBannerAd_aa;

// Its statics (`instance`, `lernova`, `parkingmode`) are in game/shared/LevelState.h.
class gamemanger : public engine::Component, public LevelResult, public shared::gamemanger {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;
  using Objects = std::vector<ObjectRef>;

  // Indices into `disableobjects` (or `enableobject`) to switch on and off.
  // Every list gives final states; no object is named twice for one side, so
  // the order they are applied in does not change the outcome.
  struct Switches {
    std::vector<int> show, hide;
  };
  // One lesson's set-up, as content/lessons/lessons.json gives it (the scene
  // generator writes it into `lessontable`):
  //   {"heading": [left, right], "objective": "...", "show": [...], "hide": [...],
  //    "left": {"show": [...], "hide": [...]}, "right": {...},
  //    "showE": [...], "hideE": [...], "hintAt": n, "hints": ["stopobject"]}
  struct LessonPlan {
    float headingLeft = 0;   // yaw in left-hand traffic
    float headingRight = 0;  // yaw in right-hand traffic
    std::string objective;   // the objective line in English
    Switches both, left, right;  // `left` and `right` for that traffic side only
    std::vector<int> showE, hideE;  // into `enableobject`
    int hintAt = -1;  // the "level_tutorial" value that shows the hint objects
    std::vector<ObjectRef gamemanger::*> hints;
  };

  // The vehicle package's settings, where the mobile controller is written.
  engine::VehicleSettings& settings();

  // ---- scene fields
  ObjectRef Tutorialcomplete, levelfailpanel;
  Objects playervehicels;  // one per car index, by "whichcar"
  ObjectRef currentplayer;
  Objects spawnpositons;          // left-hand traffic, by lesson (free driving: 1..9)
  Objects spawnpositonslefthand;  // right-hand traffic, by lesson
  int levelnum = 0;
  Objects levelobjects;  // each lesson's root
  ObjectRef Tutorialpanel, Tutorialpanelleft;
  ObjectRef controlsbtnpakistan, controlsbtnamerican, dashboadbtn;  // with canvas groups
  bool once = true;
  engine::Handle<engine::Text> totalxp, american_totalxp;
  ObjectRef signsimags;            // with an image
  std::vector<std::string> signs;  // sprite names, by lesson
  ObjectRef loadingscreen;
  engine::Handle<engine::Text> objective;  // with a localised text on the same object
  Objects disableobjects, enableobject;
  Objects Pakistani_style, american_style;  // by lesson
  ObjectRef givewayobject, orbitcamobject, stopobject, trafficsignalobject, RoundAboutObject, dontpassobj, passobject;
  int levecounter = 0;
  bool manullevel = false;
  bool drive = false;
  Objects autotoggleboth, indicatorbtn;  // 0 left-hand traffic layout, 1 right-hand
  engine::Material* otherskybox = nullptr;
  ObjectRef lefthandobject, righthandobject, lefthandobjectoption, righthandobjectoption;
  Objects hands, controlsoptions;  // layout toggles: 0 left-hand traffic layout, 1 right-hand
  engine::Handle<engine::LocalizedText> controlstext;
  std::vector<std::string> pauseobjective;  // by lesson
  std::vector<LessonPlan> lessontable;      // by lesson
  std::vector<int> lessonscenes;            // by lesson: the build index that plays it
  int freespawns = 0;                       // free driving draws 0 .. freespawns - 1; 0 keeps the car's place
  engine::Handle<engine::Text> pausetextobject, levetextnumber;
  ObjectRef hid, levelsobjectdisable, cityobject;
  ObjectRef HUD;  // with a canvas group
  engine::Handle<engine::VehicleDashboard> dashboard;
  engine::Handle<Camerarotation> cameraobject;
  ObjectRef choose_driving_side;
  engine::Handle<engine::AudioSource> Source;          // the horn
  engine::Handle<engine::AudioSource> gameplaysource;  // the music
  std::vector<engine::AudioClipRef> Clips;       // horns, by "hornnumber"
  std::vector<engine::AudioClipRef> gamesounds;  // 0 lesson music, 1 free-drive music
  int randomint = 0;
  ObjectRef freepakdrive, freeamericandrive, freemodelevel;
  engine::Handle<AdsCallerManager> AdCallerScriptComboObj;          // may be empty
  engine::Handle<RectangleBannerAd_aa> AdCallerScriptComboObjrect;  // may be empty
  engine::Handle<engine::Camera> carcam;

  // ---- lifecycle
  void awake() override;   // the creation step
  void start() override;   // the first-frame step
  void update() override;  // the score labels and the result flow

  // ---- intro camera and analytics
  void enablecam();
  void level_startevent(int n);
  void level_complete_event(int n);
  void level_fail_event(int n);
  void level_restart_event(int n);
  void level_next_event(int n);
  void level_menu_event(int n);

  // ---- control styles and layouts
  void updatecontrols();
  void buttoncontrol();
  void tilcontrol();
  void steeringcontrol();
  void left();
  void right();
  void leftside();
  void rightside();
  void startgame();
  void selectedoption(engine::GameObject* btn);
  void deoption(engine::GameObject* btn);
  void selectedcontrol();

  // ---- result and level buttons
  void tutorialcompletefunc();
  void levelfailfunc();
  void setfunc(const std::string& what);
  void MakeSound();
  void res1();
  void res2();
  void hideman();

  // The number of lessons: the entries of `lessontable`, numbered from 0.
  int lessonCount() const { return static_cast<int>(lessontable.size()); }
  // The yaw a lesson starts with, by traffic side (`lessontable`).
  float lessonHeading(int lesson, bool rightHandTraffic) const;
  // The objective line of a lesson in English (`lessontable`).
  const std::string& lessonObjective(int lesson) const;
  // The hint objects a lesson plan may name, by field name; null for another name.
  static ObjectRef gamemanger::*hintField(const std::string& name);

 private:
  void creation();
  void lessonSetup(int n);
  void freeDriveSetup();
  void applyLayoutControls();
  void chooseStyle(controls::Style s);
  void completionSteps();
  void failureSteps();
  void showResultScreen();
  controls::StylePickers pickers() const {
    return {lefthandobject, lefthandobjectoption, righthandobject, righthandobjectoption};
  }
  controls::LayoutToggles toggles() const { return {hands, controlsoptions}; }

  engine::VehicleSettings* settings_ = nullptr;
};

}  // namespace game

namespace engine {
template <>
struct FieldTraits<game::gamemanger::LessonPlan> {
  static void assign(game::gamemanger::LessonPlan& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
