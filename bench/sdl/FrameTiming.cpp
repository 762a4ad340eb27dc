/*
 * Opens a headless platform and runs engine frames on it, splitting the measured ones into update
 * and draw time. A measured frame calls the engine's update, draw and finish stages separately so
 * that a clock can be read between them, while an unmeasured one uses the combined step. Totals
 * build up over the loop and become per-iteration means only in report().
 */
#include "FrameTiming.hpp"

#include <chrono>

#include "engine/Engine.hpp"

namespace peelora::bench {

namespace {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::unique_ptr<SdlPlatform> openDesignSizePlatform(benchmark::State& state, const std::string& renderDriver) {
  SdlPlatform::Options options;
  options.headless = true;
  options.renderDriver = renderDriver == "software" ? "" : renderDriver;
  options.width = 1080;
  options.height = 1920;
  std::string error;
  auto platform = SdlPlatform::create(options, AssetDirectory::fromEnvironment(), error);
  // The skip does not leave the function: the null pointer is still returned, and the caller must
  // test it before using the platform.
  if (!platform) state.SkipWithError(("no " + renderDriver + " renderer: " + error).c_str());
  return platform;
}

void FrameTiming::timedFrame(benchmark::State& state, const InputState& input) {
  const auto start = std::chrono::steady_clock::now();
  Engine::update(FRAME_SECONDS, input);
  const double update = since(start);
  const auto drawStart = std::chrono::steady_clock::now();
  platform_.beginFrame();
  Engine::draw(&platform_.renderer());
  const double draw = since(drawStart);
  const auto endStart = std::chrono::steady_clock::now();
  Engine::finishFrame();
  const double end = since(endStart);
  const auto presentStart = std::chrono::steady_clock::now();
  platform_.present();
  const double present = since(presentStart);
  // Finishing the frame runs between draw and present but counts as update. With 2 ms update, 5 ms
  // draw, 1 ms finish and 3 ms present, the totals gain 3 and 8 ms and the iteration 11.
  updateSeconds_ += update + end;
  drawSeconds_ += draw + present;
  const Vec2 output = platform_.renderer().outputSize();
  redrawnShare_ += static_cast<double>(platform_.renderer().drawList().lastReplayedPixels()) / (output.x * output.y);
  state.SetIterationTime(update + end + draw + present);
}

void FrameTiming::untimedFrame(const InputState& input) {
  platform_.beginFrame();
  Engine::step(FRAME_SECONDS, input, &platform_.renderer());
  platform_.present();
}

void FrameTiming::report(benchmark::State& state) const {
  const auto perFrame = benchmark::Counter::kAvgIterations;
  // The counter flag divides by the iteration count: 0.36 s over 120 frames reads as 3 ms. This
  // holds only with one timedFrame() per iteration.
  state.counters["update_ms"] = benchmark::Counter(updateSeconds_ * 1e3, perFrame);
  state.counters["draw_ms"] = benchmark::Counter(drawSeconds_ * 1e3, perFrame);
  state.counters["redrawn"] = benchmark::Counter(redrawnShare_, perFrame);
}

}  // namespace peelora::bench
