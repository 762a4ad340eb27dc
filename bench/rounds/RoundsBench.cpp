#include <benchmark/benchmark.h>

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

// One pointer report that sweeps the brush across the whole card.
void StrokeAcrossTheCard(benchmark::State& state) {
  ScratchCoverModel model(550, 600, 38.0f, 10.0f);
  int row = 0;
  for (auto _ : state) {
    const float y = static_cast<float>(40 + (row++ % 520));
    model.beginStroke(0, y);
    model.moveStroke(550, y);
    model.endStroke();
    benchmark::DoNotOptimize(model.erasedPixels());
  }
}
BENCHMARK(StrokeAcrossTheCard)->Unit(benchmark::kMicrosecond);

// One frame's worth of a stroke: a finger moving ~30 px a frame.
void StrokeUpdate(benchmark::State& state) {
  ScratchCoverModel model(550, 600, 38.0f, 10.0f);
  float x = 0;
  model.beginStroke(0, 300);
  for (auto _ : state) {
    x += 30;
    if (x > 550) x = 0;
    model.moveStroke(x, 300 + (static_cast<int>(x) % 200));
    benchmark::DoNotOptimize(model.erasedPixels());
  }
}
BENCHMARK(StrokeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peelora


BENCHMARK_MAIN();
