#pragma once

#include "engine/Input.hpp"

namespace peelora {

class Renderer;

// The frame loop's one step, shared by the game and the tests. In order:
//   clock advances by dt; input is taken and pointer events go to widgets;
//   the dispatcher's queue runs; start() and update(dt) of the scenes' components;
//   routines (components', then the dispatcher's) and timers; tweens;
//   drawing (when a renderer is given) and the immediate-mode GUI pass;
//   routines waiting for the end of the frame; destroyed objects go; a pending scene load.
// The active scene runs before the kept objects in every phase.
class Engine {
 public:
  static void step(float dt, const InputState& input = {}, Renderer* renderer = nullptr);
  // The same step in its three parts, so a benchmark can time updating and drawing apart:
  // everything up to the tweens; the drawing and the GUI pass; the end of the frame.
  static void update(float dt, const InputState& input);
  static void draw(Renderer* renderer);
  static void finishFrame();

  // Fresh static state for a test: scenes, dispatcher, tweens, clock, input, focus.
  static void reset();
};

}  // namespace peelora
