#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Transform.hpp"

namespace peelora {

class Scene;

// A scene object: name, tag, active flag, transform, components and children. Objects are made by
// a Scene (createObject, instantiate) or as children (createChild) and owned by their scene or
// parent. destroy() empties every Ref to the object and its children at once; the memory goes at
// the end of the frame, so code running in this frame never holds a dangling pointer.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  GameObject& createChild(std::string name);
  // Moves the object under another parent (nullptr: a root of its scene), keeping its local values.
  void setParent(GameObject* parent);
  // A descendant by name or path "a/b"; inactive ones too.
  GameObject* findChild(std::string_view path) const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(component);
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  void destroy();
  bool isDestroyed() const { return destroyed_; }

  // Keeps the object (moved to the root of the kept objects) across scene changes.
  void dontDestroyOnLoad();

 private:
  friend class Scene;
  friend class Component;

  void attach(std::shared_ptr<Component> component);
  // Brings awake/onEnable/onDisable of this subtree up to date with the active flags.
  void refreshActivation();
  void refreshComponent(Component& component, bool active, bool building);
  void markDestroyed();
  void setSceneRecursive(Scene* scene);
  std::shared_ptr<GameObject> detach();

  Scene* scene_;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) {
    return nullptr;
  }
  if (T* own = getComponent<T>()) {
    return own;
  }
  for (const auto& child : children_) {
    if (child->destroyed_) {
      continue;
    }
    if (T* found = child->getComponentInChildren<T>(includeInactive)) {
      return found;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> result;
  if ((!includeInactive && !activeInHierarchy()) || destroyed_) {
    return result;
  }
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
      result.push_back(t);
    }
  }
  for (const auto& child : children_) {
    auto more = child->getComponentsInChildren<T>(includeInactive);
    result.insert(result.end(), more.begin(), more.end());
  }
  return result;
}

}  // namespace peelora
