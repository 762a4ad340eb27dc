#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Input.hpp"
#include "platform/sdl/SdlPlatform.hpp"

namespace peelora::bench {

// A headless platform at the design size (1080 x 1920) on the named SDL render driver: "software"
// (SDL's own, as on every machine without a GPU and under --headless), or an accelerated one such
// as "opengles2" on the offscreen video driver. nullptr, with the benchmark skipped, when the
// machine has no such renderer. Scenes must be gone before it closes.
std::unique_ptr<SdlPlatform> openDesignSizePlatform(benchmark::State& state, const std::string& renderDriver);

// Runs frames as the game's loop does and times the two halves of each apart: the update (input,
// logic, routines, tweens, end of frame) and the draw (drawing, the GUI pass, presenting). Each
// timed frame sets the benchmark's manual iteration time to their sum.
class FrameTiming {
 public:
  explicit FrameTiming(SdlPlatform& platform) : platform_(platform) {}

  void timedFrame(benchmark::State& state, const InputState& input);
  // A frame outside the measurement (setting a scene up).
  void untimedFrame(const InputState& input);
  // Puts the mean update and draw times (ms) beside the benchmark's time, and the share of the
  // output drawn again (1 for a frame drawn whole; the software renderer draws only what changed).
  void report(benchmark::State& state) const;

 private:
  SdlPlatform& platform_;
  double updateSeconds_ = 0;
  double drawSeconds_ = 0;
  double redrawnShare_ = 0;
};

}  // namespace peelora::bench
