/*
 * Keeps one process-wide set of scene state and changes scenes in two steps. loadScene() only
 * records a name; applyPendingLoad() later takes that name, installs a fresh scene, destroys the
 * previous one and runs the registered builder. Lookups by tag or path ask the active scene before
 * the kept objects. Both scenes are created on demand, so lookups also work before the first load.
 */
#include "engine/SceneManager.hpp"

#include <map>
#include <memory>
#include <optional>

#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace peelora {

namespace {

struct SceneState {
  std::map<std::string, SceneManager::Builder, std::less<>> builders;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> kept;
  std::optional<std::string> pending;
  bool reloaded = false;
};

// A function-local static is constructed on first use, so a registration made from another file's
// static initialiser already finds it ready.
SceneState& state() {
  static SceneState s;
  return s;
}

}  // namespace

// Registering a name again replaces its earlier builder.
void SceneManager::registerScene(const std::string& name, Builder builder) {
  state().builders[name] = std::move(builder);
}

bool SceneManager::hasScene(const std::string& name) { return state().builders.count(name) > 0; }

void SceneManager::loadScene(const std::string& name) {
  // A rejected name leaves an earlier pending request in place.
  if (!hasScene(name)) {
    Log::error("Scene \"" + name + "\" is not registered; staying in \"" + activeSceneName() + "\"");
    return;
  }
  state().pending = name;
}

bool SceneManager::hasPendingLoad() { return state().pending.has_value(); }

bool SceneManager::applyPendingLoad() {
  SceneState& s = state();
  if (!s.pending) {
    return false;
  }
  const std::string name = *s.pending;
  // Cleared before teardown and building, so a loadScene() made by an onDestroy hook or the
  // builder stays pending for the next call. The name was copied above because this destroys the
  // stored string.
  s.pending.reset();
  // The new scene is active while the old one is torn down, so onDestroy hooks that look up the
  // active scene never see a half-destroyed one.
  std::unique_ptr<Scene> old = std::move(s.active);
  // Compared while the old scene still exists; the first load has no old scene and so is not a
  // reload.
  s.reloaded = old && old->name() == name;
  s.active = std::make_unique<Scene>(name);
  old.reset();
  Scene& scene = *s.active;
  const auto it = s.builders.find(name);
  scene.beginBuild();
  if (it != s.builders.end()) {
    guarded("Building scene " + name, [&] { it->second(scene); });
  }
  scene.endBuild();
  return true;
}

std::string SceneManager::activeSceneName() { return activeScene().name(); }

bool SceneManager::activeSceneReloaded() { return state().reloaded; }

// The reference holds only until applyPendingLoad() or reset() destroys the scene, so do not store
// it across frames.
Scene& SceneManager::activeScene() {
  SceneState& s = state();
  if (!s.active) {
    s.active = std::make_unique<Scene>("");
  }
  return *s.active;
}

Scene& SceneManager::keptObjects() {
  SceneState& s = state();
  if (!s.kept) {
    s.kept = std::make_unique<Scene>("DontDestroyOnLoad");
  }
  return *s.kept;
}

GameObject* SceneManager::findWithTag(std::string_view tag, bool includeInactive) {
  if (GameObject* found = activeScene().findWithTag(tag, includeInactive)) {
    return found;
  }
  return keptObjects().findWithTag(tag, includeInactive);
}

std::vector<GameObject*> SceneManager::findGameObjectsWithTag(std::string_view tag, bool includeInactive) {
  auto result = activeScene().findGameObjectsWithTag(tag, includeInactive);
  auto kept = keptObjects().findGameObjectsWithTag(tag, includeInactive);
  result.insert(result.end(), kept.begin(), kept.end());
  return result;
}

GameObject* SceneManager::find(std::string_view path, bool includeInactive) {
  if (GameObject* found = activeScene().find(path, includeInactive)) {
    return found;
  }
  return keptObjects().find(path, includeInactive);
}

void SceneManager::reset() {
  SceneState& s = state();
  s.pending.reset();
  s.reloaded = false;
  s.active.reset();
  s.kept.reset();
  s.builders.clear();
}

}  // namespace peelora
