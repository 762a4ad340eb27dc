#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace peelora {

class GameObject;
class Scene;

// Scenes by name. loadScene() asks for a change; the frame loop carries it out at the end of the
// frame (applyPendingLoad), so a controller may replace its own scene from inside a click. The old
// scene is destroyed, then the new one built by its builder; objects marked dontDestroyOnLoad live
// in a separate scene of kept objects that is never unloaded. Main thread only.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void registerScene(const std::string& name, Builder builder);
  static bool hasScene(const std::string& name);

  // Unknown names are logged as errors and change nothing. The last request of a frame wins.
  static void loadScene(const std::string& name);
  static bool hasPendingLoad();
  // Carries out the pending load, if any; returns whether a scene was loaded.
  static bool applyPendingLoad();

  static std::string activeSceneName();
  // Whether the active scene was loaded over a scene of its own name: a reload, which goes on
  // with what the scene was doing rather than with the next step of the game.
  static bool activeSceneReloaded();
  static Scene& activeScene();
  static Scene& keptObjects();

  // The first object with the tag in the active scene, then among the kept objects.
  static GameObject* findWithTag(std::string_view tag, bool includeInactive = false);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag, bool includeInactive = false);
  static GameObject* find(std::string_view path, bool includeInactive = false);

  // Unloads everything and forgets the registered scenes (tests, shutdown).
  static void reset();
};

}  // namespace peelora
