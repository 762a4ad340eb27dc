/*
 * Times two pieces of engine work without a window: shrinking a large image into a fixed target,
 * and stepping a scene of 200 overlapping rows. The second registers a builder, loads the scene
 * and steps it at a fixed 1/60 s while one row is kept tweening. The engine's state is shared
 * through static calls, so that benchmark resets it before building and again after the loop.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/ImageScaler.hpp"
#include "engine/Log.hpp"
#include "engine/RecordingRenderer.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Slider.hpp"
#include "engine/Text.hpp"
#include "engine/Tweens.hpp"
#include "engine/UiImage.hpp"

namespace peelora {
namespace {

// A downloaded photo fitted to the 550 x 600 card.
void BM_BilinearRescalePhotoToCard(benchmark::State& state) {
  Image source(4000, 3000);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      // The casts keep the low eight bits, so each ramp repeats every 256 pixels: x = 300 stores
      // 44.
      source.setPixel(x, y, Color{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255});
    }
  }
  Image target(550, 600);
  for (auto _ : state) {
    ImageScaler::bilinearInto(source, target);
    benchmark::DoNotOptimize(target.data());
  }
  // Counts target pixels, 330,000 per iteration, not the 12 million of the source.
  state.SetItemsProcessed(state.iterations() * 550 * 600);
}
BENCHMARK(BM_BilinearRescalePhotoToCard)->Unit(benchmark::kMillisecond);

class Spinner : public Component {
 public:
  void update(float dt) override { transform().rotate({0, 0, -400.0f * dt}); }
};

void buildRows(Scene& scene, int count) {
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  for (int i = 0; i < count; ++i) {
    GameObject& row = scene.createObject("row" + std::to_string(i), &canvas);
    row.transform().setSize({1000, 80});
    // Rows are 80 high but only 9 apart, so neighbours overlap; row 199 lands at y = 40 + 1791 =
    // 1831.
    row.transform().setLocalPosition({540, 40.0f + 9.0f * static_cast<float>(i), 0});
    row.addComponent<UiImage>();
    row.addComponent<Spinner>();
    switch (i % 3) {
      case 0: row.addComponent<Text>().text = "<size=50>" + std::to_string(i) + "</size> pts"; break;
      case 1: row.addComponent<Button>(); break;
      default: row.addComponent<Slider>().setValue(0.5f); break;
    }
  }
}

// One headless frame of a 200-object scene: input routing, update, tweens and, with draw=1, the
// draw calls recorded instead of drawn (the engine's own cost of a frame; real frames: bench/sdl).
void BM_FrameOf200ObjectsRecorded(benchmark::State& state) {
  Log::setStderr(false);
  Engine::reset();
  SceneManager::registerScene("Bench", [](Scene& s) { buildRows(s, 200); });
  SceneManager::loadScene("Bench");
  Engine::step(1.0f / 60.0f);
  GameObject* first = SceneManager::find("Canvas/row0");
  RecordingRenderer renderer;
  InputState input;
  input.pointerHeld = true;
  input.pointerPosition = {540, 500};
  for (auto _ : state) {
    // A 0.5 s tween spans about 30 steps. Starting another only once it has ended keeps the tween
    // work present without stacking a new one on every frame.
    if (first && !Tweens::isTweening(*first)) {
      Tweens::scaleFrom(*first, {1.2f, 1.2f, 1.0f}, 0.5f);
    }
    // Emptied before each step so the recording holds one frame instead of growing with the
    // iteration count.
    renderer.clear();
    Engine::step(1.0f / 60.0f, input, state.range(0) ? &renderer : nullptr);
    benchmark::DoNotOptimize(renderer.commands().data());
  }
  Engine::reset();
}
BENCHMARK(BM_FrameOf200ObjectsRecorded)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peelora

BENCHMARK_MAIN();
