#include "RealBackendFixture.hpp"
#include "backend/PointsDao.hpp"
#include "backend/UsersDao.hpp"
#include "engine/Text.hpp"
#include "leaderboard/LeaderboardItem.hpp"
#include "leaderboard/LeaderboardScene.hpp"
#include "leaderboard/LeaderboardSceneManager.hpp"

namespace peelora {
namespace {

// Two devices play a week against the real backend; in the next week the leaderboard of one of
// them shows last week's winner, the medals of last week's places and the new week's standings.
class LeaderboardEndToEnd : public test::RealBackendFixture {
 protected:
  void SetUp() override {
    RealBackendFixture::SetUp();
    SceneManager::registerScene(LeaderboardScene::NAME, LeaderboardScene::build);
    SceneManager::registerScene("MainMenu", [](Scene&) {});
  }

  // The device of `deviceId` creates its account `name`.
  void createAccount(const std::string& deviceId, const std::string& name) {
    std::promise<std::string> status;
    UsersDao::createUserWithUsername(
        deviceId, name, [&](std::shared_ptr<const CreateUserResponse> r) { status.set_value(r->status.value_or("")); },
        [&](const FunctionsFailure& f) { status.set_value(f.description); });
    ASSERT_EQ(await(status.get_future()), "CREATED");
  }
  // A finished free-play game of the device.
  void play(const std::string& deviceId, int points) {
    device->setDeviceId(deviceId);
    std::promise<std::string> status;
    PointsDao::sendScore(points, PointsDao::PointsSource::GAME_FREE_PLAY,
                         [&](std::shared_ptr<const AddPointsResultDto> r) { status.set_value(r->status.value_or("")); });
    ASSERT_EQ(await(status.get_future()), "OK_ADDED");
  }

  static std::vector<LeaderboardItem*> rows() {
    return object(LeaderboardScene::LIST)->getComponentsInChildren<LeaderboardItem>(true);
  }
  static LeaderboardSceneManager& controller() {
    return *SceneManager::activeScene().findObjectOfType<LeaderboardSceneManager>(true);
  }
};

TEST_F(LeaderboardEndToEnd, NextWeekShowsLastWeeksWinnerAndMedals) {
  const std::string alice = randomUuid();
  const std::string bob = randomUuid();
  createAccount(alice, "Alice_scratches");
  createAccount(bob, "Bob_the_builder");
  play(alice, 80);
  play(bob, 90);
  play(alice, 60);

  clock->advanceSeconds(7 * 86400);
  play(bob, 50);
  play(alice, 20);

  device->setDeviceId(alice);
  KeyValueStore::instance().setString("name", "Alice_scratches");
  load(LeaderboardScene::NAME);
  ASSERT_TRUE(runUntil([] { return rows().size() == 2; }));
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(SceneManager::find("Canvas/WinnerCard/PreviousWinner")->getComponent<Text>()->text, "Alice_scratches   140 pts");
  EXPECT_EQ(SceneManager::find("Canvas/CurrentPoints")->getComponent<Text>()->text, "You have 20 points!");

  const auto items = rows();
  EXPECT_EQ(items[0]->username->text, "Bob_the_builder");
  EXPECT_EQ(items[0]->points->text, "50 pts");
  EXPECT_EQ(items[0]->icon->sprite, controller().icons.at(LeaderboardSceneManager::LeaderboardIcon::SILVER));
  EXPECT_FALSE(items[0]->ownRowMarker->activeSelf());
  EXPECT_EQ(items[1]->username->text, "Alice_scratches");
  EXPECT_EQ(items[1]->rank->text, "2");
  EXPECT_EQ(items[1]->icon->sprite, controller().icons.at(LeaderboardSceneManager::LeaderboardIcon::GOLD));
  EXPECT_TRUE(items[1]->ownRowMarker->activeSelf());

  // The week ends on Monday 00:00: four and a half days from the Wednesday noon of the clock.
  stepSeconds(1.5f);
  EXPECT_EQ(SceneManager::find("Canvas/CountdownPill/Countdown")->getComponent<Text>()->text,
            "Ends in 4 d. 11 h 59 min");
}

}  // namespace
}  // namespace peelora
