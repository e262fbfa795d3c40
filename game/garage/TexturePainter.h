#pragma once
// The livery painter: stickers and text stamped onto the car body through a
// canvas, baked into one picture, saved in six gallery slots and loaded back.
//
// The canvas: an orthographic camera (`canvasCam`, half-height 0.5) looks at
// `brushContainer` and draws into `canvasTexture`, which the car's body
// material shows as its main texture. Canvas coordinates span -0.5..0.5 on x
// and y around the container's origin, +x along the texture's u and +y along
// its v; the base layer (a sprite of `baseMaterial`, drawn below everything)
// fills it. A touch is turned into a canvas place by a ray from `sceneCamera`
// to the car's sticker mesh collider: texture coordinate (u, v) is the canvas
// place (u - s, v - s, 0) with s the canvas camera's size. Each stamp is an
// object made from the template "DecalEntity" (a sprite) or "TextEntity" (3D
// text) under the container, until a bake composes them into the base layer.
//
// One car index names everything: `CarIndex`, taken from "whichcar" on the
// first frame and set by the garage through `SetCarSelected`, names the keys
// (c + "Livery", c + "customtexture"), the livery files ("Livery_" + c + slot
// + ".png" in the gallery's album) and the camera's cursor presets.
//
// Sound behaviour where the straightforward reading would lose data or crash:
// - The stamp list never overruns: a stamp needs one free entry and a
//   mirrored stamp two; without them the painter bakes first and the tap
//   places nothing. Both input modes bake once the list is full.
// - The automatic bake composes the stamps into the base layer in memory
//   only: it writes no file and changes no key, so no saved slot is ever
//   overwritten behind the player's back.
// - A save writes its keys only once the gallery holds the whole file; a
//   refused permission or a failed write is shown in `MessageText`, logged,
//   and changes no key. Taps place nothing from the press (or the automatic
//   bake) until the canvas is reloaded, so no stamp placed meanwhile is lost
//   and no cursor is baked into the picture.
// - A load that finds no file, or a file that is not a PNG, changes nothing.
// - A paid sticker stamps only once owned; text stamps are free.
// - Leaving restores the finish the keys name (the garage's CarLook, with the
//   paint and skin screens' catalogues): unsaved stamps do not stay on the car,
//   a paint colour needs "defaultcolor" + c = 1, a catalogue skin
//   "defaultmaterial" + c = 1. Without those screens, by the painter's own
//   `palette`, `skins` and `ownTextures`.
// - Slots outside 0..5, cars outside 0..20, sticker and font numbers outside
//   their catalogues are ignored.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/time/Routine.h"
#include "engine/ui/Widgets.h"

namespace game {

class TexturePainterUI;
class MenuManager;
class paintcontroller;
class textureController;

class TexturePainter : public engine::Component {
 public:
  enum class DecalType { Decal = 0, Text = 1 };
  enum class MirrorType { off = 0, on = 1, flipped = 2 };
  enum class InputMode { Classic = 0, Advanced = 1 };
  enum class ActualZone { right = 0, left = 1, top = 2, back = 3, front = 4 };

  static constexpr int kCars = 21;
  static constexpr int kSlots = 6;
  static constexpr int kFirstSlotKey = 99;  // the livery key of slot 0
  static constexpr float kRayLength = 200;

  // The sticker chosen last, for other components.
  static inline int decalvalue = 0;

  // ---- wiring
  engine::Handle<engine::Camera> sceneCamera;
  engine::Handle<engine::Camera> canvasCam;
  std::shared_ptr<engine::RenderTexture> canvasTexture;
  engine::Material* baseMaterial = nullptr;
  engine::Handle<engine::GameObject> brushContainer;
  engine::Handle<engine::GameObject> Cursor, brushCursor, TextCursor;
  engine::Handle<engine::GameObject> MirrorCursor, MirrorBrushCursor, MirrorTextCursor;
  std::vector<std::string> decals;  // sticker pictures (texture names)
  std::vector<std::string> fonts;   // font names of text stamps
  // Per font, the stretch of its letters (x, y): faces drawn from one bundled face.
  std::vector<engine::Vec2> fontStretch;
  std::vector<std::string> art;     // more pictures of the screen drawn like stickers (its hands, its pointer)
  std::vector<engine::Material*> CarMaterial;  // index = car
  engine::Vec3 HoodZone{0.0f}, LeftZone{0.0f}, RightZone{0.0f}, FrontZone{0.0f}, BackZone{0.0f};
  engine::Handle<engine::Slider> sizeSlider, rotationSlider;
  engine::Handle<engine::Text> rotationText, MessageText;
  engine::Handle<TexturePainterUI> UiManager;
  engine::Handle<engine::Component> carManager;
  engine::Handle<paintcontroller> carColorManager;  // the paint screen: told the slot shown
  engine::Handle<textureController> texturescript;  // the skin screen: its catalogue restores a skin
  // What leaving restores: the paint screen's palette and the skin catalogue.
  std::vector<engine::Color> palette;
  std::vector<std::string> skins;
  std::vector<std::string> ownTextures;  // index = car: the car's own picture, "" for none

  // Saving and loading.
  engine::Handle<engine::GameObject> proccessing;
  engine::Handle<engine::Toggle> SaveSlotUItoggle, LoadSlotUItoggle;
  std::string SavedMessage = "Livery saved";
  std::string RefusedMessage = "The gallery may not be written: allow it in the settings";
  std::string FailedMessage = "The livery could not be saved";

  // The shop.
  std::vector<int> stickerprice;  // index = sticker
  bool stickeritem = false;       // a rewarded video was asked for the chosen sticker
  engine::Handle<engine::GameObject> paintpriceObj;
  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> Buy;  // its first child is the label
  engine::Handle<engine::GameObject> Locked, reward_btn, Select, NotMoney, removebutton;
  engine::Handle<engine::AudioSource> AuSource;
  std::string NotMoneySound;
  engine::Handle<MenuManager> menuobj;  // found when the painter is enabled

  // ---- state
  DecalType _DecalType = DecalType::Decal;
  int decalsIndex = 0;
  std::string DecalText;
  int fontIndex = 0;
  float rotation = 0;
  float brushSize = 1;
  float XBrushSize = 1, YBrushSize = 1;
  float flippedX = 1, flippedY = 1;
  float redDecalColor = 1, greenDecalColor = 1, blueDecalColor = 1, alphaDecalColor = 1;
  engine::Color DecalColor{1, 1, 1, 1};
  MirrorType _mirrorType = MirrorType::off;
  InputMode _InputMode = InputMode::Advanced;
  ActualZone _zone = ActualZone::left;
  bool AutoRotateDecalInZone = true;
  int brushCounter = 0;
  int MAX_BRUSH_COUNT = 1000;
  int CarIndex = 0;
  bool CanMove = false;
  bool ISenabled = false;
  bool moving = false;
  bool saving = false;  // a bake or save is under way: taps place nothing
  bool UseBlink = true;
  bool mobile = false;

  // ---- stamp settings
  void SetBrushSize(float v);
  void SetBrushSizeX(float v);
  void SetBrushSizeY(float v);
  void SetBrushRotation(float degrees);
  void FlipX();
  void FlipY();
  void RedDecalMaterial(float v);
  void GreenDecalMaterial(float v);
  void BlueDecalMaterial(float v);
  void AlphaDecalMaterial(float v);
  void SetDecalType(bool sticker);
  void SetTextFont(int font);
  void SetTextString(const std::string& text);
  void SetMirrorType(int mode);
  void SetInputMode(int mode);  // 0 Classic, 1 Advanced
  // ---- placing
  void BrushZone(const std::string& zone);
  void MoveBrushRight(float d);
  void MoveBrushLeft(float d);
  void MoveBrushUp(float d);
  void MoveBrushDown(float d);
  void ApplyDecals();
  void Undo();
  void DeleteAll();
  void CanMoveVoid(bool on) { CanMove = on; }
  void SetCarSelected(int car);
  void StartDecal();
  // ---- saving and loading
  void SaveLivery(int slot);
  void LoadLivery(int slot);
  void back();
  void CLEAR();
  void loadimage(int slot);
  void OpenSaveSlots(bool on);
  void OpenLoadSlots(bool on);
  void ShowCursor();
  // ---- the shop
  void SetBrushDecal(int sticker);
  void BuyFunc();
  void stickerunlock();
  void back_close_sticker();

  // The gallery file name of a car's slot.
  static std::string liveryFileName(int car, int slot);
  // The canvas place of a screen point, when the ray hits a sticker mesh.
  bool HitTestUVPosition(engine::Vec2 screenPoint, engine::Vec3& canvasPlace) const;
  // Objects placed since the last bake or clear, oldest first.
  engine::GameObject* placed(int index) const;
  bool owned(int sticker) const;
  // The name the baked canvas has in the texture library.
  std::string bakedTextureName() const { return "LiveryBake/" + std::to_string(CarIndex); }
  // The name a loaded livery of this car has in the texture library.
  static std::string loadedTextureName(int car) { return "Livery/" + std::to_string(car); }

  void onEnable() override;
  void start() override;
  void update() override;

 private:
  engine::Vec3 brushScale() const;
  engine::Vec3 textFactor() const;  // a text stamp's scale over a sticker's: x 0.1, stretched by its font
  bool DoAction(engine::Vec2 screenPoint);
  bool placeStamp(const engine::Vec3& worldPlace, bool classic);
  void SpawnMirrored(bool classic);
  void UpdateBrushCursor(engine::Vec2 screenPoint);
  void UpdateMirror();
  void nudge(float dx, float dy);
  void setDecalColor();
  bool roomFor(int entries) const { return brushCounter + entries <= capacity(); }
  int capacity() const { return static_cast<int>(DecalsList.size()); }
  void startAutoBake();
  bool bake();
  bool carOk() const { return CarIndex >= 0 && CarIndex < kCars; }
  engine::Material* carMaterial() const;
  std::string key(const char* suffix) const { return std::to_string(CarIndex) + suffix; }
  void showMessage(const std::string& text);
  void showCursors(bool on);
  void grantSticker();
  void restartRoutine(engine::RoutineHandle& slot, engine::Routine r);

  engine::Routine UpdateMaterials(int car);
  engine::Routine BlinkCursor();
  engine::Routine MovingBool(std::uint64_t nudgeNumber);
  engine::Routine AutoBake();
  engine::Routine SaveSequence(int slot);
  engine::Routine HideProcessing();

  std::vector<engine::Handle<engine::GameObject>> DecalsList;
  std::uint64_t nudges_ = 0;
  engine::RoutineHandle blink_, materials_, moving_, hider_;
  bool started_ = false;
};

// The painter's panels: the bottom tool panels, the sticker pages, the slot
// panels and the marker that follows the finger in Advanced mode.
class TexturePainterUI : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> BottomPanels;
  std::vector<engine::Handle<engine::GameObject>> StickerPanels;
  engine::Handle<engine::GameObject> SaveSlots, LoadSlots;
  engine::Handle<engine::GameObject> Pointer;
  int StickerPanel = 0;

  void MovePointer();
  void EnableDisablePointer(bool on);
  void OpenBottomPanel(int i);
  void NextStickerPanel();
  void PreviousStickerPanel();

 private:
  void showPage();
};

}  // namespace game
