/*
 * Edits the scene tree and the state of single objects, then tells the engine. A parent link has
 * two sides, the parent's child list and the child's parent pointer; setParent changes both, and
 * the path, ancestor and child walks rely on them agreeing. State is written before the engine is
 * notified, so it sees the new values.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

GameObject::GameObject(Engine& e, std::string name) : engine_(&e), name_(std::move(name)) {}

GameObject::~GameObject() = default;

const TypeInfo* typeInfoFor(const Engine& e, const std::type_info& t) { return e.registry().find(t); }

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed()) return;
  activeSelf_ = on;
  engine_->activeChanged(*this);
  if (engine_->onSetActive) engine_->onSetActive(*this, on);
}

GameObject* GameObject::child(long long index) const { return at(children_, index); }

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("an object cannot become its own descendant");
  // Read before the links change, since the world pose depends on the parent. The cycle check
  // comes earlier still, so a refused call leaves the tree as it was.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  transform_.parentChanged();
  engine_->activeChanged(*this);
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

// Takes the first live child of each name and never backtracks: with two children "a" where only
// the second holds "b", "a/b" gives null.
GameObject* GameObject::findChild(const std::string& relativePath) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (cur && start <= relativePath.size()) {
    size_t slash = relativePath.find('/', start);
    std::string part = relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (GameObject* c : cur->children_)
      if (!c->destroyed() && c->name_ == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

Component* GameObject::attach(std::unique_ptr<Component> c, const TypeInfo* type, unsigned callbacks) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->type_ = type;
  raw->callbacks_ = callbacks;
  components_.push_back(std::move(c));
  // Comes last so that the engine finds the component owned and its object, type and callbacks
  // filled in.
  engine_->componentAttached(*this, *raw);
  return raw;
}

}  // namespace engine
