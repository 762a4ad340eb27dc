#include <benchmark/benchmark.h>

#include <optional>

#include "rounds/PictureFitting.hpp"
#include "rounds/ScratchCoverModel.hpp"

namespace peelora {
namespace {

Image photo(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, Color{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y), 255});
    }
  }
  return image;
}

void FitScaling4000x3000(benchmark::State& state) {
  const Image source = photo(4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(PictureFitting::scaled(source));
}
BENCHMARK(FitScaling4000x3000)->Unit(benchmark::kMillisecond);

void FitTrimming4000x3000(benchmark::State& state) {
  const Image source = photo(4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(PictureFitting::trimmed(source, 4000, 3000));
}
BENCHMARK(FitTrimming4000x3000)->Unit(benchmark::kMillisecond);

// Runs `stroke` on a fresh card in every iteration (the card is made, and `prepare` run, outside
// the timing) and reports the share of the card one stroke erased, so a stroke that finds nothing
// left to erase cannot pass for a fast one.
template <class Prepare, class Stroke>
void onFreshCards(benchmark::State& state, Prepare prepare, Stroke stroke) {
  double erased = 0;
  int row = 0;
  // Made and freed while the timing is paused: the last card goes when the next one is made.
  std::optional<ScratchCoverModel> card;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchCoverModel& model = card.emplace(550, 600, 38.0f, 10.0f);
    const float y = static_cast<float>(40 + (row++ % 520));
    prepare(model, y);
    const double before = model.erasedFraction();
    state.ResumeTiming();
    stroke(model, y);
    benchmark::DoNotOptimize(model.erasedPixels());
    state.PauseTiming();
    erased += model.erasedFraction() - before;
    state.ResumeTiming();
  }
  state.counters["erased"] = benchmark::Counter(erased, benchmark::Counter::kAvgIterations);
}

// One pointer report that sweeps the brush across the whole card.
void StrokeAcrossAFreshCard(benchmark::State& state) {
  onFreshCards(state, [](ScratchCoverModel&, float) {}, [](ScratchCoverModel& model, float y) {
    model.beginStroke(0, y);
    model.moveStroke(550, y);
    model.endStroke();
  });
}
BENCHMARK(StrokeAcrossAFreshCard)->Unit(benchmark::kMicrosecond);

// The same sweep at a slant, corner to corner: a stroke along a row finds the distance to the
// stroke's line the same all along it, a slanted one works it out pixel by pixel.
void StrokeCornerToCornerOfAFreshCard(benchmark::State& state) {
  onFreshCards(state, [](ScratchCoverModel&, float) {}, [](ScratchCoverModel& model, float) {
    model.beginStroke(0, 0);
    model.moveStroke(550, 600);
    model.endStroke();
  });
}
BENCHMARK(StrokeCornerToCornerOfAFreshCard)->Unit(benchmark::kMicrosecond);

// One frame's worth of a stroke: a finger moving 30 px a frame, on untouched cover.
void StrokeUpdateOnAFreshCard(benchmark::State& state) {
  onFreshCards(state, [](ScratchCoverModel& model, float y) { model.beginStroke(260, y); },
               [](ScratchCoverModel& model, float y) { model.moveStroke(290, y + 10); });
}
BENCHMARK(StrokeUpdateOnAFreshCard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peelora


BENCHMARK_MAIN();
