#pragma once
// The game's level and mode state: static fields that live across scene loads
// and that several subsystems read or write. They are held here, under the
// names of the components that own them, so a subsystem that needs a flag
// includes this header and not the owner's:
//
//   shared::Levelselection::levelnum = 12;   // anywhere in the game
//   Levelselection::levelnum                 // the same field, through the component
//
// Each owning component inherits its holder (class Levelselection : ...,
// public shared::Levelselection), so the component's own name reaches the
// same field. game/Statics.cpp lists them all; its resetStatics() puts each
// back to the value it is declared with.

#include <cstddef>
#include <type_traits>

#include "engine/core/Handle.h"
#include "game/shared/LevelResult.h"
#include "game/shared/ParkingHandover.h"

namespace game {

class gamemanger;
class gamemangerparking;

namespace shared {

// The static `instance` of a level manager: a handle to the scene's manager
// that also gives its result contract (LevelResult) without the manager's
// class, so a writer in another subsystem needs only this header. Reads as
// missing once the manager's scene is gone. `Handover` is what else the
// manager offers to other subsystems through it (handover()).
template <class T, class Handover = void>
class ManagerHandle {
 public:
  ManagerHandle& operator=(T* manager) {
    handle_ = manager;
    result_ = manager;
    if constexpr (!std::is_void_v<Handover>) handover_ = manager;
    return *this;
  }
  ManagerHandle& operator=(std::nullptr_t) {
    handle_ = nullptr;
    result_ = nullptr;
    if constexpr (!std::is_void_v<Handover>) handover_ = nullptr;
    return *this;
  }

  T* get() const { return handle_.get(); }
  T& require() const { return handle_.require(); }
  T* operator->() const { return &handle_.require(); }
  explicit operator bool() const { return alive(); }
  bool missing() const { return !alive(); }

  // The manager's result flags; null when there is no manager.
  LevelResult* result() const { return alive() ? result_ : nullptr; }
  // The manager's hand-over; null when there is no manager.
  template <class H = Handover>
    requires(!std::is_void_v<H>)
  H* handover() const {
    return alive() ? handover_ : nullptr;
  }

 private:
  bool alive() const { return handle_.lifeBlock() && handle_.lifeBlock()->target; }

  engine::Handle<T> handle_;
  LevelResult* result_ = nullptr;
  [[no_unique_address]] std::conditional_t<std::is_void_v<Handover>, std::nullptr_t, Handover*> handover_ = nullptr;
};

struct Levelselection {
  // The chosen level: lessons 0..29, classic parking 1..40, one-tap parking
  // 1..20 (0: the how-to-drive set-up). Every level scene reads it at creation.
  static inline int levelnum = 0;
  // Set when the garage changed the car's look: the next level starts with the
  // intro orbit camera and the HUD hidden. Cleared by restart and next level.
  static inline bool loadfromlevelselection = false;
  // Set when a level is started from the level selection; nothing depends on it.
  static inline bool frommenu = false;
};

struct gamemanger {
  // The lesson scene's manager; set at its creation.
  static inline ManagerHandle<game::gamemanger> instance;
  // Lesson mode chosen (the garage's mode buttons); false: free driving.
  static inline bool lernova = false;
  // Written false by the garage's mode buttons; the lesson manager never reads it.
  static inline bool parkingmode = false;
};

struct gamemangerparking {
  // The parking scene's manager; set at its creation.
  // Its hand-over to the lesson side: instance.handover()->enablecam().
  static inline ManagerHandle<game::gamemangerparking, ParkingHandover> instance;
  // Mode flags set by the garage's mode buttons: classic and one-tap parking.
  // `lernova` is written by every mode button (always false) and read by no one.
  static inline bool lernova = false;
  static inline bool parkingmode = false;
  static inline bool parkingmodenew = false;
};

struct ArrowDirection {
  // The parking guide's waypoints still ahead: the live guide link or spot
  // writes it every frame, and the goal zone sets it to 0 when the car arrives.
  static inline int totalwaypoint = 0;
};

struct lastwaypoint {
  // The final bay's corners: true while the car's collider tagged with the
  // same name stays in the bay's checkparking zone.
  static inline bool p1 = false, p2 = false, p3 = false, p4 = false;
  static bool allCornersIn() { return p1 && p2 && p3 && p4; }
};

}  // namespace shared
}  // namespace game
