#include <gtest/gtest.h>

#include "LayoutCheck.hpp"
#include "RoundsFixture.hpp"
#include "app/NoticeOverlay.hpp"
#include "core/GameFlow.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "rounds/AutoPlayer.hpp"
#include "rounds/ScratchCard.hpp"

namespace peelora {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += "\n  " + line;
  return all;
}

// The round scenes as a player sees them, every frame checked by LayoutCheck.
class RoundsLayout : public test::RoundsFixture {
 protected:
  void SetUp() override {
    RoundsFixture::SetUp();
    scriptDemoBackend({{"status", "NOT-ALLOWED"}, {"freePlayDailyCount", 10}});
    notice = &NoticeOverlay::create(SceneManager::keptObjects());
  }

  // Frames, each checked; the demo pointer is laid over the input as the game's frame loop does.
  void frames(int count, const std::string& state) {
    for (int i = 0; i < count; ++i) {
      InputState input;
      AutoPlayer::applyPointer(input);
      step(1, input);
      functions->completePending();
      // A scene loaded at the end of a frame is first drawn, started, in the next one.
      const std::string scene = SceneManager::activeSceneName();
      if (scene == lastScene) layout.check(state.empty() ? scene : state);
      lastScene = scene;
    }
  }
  // The demo from the start-up scene until it quits, every frame checked.
  void playDemo(int games) {
    bool quit = false;
    PlatformHooks::setQuit([&quit] { quit = true; });
    AutoPlayer::install(games, "");
    load("CreateUser");
    for (int frame = 0; frame < 60 * 60 * 3 && !quit; ++frame) frames(1, "");
    PlatformHooks::setQuit(nullptr);
    ASSERT_TRUE(quit) << "the demo played its games";
    EXPECT_FALSE(AutoPlayer::failed());
  }
  void checkedPress(const std::string& path) {
    press(button(path));
    if (SceneManager::activeSceneName() == lastScene) layout.check(path + " pressed");
    lastScene = SceneManager::activeSceneName();
  }

  // A round whose option names and category are as long as a name may be.
  static PicturePtr longNamedPicture(int n) {
    auto p = std::make_shared<PictureDto>(*picture(n));
    p->category = "Landmarks of the Americas";
    const char* names[] = {"the democratic republics", "saint kitts and nevis xx", "bosnia and herzegovina x",
                           "trinidad and tobago west"};
    OptionPtr* slots[] = {&p->option1, &p->option2, &p->option3, &p->option4};
    for (int i = 0; i < 4; ++i) *slots[i] = std::make_shared<OptionDto>(names[i], i == 1);
    return p;
  }

  test::LayoutCheck layout;
  NoticeOverlay* notice = nullptr;
  std::string lastScene;
};

TEST_F(RoundsLayout, EveryFrameOfTwoDemoGamesStaysInsideTheScreenWithNothingOverlapping) {
  // A player whose name is as long as names go, shown by the menu.
  functions->reply("getUserByDeviceId", {{"username", "Abcdefghijklmnopqrstuvwx"}, {"weeklyPoints", nlohmann::json::array()},
                                         {"currentWeeklyPoints", 0}, {"lastWeeklyPosition", -1},
                                         {"lastWeeklyVersion", -1}, {"isPremium", false}});
  fillCache(40);
  playDemo(2);
  EXPECT_TRUE(layout.sawText("Round 5/5")) << "the last round was looked at";
  EXPECT_TRUE(layout.sawText("Finish"));
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

// A new device in the EEA: the consent dialog, the name form with its warning, then a game.
TEST_F(RoundsLayout, EveryFrameOfAFirstStartStaysInsideTheScreenWithNothingOverlapping) {
  mobile->setEEARegion(1);
  functions->reply("getUserByDeviceId", nullptr);
  functions->reply("createUser", {{"username", "Demo123456"}, {"status", "CREATED"}});
  fillCache(40);
  playDemo(1);
  EXPECT_EQ(functions->callCount("createUser"), 1u) << "the name form was filled in";
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

TEST_F(RoundsLayout, TheLargestValuesLongestNamesDialogsAndOverlaysFit) {
  serveConfig({{"freePlay_points_scratching", "100"}, {"freePlay_points_goodAnswer", "100"}});
  FreePlayService::picsCacheL1.push_back(longNamedPicture(1));
  FreePlayService::picsCacheL1.push_back(longNamedPicture(2));
  heldUrls.insert(*FreePlayService::picsCacheL1[0]->url);
  heldUrls.insert(*FreePlayService::picsCacheL1[1]->url);
  CurrentGame::initializeNewFreeGame();
  CurrentGame::numberOfRounds = 2;
  CurrentGame::addPoints(900);
  load("SinglePlayerScene");
  frames(30, "loading a picture");
  EXPECT_TRUE(layout.sawText("Loading picture\u2026"));
  for (auto& [url, request] : held) request->fail();
  frames(90, "retrying a picture");
  EXPECT_TRUE(layout.sawText("Retrying\u2026"));
  pressBackKey();
  frames(30, "leave dialog over the loading screen");
  checkedPress("DialogScreen/Panel/ButtonCancel");
  heldUrls.clear();
  for (auto& [url, request] : held) request->succeed(pictureOfSize(800, 500));
  frames(120, "scratch round");
  ASSERT_FALSE(shown("LoadingScreen"));
  checkedPress("GuessButton");
  frames(2, "");

  ASSERT_EQ(SceneManager::activeSceneName(), "GuessingScene");
  checkedPress("Option2");
  frames(60 * 4, "correct answer with 100 points");
  EXPECT_TRUE(layout.sawText("100 pts"));
  EXPECT_TRUE(layout.sawText("Correct!"));
  pressBackKey();
  frames(20, "leave dialog over the completion");
  checkedPress("DialogScreen/Panel/ButtonCancel");
  checkedPress("ButtonNext");
  frames(90, "");

  ASSERT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
  const Rect card = object("ScratchCard")->transform().worldRect();
  dragAcross({card.x + 20, card.y + 20}, {card.right() - 20, card.bottom() - 20}, 10);
  frames(40, "the bar pops as points go");
  const std::string forfeited = "-" + std::to_string(CurrentGame::currentRoundPoints) + " pts";
  checkedPress("GuessButton");
  frames(2, "");
  checkedPress("Option1");
  frames(60 * 3, "wrong answer, points falling away");
  EXPECT_TRUE(layout.sawText("Not quite! It was"));
  EXPECT_TRUE(layout.sawText("Saint kitts and nevis xx"));
  EXPECT_TRUE(layout.sawText(forfeited));
  checkedPress("ButtonNext");
  frames(2, "");

  ASSERT_EQ(SceneManager::activeSceneName(), "FinalScoreScene");
  frames(60, "final score");
  EXPECT_TRUE(layout.sawText("10 of 10"));
  EXPECT_TRUE(layout.sawText("out of 400"));
  for (const char* text : {"Picture saved to Pictures/Peelora; the message is on the clipboard",
                           "The picture could not be saved; the message is on the clipboard",
                           "Enjoying Peelora? A rating in the store helps us a lot."}) {
    notice->show(text);
    frames(30, std::string("notice ") + text);
    EXPECT_TRUE(layout.sawText(text));
  }
  GameFlow::showErrorScreen("a failure for the test");
  frames(10, "error screen");
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

// The about text and the credits scroll in one list, each paragraph in a box of its own: a box
// too short lets its text run into the next paragraph, one a line or more too tall leaves a hole.
TEST_F(RoundsLayout, TheAboutPanelsParagraphsFollowOneAnotherWithoutHolesOrOverlaps) {
  load("MainMenu");
  frames(30, "main menu");
  checkedPress("Canvas/OptionsButton");
  frames(2, "options");
  checkedPress("OptionsPanel/Panel/InfoButton");
  frames(2, "info panel");
  ASSERT_TRUE(shown("InfoPanel"));
  const auto paragraphs = object("InfoPanel/Panel/Credits")->getComponentsInChildren<Text>();
  ASSERT_GE(paragraphs.size(), 3u) << "the about text and the credits";
  for (const Text* paragraph : paragraphs) {
    const Rect box = paragraph->transform().worldRect();
    const TextLayout laid = layout.layout(paragraph->drawnRuns(), box, paragraph->drawnStyle());
    ASSERT_FALSE(laid.pieces().empty());
    const float line = laid.pieces().front().height;
    const std::string name = paragraph->text.substr(0, 40);
    EXPECT_LE(laid.height(), box.height + 1) << name;
    EXPECT_LT(box.height - laid.height(), line) << name;
  }
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

// The weekly-position dialog, which a new account never sees in the demo, at its largest place.
TEST_F(RoundsLayout, TheWeeklyPositionDialogFits) {
  KeyValueStore::instance().setString("name", "Abcdefghijklmnopqrstuvwx");
  KeyValueStore::instance().setInt("lastWeeklyPosition", 100);
  KeyValueStore::instance().setInt("showLastPosition", 1);
  load("MainMenu");
  frames(30, "weekly-position dialog");
  ASSERT_TRUE(shown("WeeklyDialog"));
  EXPECT_TRUE(layout.sawText("Congratulations!\nYou are in top 100 users!"));
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

// A week nobody has points in yet: the note in place of the rows fits the list's panel.
TEST_F(RoundsLayout, TheLeaderboardsEmptyWeekNoteFits) {
  functions->reply("weeklyTop100", {{"topPlayers", nlohmann::json::array()}, {"playerPoints", 0}});
  load(LeaderboardScene::NAME);
  frames(60, "empty leaderboard");
  ASSERT_TRUE(shown("Canvas/ListPanel/EmptyListNote"));
  EXPECT_TRUE(layout.sawText("No points yet this week.\nPlay a game and be the first!"));
  EXPECT_TRUE(layout.problems().empty()) << joined(layout.problems());
}

}  // namespace
}  // namespace peelora
