#pragma once

#include <exception>
#include <string>

#include "core/ErrorCause.hpp"
#include "platform/net/FunctionsClient.hpp"

namespace peelora {

// The routes to the error screen. Each enables the canvas of the active object tagged
// "ErrorScreen" (nothing shows when there is none); the forms with a cause first report it to the
// crash reporter, but only once the services' app instance exists. Loads no scene. Main thread.
// The screen's message says the cause; a connection failure while the embedded backend could not
// open the local game data is told as that, since no connection can help then.
class GameFlow {
 public:
  static constexpr const char* ERROR_SCREEN_TAG = "ErrorScreen";

  static void showErrorScreen(ErrorCause cause = ErrorCause::Connection);
  // Reported as a non-fatal exception.
  static void showErrorScreen(const std::exception& e);
  // A failed backend call, reported as a non-fatal exception of the failure's status.
  static void showErrorScreen(const FunctionsFailure& failure);
  // Written to the crash reporter's log.
  static void showErrorScreen(const std::string& message, ErrorCause cause = ErrorCause::Connection);
};

}  // namespace peelora
