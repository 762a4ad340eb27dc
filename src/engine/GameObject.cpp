/*
 * Maintains the object tree and brings component hooks in line with it. A parent's child list or
 * the scene's root list owns each placed object, while parent_ is a plain back pointer, so moves
 * must update the list, parent_ and scene_ together. Changes of activity or place go through
 * refreshActivation() down to refreshComponent(), which decides what hooks are due. Destruction
 * here only marks objects and stops their routines and timers; the scene removes them later.
 */
#include "engine/GameObject.hpp"

#include <algorithm>

#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"

namespace peelora {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// One inactive or destroyed ancestor is enough to make the whole subtree inactive, whatever the
// objects' own flags say.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->active_ || o->destroyed_) {
      return false;
    }
  }
  return true;
}

void GameObject::setActive(bool active) {
  if (active_ == active) {
    return;
  }
  active_ = active;
  scene_->noteTreeChanged();
  refreshActivation();
}

GameObject& GameObject::createChild(std::string name) {
  auto child = std::make_shared<GameObject>(*scene_, std::move(name));
  child->parent_ = this;
  children_.push_back(child);
  scene_->noteTreeChanged();
  return *child;
}

void GameObject::setParent(GameObject* parent) {
  if (parent == parent_) {
    return;
  }
  // Checked before detaching, so a refused move leaves the tree as it was. The walk begins at the
  // new parent itself, which also refuses making an object its own parent.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::error("Cannot move \"" + name_ + "\" under its own descendant");
      return;
    }
  }
  // Holds the object alive while no list owns it. parent_ must still be the old one here, since
  // detach() uses it to choose the list.
  std::shared_ptr<GameObject> self = detach();
  if (parent) {
    parent_ = parent;
    if (parent->scene_ != scene_) {
      setSceneRecursive(parent->scene_);
    }
    parent->children_.push_back(self);
  } else {
    parent_ = nullptr;
    scene_->roots_.push_back(self);
  }
  refreshActivation();
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* current = this;
  // Takes one name per round: "a/b" finds "a", then looks for "b" in it. It does not go back, so
  // with two children named "a" only the first is searched. An empty path gives nullptr.
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : current->children_) {
      if (!child->destroyed_ && child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (!next) {
      return nullptr;
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return current == this ? nullptr : const_cast<GameObject*>(current);
}

// The owner is set first because the refresh may run hooks at once. While the scene is building,
// awake and onEnable are held back until a later refresh.
void GameObject::attach(std::shared_ptr<Component> component) {
  component->owner_ = this;
  components_.push_back(component);
  scene_->noteTreeChanged();
  refreshComponent(*component, activeInHierarchy(), scene_->isBuilding());
}

void GameObject::refreshActivation() {
  const bool active = activeInHierarchy();
  const bool building = scene_->isBuilding();
  // Copies: hooks may add components or children.
  const auto components = components_;
  for (const auto& c : components) {
    refreshComponent(*c, active, building);
  }
  const auto children = children_;
  for (const auto& child : children) {
    child->refreshActivation();
  }
}

void GameObject::destroy() {
  if (!destroyed_) {
    markDestroyed();
  }
}

void GameObject::markDestroyed() {
  // No onDisable is called here. The objects stay in their lists until the scene removes them, so
  // the searches above skip marked ones.
  destroyed_ = true;
  scene_->noteDestroyed();
  for (const auto& c : components_) {
    c->routines_.stopAll();
    c->timers_.cancelAll();
  }
  for (const auto& child : children_) {
    child->markDestroyed();
  }
}

void GameObject::dontDestroyOnLoad() {
  Scene& kept = SceneManager::keptObjects();
  // A child of a kept object does not stop here: it is still moved up to be a root of its own.
  if (scene_ == &kept && !parent_) {
    return;
  }
  // Must come before parent_ and scene_ change: detach() finds the old list through them and notes
  // the change on the old scene. The new scene is told separately below.
  std::shared_ptr<GameObject> self = detach();
  parent_ = nullptr;
  setSceneRecursive(&kept);
  kept.roots_.push_back(self);
  kept.noteTreeChanged();
  refreshActivation();
}

void GameObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  // Whatever of it was destroyed and not yet removed is the new scene's to remove.
  scene->noteDestroyed();
  for (const auto& child : children_) {
    child->setSceneRecursive(scene);
  }
}

// Copies the owning pointer before erasing it, or the erase could delete this object. parent_ is
// left for the caller to set.
std::shared_ptr<GameObject> GameObject::detach() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
  std::shared_ptr<GameObject> self = it != siblings.end() ? *it : shared_from_this();
  if (it != siblings.end()) {
    siblings.erase(it);
  }
  scene_->noteTreeChanged();
  return self;
}

void GameObject::refreshComponent(Component& c, bool active, bool building) {
  if (c.isDestroyed()) {
    return;
  }
  // The flag is set before the call, so a refresh started inside awake() does not run it twice,
  // and an awake() that throws is not tried again.
  if (active && !building && !c.awoken_) {
    c.awoken_ = true;
    guarded("awake", name_, [&] { c.awake(); });
  }
  // Worked out after awake(), which may have disabled or destroyed the component. enabledState_
  // records the last hook sent, so onEnable and onDisable alternate however often this runs.
  const bool shouldBeEnabled = active && c.enabled_ && c.awoken_ && !c.isDestroyed();
  if (shouldBeEnabled && !c.enabledState_) {
    c.enabledState_ = true;
    guarded("onEnable", name_, [&] { c.onEnable(); });
  } else if (!shouldBeEnabled && c.enabledState_) {
    c.enabledState_ = false;
    guarded("onDisable", name_, [&] { c.onDisable(); });
  }
  if (!active) {
    // A deactivated object's routines end; showing it again does not bring them back.
    c.routines_.stopAll();
  }
}

}  // namespace peelora
