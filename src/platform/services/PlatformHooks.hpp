#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Image.hpp"

namespace peelora {

// What the services need of the window side, set by the SDL front end at start-up (tests set
// their own). Each hook is optional; without it the service does the documented fallback.
class PlatformHooks {
 public:
  // Puts text on the system clipboard. Fallback: nothing is copied (the notice still shows).
  static void setClipboard(std::function<bool(const std::string& text)> hook);
  // Shows a short notice over the game. Fallback: a log line.
  static void setNotice(std::function<void(const std::string& text)> hook);
  // Returns the frame drawn last (RGBA, top row first), or null. Fallback: no screenshot.
  static void setCaptureFrame(std::function<std::shared_ptr<Image>()> hook);
  // Minimises the window (desktop) or moves the task to the background. Fallback: nothing.
  static void setMoveToBackground(std::function<void()> hook);
  // Asks the frame loop to end. Fallback: the process exits.
  static void setQuit(std::function<void()> hook);

  static bool copyToClipboard(const std::string& text);
  static void showNotice(const std::string& text);
  static std::shared_ptr<Image> captureFrame();
  static void moveToBackground();
  static void quit();
};

}  // namespace peelora
