#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"

namespace peelora {

class Gui;
class Renderer;

// One loaded scene: a forest of root objects. Finding by name or tag looks at active objects only
// unless asked otherwise. The frame loop calls the step functions below in a fixed order.
class Scene {
 public:
  explicit Scene(std::string name);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Destroys every object, calling onDestroy of their components.
  ~Scene();

  const std::string& name() const { return name_; }

  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

  // By name, or by path "Canvas/Panel/Button" from a root.
  GameObject* find(std::string_view path, bool includeInactive = false) const;
  GameObject* findWithTag(std::string_view tag, bool includeInactive = false) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag, bool includeInactive = false) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (const auto& root : roots_) {
      if (!root->isDestroyed()) {
        if (T* found = root->getComponentInChildren<T>(includeInactive)) {
          return found;
        }
      }
    }
    return nullptr;
  }
  // Every object of the scene in tree order (parents before children), active or not.
  std::vector<GameObject*> allObjects() const;

  // While any scene or template is being built, awake() of new components waits until the
  // outermost endBuild(); builds may nest. Then the hooks of this scene and of the kept objects
  // (which a builder may have marked) catch up.
  void beginBuild() { ++building_; }
  void endBuild();
  static bool isBuilding() { return building_ > 0; }

  // Frame steps.
  void startAndUpdate(float dt);
  void advanceRoutines(RoutinePhase phase);
  void advanceTimers();
  void gui(Gui& gui);
  void draw(Renderer& renderer) const;
  // Frees objects and components destroyed during the frame (after onDestroy).
  void removeDestroyed();

 private:
  friend class Component;
  friend class GameObject;
  friend class SceneManager;

  // Something in the scene was destroyed since the last removal (which then has work to do).
  void noteDestroyed() {
    destructionPending_ = true;
    noteTreeChanged();
  }
  // An object or component came, went, moved or was shown or hidden.
  void noteTreeChanged() { liveKnown_[0] = liveKnown_[1] = false; }

  // In tree order; under objects hidden themselves too unless `activeOnly`.
  std::vector<Component*> liveComponents(bool activeOnly) const;
  void refreshRoots();
  // Takes destroyed components and children out of the subtree, running their last hooks.
  bool removeDestroyedIn(GameObject& object);
  void finishComponent(Component& component, GameObject& object);

  std::string name_;
  std::vector<std::shared_ptr<GameObject>> roots_;
  bool destructionPending_ = true;
  // liveComponents of the tree as it is, by activeOnly: several walks a frame ask for them, and
  // most frames change nothing of the tree.
  mutable std::vector<Component*> live_[2];
  mutable bool liveKnown_[2]{};
  static inline int building_ = 0;
};

}  // namespace peelora
