#pragma once

#include <cstdint>

namespace peelora {

// The main thread's game clock. The frame loop advances it once at the start of every frame by the
// frame's length; logic reads it and never the wall clock, so tests step frames of a fixed length.
class Time {
 public:
  // Seconds of game time since the clock was reset; constant during a frame.
  static double time();
  // Length of the current frame in seconds.
  static float deltaTime();
  // Number of frames begun since the reset (the first frame is 1).
  static uint64_t frameCount();

  static void advance(float dt);
  static void reset();
};

}  // namespace peelora
