#pragma once

#include <cstdint>
#include <functional>

namespace peelora {

// The main thread's clocks. The frame loop advances them once at the start of every frame; logic
// reads them and never the wall clock, so tests step frames of a fixed length.
// Game time drives the game's own animations and routines. Real time is for waits on the outside
// world (a download, a backend call, a time-out guarding one). While a player plays they agree;
// demo mode steps game time by a fixed 1/60 s a frame as fast as the machine goes, while a
// download still takes the time it takes, so there they part.
class Time {
 public:
  // Seconds of game time since the clock was reset; constant during a frame.
  static double time();
  // Length of the current frame in seconds of game time.
  static float deltaTime();
  // Number of frames begun since the reset (the first frame is 1).
  static uint64_t frameCount();
  // Seconds of real time since the reset; constant during a frame. It follows the game clock
  // unless a real clock is installed.
  static double realTime();

  static void advance(float dt);
  // The wall clock (seconds from any origin) that realTime() follows from the next frame on;
  // nullptr follows the game clock again. reset() removes it.
  static void setRealClock(std::function<double()> secondsNow);
  static void reset();
};

}  // namespace peelora
