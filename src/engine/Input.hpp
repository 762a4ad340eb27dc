#pragma once

#include <string>

#include "engine/Vec.hpp"

namespace peelora {

// What the platform read from its events for one frame. Pointer positions: design pixels for
// widgets, window pixels (y down) for the immediate-mode GUI. Mouse and touch are one pointer.
struct InputState {
  bool backKeyDown = false;  // Escape or the Android back key went down this frame
  bool anyKeyDown = false;   // any key, mouse button or touch went down this frame (back key too)
  bool pointerHeld = false;
  bool pointerWentDown = false;  // set for a press and release inside one frame, too
  bool pointerWentUp = false;
  Vec2 pointerPosition{};
  Vec2 pointerScreenPosition{};
  std::string typedText;   // UTF-8 text typed this frame
  std::string pastedText;  // clipboard text pasted this frame
  int backspaces = 0;
  bool submit = false;  // Enter / Return
  int caretSteps = 0;   // arrow keys: characters to the right (negative: left)
  bool caretHome = false;
  bool caretEnd = false;
  float scroll = 0.0f;  // wheel, design pixels, positive moves content up
  Vec2 screenSize{1080.0f, 1920.0f};  // window size in pixels
};

// The current frame's input, set once per frame by the frame loop. Main thread only.
class Input {
 public:
  static void setState(const InputState& state);
  static const InputState& state();

  static bool backKeyDown();
  static bool anyKeyDown();
  static bool pointerHeld();
  // The pointer went down or up in this frame.
  static bool pointerDown();
  static bool pointerUp();
  static Vec2 pointerPosition();
  static Vec2 pointerScreenPosition();
  static const std::string& typedText();
  static Vec2 screenSize();
  static int screenWidth();
  static int screenHeight();

  static void reset();
};

}  // namespace peelora
