/*
 * Runs the error overlay that outlives scene changes: awake settles which copy stays, start wires
 * the buttons and hides the canvas. Showing it is left to outside code, which sets the cause and
 * enables the canvas. Restart and close are the two ways on from it.
 */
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

bool ErrorScreen::visible() {
  GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG, true);
  Canvas* canvas = screen ? screen->getComponent<Canvas>() : nullptr;
  return canvas && canvas->enabled();
}

const char* ErrorScreen::lineFor(ErrorCause cause) {
  switch (cause) {
    case ErrorCause::Pictures:
      return PICTURES_LINE;
    case ErrorCause::LocalData:
      return LOCAL_DATA_LINE;
    case ErrorCause::Connection:
      break;
  }
  // Also the answer for a value outside the enum.
  return CONNECTION_LINE;
}

void ErrorScreen::setCause(ErrorCause cause) {
  if (Text* text = message.get()) text->text = lineFor(cause);
}

void ErrorScreen::awake() {
  // The search comes before this object marks itself as kept, so a newcomer finds the earlier
  // screen and leaves without ever being kept.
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
  // The object survives the load, so without this the overlay would still cover the reloaded
  // scene.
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
