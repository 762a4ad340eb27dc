#include "core/GameFlow.hpp"

#include "core/ServicesUtils.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/CrashReporter.hpp"

namespace peelora {

void GameFlow::showErrorScreen() {
  GameObject* screen = SceneManager::findWithTag(ERROR_SCREEN_TAG);
  if (!screen) {
    return;
  }
  Canvas* canvas = screen->getComponent<Canvas>();
  if (!canvas) {
    canvas = screen->getComponentInChildren<Canvas>(true);
  }
  if (canvas) {
    canvas->setEnabled(true);
  }
}

void GameFlow::showErrorScreen(const std::exception& e) {
  if (ServicesUtils::app()) {
    CrashReporter::instance().logException(e);
  }
  showErrorScreen();
}

void GameFlow::showErrorScreen(const FunctionsFailure& failure) {
  if (ServicesUtils::app()) {
    CrashReporter::instance().logNonFatal(failure.status, failure.description);
  }
  showErrorScreen();
}

void GameFlow::showErrorScreen(const std::string& message) {
  if (ServicesUtils::app()) {
    CrashReporter::instance().log(message);
  }
  showErrorScreen();
}

}  // namespace peelora
