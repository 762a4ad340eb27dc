// A frame of every scene of the game, drawn with the real SDL renderer at the design size, the
// update and the draw timed apart (FrameTiming). Names: Frame/<scene>/<render driver>.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FrameTiming.hpp"
#include "admin/ImageAdderDao.hpp"
#include "admin/ImageAdderScene.hpp"
#include "app/App.hpp"
#include "backend/FreePlayService.hpp"
#include "core/CurrentGame.hpp"
#include "core/SceneNames.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/ScrollList.hpp"
#include "engine/SceneManager.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryDependencyCheck.hpp"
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

AppOptions withAdministration() {
  AppOptions options;
  options.admin = true;
  return options;
}

// The game's scenes as the program registers them (the administration screen too), on in-memory
// services and a backend that answers only when a scene's set-up lets it (the other scenes wait
// as they would on a slow network); pictures download at once. Going, it resets the engine,
// before the platform closes.
class Game : public App {
 public:
  Game() : App(withAdministration()) {
    install();
    registerScenes();
  }
  ~Game() override {
    PictureRequest::setMaker(nullptr);
    FunctionsClient::setFactory(nullptr);
    FreePlayService::picsCacheL1.clear();
    ImageAdderDao::setSecretKey("");
  }

  static ScriptedFunctionsClient& backend() { return *functions_; }

 private:
  static void install();
  static std::shared_ptr<ScriptedFunctionsClient> functions_;
};

std::shared_ptr<ScriptedFunctionsClient> Game::functions_;

// A week's top list of 100 players, names of every length (the long ones cut with an ellipsis).
nlohmann::json hundredPlayers() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 1; i <= 100; ++i) {
    const std::string name = "Scratcher_" + std::string(static_cast<size_t>(i % 30), 'x') + std::to_string(i);
    list.push_back({{"username", name}, {"currentWeeklyPoints", 10'000 - i * 37}, {"weeklyPoints", nlohmann::json::array()}});
  }
  return list;
}

// A catalogue the size of the bundled one: 300 pictures in six categories.
nlohmann::json catalogue() {
  const char* categories[] = {"Animals", "Food", "Objects", "Flags", "Transport", "Places"};
  nlohmann::json pictures = nlohmann::json::array();
  for (int i = 0; i < 300; ++i) {
    nlohmann::json p = {{"category", categories[i % 6]},
                        {"url", "https://pictures.test/" + std::to_string(i) + ".png"},
                        {"shouldBeScaled", i % 2 == 0},
                        {"allowedFreePlay", i % 3 != 0},
                        {"challengeVersion", i % 3 == 0 ? i / 3 : -1}};
    for (int n = 1; n <= 4; ++n) p["option" + std::to_string(n)] = {{"name", "Answer " + std::to_string(n)}, {"correct", n == 1}};
    pictures.push_back(p);
  }
  return pictures;
}

void Game::install() {
  Engine::reset();
  Log::setStderr(false);
  Device::setInstance(std::make_shared<MemoryDevice>());
  KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
  RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
  AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
  MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
  DependencyCheck::setInstance(std::make_shared<MemoryDependencyCheck>());
  ImageAdderDao::setSecretKey("bench-secret");
  KeyValueStore::instance().setString("name", "Scratcher_xxxxxxxxxx10");
  functions_ = std::make_shared<ScriptedFunctionsClient>();
  const nlohmann::json players = hundredPlayers();
  functions_->reply("getDbMetadata", {{"currentTimestamp", 1'766'400'000},
                                      {"lastWeeklyChallangeStart", 1'766'000'000},
                                      {"currentWeeklyChallange", 42}});
  functions_->reply("weeklyTop100", {{"topPlayers", players}, {"playerPoints", 630}});
  functions_->reply("previousWeekTopUsers", {{"topPlayers", players}});
  functions_->reply("getAllPictures", catalogue());
  FunctionsClient::setFactory([](const std::string&) { return functions_; });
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

// A scene whose content comes from the backend, which answers every call of its first frames.
void enterAnswered(FrameTiming& frames, const char* scene) {
  SceneManager::loadScene(scene);
  for (int i = 0; i < 40; ++i) {
    Game::backend().completePending();
    frames.untimedFrame({});
  }
}

// The leaderboard with its list halfway down, so that the finger dragging it up and down never
// meets an end: at the top the list gives a little further each time and soon stops following.
void enterScrolledLeaderboard(FrameTiming& frames) {
  enterAnswered(frames, LeaderboardScene::NAME);
  GameObject* list = SceneManager::find(LeaderboardScene::LIST, false);
  ScrollList* scroll = list ? list->getComponent<ScrollList>() : nullptr;
  if (scroll == nullptr) return;
  scroll->setScrollOffset(scroll->maxScrollOffset() / 2);
  runUntimed(frames, 2);
}

enum class Finger {
  None,
  // Sweeps across the object, row after row, as when scratching.
  Sweep,
  // Drags the object up and down, as when scrolling a list.
  Drag,
};

struct SceneCase {
  const char* label;
  const char* scene;
  void (*enter)(FrameTiming&);
  Finger finger;
  // Where the finger goes: an object's path, "" for the whole canvas.
  const char* target;
};

const SceneCase SCENES[] = {
    {SceneNames::START_UP, SceneNames::START_UP, [](FrameTiming& f) { load(f, SceneNames::START_UP); }, Finger::None, ""},
    {SceneNames::MAIN_MENU, SceneNames::MAIN_MENU, [](FrameTiming& f) { load(f, SceneNames::MAIN_MENU); }, Finger::None, ""},
    {SceneNames::SINGLE_PLAYER_SCENE, SceneNames::SINGLE_PLAYER_SCENE, enterScratchRound, Finger::Sweep,
     "Canvas/ScratchCard"},
    {SceneNames::GUESSING_SCENE, SceneNames::GUESSING_SCENE, enterGuessingRound, Finger::None, ""},
    {SceneNames::FINAL_SCORE_SCENE, SceneNames::FINAL_SCORE_SCENE, enterFinalScore, Finger::None, ""},
    {DrawTextureScene::NAME, DrawTextureScene::NAME, [](FrameTiming& f) { load(f, DrawTextureScene::NAME); },
     Finger::Sweep, ""},
    {LeaderboardScene::NAME, LeaderboardScene::NAME, [](FrameTiming& f) { enterAnswered(f, LeaderboardScene::NAME); },
     Finger::None, ""},
    {"LeaderboardScrolling", LeaderboardScene::NAME, enterScrolledLeaderboard, Finger::Drag, LeaderboardScene::LIST},
    {ImageAdderScene::NAME, ImageAdderScene::NAME, [](FrameTiming& f) { enterAnswered(f, ImageAdderScene::NAME); },
     Finger::None, ""},
};

// A sweep of 24 frames, about 45 design pixels a frame, on nine rows: then the scene starts afresh
// (outside the timing), so every sweep meets cover that is still there.
constexpr int SWEEP_FRAMES = 24;
constexpr int SWEEP_ROWS = 9;

InputState sweep(const Rect& area, int frame) {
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

// A finger on the list moving 25 design pixels a frame, up for 40 frames, then down, then again.
constexpr int DRAG_FRAMES = 82;

InputState drag(const Rect& area, int frame) {
  const int phase = frame % DRAG_FRAMES;
  InputState input;
  input.pointerWentDown = input.anyKeyDown = phase == 0;
  input.pointerWentUp = phase == DRAG_FRAMES - 1;
  input.pointerHeld = phase < DRAG_FRAMES - 1;
  const float travel = static_cast<float>(phase <= 40 ? phase : DRAG_FRAMES - 1 - phase);
  input.pointerPosition = {area.centre().x, area.bottom() - 20 - travel * 25.0f};
  input.pointerScreenPosition = input.pointerPosition;
  return input;
}

InputState fingerOf(const SceneCase& c, const Rect& area, int frame) {
  switch (c.finger) {
    case Finger::Sweep:
      return sweep(area, frame);
    case Finger::Drag:
      return drag(area, frame);
    case Finger::None:
      break;
  }
  return {};
}

void measure(benchmark::State& state, const SceneCase& c, SdlPlatform& platform) {
  Game game;
  FrameTiming frames(platform);
  Rect area{};
  auto enter = [&] {
    c.enter(frames);
    GameObject* object = *c.target ? SceneManager::find(c.target, false) : nullptr;
    area = object ? object->transform().worldRect() : Rect{0, 0, 1080, 1920};
  };
  enter();
  if (SceneManager::activeSceneName() != c.scene) state.SkipWithError("the scene did not come up");
  int frame = 0;
  for (auto _ : state) {
    // A scene that moved on, or a card swept all over, is entered afresh outside the timing.
    if (SceneManager::activeSceneName() != c.scene || (c.finger == Finger::Sweep && frame == SWEEP_FRAMES * SWEEP_ROWS)) {
      enter();
      frame = 0;
    }
    frames.timedFrame(state, fingerOf(c, area, frame));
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
      benchmark::RegisterBenchmark((std::string("Frame/") + c.label + "/" + driver).c_str(),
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
