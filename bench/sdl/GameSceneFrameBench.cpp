// A frame of every scene of the game, drawn with the real SDL renderer at the design size, the
// update and the draw timed apart (FrameTiming). Names: Frame/<scene>/<render driver>.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FrameTiming.hpp"
#include "app/App.hpp"
#include "backend/FreePlayService.hpp"
#include "core/CurrentGame.hpp"
#include "core/SceneNames.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"
#include "rounds/DrawTextureScene.hpp"
#include "rounds/PictureRequest.hpp"

namespace peelora::bench {
namespace {

// A downloaded photo, there at once.
class ReadyPicture : public PictureRequest {
 public:
  ReadyPicture() : image_(std::make_shared<Image>(1200, 900)) {
    for (int y = 0; y < image_->height(); ++y) {
      for (int x = 0; x < image_->width(); ++x) {
        image_->setPixel(x, y, Color{static_cast<uint8_t>(x / 5), static_cast<uint8_t>(y / 4), 160, 255});
      }
    }
  }
  bool isDone() const override { return true; }
  bool failed() const override { return false; }
  std::string error() const override { return ""; }
  std::shared_ptr<Image> image() const override { return image_; }

 private:
  std::shared_ptr<Image> image_;
};

// The game's scenes as the program registers them, on in-memory services and a backend that never
// answers (the scenes wait as they would on a slow network); pictures download at once. Going, it
// resets the engine, before the platform closes.
class Game : public App {
 public:
  Game() : App(AppOptions{}) {
    install();
    registerScenes();
  }
  ~Game() override {
    PictureRequest::setMaker(nullptr);
    FunctionsClient::setFactory(nullptr);
    FreePlayService::picsCacheL1.clear();
  }

 private:
  static void install();
};

void Game::install() {
  Engine::reset();
  Log::setStderr(false);
  Device::setInstance(std::make_shared<MemoryDevice>());
  KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
  RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
  AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
  MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
  auto functions = std::make_shared<ScriptedFunctionsClient>();
  FunctionsClient::setFactory([functions](const std::string&) { return functions; });
  PictureRequest::setMaker([](const std::string&) { return std::make_shared<ReadyPicture>(); });
}

void runUntimed(FrameTiming& frames, int count, const InputState& input = {}) {
  for (int i = 0; i < count; ++i) frames.untimedFrame(input);
}

// Loads the scene and lets what it shows as it starts settle.
void load(FrameTiming& frames, const char* scene) {
  SceneManager::loadScene(scene);
  runUntimed(frames, 40);
}

void tap(FrameTiming& frames, const char* path) {
  GameObject* object = SceneManager::find(path, false);
  if (object == nullptr) return;
  InputState input;
  input.pointerPosition = input.pointerScreenPosition = object->transform().worldRect().centre();
  input.pointerHeld = input.pointerWentDown = input.anyKeyDown = true;
  frames.untimedFrame(input);
  input.pointerHeld = input.pointerWentDown = input.anyKeyDown = false;
  input.pointerWentUp = true;
  frames.untimedFrame(input);
}

void enterScratchRound(FrameTiming& frames) {
  FreePlayService::picsCacheL1.clear();
  for (int i = 0; i < 40; ++i) {
    auto picture = std::make_shared<PictureDto>();
    picture->category = "Animals";
    picture->url = "http://127.0.0.1/p" + std::to_string(i) + ".png";
    const char* names[] = {"cat", "fox", "owl", "bee"};
    OptionPtr* slots[] = {&picture->option1, &picture->option2, &picture->option3, &picture->option4};
    for (int n = 0; n < 4; ++n) *slots[n] = std::make_shared<OptionDto>(names[n], n == 1);
    FreePlayService::picsCacheL1.push_back(picture);
  }
  CurrentGame::initializeNewFreeGame();
  load(frames, SceneNames::SINGLE_PLAYER_SCENE);
}

void enterGuessingRound(FrameTiming& frames) {
  enterScratchRound(frames);
  tap(frames, "Canvas/GuessButton");
  runUntimed(frames, 40);
}

void enterFinalScore(FrameTiming& frames) {
  CurrentGame::initializeNewFreeGame();
  CurrentGame::addPoints(64);
  load(frames, SceneNames::FINAL_SCORE_SCENE);
}

struct SceneCase {
  const char* scene;
  void (*enter)(FrameTiming&);
  // What a finger sweeps back and forth during the measurement: an object's path, "" for the
  // whole canvas, nullptr for a scene that is only watched.
  const char* scratched;
};

const SceneCase SCENES[] = {
    {SceneNames::MAIN_MENU, [](FrameTiming& f) { load(f, SceneNames::MAIN_MENU); }, nullptr},
    {SceneNames::SINGLE_PLAYER_SCENE, enterScratchRound, "Canvas/ScratchCard"},
    {SceneNames::GUESSING_SCENE, enterGuessingRound, nullptr},
    {SceneNames::FINAL_SCORE_SCENE, enterFinalScore, nullptr},
    {DrawTextureScene::NAME, [](FrameTiming& f) { load(f, DrawTextureScene::NAME); }, ""},
};

// A sweep of 24 frames, about 45 design pixels a frame, on nine rows: then the scene starts afresh
// (outside the timing), so every sweep meets cover that is still there.
constexpr int SWEEP_FRAMES = 24;
constexpr int SWEEP_ROWS = 9;

InputState finger(const Rect& area, int frame) {
  const int phase = frame % SWEEP_FRAMES;
  const float t = static_cast<float>(phase < SWEEP_FRAMES / 2 ? phase : SWEEP_FRAMES - phase) / (SWEEP_FRAMES / 2);
  const float row = static_cast<float>((frame / SWEEP_FRAMES) % SWEEP_ROWS) + 0.5f;
  InputState input;
  input.pointerHeld = true;
  input.pointerWentDown = input.anyKeyDown = frame % (SWEEP_FRAMES * SWEEP_ROWS) == 0;
  input.pointerPosition = {area.x + t * area.width, area.y + area.height * row / SWEEP_ROWS};
  input.pointerScreenPosition = input.pointerPosition;  // the window is the design size
  return input;
}

void measure(benchmark::State& state, const SceneCase& c, SdlPlatform& platform) {
  Game game;
  FrameTiming frames(platform);
  Rect area{};
  auto enter = [&] {
    c.enter(frames);
    GameObject* object = c.scratched && *c.scratched ? SceneManager::find(c.scratched, false) : nullptr;
    area = object ? object->transform().worldRect() : Rect{0, 0, 1080, 1920};
  };
  enter();
  if (SceneManager::activeSceneName() != c.scene) state.SkipWithError("the scene did not come up");
  int frame = 0;
  for (auto _ : state) {
    // A scene that moved on, or a card swept all over, is entered afresh outside the timing.
    if (SceneManager::activeSceneName() != c.scene || (c.scratched && frame == SWEEP_FRAMES * SWEEP_ROWS)) {
      enter();
      frame = 0;
    }
    frames.timedFrame(state, c.scratched ? finger(area, frame) : InputState{});
    ++frame;
  }
  frames.report(state);
}

void sceneFrame(benchmark::State& state, const SceneCase& c, const std::string& renderDriver) {
  auto platform = openDesignSizePlatform(state, renderDriver);
  if (platform) measure(state, c, *platform);
}

}  // namespace
}  // namespace peelora::bench

int main(int argc, char** argv) {
  using namespace peelora::bench;
  for (const char* driver : {"software", "opengles2"}) {
    for (const SceneCase& c : SCENES) {
      benchmark::RegisterBenchmark((std::string("Frame/") + c.scene + "/" + driver).c_str(),
                                   [&c, driver](benchmark::State& state) { sceneFrame(state, c, driver); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
