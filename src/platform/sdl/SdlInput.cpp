/*
 * Gathers the SDL events of one frame into an InputState. beginFrame clears the record, handle
 * adds one event at a time, and state returns a copy completed with the pointer's position and
 * hold. Mouse and finger events both go through pointerDown, pointerMove and pointerUp, which
 * store positions as fractions of the window, so the output size matters only when state is
 * called.
 */
#include "platform/sdl/SdlInput.hpp"

#include <algorithm>

#include "engine/Letterbox.hpp"

namespace peelora {

namespace {

// SDL hands over a copy of the text, which has to be released with SDL_free.
std::string readSdlClipboard() {
  if (SDL_HasClipboardText() == SDL_FALSE) return {};
  char* text = SDL_GetClipboardText();
  std::string result = text != nullptr ? text : "";
  SDL_free(text);
  return result;
}

}  // namespace

SdlInput::SdlInput() : SdlInput(readSdlClipboard) {}

SdlInput::SdlInput(ClipboardReader clipboard) : clipboard_(std::move(clipboard)) {}

void SdlInput::beginFrame(Vec2 windowSize) {
  frame_ = InputState{};
  windowSize_ = windowSize;
}

// Down and up are recorded separately from held_, so a tap that starts and ends within one frame
// shows both although the pointer is no longer held.
void SdlInput::pointerDown(Vec2 ratio) {
  pointerRatio_ = ratio;
  held_ = true;
  frame_.pointerWentDown = true;
  frame_.anyKeyDown = true;
}

void SdlInput::pointerMove(Vec2 ratio) { pointerRatio_ = ratio; }

void SdlInput::pointerUp(Vec2 ratio) {
  pointerRatio_ = ratio;
  // A release without a press before it is not reported.
  if (held_) frame_.pointerWentUp = true;
  held_ = false;
}

void SdlInput::handle(const SDL_Event& event) {
  // A window size of zero would otherwise divide by zero.
  const float ww = std::max(windowSize_.x, 1.0f);
  const float wh = std::max(windowSize_.y, 1.0f);
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        pointerDown({static_cast<float>(event.button.x) / ww, static_cast<float>(event.button.y) / wh});
      } else if (event.button.which != SDL_TOUCH_MOUSEID) {
        frame_.anyKeyDown = true;
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_) {
        pointerMove({static_cast<float>(event.motion.x) / ww, static_cast<float>(event.motion.y) / wh});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        pointerUp({static_cast<float>(event.button.x) / ww, static_cast<float>(event.button.y) / wh});
      }
      break;
    case SDL_FINGERDOWN:
      // A further finger, or one that lands while the mouse button is held, does not move the
      // pointer; it counts only as a key press.
      if (!fingerDown_ && !held_) {
        fingerDown_ = true;
        finger_ = event.tfinger.fingerId;
        pointerDown({event.tfinger.x, event.tfinger.y});
      } else {
        frame_.anyKeyDown = true;
      }
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && event.tfinger.fingerId == finger_) pointerMove({event.tfinger.x, event.tfinger.y});
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && event.tfinger.fingerId == finger_) {
        fingerDown_ = false;
        pointerUp({event.tfinger.x, event.tfinger.y});
      }
      break;
    case SDL_MOUSEWHEEL:
      // Turning the wheel up gives a positive preciseY and so a negative scroll: half a notch up
      // adds -40.
      frame_.scroll -= event.wheel.preciseY * WHEEL_STEP;
      break;
    case SDL_TEXTINPUT:
      frame_.typedText += event.text.text;
      break;
    case SDL_KEYDOWN: {
      const SDL_Scancode key = event.key.keysym.scancode;
      // Key repeat deletes and moves on.
      if (key == SDL_SCANCODE_BACKSPACE) ++frame_.backspaces;
      if (key == SDL_SCANCODE_LEFT) --frame_.caretSteps;
      if (key == SDL_SCANCODE_RIGHT) ++frame_.caretSteps;
      if (key == SDL_SCANCODE_HOME) frame_.caretHome = true;
      if (key == SDL_SCANCODE_END) frame_.caretEnd = true;
      // What follows happens once per press, so holding Escape, Enter or Ctrl+V does not repeat
      // it.
      if (event.key.repeat != 0) break;
      frame_.anyKeyDown = true;
      if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_AC_BACK) frame_.backKeyDown = true;
      if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) frame_.submit = true;
      const bool paste = key == SDL_SCANCODE_PASTE ||
                         (key == SDL_SCANCODE_V && (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0);
      if (paste && clipboard_) frame_.pastedText += clipboard_();
      break;
    }
    default:
      break;
  }
}

InputState SdlInput::state(Vec2 outputSize) const {
  InputState state = frame_;
  state.pointerHeld = held_;
  state.screenSize = outputSize;
  // Fractions bridge window points and output pixels: a click at x = 270 in a window 540 points
  // wide is 0.5, which is pixel 540 of an output 1080 wide.
  state.pointerScreenPosition = {pointerRatio_.x * outputSize.x, pointerRatio_.y * outputSize.y};
  state.pointerPosition = Letterbox(outputSize).windowToDesign(state.pointerScreenPosition);
  return state;
}

}  // namespace peelora
