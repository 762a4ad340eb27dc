#include "core/ErrorScreen.hpp"

#include "core/GameFlow.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/Device.hpp"

namespace peelora {

ErrorScreen* ErrorScreen::kept() {
  for (GameObject* object : SceneManager::keptObjects().findGameObjectsWithTag(GameFlow::ERROR_SCREEN_TAG, true)) {
    if (ErrorScreen* screen = object->getComponent<ErrorScreen>()) {
      return screen;
    }
  }
  return nullptr;
}

void ErrorScreen::awake() {
  if (ErrorScreen* other = kept(); other && other != this) {
    gameObject().destroy();
    return;
  }
  gameObject().dontDestroyOnLoad();
}

void ErrorScreen::start() {
  if (Button* restart = restartButton.get()) {
    restart->onClick.addListener([this] { restartScene(); });
  }
  if (Button* close = closeAppButton.get()) {
    close->onClick.addListener([this] { closeApp(); });
  }
  setVisible(false);
}

void ErrorScreen::restartScene() {
  setVisible(false);
  SceneManager::loadScene(SceneManager::activeSceneName());
}

void ErrorScreen::closeApp() { Device::instance().quit(); }

void ErrorScreen::setVisible(bool visible) {
  if (Canvas* canvas = gameObject().getComponent<Canvas>()) {
    canvas->setEnabled(visible);
  }
}

}  // namespace peelora
