/*
 * Prepares the leaderboard scene and the backend replies it reads, so that a test can change one
 * reply, open the scene and look at its rows, medals and countdown. SetUp registers the scene, the
 * medal images and default replies; a test calls the serve functions before openLeaderboard, which
 * loads the scene and answers its requests. The lookups after it read the active scene, so they
 * work only once it is loaded.
 */
#pragma once

#include <string>
#include <vector>

#include "../rounds/RoundsFixture.hpp"
#include "engine/Resources.hpp"
#include "engine/ScrollList.hpp"
#include "leaderboard/LeaderboardItem.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "leaderboard/LeaderboardSceneManager.hpp"

namespace peelora::test {

// The leaderboard scene on the headless engine with a scripted backend. The backend's clock stands
// at NOW; unless a test says otherwise the running week is 42 and ends a day and a half from NOW.
class LeaderboardFixture : public RoundsFixture {
 protected:
  static constexpr int64_t NOW = 1'766'400'000;
  static constexpr int64_t WEEK = 7 * 24 * 3600;
  using Icon = LeaderboardSceneManager::LeaderboardIcon;

  void SetUp() override {
    RoundsFixture::SetUp();
    SceneManager::registerScene(LeaderboardScene::NAME, LeaderboardScene::build);
    for (const char* path : {LeaderboardSceneManager::GOLD_MEDAL, LeaderboardSceneManager::SILVER_MEDAL,
                             LeaderboardSceneManager::BRONZE_MEDAL, LeaderboardSceneManager::TOP100_MEDAL}) {
      Resources::registerImage(path, pictureOfSize(64, 64));
    }
    serveMetadata(42, WEEK - 36 * 3600);
    serveWeek({}, 0);
    servePreviousWeek({});
  }

  void TearDown() override {
    // Registered images are static state, so they are dropped before the next test.
    Resources::reset();
    RoundsFixture::TearDown();
  }

  // The running week `version`, with `remainingSeconds` left at NOW.
  void serveMetadata(int64_t version, int64_t remainingSeconds) {
    // The reply carries the week's start, not its end: NOW + remaining - WEEK. With the 475,200 s
    // that SetUp passes, the week began 129,600 s before NOW.
    functions->reply("getDbMetadata", {{"challengeVersion", 7},
                                       {"dbTimestamp", NOW},
                                       {"currentTimestamp", NOW},
                                       {"lastWeeklyChallangeStart", NOW + remainingSeconds - WEEK},
                                       {"currentWeeklyChallange", version}});
  }

  static nlohmann::json user(const std::string& name, int64_t points, nlohmann::json weeklyPoints = nlohmann::json::array()) {
    return {{"username", name}, {"currentWeeklyPoints", points}, {"weeklyPoints", std::move(weeklyPoints)}};
  }
  // Players with descending points, best first.
  static nlohmann::json players(const std::vector<std::string>& names) {
    // An explicit array, because a default json value is null and an empty list of names must go
    // out as [].
    nlohmann::json list = nlohmann::json::array();
    int64_t points = 100 * static_cast<int64_t>(names.size());
    // Lowered before use: three names get 290, 280 and 270, so no two players tie.
    for (const auto& name : names) list.push_back(user(name, points -= 10));
    return list;
  }
  void serveWeek(nlohmann::json topPlayers, int64_t playerPoints) {
    functions->reply("weeklyTop100", {{"topPlayers", std::move(topPlayers)}, {"playerPoints", playerPoints}});
  }
  void servePreviousWeek(nlohmann::json topPlayers) {
    functions->reply("previousWeekTopUsers", {{"topPlayers", std::move(topPlayers)}});
  }

  // Opens the leaderboard and lets the backend answer everything it is asked.
  void openLeaderboard() {
    load(LeaderboardScene::NAME);
    answerAll();
  }
  void answerAll() {
    // A reply may lead the scene to ask again, so answering and stepping take turns four times; a
    // longer chain of requests could stay unanswered.
    for (int i = 0; i < 4; ++i) {
      functions->completePending();
      step();
    }
  }

  static LeaderboardSceneManager& controller() {
    return *SceneManager::activeScene().findObjectOfType<LeaderboardSceneManager>(true);
  }
  static ScrollList& list() { return *object(LeaderboardScene::LIST)->getComponent<ScrollList>(); }
  static std::vector<LeaderboardItem*> rows() {
    return object(LeaderboardScene::LIST)->getComponentsInChildren<LeaderboardItem>(true);
  }
  static LeaderboardItem& row(const std::string& name) {
    for (LeaderboardItem* item : rows()) {
      if (item->username->text == name) return *item;
    }
    // A missing player fails the test by name instead of giving back a null row; with equal names
    // the first row wins.
    throw std::runtime_error("no row " + name);
  }
  static std::shared_ptr<Sprite> medal(Icon icon) { return controller().icons.at(icon); }
  static std::string countdownText() { return text("Canvas/CountdownPill/Countdown").text; }
};

}  // namespace peelora::test
