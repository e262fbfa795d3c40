#pragma once
// What the two classic parking managers share: the scene fields, the creation
// and first-frame steps, the control handlers, the result flow and the level
// buttons. gamemangerparking (scenes 7 and 8) is the one the game plays;
// gamemangerparkingsteering is the older, classic-only manager that no mode
// reaches, which sets levels up only under its editor switch, sends
// "parking_level_" events, pays on its delayed steps without their once gate
// and leaves its layout handlers without the style re-apply. Where the two
// differ, the code asks `older()`.
//
// A level is a row of the scene's level table (`classictable` in scene 7,
// `onetaptable` in scene 8, written by the scene generator from
// content/parking/levels.json): its root, its spawn point and heading by
// traffic side, the objective's translation key and English text and, on
// one-tap rows, the sky box. A level number with no row applies none: the car
// keeps its scene placement and no root, objective or start event follows.
//
// Results follow the level-manager contract (LevelResult): the first result
// taken is the only one acted on, so a level never pays, shows a panel, sends
// an event or asks for an advert twice. Every advert call skips a missing
// advertising component.
//
// Creation from "TotalScore" = 0 on, the first frame from the intro camera on
// and the per-frame result steps drop any error (game/shared/DropErrors.h);
// the handlers and `setfunc` do not.
//
// Naming: "pakistani" is left-hand traffic, "american" right-hand traffic;
// `lefthandobject` and `lefthandobjectoption` are the right-hand traffic
// layout's style pickers.

#include <string>
#include <vector>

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
#include "game/shared/IntroCamera.h"
#include "game/shared/LevelResult.h"

namespace game {

class AdsCallerManager;
class RectangleBannerAd_aa;

class ParkingManagerBase : public engine::Component, public LevelResult {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;
  using Objects = std::vector<ObjectRef>;

  // One level's set-up.
  struct LevelRow {
    int level = 0;                 // the level number it serves
    int root = 0;                  // into `parkinglevels`
    int spawnLeft = 0, spawnRight = 0;            // into `spawnpositonsparking`, by traffic side
    float headingLeft = 0, headingRight = 0;      // yaw, by traffic side
    std::string key;                              // the objective's translation key
    std::string objective;                        // its English text
    std::string sky;  // "" keeps the sky box; else one of the four sky-box fields by name
  };

  ObjectRef Tutorialcomplete, levelfailpanel;
  Objects playervehicels;  // by "whichcar"
  ObjectRef currentplayer;
  Objects spawnpositonsparking;
  int levelnum = 0;
  Objects parkinglevels;
  ObjectRef Tutorialpanel, Tutorialpanelleft;  // declared, never shown
  ObjectRef controlsbtnpakistan, controlsbtnamerican, dashboadbtn;  // with canvas groups
  bool once = true;
  engine::Handle<engine::Text> totalxp, american_totalxp;
  bool levelrewind = false;  // cleared at creation; nothing reads it
  ObjectRef loadingscreen;
  engine::Handle<engine::Text> objective;  // with a localised text on the same object
  ObjectRef hand;
  int levecounter = 0;
  bool manullevel = false;
  bool str = false;
  Objects autotoggleboth, indicatorbtn;
  engine::Material* otherskybox = nullptr;
  engine::Material* mountainskybox = nullptr;
  engine::Material* defaultskybox = nullptr;
  engine::Material* cityskybox = nullptr;
  ObjectRef lefthandobject, righthandobject, lefthandobjectoption, righthandobjectoption;
  Objects hands, controlsoptions;
  ObjectRef pausepanel;
  std::vector<std::string> pauseobjective;
  engine::Handle<engine::Text> pausetextobject, levetextnumber, controltextobject;
  ObjectRef HUD;  // with a canvas group
  engine::Handle<engine::VehicleDashboard> dashboard;
  bool drive = false, parking = false, parkingonetap = false;  // the editor switch's modes
  engine::Handle<shared::IntroCamera> cameraobject;
  ObjectRef choose_driving_side;
  engine::Handle<engine::LocalizedText> controlstext;
  engine::Handle<AdsCallerManager> AdCallerScriptComboObj;          // may be empty
  engine::Handle<RectangleBannerAd_aa> AdCallerScriptComboObjrect;  // may be empty
  ObjectRef levelsobjectdisable, cityobject;
  engine::Handle<engine::Camera> carcam;
  ObjectRef levelcompletesound;
  ObjectRef howtodrive, releasetobrake, rewindgameplay, releasetobraketrigger;
  bool onceads = true;
  std::vector<LevelRow> classictable, onetaptable;

  engine::VehicleSettings& settings();

  // ---- lifecycle
  void awake() override;
  void start() override;
  void update() override;

  // ---- control styles and layouts
  void updatecontrols();
  void steeringcontrol();
  void tilcontrol();
  void buttoncontrol();
  void left();
  void right();
  void leftside();
  void rightside();
  void startgame();
  void selectedoption(engine::GameObject* btn);
  void deoption(engine::GameObject* btn);
  void selectedcontrol();
  void enablecam();

  // ---- analytics
  void level_startevent(int n);
  void level_complete_event(int n);
  void level_fail_event(int n);
  void level_restart_event(int n);
  void level_next_event(int n);
  void level_menu_event(int n);
  void level_starteventnew(int n);
  void level_complete_eventnew(int n);
  void level_fail_eventnew(int n);
  void level_restart_eventnew(int n);
  void level_next_eventnew(int n);
  void level_menu_eventnew(int n);

  // ---- results and buttons
  void tutorialcompletefunc();
  void levelfailfunc();
  void setfunc(const std::string& what);

  // The row of a level, or null.
  static const LevelRow* rowOf(const std::vector<LevelRow>& table, int level);
  // The highest level number of a table (0 when empty).
  static int lastLevel(const std::vector<LevelRow>& table);

  // The layout chosen by the keys shown, the other hidden (a row's step 7).
  void applyLayoutControls();

 protected:
  explicit ParkingManagerBase(bool older) : older_(older) {}
  bool older() const { return older_; }
  bool oneTapScene() const;

  // What the subclass adds.
  virtual void walkthroughPrompts() {}
  virtual bool classicMode() const = 0;  // the classic mode flag of this manager
  virtual bool oneTapMode() const = 0;
  virtual void editorSwitch() = 0;
  virtual void registerInstance() {}

 private:
  void creation();
  void applyRow(const LevelRow& row, bool oneTap);
  void firstFrame();
  void chooseStyle(controls::Style s);
  void reapplyStyle();
  void completionSteps();
  void failureSteps();
  void resultScreen();
  void event(const char* action, int n);
  void hideResultBanner();
  void showResultBanner();
  void showTopBanner();
  controls::StylePickers pickers() const {
    return {lefthandobject, lefthandobjectoption, righthandobject, righthandobjectoption};
  }
  controls::LayoutToggles toggles() const { return {hands, controlsoptions}; }

  bool older_;
  engine::VehicleSettings* settings_ = nullptr;
};

// Registers the shared fields and methods under the given type.
void registerParkingManagerBase(engine::Registry& r);

}  // namespace game

namespace engine {
template <>
struct FieldTraits<game::ParkingManagerBase::LevelRow> {
  static void assign(game::ParkingManagerBase::LevelRow& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
