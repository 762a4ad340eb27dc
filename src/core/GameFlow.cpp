/*
 * Brings every kind of failure to one path: report it if the services are up, choose the message,
 * then enable the canvas. The overloads for exceptions and failed calls pass no cause, so they
 * count as connection failures.
 */
#include "core/GameFlow.hpp"

#include "core/ErrorScreen.hpp"
#include "core/ServicesUtils.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "platform/services/CrashReporter.hpp"
#include "platform/services/PlatformServices.hpp"

namespace peelora {

void GameFlow::showErrorScreen(ErrorCause cause) {
  GameObject* screen = SceneManager::findWithTag(ERROR_SCREEN_TAG);
  // The report has already been made by then, so only the display is lost.
  if (!screen) {
    return;
  }
  // Only a connection cause is replaced; a picture failure keeps its own message.
  if (cause == ErrorCause::Connection && PlatformServices::localDataUnreadable()) {
    cause = ErrorCause::LocalData;
  }
  if (ErrorScreen* errorScreen = screen->getComponent<ErrorScreen>()) {
    errorScreen->setCause(cause);
  }
  Canvas* canvas = screen->getComponent<Canvas>();
  // The canvas may sit on a child instead of the tagged object.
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

void GameFlow::showErrorScreen(const std::string& message, ErrorCause cause) {
  if (ServicesUtils::app()) {
    CrashReporter::instance().log(message);
  }
  showErrorScreen(cause);
}

}  // namespace peelora
