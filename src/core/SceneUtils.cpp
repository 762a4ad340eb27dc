/*
 * Switches to the menu scene behind a loading overlay, or leaves the game in the platform's way.
 */
#include "core/SceneUtils.hpp"

#include "core/SceneNames.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/Device.hpp"

namespace peelora {

void SceneUtils::backToMenu(Ref<GameObject> loadingScreen) {
  // Without an overlay the menu still loads.
  if (GameObject* overlay = loadingScreen.get()) {
    overlay->setActive(true);
  }
  SceneManager::loadScene(SceneNames::MAIN_MENU);
}

void SceneUtils::endGame() {
#if defined(__ANDROID__)
  Device::instance().moveToBackground();
#else
  Device::instance().quit();
#endif
}

}  // namespace peelora
