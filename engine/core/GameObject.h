/*
 * Holds a tree node that owns its components but only points at its parent, children and engine.
 * Construction is private and left to Engine, a friend. Adding a component builds it, looks up its
 * registered type and hands both to attach, which links them to the object. The lookup templates
 * search by dynamic_cast, so asking for a base class finds derived components, and they skip dead
 * ones; the parent and children variants repeat that search along the tree.
 */
#pragma once
// GameObjects: named, tagged, layered nodes of a scene tree that carry a
// transform and components.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Setting the state it already has does nothing.
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(long long index) const;  // throws IndexOutOfRange
  // Re-parents, keeping the world position and rotation unless told otherwise.
  void setParent(GameObject* parent, bool keepWorld = true);
  // True for the object itself and every descendant of `ancestor`.
  bool isChildOf(const GameObject* ancestor) const;
  // The path from the root, names joined by '/'.
  std::string path() const;
  // A descendant by relative path of names ("a/b/c"), or null.
  GameObject* findChild(const std::string& relativePath) const;

  template <class T, class... Args> T* addComponent(Args&&... args);
  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  int sceneId() const { return sceneId_; }
  Engine& engine() const { return *engine_; }
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class Engine;
  GameObject(Engine& e, std::string name);
  Component* attach(std::unique_ptr<Component> c, const TypeInfo* type, unsigned callbacks);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true when the engine activates it
  bool destroyRequested_ = false;
  int sceneId_ = 0;
  // Built with a reference to this object, which stays valid because Object forbids copying and so
  // the object never changes its address.
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  // Not owned. setParent appends here, so a re-parented child goes last.
  std::vector<GameObject*> children_;
  // Declared last and so destroyed first: component destructors run while the name, transform and
  // links still exist.
  std::vector<std::unique_ptr<Component>> components_;
};

// The type registered for `t` in the object's engine, null when none is.
const TypeInfo* typeInfoFor(const Engine& e, const std::type_info& t);

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  // The constructor of T finishes before attach sets object_, so it cannot reach its GameObject
  // that way yet. The type is looked up by the exact T and is null when T is not registered; the
  // component is attached all the same.
  return static_cast<T*>(attach(std::make_unique<T>(std::forward<Args>(args)...), typeInfoFor(*engine_, typeid(T)),
                                callbackMaskOf<T>()));
}

template <class T>
T* GameObject::getComponent() const {
  for (const auto& c : components_)
    if (!c->dead_)
      if (T* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->dead_)
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  // Starts at the object itself, so its own component wins over one on an ancestor; inactive
  // objects are searched too.
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  // An inactive object ends the search for its whole branch, so its children are not visited.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (GameObject* c : children_)
    if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  // Own components come first, then each child's branch in child order. getComponentInChildren
  // searches in the same order, so its result is the first item here.
  for (T* t : getComponents<T>()) out.push_back(t);
  for (GameObject* c : children_)
    for (T* t : c->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

// Defined here because the bodies need GameObject to be complete. object_ is set by attach, so
// call these only on an attached component.
template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T> T* Component::getComponentInParent() const { return object_->getComponentInParent<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const {
  return object_->getComponentInChildren<T>(inc);
}

}  // namespace engine
