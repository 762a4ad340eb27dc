/*
 * Measures a leaderboard frame from input polling to presenting, with scripted replies and
 * in-memory services in place of a network. The services and replies must be installed before the
 * scene loads, because the scene is built and stepped against them. A few undrawn frames then
 * deliver the replies, and the timed loop replays a repeating drag over the list's rectangle. The
 * platform is a local that closes on return, so the engine is reset before that.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScrollList.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora {
namespace {

// Points fall by 37 a place, from 9,963 to 6,300, so the list is already in descending order. The
// padding runs from 0 to 29 letters and starts over at every thirtieth player.
nlohmann::json hundredPlayers() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 1; i <= 100; ++i) {
    // Names of every length, the long ones cut with an ellipsis on every frame they show.
    const std::string name = "Scratcher_" + std::string(static_cast<size_t>(i % 30), 'x') + std::to_string(i);
    list.push_back({{"username", name}, {"currentWeeklyPoints", 10'000 - i * 37}, {"weeklyPoints", nlohmann::json::array()}});
  }
  return list;
}

// One frame of the weekly leaderboard with its 100 rows (and last week's medals) while a finger
// drags the list up and down, drawn by the real SDL renderer headless at the design size.
void LeaderboardFrameWhileScrolling(benchmark::State& state) {
  Engine::reset();
  Log::setStderr(false);
  SdlPlatform::Options options;
  options.headless = true;
  std::string error;
  auto platform = SdlPlatform::create(options, AssetDirectory::fromEnvironment(), error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return;
  }
  KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
  // Equals the name hundredPlayers() generates for i = 10, so the stored player also appears in
  // the list.
  KeyValueStore::instance().setString("name", "Scratcher_xxxxxxxxxx10");
  RemoteConfigClient::setInstance(std::make_shared<MemoryRemoteConfigClient>());
  AnalyticsClient::setInstance(std::make_shared<MemoryAnalyticsClient>());
  MobileServices::setInstance(std::make_shared<MemoryMobileServices>());
  auto functions = std::make_shared<ScriptedFunctionsClient>();
  // Every request for a client gets this same object, whatever the argument, so the replies
  // scripted below and completePending() act on the client the scene uses.
  FunctionsClient::setFactory([functions](const std::string&) { return functions; });
  const nlohmann::json players = hundredPlayers();
  functions->reply("getDbMetadata", {{"currentTimestamp", 1'766'400'000},
                                     {"lastWeeklyChallangeStart", 1'766'000'000},
                                     {"currentWeeklyChallange", 42}});
  functions->reply("weeklyTop100", {{"topPlayers", players}, {"playerPoints", 630}});
  functions->reply("previousWeekTopUsers", {{"topPlayers", players}});

  SceneManager::registerScene(LeaderboardScene::NAME, LeaderboardScene::build);
  SceneManager::loadScene(LeaderboardScene::NAME);
  SceneManager::applyPendingLoad();
  // Replies are released before each step, so a call made during one frame can be answered ahead
  // of the next. Six rounds leave room for calls that follow from earlier answers.
  for (int i = 0; i < 6; ++i) {
    functions->completePending();
    Engine::step(1.0f / 60.0f, {}, nullptr);
  }
  const Rect list = SceneManager::find(LeaderboardScene::LIST)->transform().worldRect();
  InputState input;
  int frame = 0;
  for (auto _ : state) {
    // A finger on the list moving 40 design pixels a frame, up for 40 frames, then down.
    const int phase = frame++ % 82;
    input = platform->pollInput();
    input.pointerWentDown = phase == 0;
    input.pointerWentUp = phase == 81;
    input.pointerHeld = phase < 81;
    // Travel climbs from 0 to 40 over phases 0 to 40, stays at 40 for phase 41 and is back to 0 at
    // phase 81, the release. At 25 pixels a unit the finger peaks 1,000 pixels above its start.
    const float travel = phase <= 40 ? static_cast<float>(phase) : static_cast<float>(81 - phase);
    input.pointerPosition = {list.centre().x, list.bottom() - 20 - travel * 25.0f};
    platform->beginFrame();
    Engine::step(1.0f / 60.0f, input, &platform->renderer());
    platform->present();
  }
  // The offset after the last frame, reported as evidence of where the drag left the list.
  state.counters["scroll"] = SceneManager::find(LeaderboardScene::LIST)->getComponent<ScrollList>()->scrollOffset();
  FunctionsClient::setFactory(nullptr);
  Engine::reset();
}

BENCHMARK(LeaderboardFrameWhileScrolling)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace peelora

BENCHMARK_MAIN();
