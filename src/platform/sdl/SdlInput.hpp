#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/Input.hpp"

namespace peelora {

// Turns SDL events into the engine's per-frame InputState. Mouse and the first finger down are
// one primary pointer (SDL's mouse events made up from touches are ignored, so a tap counts once).
// Escape and the Android back key are the back key; Ctrl+V (or the paste key) pastes the
// clipboard. Positions: window points for the mouse, 0..1 for fingers, both mapped to output
// pixels and then letterboxed to design pixels.
class SdlInput {
 public:
  // Design pixels per notch of the mouse wheel.
  static constexpr float WHEEL_STEP = 80.0f;

  // Reads the clipboard; replaceable so tests need no video subsystem.
  using ClipboardReader = std::function<std::string()>;
  SdlInput();
  explicit SdlInput(ClipboardReader clipboard);

  // Starts a frame for a window of windowSize points (mouse events count in points): what
  // happened in the last frame is forgotten, the held pointer stays.
  void beginFrame(Vec2 windowSize);
  void handle(const SDL_Event& event);
  // The frame's state for a window drawn at outputSize pixels.
  InputState state(Vec2 outputSize) const;

  bool quitRequested() const { return quit_; }

 private:
  void pointerDown(Vec2 outputRatio);
  void pointerMove(Vec2 outputRatio);
  void pointerUp(Vec2 outputRatio);

  ClipboardReader clipboard_;
  InputState frame_;
  // Last pointer position as a fraction of the window, so a resize between events stays exact.
  Vec2 pointerRatio_{};
  Vec2 windowSize_{1, 1};
  bool held_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  bool quit_ = false;
};

}  // namespace peelora
