/*
 * Runs the frame loop and everything that creates, activates, finds and destroys game objects,
 * including scene loads and template copies. Construction and activation are separate steps: while
 * building_ is above zero, new objects only collect, and activeChanged later walks the finished
 * tree to run the creation callbacks. Destruction is also staged: requests queue up,
 * flushDestroyed runs the callbacks and marks things dead, and compactLists drops the pointers and
 * frees the memory. The per-frame lists hold raw component pointers, filtered by the live_ and
 * started_ flags. Component callbacks go through call, which logs a standard exception and lets
 * the frame go on.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>

#include "engine/prefs/Prefs.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Shared by all engines in the process, so a type keeps one id, and one index into states_,
// however many engines come and go. Atomic because two types may ask for their first id on
// different threads.
std::atomic<std::size_t> g_stateIds{0};
}  // namespace

// Six of the 32 layer slots are given here, slot 3 among them as an empty string; the rest start
// empty too.
Engine::Engine()
    : registry_(std::make_unique<Registry>()),
      layerNames_{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"},
      prefs_(std::make_unique<Prefs>()) {
  // Throwing here leaves g_current on the existing engine, and the destructor of this half-made
  // one does not run, so it cannot clear that pointer.
  if (g_current) throw std::logic_error("an engine exists already");
  g_current = this;
}

std::size_t Engine::nextStateId() { return g_stateIds++; }

Engine::~Engine() {
  // An exception leaving a destructor would end the process, so failures up to the flush are
  // logged instead.
  try {
    // False takes persistent objects down too. Their destroy callbacks can still write
    // preferences, so the flush has to come after this.
    unloadScenes(false);
    compactLists();
    prefs_->flush();
  } catch (const std::exception& e) {
    log_.error(std::string("shutdown: ") + e.what());
  }
  scheduler_.sweep();
  // The modules' state goes while this is still the current engine: what it
  // holds may reach back to the engine when it is destroyed. Each leaves the
  // table before it goes, so a state reached from another's destructor after
  // it went is made again (and goes in turn), never read after it is freed.
  while (!stateOrder_.empty()) {
    std::unique_ptr<StateSlot> last = std::move(stateOrder_.back());
    stateOrder_.pop_back();
    states_[last->id] = nullptr;
    last.reset();
  }
  states_.clear();
  // Members are destroyed after this body, so from here on get() throws MissingReference for
  // whatever their destructors call.
  g_current = nullptr;
}

Engine& Engine::get() {
  if (!g_current) throw MissingReference("no engine");
  return *g_current;
}
bool Engine::exists() { return g_current != nullptr; }

// ---------------------------------------------------------------------------
// The frame loop. The order is written at the top of Engine.h.

template <class F>
void Engine::call(Component& c, const char* what, F&& f) {
  // Handles only what derives from std::exception; any other thrown type passes through to the
  // caller.
  try {
    f();
  } catch (const std::exception& e) {
    log_.error(c.typeName() + "." + what + " on '" + c.gameObject().path() + "' failed: " + e.what());
  }
}

// The size is read again on each turn, so a subsystem added during the pass is reached in it. One
// that fails does not keep the later ones from running.
template <class F>
void Engine::forSubsystems(const char* what, F&& f) {
  for (size_t i = 0; i < subsystems_.size(); ++i) {
    try {
      f(*subsystems_[i]);
    } catch (const std::exception& e) {
      log_.error(std::string("subsystem ") + what + " failed: " + e.what());
    }
  }
}

void Engine::frame(Micros realFrameTime) {
  phase_ = Phase::Clock;
  const int steps = time_.advance(realFrameTime);

  phase_ = Phase::BeginFrame;
  forSubsystems("beginFrame", [](Subsystem& s) { s.beginFrame(); });

  phase_ = Phase::Fixed;
  for (int i = 0; i < steps; ++i) {
    time_.setInFixedStep(true);
    // The count is taken at the start of each step, so a component attached during the pass waits
    // for the next one. Indexing is needed because attaching may move the list's storage.
    for (size_t k = 0, n = fixedList_.size(); k < n; ++k) {
      Component* c = fixedList_[k];
      // started_ is set in the Start phase, which comes after this one. A component made in frame
      // 1 can therefore get start and update in frame 1, but its first fixedUpdate in frame 2 at
      // the earliest.
      if (c->live_ && c->started_) call(*c, "fixedUpdate", [c] { c->fixedUpdate(); });
    }
    forSubsystems("fixedStep", [](Subsystem& s) { s.fixedStep(); });
    time_.setInFixedStep(false);
  }

  phase_ = Phase::Start;
  // The size is not cached here, unlike in the other passes: components that a start callback
  // enables are appended and must start in this same pass.
  for (size_t k = 0; k < startQueue_.size(); ++k) {
    Component* c = startQueue_[k];
    // Cleared before the checks, so a component skipped because it is off now can be queued again
    // by setLive when it is next enabled.
    c->startQueued_ = false;
    if (c->dead_ || c->started_ || !c->live_) continue;
    // Set before the call: a start that throws is not run again, and one that switches its
    // component off and on does not queue it a second time.
    c->started_ = true;
    call(*c, "start", [c] { c->start(); });
  }
  startQueue_.clear();

  phase_ = Phase::Update;
  // Destroyed components stay in the list until compactLists; their live_ flag is false, which is
  // what skips them here.
  for (size_t k = 0, n = updateList_.size(); k < n; ++k) {
    Component* c = updateList_[k];
    if (c->live_ && c->started_) call(*c, "update", [c] { c->update(); });
  }

  phase_ = Phase::Due;
  scheduler_.runDue();

  phase_ = Phase::Late;
  for (size_t k = 0, n = lateList_.size(); k < n; ++k) {
    Component* c = lateList_[k];
    if (c->live_ && c->started_) call(*c, "lateUpdate", [c] { c->lateUpdate(); });
  }

  phase_ = Phase::End;
  // Runs before the loads, so objects already asked to go get their destroy callbacks while the
  // old scene is still the active one.
  flushDestroyed();
  processLoads();
  flushDestroyed();  // what a new scene's creation callbacks destroyed
  compactLists();
  forSubsystems("endFrame", [](Subsystem& s) { s.endFrame(); });
  flushPrefs();

  phase_ = Phase::Render;
  forSubsystems("render", [](Subsystem& s) { s.render(); });
  phase_ = Phase::Idle;
}

// The quit flag is tested between frames, so a quit during the first of three frames lets that
// frame finish and drops the other two.
void Engine::runFrames(int n, Micros realFrameTime) {
  for (int i = 0; i < n && !quitRequested_; ++i) frame(realFrameTime);
}

// Counts real time as the clock advances it, not wall time. One second at the default 16667 us
// takes 60 frames, since 59 reach only 983353 us.
void Engine::runSeconds(double seconds, Micros realFrameTime) {
  const Micros end = time_.realNow() + toMicros(seconds);
  while (time_.realNow() < end && !quitRequested_) frame(realFrameTime);
}

void Engine::quit() {
  quitRequested_ = true;
  flushPrefs();
}

// prefsError_ doubles as the "failing" flag. Two failed flushes followed by a good one give one
// error line, one added failure and one "saved again" line.
void Engine::flushPrefs() {
  try {
    prefs_->flush();
    if (!prefsError_.empty()) {
      prefsError_.clear();
      log_.info("preferences saved again");
    }
  } catch (const std::exception& e) {
    if (prefsError_.empty()) {
      ++prefsFailures_;
      log_.error(std::string("cannot save the game: ") + e.what());
    }
    prefsError_ = e.what();
    // An exception with an empty message would otherwise look like a store that saves, and the
    // error would be logged again every frame.
    if (prefsError_.empty()) prefsError_ = "unknown error";
  }
}

// ---------------------------------------------------------------------------
// Objects and their lifecycle.

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
  owned_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, name)));
  GameObject* o = owned_.back().get();
  order_.push_back(o);
  // A build in progress wins over the parent: an object placed under a persistent parent still
  // belongs to the scene being built. buildScene finds its activation roots by this id.
  o->sceneId_ = building_ > 0 ? buildingSceneId_ : parent ? parent->sceneId_ : activeSceneId_;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  // During a build the flag is left alone; the activeChanged call after the build sets it and runs
  // the callbacks.
  if (building_ == 0 || o->sceneId_ != buildingSceneId_)
    o->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  return o;
}

Component* Engine::addComponent(GameObject& o, const std::string& typeName) {
  const TypeInfo* t = registry_->find(typeName);
  if (!t) throw std::invalid_argument("unknown component type '" + typeName + "'");
  return addComponent(o, *t);
}

Component* Engine::addComponent(GameObject& o, const TypeInfo& t) {
  if (!t.create) throw std::invalid_argument("component type '" + t.name + "' cannot be created");
  return o.attach(t.create(), &t, t.callbacks);
}

// The component joins its lists even when its object is inactive, in the order components are
// attached; live_ decides later whether it is called. When this returns early, activateTree runs
// awake at activation.
void Engine::componentAttached(GameObject& o, Component& c) {
  if (c.callbacks_ & kUpdate) updateList_.push_back(&c);
  if (c.callbacks_ & kLateUpdate) lateList_.push_back(&c);
  if (c.callbacks_ & kFixedUpdate) fixedList_.push_back(&c);
  if (building_ > 0 && o.sceneId_ == buildingSceneId_) return;
  if (!o.activeInHierarchy_) return;
  // Set before the call, so an activation pass triggered from inside awake does not run awake
  // twice.
  c.awoken_ = true;
  call(c, "awake", [&c] { c.awake(); });
  // Every condition is read again because awake may have disabled or destroyed the component,
  // switched its object off, or already made it live by toggling it.
  if (c.enabled_ && !c.dead_ && o.activeInHierarchy_ && !c.live_) setLive(c, true);
}

void Engine::setLive(Component& c, bool live) {
  // Changed before the callback, so a nested toggle sees the new state: an onEnable that disables
  // its own component goes straight on to onDisable.
  c.live_ = live;
  if (live) {
    // startQueued_ keeps a component that is switched off and on before the Start phase from being
    // queued twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
    call(c, "onEnable", [&c] { c.onEnable(); });
  } else {
    call(c, "onDisable", [&c] { c.onDisable(); });
  }
}

// Brings activeInHierarchy_ into line with the object's own switch and its parent's state.
// Switching a child on under an inactive parent changes nothing: both the wanted and the current
// value are false.
void Engine::activeChanged(GameObject& o) {
  if (o.destroyed()) return;
  if (building_ > 0 && o.sceneId_ == buildingSceneId_) return;
  const bool parentActive = !o.parent_ || o.parent_->activeInHierarchy_;
  const bool shouldBe = o.activeSelf_ && parentActive;
  if (shouldBe && !o.activeInHierarchy_) activateTree(o);
  else if (!shouldBe && o.activeInHierarchy_) deactivateTree(o, true);
}

void Engine::enabledChanged(Component& c) {
  if (c.dead_) return;
  GameObject& o = *c.object_;
  if (building_ > 0 && o.sceneId_ == buildingSceneId_) return;
  // A component that has not had awake yet is left to activateTree, which keeps awake ahead of
  // onEnable.
  if (c.enabled_ && o.activeInHierarchy_ && c.awoken_ && !c.live_) setLive(c, true);
  else if (!c.enabled_ && c.live_) setLive(c, false);
}

namespace {
// Walks a tree depth first with a stack of its own: a scene may nest objects
// deeper than the thread's stack would take calls. `visit(o)` runs on each
// object and says whether to go into its children; those are taken as they
// stand once it has run, as a call per child would, and `enter(parent, kid)`
// says which of them to visit.
template <class Visit, class Enter>
void walkTree(GameObject& root, Visit visit, Enter enter) {
  struct Level {
    GameObject* o;
    // A copy, so callbacks may add, remove or move children without disturbing the walk.
    std::vector<GameObject*> kids;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  // Here o is the object to visit on this turn, or null to carry on with the top level. For a root
  // with children A and B, where B has child C, the visits run root, A, B, C.
  for (GameObject* o = &root;;) {
    if (o && visit(*o)) stack.push_back({o, o->children()});
    o = nullptr;
    if (stack.empty()) return;
    // Fetched again on each turn, since pushing a level may move the others.
    Level& l = stack.back();
    if (l.next == l.kids.size()) {
      stack.pop_back();
      continue;
    }
    GameObject* k = l.kids[l.next++];
    if (!k->destroyed() && enter(*l.o, *k)) o = k;
  }
}
}  // namespace

void Engine::activateTree(GameObject& root) {
  walkTree(
      root,
      [this](GameObject& o) {
        // Set before any callback, so awake sees its object as active and a component added from
        // awake is woken at once by componentAttached.
        o.activeInHierarchy_ = true;
        bool on = true;
        // Each component gets awake and then onEnable before the next one is touched. Components
        // added meanwhile are reached too, but awoken_ and live_ keep them from being called
        // twice.
        for (size_t i = 0; i < o.components_.size() && on; ++i) {
          Component& c = *o.components_[i];
          if (c.dead_) continue;
          if (!c.awoken_) {
            c.awoken_ = true;
            call(c, "awake", [&c] { c.awake(); });
          }
          on = o.activeInHierarchy_;  // a creation callback may switch it off again
          if (on && c.enabled_ && !c.dead_ && !c.live_) setLive(c, true);
          on = on && o.activeInHierarchy_;
        }
        // False keeps the walk out of the children when a callback has switched this object off.
        return on;
      },
      [](GameObject& parent, GameObject& k) {
        // Checked just before each child is entered: an earlier sibling's callback may have moved
        // this child, activated it already, or switched the parent off.
        return k.parent_ == &parent && k.activeSelf_ && !k.activeInHierarchy_ && parent.activeInHierarchy_;
      });
}

void Engine::deactivateTree(GameObject& root, bool stopRoutines) {
  walkTree(
      root,
      [this, stopRoutines](GameObject& o) {
        // Dropped before the callbacks, so onDisable already sees its object as inactive.
        o.activeInHierarchy_ = false;
        for (size_t i = 0; i < o.components_.size(); ++i) {
          Component& c = *o.components_[i];
          if (c.dead_) continue;
          if (c.live_) setLive(c, false);
          if (stopRoutines) scheduler_.stopAll(c);
        }
        return true;
      },
      [](GameObject&, GameObject& k) { return k.activeInHierarchy_; });
}

void Engine::destroy(GameObject* o, float seconds) {
  if (!o || o->destroyed()) return;
  if (seconds > 0) {
    // The object may be destroyed some other way during the delay, so the call keeps a handle and
    // not a pointer. destroyRequested_ is not set yet, and an undelayed destroy in the meantime
    // still works.
    Handle<GameObject> h(o);
    scheduler_.after(toMicros(seconds), o->life(), [this, h] {
      if (GameObject* p = h.get()) destroy(p);
    });
    return;
  }
  if (o->destroyRequested_) return;
  o->destroyRequested_ = true;
  destroyQueue_.push_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || c->dead_ || c->destroyRequested_) return;
  c->destroyRequested_ = true;
  componentDestroyQueue_.push_back(c);
}

// Callbacks run in two passes over the subtree: every onDisable first, then every onDestroy. The
// memory stays until compactLists.
void Engine::destroyNow(GameObject& o) {
  if (o.destroyed()) return;
  if (o.activeInHierarchy_) deactivateTree(o, true);
  // Creation order within the subtree: the object, then its descendants.
  std::vector<GameObject*> subtree{&o};
  // Appends while it walks, hence the index. A root with children A and B, where A has child C,
  // gives root, A, B, C.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (GameObject* k : subtree[i]->children_) subtree.push_back(k);
  for (GameObject* n : subtree)
    for (size_t i = 0; i < n->components_.size(); ++i) {
      Component& c = *n->components_[i];
      if (c.dead_) continue;
      // A component whose object was never active has had no awake, and gets no onDestroy either.
      if (c.awoken_) call(c, "onDestroy", [&c] { c.onDestroy(); });
      c.dead_ = true;
      c.live_ = false;
      scheduler_.stopAll(c);
      c.markDestroyed();
    }
  if (o.parent_ && !o.parent_->destroyed()) {
    auto& sib = o.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
  }
  o.parent_ = nullptr;
  // Objects are marked only after the last onDestroy of the subtree, so none of those callbacks
  // finds a relative already marked by this call.
  for (GameObject* n : subtree) n->markDestroyed();
  listsDirty_ = true;
}

void Engine::destroyComponentNow(Component& c) {
  if (c.dead_) return;
  if (c.live_) setLive(c, false);
  if (c.awoken_) call(c, "onDestroy", [&c] { c.onDestroy(); });
  c.dead_ = true;
  c.live_ = false;
  scheduler_.stopAll(c);
  c.markDestroyed();
  listsDirty_ = true;
}

void Engine::flushDestroyed() {
  // Destroy callbacks may ask for more destruction, so this repeats until both queues stay empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    // Swapped out first, so requests made by the callbacks go into a fresh queue and not into the
    // vector being walked.
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps)
      if (!c->dead_) destroyComponentNow(*c);
    std::vector<GameObject*> objs;
    objs.swap(destroyQueue_);
    // An object whose ancestor came earlier in the queue is already destroyed; destroyNow then
    // returns at once.
    for (GameObject* o : objs) destroyNow(*o);
  }
}

void Engine::compactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  auto deadComp = [](Component* c) { return c->dead_; };
  for (auto* list : {&updateList_, &lateList_, &fixedList_, &startQueue_})
    list->erase(std::remove_if(list->begin(), list->end(), deadComp), list->end());
  order_.erase(std::remove_if(order_.begin(), order_.end(), [](GameObject* o) { return o->destroyed(); }),
               order_.end());
  // Moving a unique_ptr out leaves null behind, which the erase calls below remove. A destroyed
  // object takes its components along; a surviving one gives up only its dead ones.
  for (auto& up : owned_) {
    if (up->destroyed()) {
      graveyard_.push_back(std::move(up));
    } else {
      auto& cs = up->components_;
      for (auto& c : cs)
        if (c->dead_) componentGraveyard_.push_back(std::move(c));
      cs.erase(std::remove(cs.begin(), cs.end(), nullptr), cs.end());
    }
  }
  owned_.erase(std::remove(owned_.begin(), owned_.end(), nullptr), owned_.end());
  scheduler_.sweep();  // routines of the destroyed are stopped; free their frames first
  componentGraveyard_.clear();
  graveyard_.clear();
}

void Engine::dontDestroyOnLoad(GameObject* o) {
  if (!o || o->destroyed()) return;
  // Detached first, because destroying the old parent would take this object with it.
  if (o->parent_) o->setParent(nullptr);
  std::vector<GameObject*> subtree{o};
  for (size_t i = 0; i < subtree.size(); ++i) {
    // Scene id 0 is what buildScene spares when it clears the old scenes.
    subtree[i]->sceneId_ = 0;
    for (GameObject* k : subtree[i]->children_) subtree.push_back(k);
  }
}

void Engine::registerTemplate(const std::string& name, std::function<GameObject*(Engine&)> build) {
  for (auto& [n, b] : templates_)
    if (n == name) {
      b = std::move(build);
      return;
    }
  templates_.emplace_back(name, std::move(build));
}

bool Engine::hasTemplate(const std::string& name) const {
  return std::any_of(templates_.begin(), templates_.end(), [&](const auto& t) { return t.first == name; });
}

// The builder runs under a temporary scene id, which holds back creation callbacks and marks what
// it made. The tree is then checked, given its real scene, parented, placed and activated, in that
// order.
GameObject* Engine::instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
  auto it = std::find_if(templates_.begin(), templates_.end(), [&](const auto& t) { return t.first == templateName; });
  if (it == templates_.end()) throw std::invalid_argument("no template named '" + templateName + "'");
  const int saved = buildingSceneId_;
  const int tempScene = nextSceneId_++;
  buildingSceneId_ = tempScene;
  ++building_;
  const size_t first = order_.size();
  GameObject* root = nullptr;
  try {
    root = it->second(*this);
  } catch (...) {
    // The building state is restored before the cleanup, so the outer state is back when the
    // half-made objects are destroyed.
    --building_;
    buildingSceneId_ = saved;
    for (size_t i = first; i < order_.size(); ++i)
      if (order_[i]->sceneId_ == tempScene && !order_[i]->parent_) destroyNow(*order_[i]);
    compactLists();
    throw;
  }
  --building_;
  buildingSceneId_ = saved;
  // A template has one root: anything else it made is taken down with a clear error.
  std::vector<GameObject*> roots;
  for (size_t i = first; i < order_.size(); ++i)
    if (order_[i]->sceneId_ == tempScene && (!order_[i]->parent_ || order_[i]->parent_->sceneId_ != tempScene))
      roots.push_back(order_[i]);
  if (!root || roots.size() != 1 || roots[0] != root) {
    for (GameObject* r : roots) destroyNow(*r);
    compactLists();
    throw std::invalid_argument("template '" + templateName + "' must make exactly one root object");
  }
  // building_ has been lowered again by now, so a value above zero means this call runs inside
  // another scene's or template's builder.
  const int scene = parent ? parent->sceneId_ : (building_ > 0 ? buildingSceneId_ : activeSceneId_);
  for (size_t i = first; i < order_.size(); ++i)
    if (order_[i]->sceneId_ == tempScene) order_[i]->sceneId_ = scene;
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(root);
  }
  root->transform().setPosition(position);
  root->transform().setRotation(rotation);
  // Comes after the placement, so awake sees the final position and rotation. Inside an outer
  // build this returns without effect, and the outer activation reaches the object later.
  activeChanged(*root);
  return root;
}

// ---------------------------------------------------------------------------
// Finding.

bool Engine::findable(const GameObject& o) const {
  if (o.destroyed()) return false;
  if (o.activeInHierarchy_) return true;
  // The id is -1 except while buildScene activates a scene, so otherwise an inactive object is not
  // findable.
  if (activatingSceneId_ < 0 || o.sceneId_ != activatingSceneId_) return false;
  // Not reached by the activation pass yet: it will be active when every
  // ancestor of its scene is active by itself and the first ancestor of another
  // scene (a persistent parent) is active.
  for (const GameObject* p = &o; p; p = p->parent_) {
    if (p->sceneId_ != activatingSceneId_) return p->activeInHierarchy_;
    if (!p->activeSelf_) return false;
  }
  return true;
}

GameObject* Engine::find(const std::string& name) const {
  for (GameObject* o : order_)
    if (findable(*o) && o->name_ == name) return o;
  return nullptr;
}

GameObject* Engine::findByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string root = path.substr(0, slash);
  for (GameObject* o : order_) {
    if (o->parent_ || o->destroyed() || o->name_ != root) continue;
    if (slash == std::string::npos) return o;
    // When several roots share the name, the next one is tried if this one lacks the child. For
    // "Menu/Panel/Title", the root is "Menu" and findChild gets "Panel/Title".
    if (GameObject* c = o->findChild(path.substr(slash + 1))) return c;
  }
  return nullptr;
}

GameObject* Engine::findWithTag(const std::string& tag) const {
  for (GameObject* o : order_)
    if (findable(*o) && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : order_)
    if (findable(*o) && o->tag_ == tag) out.push_back(o);
  return out;
}

// ---------------------------------------------------------------------------
// Scenes.

void Engine::registerScene(SceneInfo scene) {
  // A scene registered again under the same build index replaces the earlier one and keeps its
  // place.
  for (auto& s : scenes_)
    if (s.buildIndex == scene.buildIndex) {
      s = std::move(scene);
      return;
    }
  scenes_.push_back(std::move(scene));
}

const SceneInfo* Engine::sceneByIndex(int i) const {
  for (const auto& s : scenes_)
    if (s.buildIndex == i) return &s;
  return nullptr;
}

const SceneInfo* Engine::sceneByName(const std::string& n) const {
  for (const auto& s : scenes_)
    if (s.name == n) return &s;
  return nullptr;
}

bool Engine::hasScene(int buildIndex) const { return sceneByIndex(buildIndex) != nullptr; }

void Engine::loadScene(int buildIndex) {
  if (!sceneByIndex(buildIndex)) {
    log_.error("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  loads_.push_back({buildIndex, "", nullptr});
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  if (!sceneByIndex(buildIndex)) {
    log_.error("no scene with build index " + std::to_string(buildIndex));
    // The caller gets a failed operation, not null, so code that polls it needs no extra check.
    op->failed = true;
    return op;
  }
  loads_.push_back({buildIndex, "", op});
  return op;
}

void Engine::loadSceneAdditive(const std::string& name) {
  if (!sceneByName(name)) {
    log_.error("no scene named '" + name + "'");
    return;
  }
  loads_.push_back({-1, name, nullptr});
}

void Engine::loadSceneNow(int buildIndex) {
  const SceneInfo* s = sceneByIndex(buildIndex);
  if (!s) throw std::invalid_argument("no scene with build index " + std::to_string(buildIndex));
  buildScene(*s, false);
}

void Engine::processLoads() {
  std::vector<LoadRequest> requests;
  // Loads asked for by the new scene's callbacks land in the emptied queue and wait for the next
  // frame.
  requests.swap(loads_);
  for (LoadRequest& r : requests) {
    // An asynchronous load takes two passes: the first lifts progress from 0 to 0.9 and queues the
    // request again, the next frame's builds the scene and sets it to 1.
    if (r.async && r.async->progress < 0.9f) {  // one frame of visible progress first
      r.async->progress = 0.9f;
      loads_.push_back(std::move(r));
      continue;
    }
    const SceneInfo* s = r.additiveName.empty() ? sceneByIndex(r.buildIndex) : sceneByName(r.additiveName);
    try {
      buildScene(*s, !r.additiveName.empty());
      if (r.async) {
        r.async->progress = 1.0f;
        r.async->isDone = true;
      }
    } catch (const std::exception& e) {
      log_.error(std::string("scene load failed: ") + e.what());
      if (r.async) r.async->failed = true;
      if (onSceneLoadFailed) onSceneLoadFailed(r.additiveName.empty() ? r.buildIndex : -1, e.what());
    }
  }
}

void Engine::unloadScenes(bool keepPersistent) {
  // Collected before anything is destroyed, since destroy callbacks may create objects and so
  // change order_.
  std::vector<GameObject*> roots;
  for (GameObject* o : order_)
    if (!o->parent_ && !o->destroyed() && (!keepPersistent || o->sceneId_ != 0)) roots.push_back(o);
  for (GameObject* o : roots) destroyNow(*o);
  flushDestroyed();  // what their destroy callbacks asked for
}

// Builds the new scene while the old one still stands, so a builder that throws leaves the old
// scene untouched. Only after a successful build do the old objects go and the new ones get their
// creation callbacks.
void Engine::buildScene(const SceneInfo& scene, bool additive) {
  const int id = nextSceneId_++;
  const int saved = buildingSceneId_;
  buildingSceneId_ = id;
  ++building_;
  const size_t first = order_.size();
  try {
    scene.build(*this);
  } catch (...) {
    --building_;
    buildingSceneId_ = saved;
    for (size_t i = first; i < order_.size(); ++i)
      if (order_[i]->sceneId_ == id && !order_[i]->parent_) destroyNow(*order_[i]);
    compactLists();
    throw;
  }
  --building_;
  buildingSceneId_ = saved;
  // Activation starts at the scene's roots and at its objects placed under an
  // object of another scene (a persistent one, say).
  std::vector<Handle<GameObject>> roots;
  // Handles, because destroying the old scene or activating an earlier root may run code that
  // destroys a later root.
  for (size_t i = first; i < order_.size(); ++i) {
    GameObject* o = order_[i];
    if (o->sceneId_ == id && (!o->parent_ || o->parent_->sceneId_ != id)) roots.emplace_back(o);
  }

  if (!additive) {
    // The objects of the old scenes go first, then the new scene is created.
    std::vector<GameObject*> old;
    for (GameObject* o : order_)
      if (!o->parent_ && !o->destroyed() && o->sceneId_ != 0 && o->sceneId_ != id) old.push_back(o);
    for (GameObject* o : old) destroyNow(*o);
    flushDestroyed();
    compactLists();
    // Set before activation, so objects created by the new scene's awake callbacks join this
    // scene.
    activeSceneId_ = id;
    activeBuildIndex_ = scene.buildIndex;
    activeSceneName_ = scene.name;
  }
  struct Activating {
    int& id;
    int saved;
    // Restores the previous id on every way out, which also keeps a load nested inside an
    // activation from losing the outer one.
    ~Activating() { id = saved; }
  } activating{activatingSceneId_, activatingSceneId_};
  activatingSceneId_ = id;
  for (auto& h : roots)
    if (GameObject* r = h.get()) activeChanged(*r);
  prefs_->checkpointSoon();  // what the scene before saved goes into the store itself
  log_.info("scene loaded: " + std::to_string(scene.buildIndex) + " " + scene.name);
  forSubsystems("sceneLoaded", [&](Subsystem& s) { s.sceneLoaded(scene.buildIndex); });
  if (onSceneLoaded) onSceneLoaded(scene.buildIndex, scene.name);
}

// ---------------------------------------------------------------------------
// Layers, services.

int Engine::nameToLayer(const std::string& name) {
  // Unnamed slots hold empty strings, so without this an empty name would match the first of them.
  if (name.empty()) return -1;
  const auto& n = get().layerNames_;
  for (int i = 0; i < 32; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Engine::layerToName(int layer) {
  return layer >= 0 && layer < 32 ? get().layerNames_[static_cast<size_t>(layer)] : std::string();
}

void Engine::setLayerName(int layer, const std::string& name) {
  // Throws on a bad index, where layerToName returns an empty string.
  if (layer < 0 || layer >= 32) throw std::out_of_range("layer " + std::to_string(layer));
  get().layerNames_[static_cast<size_t>(layer)] = name;
}

void Engine::setPrefs(std::unique_ptr<Prefs> prefs) {
  prefs_ = std::move(prefs);
  // The old store's error says nothing about the new one. prefsFailures_ is kept, as it counts
  // over the whole run.
  prefsError_.clear();
}

int Engine::randomRange(int minInclusive, int maxExclusive) { return random_.range(minInclusive, maxExclusive); }

float Engine::randomRange(float minInclusive, float maxInclusive) { return random_.range(minInclusive, maxInclusive); }

// Subsystems are called in the order they were added. The returned reference stays good as the
// list grows, because the list holds pointers.
Subsystem& Engine::addSubsystem(std::unique_ptr<Subsystem> s) {
  subsystems_.push_back(std::move(s));
  return *subsystems_.back();
}

}  // namespace engine
