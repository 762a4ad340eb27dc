/*
 * Keeps a forest of objects and runs the frame's steps over their components. The steps walk a
 * copy of the list from liveComponents, which is collected anew only after noteTreeChanged, so
 * hooks may change the tree during a walk. Destruction comes in two stages: objects and components
 * are marked during the frame, then removeDestroyed takes them out of the tree and finishComponent
 * runs their last hooks. The plain pointers used in the walks depend on that delay.
 */
#include "engine/Scene.hpp"

#include <functional>
#include <memory>
#include <vector>

#include "engine/DrawOrder.hpp"
#include "engine/Guard.hpp"
#include "engine/Renderer.hpp"
#include "engine/SceneManager.hpp"

namespace peelora {

namespace {

// onDestroy hooks may destroy further objects; a few passes settle any sane cascade.
constexpr int MAX_REMOVAL_PASSES = 8;

// Moves the entries that match out of the list, in order. The caller finishes them afterwards:
// their hooks may change the list.
template <class T, class Matches>
std::vector<std::shared_ptr<T>> takeOut(std::vector<std::shared_ptr<T>>& list, Matches matches) {
  std::vector<std::shared_ptr<T>> taken;
  for (auto it = list.begin(); it != list.end();) {
    if (matches(**it)) {
      taken.push_back(std::move(*it));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

// A hidden object cuts off its whole subtree when activeOnly is set, so children that are active
// themselves are left out too. Whether a component is enabled is not looked at here; the callers
// ask.
void collectLive(GameObject& object, bool activeOnly, std::vector<Component*>& result) {
  if (object.isDestroyed() || (activeOnly && !object.activeSelf())) {
    return;
  }
  for (const auto& c : object.components()) {
    if (!c->isDestroyed()) {
      result.push_back(c.get());
    }
  }
  for (const auto& child : object.children()) {
    collectLive(*child, activeOnly, result);
  }
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  for (int pass = 0; pass < MAX_REMOVAL_PASSES && !roots_.empty(); ++pass) {
    // The list is taken out before any hook runs, so a root created by an onDestroy lands in the
    // emptied roots_ and is handled by the next pass.
    auto roots = std::move(roots_);
    roots_.clear();
    for (const auto& root : roots) {
      // Every root is marked before the first hook runs, so a hook that still refers to another
      // root sees it as destroyed.
      root->markDestroyed();
    }
    for (const auto& root : roots) {
      removeDestroyedIn(*root);
    }
  }
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  if (parent) {
    return parent->createChild(std::move(name));
  }
  auto object = std::make_shared<GameObject>(*this, std::move(name));
  roots_.push_back(object);
  noteTreeChanged();
  return *object;
}

GameObject* Scene::find(std::string_view path, bool includeInactive) const {
  const size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : roots_) {
      if (root->isDestroyed() || root->name() != rootName) {
        continue;
      }
      // For "Canvas/Panel/Button" the root "Canvas" is asked for "Panel/Button". Roots may share a
      // name, so a miss or an inactive match moves on to the next root.
      GameObject* found = root->findChild(path.substr(slash + 1));
      if (found && (includeInactive || found->activeInHierarchy())) {
        return found;
      }
    }
    return nullptr;
  }
  // Without a slash the name matches at any depth, and the first object in tree order wins.
  for (GameObject* object : allObjects()) {
    if (object->name() == path && (includeInactive || object->activeInHierarchy())) {
      return object;
    }
  }
  return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag, bool includeInactive) const {
  for (GameObject* object : allObjects()) {
    if (object->compareTag(tag) && (includeInactive || object->activeInHierarchy())) {
      return object;
    }
  }
  return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag, bool includeInactive) const {
  std::vector<GameObject*> result;
  for (GameObject* object : allObjects()) {
    if (object->compareTag(tag) && (includeInactive || object->activeInHierarchy())) {
      result.push_back(object);
    }
  }
  return result;
}

std::vector<GameObject*> Scene::allObjects() const {
  std::vector<GameObject*> result;
  std::function<void(GameObject&)> visit = [&](GameObject& object) {
    // A destroyed object hides its whole subtree, even children not marked themselves.
    if (object.isDestroyed()) {
      return;
    }
    result.push_back(&object);
    for (const auto& child : object.children()) {
      visit(*child);
    }
  };
  for (const auto& root : roots_) {
    visit(*root);
  }
  return result;
}

void Scene::endBuild() {
  // The counter is shared by all scenes. After two nested beginBuild calls the first endBuild
  // lowers it to 1 and does nothing more; the second reaches 0 and refreshes. A surplus call at 0
  // is ignored.
  if (building_ > 0 && --building_ == 0) {
    refreshRoots();
    Scene& kept = SceneManager::keptObjects();
    if (&kept != this) {
      kept.refreshRoots();
    }
  }
}

void Scene::refreshRoots() {
  // The copy keeps the loop valid and the roots alive if a hook changes roots_.
  const auto roots = roots_;
  for (const auto& root : roots) {
    root->refreshActivation();
  }
}

// Slot 1 keeps the active-only walk and slot 0 the one with hidden objects; noteTreeChanged drops
// both.
std::vector<Component*> Scene::liveComponents(bool activeOnly) const {
  // A copy: the hooks called over it may change the tree, and so the kept list.
  std::vector<Component*>& live = live_[activeOnly ? 1 : 0];
  if (!liveKnown_[activeOnly ? 1 : 0]) {
    live.clear();
    for (const auto& root : roots_) {
      collectLive(*root, activeOnly, live);
    }
    liveKnown_[activeOnly ? 1 : 0] = true;
  }
  return live;
}

void Scene::startAndUpdate(float dt) {
  // One list serves both passes, so every start() due comes before the first update(). A component
  // added by these hooks is not in the copy and waits for the next frame.
  const auto components = liveComponents(true);
  for (Component* c : components) {
    if (!c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
      // Set before the call, so start() runs at most once even if it throws.
      c->started_ = true;
      guarded("start", c->gameObject().name(), [&] { c->start(); });
    }
  }
  for (Component* c : components) {
    // Asked again because a hook earlier in the walk may have disabled the component.
    if (c->started_ && c->isActiveAndEnabled()) {
      guarded("update", c->gameObject().name(), [&] { c->update(dt); });
    }
  }
}

void Scene::advanceRoutines(RoutinePhase phase) {
  // The enabled state is not asked: a disabled component on an active object keeps its routines
  // running.
  for (Component* c : liveComponents(true)) {
    // Most components run no routine: that is the cheapest thing to ask first.
    if (!c->routines_.empty() && !c->isDestroyed() && c->gameObject().activeInHierarchy()) {
      c->routines_.advance(phase);
    }
  }
}

void Scene::advanceTimers() {
  // Timers run for the life of their owner, also while its object is hidden.
  for (Component* c : liveComponents(false)) {
    if (!c->timers_.empty() && !c->isDestroyed()) {
      c->timers_.advance();
    }
  }
}

void Scene::gui(Gui& gui) {
  for (Component* c : liveComponents(true)) {
    // started_ keeps onGui from coming before start().
    if (c->started_ && c->isActiveAndEnabled()) {
      guarded("onGui", c->gameObject().name(), [&] { c->onGui(gui); });
    }
  }
}

void Scene::draw(Renderer& renderer) const {
  DrawOrder::drawAll({this}, renderer);
}

void Scene::removeDestroyed() {
  // Most frames destroy nothing, and walking every object to find that out is not free.
  if (!destructionPending_) return;
  // Cleared before the hooks run, so a destruction they cause sets it again and the next call
  // looks once more.
  destructionPending_ = false;
  noteTreeChanged();
  for (int pass = 0; pass < MAX_REMOVAL_PASSES; ++pass) {
    // gone holds the objects until the pass ends, so they outlive their own hooks. If an onDestroy
    // here destroys an object already walked past, the next pass takes it; a pass that removes
    // nothing ends the loop.
    const auto gone = takeOut(roots_, [](const GameObject& o) { return o.isDestroyed(); });
    bool removed = !gone.empty();
    for (const auto& object : gone) {
      removeDestroyedIn(*object);
    }
    const auto roots = roots_;
    for (const auto& root : roots) {
      // The call stands left of ||, otherwise the first removal would skip the walk of the
      // remaining roots.
      removed = removeDestroyedIn(*root) || removed;
    }
    if (!removed) {
      return;
    }
  }
}

bool Scene::removeDestroyedIn(GameObject& object) {
  // A destroyed object loses all its components and children, marked or not; a live one loses just
  // the marked ones.
  const bool wholeObject = object.isDestroyed();
  const auto goneComponents =
      takeOut(object.components_, [wholeObject](const Component& c) { return wholeObject || c.destroyed_; });
  for (const auto& c : goneComponents) {
    finishComponent(*c, object);
  }
  const auto goneChildren =
      takeOut(object.children_, [wholeObject](const GameObject& child) { return wholeObject || child.isDestroyed(); });
  bool removed = !goneComponents.empty() || !goneChildren.empty();
  for (const auto& child : goneChildren) {
    // Marking the child makes its own call see a whole object to remove, so the destruction
    // reaches down the subtree level by level.
    child->markDestroyed();
    removeDestroyedIn(*child);
  }
  const auto remaining = object.children_;
  for (const auto& child : remaining) {
    removed = removeDestroyedIn(*child) || removed;
  }
  return removed;
}

void Scene::finishComponent(Component& c, GameObject& object) {
  // Routines and timers end first, so none of them runs after the component's last hooks.
  c.routines_.stopAll();
  c.timers_.cancelAll();
  if (c.enabledState_) {
    c.enabledState_ = false;
    guarded("onDisable", object.name(), [&] { c.onDisable(); });
  }
  // A component that never had its awake() gets no onDestroy() either.
  if (c.awoken_) {
    guarded("onDestroy", object.name(), [&] { c.onDestroy(); });
  }
}

}  // namespace peelora
