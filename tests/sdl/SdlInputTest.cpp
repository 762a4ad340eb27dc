/*
 * Feeds hand-made SDL events to SdlInput and checks the InputState that comes out. A frame is
 * beginFrame with the window size in points, then handle for each event, then state with the
 * output size in pixels. beginFrame clears what belongs to one frame, such as presses, releases
 * and key counts, while the pointer's position and whether it is held carry over. The function
 * given to the constructor supplies the text to paste.
 */
#include "platform/sdl/SdlInput.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

// A 600 x 960 point window drawn at 1200 x 1920 pixels (high-DPI, 2 pixels a point). The canvas
// then fills the height at scale 1 with 60-pixel bars left and right.
const Vec2 WINDOW{600, 960};
const Vec2 OUTPUT{1200, 1920};

// Positions are in window points. `which` names the device: SDL_TOUCH_MOUSEID marks a mouse event
// that SDL made up from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, and `id` tells one finger
// from another.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A press, never a release; a `repeat` other than 0 marks the repeats SDL sends while a key is
// held.
SDL_Event key(SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// The mouse at 300 points is at 300 * 2 = 600 pixels, and the finger at 0.5 of 600 points is the
// same place. Taking off the 60-pixel bar gives 540 in the design.
TEST(SdlInput, MouseAndTouchMapToTheSameDesignPoint) {
  const struct {
    const char* what;
    SDL_Event down;
  } cases[] = {
      {"mouse in window points", mouseButton(SDL_MOUSEBUTTONDOWN, 300, 480)},
      {"finger as a fraction of the window", finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SdlInput input([] { return std::string(); });
    input.beginFrame(WINDOW);
    input.handle(c.down);
    const InputState state = input.state(OUTPUT);
    EXPECT_TRUE(state.pointerWentDown);
    EXPECT_TRUE(state.pointerHeld);
    EXPECT_TRUE(state.anyKeyDown);
    EXPECT_FLOAT_EQ(state.pointerScreenPosition.x, 600);
    EXPECT_FLOAT_EQ(state.pointerScreenPosition.y, 960);
    EXPECT_FLOAT_EQ(state.pointerPosition.x, 540);
    EXPECT_FLOAT_EQ(state.pointerPosition.y, 960);
    EXPECT_EQ(state.screenSize, OUTPUT);
  }
}

// 10 points are 20 pixels, which is 40 short of the canvas's left edge at 60, so x is -40 and is
// not clamped to 0.
TEST(SdlInput, PointerOnTheBarsMapsOutsideTheCanvas) {
  SdlInput input([] { return std::string(); });
  input.beginFrame(WINDOW);
  input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
  const InputState state = input.state(OUTPUT);
  EXPECT_FLOAT_EQ(state.pointerPosition.x, -40);
  EXPECT_FLOAT_EQ(state.pointerPosition.y, 0);
}

TEST(SdlInput, ATapCountsOnceThoughSdlAlsoReportsItAsAMouseClick) {
  SdlInput input([] { return std::string(); });
  input.beginFrame(WINDOW);
  input.handle(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f));
  // The same place as the finger: 0.25 of 600 x 960 is 150 x 240. Only the device id tells this
  // event from a real click.
  input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 150, 240, SDL_TOUCH_MOUSEID));
  input.handle(mouseButton(SDL_MOUSEBUTTONUP, 150, 240, SDL_TOUCH_MOUSEID));
  InputState state = input.state(OUTPUT);
  EXPECT_TRUE(state.pointerHeld) << "the made-up mouse release does not end the touch";
  EXPECT_FALSE(state.pointerWentUp);

  input.beginFrame(WINDOW);
  input.handle(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));  // a second finger does not move the pointer
  input.handle(finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f));
  state = input.state(OUTPUT);
  EXPECT_FALSE(state.pointerWentDown);
  // 0.5 of 1200 pixels comes from finger 1; finger 2 would have given 1080.
  EXPECT_FLOAT_EQ(state.pointerScreenPosition.x, 600);

  input.beginFrame(WINDOW);
  // Finger 2 has not been lifted, but the pointer belongs to finger 1, so lifting that one ends
  // the press.
  input.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  state = input.state(OUTPUT);
  EXPECT_FALSE(state.pointerHeld);
  EXPECT_TRUE(state.pointerWentUp);
}

// Going down and going up are noted apart from being held. If only the held state were compared
// between frames, a click this short would be lost.
TEST(SdlInput, PressAndReleaseInOneFrameIsStillSeen) {
  SdlInput input([] { return std::string(); });
  input.beginFrame(WINDOW);
  input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 480));
  input.handle(mouseButton(SDL_MOUSEBUTTONUP, 300, 480));
  const InputState state = input.state(OUTPUT);
  EXPECT_TRUE(state.pointerWentDown);
  EXPECT_TRUE(state.pointerWentUp);
  EXPECT_FALSE(state.pointerHeld);

  // A frame without events: what happened in the last one is gone, but the position is kept.
  input.beginFrame(WINDOW);
  const InputState next = input.state(OUTPUT);
  EXPECT_FALSE(next.pointerWentDown);
  EXPECT_FALSE(next.pointerWentUp);
  EXPECT_FLOAT_EQ(next.pointerPosition.x, 540) << "the pointer stays where it was";
}

TEST(SdlInput, KeysGiveBackTypingPasteAndSubmit) {
  SdlInput input([] { return std::string("pasted"); });
  const struct {
    const char* what;
    std::vector<SDL_Event> events;
    bool back;
    int backspaces;
    std::string pasted;
    bool submit;
  } cases[] = {
      {"escape is the back key", {key(SDL_SCANCODE_ESCAPE)}, true, 0, "", false},
      {"android back key", {key(SDL_SCANCODE_AC_BACK)}, true, 0, "", false},
      {"a held back key is one press", {key(SDL_SCANCODE_ESCAPE, KMOD_NONE, 1)}, false, 0, "", false},
      {"backspace and its repeats", {key(SDL_SCANCODE_BACKSPACE), key(SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1)},
       false, 2, "", false},
      {"ctrl+v pastes", {key(SDL_SCANCODE_V, KMOD_LCTRL)}, false, 0, "pasted", false},
      {"plain v does not", {key(SDL_SCANCODE_V)}, false, 0, "", false},
      {"enter submits", {key(SDL_SCANCODE_RETURN)}, false, 0, "", true},
  };
  // One input serves all the cases, so beginFrame must also clear what the case before left: the
  // two backspaces must not show up in the paste case after them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    input.beginFrame(WINDOW);
    for (const auto& e : c.events) input.handle(e);
    const InputState state = input.state(OUTPUT);
    EXPECT_EQ(state.backKeyDown, c.back);
    EXPECT_EQ(state.backspaces, c.backspaces);
    EXPECT_EQ(state.pastedText, c.pasted);
    EXPECT_EQ(state.submit, c.submit);
  }

  // The arrows move the caret, held ones repeating; Home and End jump.
  input.beginFrame(WINDOW);
  for (const SDL_Event& e : {key(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_LEFT, KMOD_NONE, 1), key(SDL_SCANCODE_RIGHT),
                             key(SDL_SCANCODE_HOME), key(SDL_SCANCODE_END)}) {
    input.handle(e);
  }
  // Left, its repeat and right add up: -1 - 1 + 1 = -1. Reading the state does not use it up, so
  // it can be asked for three times in one frame.
  EXPECT_EQ(input.state(OUTPUT).caretSteps, -1);
  EXPECT_TRUE(input.state(OUTPUT).caretHome);
  EXPECT_TRUE(input.state(OUTPUT).caretEnd);

  input.beginFrame(WINDOW);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array; snprintf keeps within it and ends it with a zero.
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", "Pé");
  input.handle(text);
  // Several text events in one frame are joined in order, and the two UTF-8 bytes of the accented
  // letter stay together.
  input.handle(text);
  EXPECT_EQ(input.state(OUTPUT).typedText, "PéPé");
}

TEST(SdlInput, QuitEventAsksToQuit) {
  SdlInput input([] { return std::string(); });
  input.beginFrame(WINDOW);
  EXPECT_FALSE(input.quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  input.handle(quit);
  // Asked of the input itself and set as soon as the event is handled, without a call to state.
  EXPECT_TRUE(input.quitRequested());
}

}  // namespace
}  // namespace peelora
