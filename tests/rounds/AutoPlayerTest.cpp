#include <optional>

#include "RoundsFixture.hpp"
#include "core/SceneNames.hpp"
#include "engine/Time.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "rounds/AutoPlayer.hpp"
#include "rounds/ScratchCard.hpp"

namespace peelora {
namespace {

// Demo mode on the headless engine: the autoplayer starts in the start-up scene of a device that
// has an account, plays from the main menu through whole games (the day's challenge was played
// already, so free play) and asks the frame loop to end after the last one.
class DemoMode : public test::RoundsFixture {
 protected:
  void SetUp() override {
    RoundsFixture::SetUp();
    PlatformHooks::setQuit([this] { quitAsked = true; });
    scriptDemoBackend({{"status", "OK_ADDED"}, {"freePlayDailyCount", 1}});
    fillCache(40);
  }
  void TearDown() override {
    PlatformHooks::setQuit(nullptr);
    RoundsFixture::TearDown();
  }

  // Frames until the autoplayer asks to quit, the backend answering every frame.
  bool playUntilQuit(int maxFrames) {
    for (int frame = 0; frame < maxFrames && !quitAsked; ++frame) frameWithDemoPointer();
    return quitAsked;
  }

  // One frame with the demo pointer laid over the input, as the game's frame loop does.
  void frameWithDemoPointer() {
    InputState input;
    AutoPlayer::applyPointer(input);
    step(1, input);
    functions->completePending();
  }

  bool quitAsked = false;
};

TEST_F(DemoMode, PlaysTwoWholeGamesLogsTheirPointsAndQuits) {
  AutoPlayer::install(2, "");
  load("CreateUser");
  ASSERT_TRUE(playUntilQuit(60 * 60 * 3));
  EXPECT_FALSE(AutoPlayer::failed());
  int finished = 0;
  for (const auto& line : Log::captured()) finished += line.rfind("Autoplay: game ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(countLines("Starting next level..."), 8);
  EXPECT_EQ(functions->callCount("addPointsToUser"), 2u);
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(DemoMode, ScratchesThroughThePointerSoTheHintGoesAsForAPlayer) {
  AutoPlayer::install(1, "");
  load("CreateUser");
  ScratchCard* card = nullptr;
  for (int frame = 0; frame < 60 * 60 && !(card && card->progress() > 0.0f); ++frame) {
    frameWithDemoPointer();
    GameObject* cardObject =
        SceneManager::activeSceneName() == "SinglePlayerScene" ? object("ScratchCard") : nullptr;
    card = cardObject ? cardObject->getComponent<ScratchCard>() : nullptr;
  }
  ASSERT_TRUE(card) << "the demo reached the scratch round";
  EXPECT_GT(card->progress(), 0.0f) << "the stroke reached the card through the event system";
  EXPECT_FALSE(shown("ScratchHint")) << "the first touch hid the hint";
}

TEST_F(DemoMode, ANewDeviceInTheEeaCompletesTheConsentAndCreatesAnAccountFirst) {
  mobile->setEEARegion(1);
  functions->reply("getUserByDeviceId", nullptr);
  nlohmann::json created = {{"username", "Demo123456"}, {"status", "CREATED"}};
  functions->reply("createUser", created);
  AutoPlayer::install(1, "");
  load("CreateUser");
  ASSERT_TRUE(playUntilQuit(60 * 60 * 3));
  EXPECT_FALSE(AutoPlayer::failed());
  EXPECT_EQ(KeyValueStore::instance().getString("Peelora_PrivacyConsent"),
            R"({"advertisingConsent":2,"analyticsConsent":1})");
  // The too short "Demo" is refused by the form; the name sent is "Demo" and six digits.
  ASSERT_EQ(functions->callCount("createUser"), 1u);
  std::string sent;
  for (const auto& call : functions->calls()) {
    if (call.name == "createUser") sent = (*call.data)["username"];
  }
  EXPECT_EQ(sent.size(), 10u);
  EXPECT_EQ(sent.rfind("Demo", 0), 0u);
  EXPECT_EQ(functions->callCount("dailyChallengePictures"), 1u) << "the challenge is asked for first";
  EXPECT_EQ(countLines("Autoplay: game 1 finished with " + std::to_string(CurrentGame::getCurrentPoints()) +
                       " points in free play"),
            1);
}

TEST_F(DemoMode, MeetsTheErrorScreenWithRestartAndPlaysOn) {
  AutoPlayer::install(1, "");
  load("CreateUser");
  for (int frame = 0; frame < 60 * 60 && SceneManager::activeSceneName() != "SinglePlayerScene"; ++frame) {
    frameWithDemoPointer();
  }
  ASSERT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
  GameFlow::showErrorScreen();  // as a backend gone away brings it up
  ASSERT_TRUE(playUntilQuit(60 * 60 * 3));
  EXPECT_FALSE(AutoPlayer::failed());
  EXPECT_EQ(countLines("Autoplay: the error screen came up in SinglePlayerScene"), 1);
  EXPECT_EQ(countLines("Autoplay: restarted SinglePlayerScene"), 1);
  EXPECT_EQ(countLines("Autoplay: done after 1 games"), 1);
}

TEST_F(DemoMode, GivesUpAndFailsWhenTheErrorScreenKeepsComingBack) {
  FreePlayService::picsCacheL1.clear();
  FreePlayService::picsCacheL1.push_back(picture(1));  // one picture for a five-round game
  functions->fail("freePlayPicturesBundle", {"UNAVAILABLE", "down", "down"});
  AutoPlayer::install(1, "");
  load("CreateUser");
  ASSERT_TRUE(playUntilQuit(60 * 60 * 3));
  EXPECT_TRUE(AutoPlayer::failed());
  // A backend away for a while is waited out, as a player pressing Restart would.
  EXPECT_GE(Time::realTime(), 120.0);
  EXPECT_GE(countLines("Autoplay: restarted MainMenu"), 25);
}

// How long the demo stays on a final score: as long as it waits for what the backend's answer
// brings to that screen, and a bounded time when no answer comes.
struct FinalScoreWait {
  const char* name;
  bool challenge;
  bool answered;
};

void PrintTo(const FinalScoreWait& wait, std::ostream* out) { *out << wait.name; }

class DemoFinalScore : public DemoMode, public ::testing::WithParamInterface<FinalScoreWait> {};

TEST_P(DemoFinalScore, WaitsOnlyForWhatTheBackendsAnswerShowsThere) {
  const FinalScoreWait wait = GetParam();
  if (wait.challenge) {
    nlohmann::json pictures = nlohmann::json::array();
    for (int n = 1; n <= 5; ++n) pictures.push_back(nlohmann::json::parse(RecordSerializer::toJson(*picture(n))));
    functions->reply("dailyChallengePictures", {{"status", "OK"}, {"challengeVersion", 4}, {"lastStarted", 1766448000},
                                                {"currentTimestamp", 1766451600}, {"pictures", pictures}});
  }
  if (!wait.answered) functions->fail("addPointsToUser", {"UNAVAILABLE", "down", "down"});
  AutoPlayer::install(1, "");
  load("CreateUser");
  std::optional<double> arrived, left;
  bool counterShown = false;
  for (int frame = 0; frame < 60 * 60 * 3 && !left; ++frame) {
    frameWithDemoPointer();
    const bool onFinalScore = SceneManager::activeSceneName() == SceneNames::FINAL_SCORE_SCENE;
    if (onFinalScore && !arrived) arrived = Time::realTime();
    if (onFinalScore) counterShown = counterShown || shown("Canvas/FreePlayCountText");
    if (arrived && !onFinalScore) left = Time::realTime();
  }
  ASSERT_TRUE(left) << "the demo went on from the final score";
  EXPECT_EQ(CurrentGame::gameType, wait.challenge ? CurrentGame::GameType::CHALLENGE : CurrentGame::GameType::FREE_PLAY);
  const double stayed = *left - *arrived;
  if (wait.answered) {
    EXPECT_LT(stayed, 4.0) << "the answer ends the wait";
  } else {
    EXPECT_GE(stayed, 10.0) << "a backend that does not answer is given time";
    EXPECT_LT(stayed, 14.0) << "but not for ever";
  }
  EXPECT_EQ(counterShown, !wait.challenge && wait.answered);
}

INSTANTIATE_TEST_SUITE_P(Answers, DemoFinalScore,
                         ::testing::Values(FinalScoreWait{"ChallengeAnswered", true, true},
                                           FinalScoreWait{"ChallengeUnanswered", true, false},
                                           FinalScoreWait{"FreePlayAnswered", false, true},
                                           FinalScoreWait{"FreePlayUnanswered", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peelora
