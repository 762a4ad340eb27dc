/*
 * Builds one scene of 200 moving objects and measures it twice: stepped with no renderer, and as
 * full frames on a named SDL driver. Both load the scene before their loop so that building it is
 * not timed, and both reset the shared engine state at the end. The full-frame version hands its
 * timing to FrameTiming, which is why it is registered with manual time.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Canvas.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"
#include "FrameTiming.hpp"
#include "platform/sdl/SdlPlatform.hpp"

namespace peelora {
namespace {

// 200 objects as a menu or a leaderboard has them: a third pictures, a third rounded panels, a
// third labels, each moving a little every frame so nothing is drawn from a stale cache only.
class Mover : public Component {
 public:
  float phase = 0;
  void update(float dt) override {
    phase += dt;
    auto p = transform().localPosition();
    // The direction flips every 0.1 s of phase, about six frames at 1/60 s, so objects sway around
    // their place instead of drifting away. The step is one unit per update whatever dt is.
    p.x += (static_cast<int>(phase * 10) % 2 == 0) ? 1.0f : -1.0f;
    transform().setLocalPosition(p);
  }
};

void buildScene(Scene& scene) {
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  auto picture = std::make_shared<Image>(550, 600);
  picture->fill(Color{200, 80, 120, 255});
  for (int i = 0; i < 200; ++i) {
    GameObject& object = scene.createObject("Object" + std::to_string(i), &canvas);
    // Ten columns and twenty rows; the integer division picks the row. Object 199 lands at (960,
    // 1770), and the 90 x 80 size leaves gaps of 10 both ways.
    object.transform().setLocalPosition({static_cast<float>(60 + (i % 10) * 100), static_cast<float>(60 + (i / 10) * 90), 0});
    object.transform().setSize({90, 80});
    // Staggers the sway: object 0 first moves right while object 10, starting at 0.1, first moves
    // left.
    object.addComponent<Mover>().phase = static_cast<float>(i) * 0.01f;
    switch (i % 3) {
      case 0:
        // All the pictures share one image, so the scene holds its pixels once.
        object.addComponent<UiImage>().image = picture;
        break;
      case 1: {
        auto& panel = object.addComponent<UiImage>();
        panel.color = Color{46, 204, 113, 255};
        panel.cornerRadius = 20;
        break;
      }
      default: {
        auto& label = object.addComponent<Text>();
        label.text = "Row " + std::to_string(i) + " <size=30>pts</size>";
        label.fontSize = 24;
        break;
      }
    }
  }
  scene.endBuild();
}

// Update alone, then update and draw with the real renderer at the design size, timed apart.
void Update200Objects(benchmark::State& state) {
  Engine::reset();
  SceneManager::registerScene("Bench", buildScene);
  SceneManager::loadScene("Bench");
  SceneManager::applyPendingLoad();
  for (auto _ : state) Engine::step(1.0f / 60.0f, {}, nullptr);
  Engine::reset();
}
BENCHMARK(Update200Objects)->Unit(benchmark::kMicrosecond);

void Frame200Objects(benchmark::State& state, const char* renderDriver) {
  auto platform = bench::openDesignSizePlatform(state, renderDriver);
  if (!platform) return;
  Engine::reset();
  SceneManager::registerScene("Bench", buildScene);
  SceneManager::loadScene("Bench");
  SceneManager::applyPendingLoad();
  bench::FrameTiming frames(*platform);
  // The input is polled before timedFrame() starts its clocks, so polling stays out of the
  // reported time.
  for (auto _ : state) frames.timedFrame(state, platform->pollInput());
  frames.report(state);
  // Must come before the return, where the platform closes, because the scene has to be gone by
  // then.
  Engine::reset();
}
BENCHMARK_CAPTURE(Frame200Objects, software, "software")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame200Objects, opengles2, "opengles2")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace peelora

BENCHMARK_MAIN();
