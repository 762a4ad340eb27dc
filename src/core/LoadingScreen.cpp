#include "core/LoadingScreen.hpp"

#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"

namespace peelora {

void LoadingScreen::start() { startRoutine(errorAfter15Seconds(Ref<GameObject>(gameObject()))); }

Routine LoadingScreen::errorAfter15Seconds(Ref<GameObject> self) {
  Log::info("Wait for 15 seconds");
  // The overlay guards a wait on the outside world, which takes real time however fast the frames go.
  co_await realSeconds(TIMEOUT_SECONDS);
  if (GameObject* overlay = self.get(); overlay && overlay->activeSelf()) {
    SceneManager::loadScene(SceneManager::activeSceneName());
  }
  Log::info("After 15 seconds");
}

}  // namespace peelora
