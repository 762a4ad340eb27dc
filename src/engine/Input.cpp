/*
 * Keeps one frame's input in file-level variables that the static getters read. setState replaces
 * the whole frame at once and works out the press and release edges, so it has to run before the
 * frame's readers.
 */
#include "engine/Input.hpp"

namespace peelora {

namespace {
InputState gState;
bool gPreviousHeld = false;
bool gDown = false;
bool gUp = false;
}  // namespace

void Input::setState(const InputState& state) {
  // The old held flag is saved before gState is overwritten. The edges come from the platform's
  // flags or a change in held: a tap inside one frame has held false both times, yet still counts
  // as down and up.
  gPreviousHeld = gState.pointerHeld;
  gState = state;
  gDown = state.pointerWentDown || (state.pointerHeld && !gPreviousHeld);
  gUp = state.pointerWentUp || (!state.pointerHeld && gPreviousHeld);
  if (gDown) {
    gState.anyKeyDown = true;
  }
  if (state.backKeyDown) {
    gState.anyKeyDown = true;
  }
}

const InputState& Input::state() { return gState; }
bool Input::backKeyDown() { return gState.backKeyDown; }
bool Input::anyKeyDown() { return gState.anyKeyDown; }
bool Input::pointerHeld() { return gState.pointerHeld; }
bool Input::pointerDown() { return gDown; }
bool Input::pointerUp() { return gUp; }
Vec2 Input::pointerPosition() { return gState.pointerPosition; }
Vec2 Input::pointerScreenPosition() { return gState.pointerScreenPosition; }
const std::string& Input::typedText() { return gState.typedText; }
Vec2 Input::screenSize() { return gState.screenSize; }
int Input::screenWidth() { return static_cast<int>(gState.screenSize.x); }
int Input::screenHeight() { return static_cast<int>(gState.screenSize.y); }

void Input::reset() {
  gState = InputState{};
  gPreviousHeld = false;
  gDown = false;
  gUp = false;
}

}  // namespace peelora
