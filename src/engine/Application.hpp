#pragma once

namespace peelora {

// The application's own life: the frame loop ends after the frame in which quit was asked for.
class Application {
 public:
  static void quit() { quitRequested_ = true; }
  static bool isQuitRequested() { return quitRequested_; }
  static void reset() { quitRequested_ = false; }

 private:
  static inline bool quitRequested_ = false;
};

}  // namespace peelora
