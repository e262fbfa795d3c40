#pragma once
// The engine: the objects of the loaded scenes, the frame loop, scenes, time,
// delayed calls and routines, the preferences store, the log and the random
// generator. One engine exists at a time; tests make a fresh one each.
//
// The engine owns every piece of the platform's state (the screen, cursor,
// quality and render settings, the material, texture and audio clip
// libraries, the language and its texts, the vehicle settings, the layer
// names): a new engine is a new world with every one of them at its
// defaults. The modules keep their static interface (Screen::width(),
// MaterialLibrary::get(...)), which reaches the engine that exists now and
// throws MissingReference when there is none.
//
// Frame order (Engine::frame):
//  1. Clock: the real frame time (clamped) advances real time; game time
//     advances by it times the time scale. Integer microseconds.
//  2. Subsystems' beginFrame: input snapshot, then taps routed to controls.
//  3. For each fixed step due (20 000 us of game time, none at time scale 0,
//     at most 5): fixedUpdate callbacks, then subsystems' fixedStep (the
//     physics step and its trigger and collision events).
//  4. start of components not yet started (after every creation callback of
//     the scene; components enabled during this pass start in it too).
//  5. update, in scene order.
//  6. Delayed calls and routines that are due.
//  7. lateUpdate, in scene order.
//  8. Deferred destruction, then scene-load requests (in the order asked),
//     then subsystems' endFrame (the preferences flush).
//  9. Subsystems' render (headless: nothing).
//
// Callbacks run only for components that are enabled on objects active in the
// hierarchy, and that have not been destroyed. An exception escaping a
// callback is logged as an error naming the component and callback; the frame
// goes on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/time/Time.h"

namespace engine {

class Prefs;
class Registry;
struct TypeInfo;

// A part of the platform layer that takes part in the frame loop.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void beginFrame() {}
  virtual void fixedStep() {}
  virtual void endFrame() {}
  virtual void render() {}
  // A scene finished loading (after its creation callbacks).
  virtual void sceneLoaded(int buildIndex) {}
};

// The progress of an asynchronous scene load, for a component to poll.
struct AsyncLoad {
  float progress = 0;  // 0 when asked, 0.9 while loading, 1 when done
  bool isDone = false;
  bool failed = false;
};

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
  // Creates the scene's objects; the engine runs their creation callbacks after
  // it returns. Throws to reject the scene (a bad file); the current scene stays.
  std::function<void(Engine&)> build;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that exists now. Throws MissingReference when there is none.
  static Engine& get();
  static bool exists();

  // ---- the frame loop
  void frame(Micros realFrameTime = 16667);
  void runFrames(int n, Micros realFrameTime = 16667);
  void runSeconds(double seconds, Micros realFrameTime = 16667);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  // Phase names, for tests and profiles: which phase the loop is in.
  enum class Phase { Idle, Clock, BeginFrame, Fixed, Start, Update, Due, Late, End, Render };
  Phase phase() const { return phase_; }

  // ---- objects
  GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
  Component* addComponent(GameObject& o, const std::string& typeName);  // by registered name; throws
  Component* addComponent(GameObject& o, const TypeInfo& type);         // of a type of this registry; throws
  // Deferred to the end of the frame (or after `seconds` of game time).
  void destroy(GameObject* o, float seconds = 0);
  void destroy(Component* c);
  void dontDestroyOnLoad(GameObject* o);
  const std::vector<GameObject*>& objects() const { return order_; }

  // Templates: named builders that make a new object tree.
  void registerTemplate(const std::string& name, std::function<GameObject*(Engine&)> build);
  bool hasTemplate(const std::string& name) const;
  GameObject* instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);

  // ---- finding (active objects only)
  // While a scene's objects are being activated (its creation callbacks), its
  // objects that are about to become active count as active already, wherever
  // they stand in the file.
  GameObject* find(const std::string& name) const;        // first active object of that name
  GameObject* findByPath(const std::string& path) const;  // "root/child/grandchild", inactive included
  GameObject* findWithTag(const std::string& tag) const;
  std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
  // Components on active objects, disabled ones included.
  template <class T> T* findObjectOfType() const;
  template <class T> std::vector<T*> findObjectsOfType() const;

  // ---- scenes
  void registerScene(SceneInfo scene);
  bool hasScene(int buildIndex) const;
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  // Loads take effect at the end of the frame, after the asking handler returned.
  void loadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  void reloadActiveScene() { loadScene(activeBuildIndex_); }
  void loadSceneAdditive(const std::string& name);
  // Loads at once, outside the frame loop (start-up and tests). Throws on a bad scene.
  void loadSceneNow(int buildIndex);
  int activeSceneBuildIndex() const { return activeBuildIndex_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  void unloadUnusedAssets() {}
  // Called after every completed load, for printing and tests.
  std::function<void(int buildIndex, const std::string& name)> onSceneLoaded;
  // Called when a load asked in the frame loop fails to build its scene (the
  // scene that was loaded stays), with the error; for the app and tests.
  std::function<void(int buildIndex, const std::string& error)> onSceneLoadFailed;
  // Called when code switches an object on or off with setActive, for printing.
  std::function<void(GameObject& o, bool active)> onSetActive;

  // ---- layers (of the engine that exists now)
  static int nameToLayer(const std::string& name);  // -1 when unknown
  static std::string layerToName(int layer);
  static void setLayerName(int layer, const std::string& name);

  // ---- the modules' state
  // This engine's instance of T (one module's state), made with T's defaults
  // on first use and destroyed with the engine, the last made first.
  template <class T> T& state();
  // The state of the engine that exists now; throws MissingReference when
  // there is none.
  template <class T> static T& currentState() { return get().state<T>(); }

  // ---- services
  // The component types this engine knows. It starts empty: the platform and
  // the game register their types into it, once per engine.
  Registry& registry() const { return *registry_; }
  Log& log() { return log_; }
  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> prefs);
  // True while the store's changes could not be written: they stay pending and
  // every frame's flush tries again. The log gets one error when the store
  // starts failing and one line when it saves again, not one per frame.
  bool prefsFailing() const { return !prefsError_.empty(); }
  // The error of the failing store, empty while it saves.
  const std::string& prefsError() const { return prefsError_; }
  // How many times the store started failing during the run.
  int prefsFailures() const { return prefsFailures_; }
  Random& random() { return random_; }
  void seed(std::uint32_t s) { random_.seed(s); }
  int randomRange(int minInclusive, int maxExclusive);     // min when the range is empty
  float randomRange(float minInclusive, float maxInclusive);

  Subsystem& addSubsystem(std::unique_ptr<Subsystem> s);
  template <class T> T* subsystem() const;

  // Flushes the store and stops: the frame loop's owner ends the run.
  void quit();
  bool quitRequested() const { return quitRequested_; }

  // Whether the finders see the object: active in the hierarchy, or about to
  // be while its scene is being activated; never once destroyed.
  bool findable(const GameObject& o) const;

  // ---- used by GameObject and Component
  void activeChanged(GameObject& o);
  void enabledChanged(Component& c);
  void componentAttached(GameObject& o, Component& c);

 private:
  struct Building;
  void activateTree(GameObject& o);
  void deactivateTree(GameObject& o, bool stopRoutines);
  void setLive(Component& c, bool live);
  void destroyNow(GameObject& o);
  void destroyComponentNow(Component& c);
  void unloadScenes(bool keepPersistent);
  void buildScene(const SceneInfo& scene, bool additive);
  void processLoads();
  void flushDestroyed();
  void compactLists();
  void flushPrefs();
  template <class F> void call(Component& c, const char* what, F&& f);
  template <class F> void forSubsystems(const char* what, F&& f);
  const SceneInfo* sceneByIndex(int i) const;
  const SceneInfo* sceneByName(const std::string& n) const;

  // First, so it outlives every component, delayed call and binding that
  // points at the types and methods it holds.
  std::unique_ptr<Registry> registry_;
  struct StateSlot {
    virtual ~StateSlot() = default;
    std::size_t id = 0;  // its place in states_
  };
  template <class T> struct StateOf final : StateSlot {
    T value{};
  };
  static std::size_t nextStateId();
  template <class T> static std::size_t stateId() {
    static const std::size_t id = nextStateId();  // one per type, the same for every engine
    return id;
  }
  // Before the objects, so that they go after them.
  std::vector<StateSlot*> states_;                     // by state id, null until made
  std::vector<std::unique_ptr<StateSlot>> stateOrder_;  // in the order made
  std::array<std::string, 32> layerNames_;

  Time time_;
  Log log_;
  Scheduler scheduler_{time_, log_};
  std::unique_ptr<Prefs> prefs_;
  std::string prefsError_;
  int prefsFailures_ = 0;
  Random random_{12345};
  Phase phase_ = Phase::Idle;

  std::vector<std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> order_;  // creation order = scene order
  std::vector<Component*> updateList_, lateList_, fixedList_, startQueue_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  bool listsDirty_ = false;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  std::vector<SceneInfo> scenes_;
  struct LoadRequest {
    int buildIndex;
    std::string additiveName;  // non-empty for an additive load
    std::shared_ptr<AsyncLoad> async;
  };
  std::vector<LoadRequest> loads_;
  int activeBuildIndex_ = -1;
  std::string activeSceneName_;
  int nextSceneId_ = 1;  // scene id 0 holds persistent objects
  int activeSceneId_ = -1;
  int buildingSceneId_ = -1;
  int building_ = 0;  // > 0 while a scene is being built: creation callbacks wait
  int activatingSceneId_ = -1;  // the scene whose objects are being activated
  std::vector<GameObject*> builtRoots_;

  std::vector<std::pair<std::string, std::function<GameObject*(Engine&)>>> templates_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  bool quitRequested_ = false;
};

template <class T>
T* Engine::findObjectOfType() const {
  for (GameObject* o : order_)
    if (findable(*o))
      if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  std::vector<T*> out;
  for (GameObject* o : order_)
    if (findable(*o))
      for (T* t : o->getComponents<T>()) out.push_back(t);
  return out;
}

template <class T>
T& Engine::state() {
  const std::size_t id = stateId<T>();
  if (id >= states_.size()) states_.resize(id + 1, nullptr);
  if (!states_[id]) {
    stateOrder_.push_back(std::make_unique<StateOf<T>>());
    stateOrder_.back()->id = id;
    states_[id] = stateOrder_.back().get();
  }
  return static_cast<StateOf<T>*>(states_[id])->value;
}

template <class T>
T* Engine::subsystem() const {
  for (const auto& s : subsystems_)
    if (T* t = dynamic_cast<T*>(s.get())) return t;
  return nullptr;
}

}  // namespace engine
