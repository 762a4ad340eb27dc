#include <optional>

#include "../shared/ScreenDims.hpp"
#include "MenusFixture.hpp"
#include "core/AudioUtils.hpp"
#include "engine/AudioSource.hpp"
#include "engine/UiImage.hpp"
#include "menus/MenusArt.hpp"

namespace peelora {
namespace {

class MainMenu : public test::MenusFixture {
 protected:
  // Loading leaves backend calls waiting. They are completed here, and one more frame lets the
  // menu act on the answers before a test looks at it.
  void openMenu() {
    load("MainMenu");
    functions->completePending();
    step();
  }
  // Builds a reply of the daily challenge call with the given number of pictures; 0 gives an empty
  // list. The two timestamps lie 3600 s apart, so the server's time is one hour into the
  // challenge's day.
  static nlohmann::json challenge(const char* status, int pictures) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= pictures; ++i) {
      list.push_back({{"category", "Animals"}, {"url", "http://127.0.0.1/c" + std::to_string(i) + ".png"},
                      {"shouldBeScaled", false},
                      {"option1", {{"name", "cat"}, {"correct", true}}},
                      {"option2", {{"name", "fox"}, {"correct", false}}},
                      {"option3", {{"name", "owl"}, {"correct", false}}},
                      {"option4", {{"name", "bee"}, {"correct", false}}}});
    }
    nlohmann::json reply = {{"challengeVersion", 12}, {"lastStarted", 1766448000},
                            {"currentTimestamp", 1766451600}, {"pictures", list}};
    // A null status leaves the key out altogether, while an empty string is still sent as a
    // status. The tests below expect different results for the two.
    if (status) reply["status"] = status;
    return reply;
  }
};

TEST_F(MainMenu, GreetsThePlayerByTheStoredName) {
  store->setString("name", "Zoë1234");
  openMenu();
  EXPECT_EQ(text("Canvas/GreetingText").text, "Hello, Zoë1234!");
}

TEST_F(MainMenu, GreetsWithADashWhenNoNameIsStored) {
  openMenu();
  EXPECT_EQ(text("Canvas/GreetingText").text, "Hello, -!");
}

// An empty optional means that the key is absent from the store, which is not the same as a stored
// 0.
struct FlagCase {
  std::optional<int64_t> flag;
  std::optional<int64_t> position;
  bool dialog;
  std::optional<int64_t> flagAfter;
};

TEST_F(MainMenu, ShowsTheWeeklyPositionOnlyWhenTheFlagIsExactlyOne) {
  // Showing the dialog sets the flag from 1 to 0, so it appears once. Any other value is left as
  // it was, and an absent flag is not created.
  const FlagCase cases[] = {
      {1, 42, true, 0},
      {1, {}, true, 0},  // no position stored: 0
      {1, 250, true, 0},  // not compared with 100
      {2, 42, false, 2},
      {0, 42, false, 0},
      {{}, 42, false, {}},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.flag ? std::to_string(*c.flag) : "absent");
    TearDown();
    SetUp();
    if (c.flag) store->setInt("showLastPosition", *c.flag);
    if (c.position) store->setInt("lastWeeklyPosition", *c.position);
    openMenu();
    EXPECT_EQ(shown("WeeklyDialog"), c.dialog);
    // hasKey() is asked first, to keep an absent flag apart from a stored 0.
    EXPECT_EQ(store->hasKey("showLastPosition") ? std::optional(store->getInt("showLastPosition")) : std::nullopt,
              c.flagAfter);
    if (!c.dialog) continue;
    EXPECT_EQ(text("WeeklyDialog/Panel/MainInfo").text, "Congratulations!\nYou are in top 100 users!");
    EXPECT_EQ(text("WeeklyDialog/Panel/AdditionalInfo").text,
              "Your position in last weekly challenge is\n<size=100>" + std::to_string(c.position.value_or(0)) +
                  "</size>");
    press(button("WeeklyDialog/Panel/ButtonOk"));
    EXPECT_FALSE(shown("WeeklyDialog"));
  }
}

TEST_F(MainMenu, FreePlayWithAFullCacheStartsAtOnceWithoutACall) {
  fillCache(20);
  openMenu();
  // Counted after the menu has opened, so that calls made by the opening itself do not matter.
  const size_t callsBefore = functions->calls().size();
  press(button("Canvas/FreePlayButton"));
  EXPECT_EQ(SceneManager::activeSceneName(), "SinglePlayerScene");
  EXPECT_EQ(functions->calls().size(), callsBefore);
  EXPECT_EQ(analytics->events("free_play_started").size(), 1u);
  EXPECT_EQ(CurrentGame::gameType, CurrentGame::GameType::FREE_PLAY);
}

TEST_F(MainMenu, FreePlayWithoutNetworkShowsTheErrorScreenOverTheLoadingScreen) {
  openMenu();
  // The network goes away only after the menu has opened. No pictures were cached, so the game
  // cannot start and the loading screen stays under the error screen.
  device->setReachability(NetworkReachability::NotReachable);
  press(button("Canvas/FreePlayButton"));
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_TRUE(shown("LoadingScreen"));
  // The event is sent on the press, before it is known whether a game can start.
  EXPECT_EQ(analytics->events("free_play_started").size(), 1u);
}

TEST_F(MainMenu, TheChallengeAlreadyPlayedShowsTheCountdownAndAskingAgainFetchesAgain) {
  functions->reply("dailyChallengePictures", challenge("CHALLENGE-ALREADY-COMPLETED", 0));
  openMenu();
  press(button("Canvas/ChallengeButton"));
  EXPECT_TRUE(shown("LoadingScreen"));
  settle(3);
  EXPECT_TRUE(shown("DialogScreen"));
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  // One hour into the day leaves 23 hours, and the first tick comes about a second after the
  // dialog opens: 22h 59m 59s.
  stepSeconds(1.1f);
  EXPECT_EQ(text("DialogScreen/Panel/AdditionalInfo").text, "New daily challenge starts in: \n22h 59m 59s");
  press(button("DialogScreen/Panel/ButtonOk"));
  EXPECT_FALSE(shown("DialogScreen"));
  // The answer is not kept: the second press makes a second call before the dialog shows again.
  press(button("Canvas/ChallengeButton"));
  settle(3);
  EXPECT_EQ(functions->callCount("dailyChallengePictures"), 2u);
  EXPECT_TRUE(shown("DialogScreen"));
}

TEST_F(MainMenu, AnyOtherChallengeStatusStartsAGameOfItsPictures) {
  // Only the exact upper-case text means "already played". An empty status or the same words in
  // lower case start a game.
  for (const char* status : {"", "OK", "challenge-already-completed"}) {
    SCOPED_TRACE(status);
    TearDown();
    SetUp();
    functions->reply("dailyChallengePictures", challenge(status, 3));
    openMenu();
    press(button("Canvas/ChallengeButton"));
    ASSERT_TRUE(runUntilScene("SinglePlayerScene", 10));
    EXPECT_EQ(CurrentGame::gameType, CurrentGame::GameType::CHALLENGE);
    // The number of rounds follows the number of pictures in the reply, and the version is kept
    // for later use.
    EXPECT_EQ(CurrentGame::numberOfRounds, 3);
    EXPECT_EQ(SharedData::getChallengeVersion(), 12);
    EXPECT_EQ(analytics->events("daily_challange_started").size(), 1u);
  }
}

TEST_F(MainMenu, AChallengeWithoutStatusOrAFailedCallShowsTheErrorScreen) {
  // A reply that arrives without a status is treated like a call that failed: the error screen
  // comes up over the loading screen and no game starts.
  for (bool withoutStatus : {true, false}) {
    SCOPED_TRACE(withoutStatus);
    TearDown();
    SetUp();
    if (withoutStatus) {
      functions->reply("dailyChallengePictures", challenge(nullptr, 3));
    } else {
      functions->fail("dailyChallengePictures", {"UNAVAILABLE", "down", "down"});
    }
    openMenu();
    press(button("Canvas/ChallengeButton"));
    settle(3);
    EXPECT_TRUE(errorScreenVisible());
    EXPECT_TRUE(shown("LoadingScreen"));
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
  }
}

TEST_F(MainMenu, TheLeaderboardButtonShowsTheErrorScreenWhenThereIsNoLeaderboard) {
  openMenu();
  // The error path can be reached only while no scene of that name is registered.
  if (SceneManager::hasScene("Leaderboard")) GTEST_SKIP() << "the leaderboard is registered";
  press(button("Canvas/LeaderboardButton"));
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_EQ(countLines("The leaderboard is not part of this build"), 1);
}

TEST_F(MainMenu, ShareSendsTheStoreLinkWithAnEmptySubject) {
  openMenu();
  press(button("Canvas/ShareButton"));
  ASSERT_EQ(mobile->shares().size(), 1u);
  EXPECT_EQ(mobile->shares()[0].url, Config::share_link());
  EXPECT_EQ(mobile->shares()[0].subject, "");
}

TEST_F(MainMenu, TheBackKeyClosesTheDialogAndLeavesInTheSamePress) {
  store->setInt("showLastPosition", 1);
  openMenu();
  step();
  ASSERT_TRUE(shown("WeeklyDialog"));
  pressBackKey();
  EXPECT_FALSE(shown("WeeklyDialog"));
  // Leaving may mean quitting or going to the background. The sum accepts either one, but exactly
  // one request in all.
  EXPECT_EQ(device->quitRequests() + device->backgroundRequests(), 1);
}

TEST_F(MainMenu, TheSoundSwitchShowsItsStateAndTwoPressesLeaveItAsItWas) {
  openMenu();
  press(button("Canvas/OptionsButton"));
  step();
  Button& sound = button("OptionsPanel/Panel/SoundButton");
  EXPECT_EQ(sound.image()->sprite, MenusArt::soundOn());
  press(sound);
  EXPECT_FALSE(AudioUtils::getInstance().isAudioOn());
  EXPECT_EQ(sound.image()->sprite, MenusArt::soundOff());
  press(sound);
  EXPECT_TRUE(AudioUtils::getInstance().isAudioOn());
  EXPECT_EQ(sound.image()->sprite, MenusArt::soundOn());
}

TEST_F(MainMenu, TheSoundIconFollowsTheSoundStateWhenTheOptionsOpenAgain) {
  // Turned off before the menu opens, so the icon must be chosen from the current state and not
  // from a press.
  AudioUtils::getInstance().turnOffAudio();
  openMenu();
  press(button("Canvas/OptionsButton"));
  step();
  EXPECT_EQ(button("OptionsPanel/Panel/SoundButton").image()->sprite, MenusArt::soundOff());
  // The sound state is held by a shared instance, so it is turned on again at the end.
  AudioUtils::getInstance().turnOnAudio();
}

// Outside the EEA the privacy button is gone without leaving a hole: "Close" follows "About &
// credits" at the same gap as in the EEA, and the card ends as far below it.
TEST_F(MainMenu, ThePrivacyButtonShowsOnlyInTheEeaAndTheOthersCloseUpWithoutIt) {
  const auto rectOf = [this](const char* path) { return object(path)->transform().worldRect(); };
  float eeaGap = 0;
  float eeaMargin = 0;
  // Region 1 has to come first: it measures the gap and the margin with which regions 0 and 2 are
  // then compared.
  for (int region : {1, 0, 2}) {
    SCOPED_TRACE(region);
    TearDown();
    SetUp();
    mobile->setEEARegion(region);
    openMenu();
    press(button("Canvas/OptionsButton"));
    settle(2);
    EXPECT_EQ(shown("OptionsPanel/Panel/PrivacyButton"), region == 1);
    const Rect info = rectOf("OptionsPanel/Panel/InfoButton");
    // The button right below "info": the privacy button in region 1, and the close button where
    // the privacy button is gone.
    const Rect next = rectOf(region == 1 ? "OptionsPanel/Panel/PrivacyButton" : "OptionsPanel/Panel/CloseButton");
    const Rect close = rectOf("OptionsPanel/Panel/CloseButton");
    const Rect card = rectOf("OptionsPanel/Panel");
    if (region == 1) {
      eeaGap = next.y - info.bottom();
      eeaMargin = card.bottom() - close.bottom();
      EXPECT_GT(eeaGap, 20.0f) << "room for the buttons' lips";
      continue;
    }
    EXPECT_FLOAT_EQ(next.y - info.bottom(), eeaGap);
    EXPECT_FLOAT_EQ(card.bottom() - close.bottom(), eeaMargin);
    EXPECT_FLOAT_EQ(rectOf("OptionsPanel/PanelShadow").height, card.height) << "the shadow follows the card";
  }
}

TEST_F(MainMenu, ThePrivacyButtonPresetsTheDialogFromTheStoredDecisionAndOverwritesIt) {
  mobile->setEEARegion(1);
  // A stored 1 sets its toggle on and a 0 sets it off, so the dialog opens with advertising on and
  // analytics off.
  store->setString("Peelora_PrivacyConsent", R"({"advertisingConsent":1,"analyticsConsent":0})");
  openMenu();
  press(button("Canvas/OptionsButton"));
  settle(2);
  press(button("OptionsPanel/Panel/PrivacyButton"));
  step();
  ConsentDialog& dialog = mobile->defaultConsentDialog();
  ASSERT_TRUE(dialog.isShowing());
  EXPECT_TRUE(dialog.findToggleById("TG_AD")->isOn);
  EXPECT_FALSE(dialog.findToggleById("TG_AN")->isOn);
  // Applied again before the dialog opened.
  EXPECT_EQ(mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Granted);
  EXPECT_EQ(mobile->globalConsentStatus(), ConsentStatus::Revoked);
  // Only the advertising toggle is pressed. Accepting writes both decisions, and a toggle that is
  // off is stored as 2, so the earlier 0 for analytics becomes 2 as well.
  pressAt(object("Toggle_TG_AD")->transform().worldRect().centre());
  press(button("AcceptButton"));
  EXPECT_EQ(store->getString("Peelora_PrivacyConsent"), R"({"advertisingConsent":2,"analyticsConsent":2})");
  EXPECT_EQ(mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Revoked);
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(MainMenu, TheInfoPanelShowsTheVersionAndTheCredits) {
  device->setAppVersion("1.0");
  openMenu();
  press(button("Canvas/OptionsButton"));
  step();
  press(button("OptionsPanel/Panel/InfoButton"));
  step();
  ASSERT_TRUE(shown("InfoPanel"));
  EXPECT_EQ(text("InfoPanel/Panel/Version").text, "v.1.0");
  std::string credits;
  // The credits are spread over several texts. They are joined with line breaks, so each name
  // searched for has to stand whole within one of them.
  for (Text* t : object("InfoPanel/Panel/Credits")->getComponentsInChildren<Text>()) credits += t->text + "\n";
  EXPECT_NE(credits.find("OpenMoji"), std::string::npos);
  EXPECT_NE(credits.find("CC BY-SA 4.0"), std::string::npos);
  EXPECT_NE(credits.find("flag-icons"), std::string::npos);
  EXPECT_NE(credits.find("Comic Neue"), std::string::npos);
  press(button("InfoPanel/Panel/CloseButton"));
  EXPECT_FALSE(shown("InfoPanel"));
}

TEST_F(MainMenu, TheInfoPanelOverTheOptionsDimsTheMenuOnce) {
  openMenu();
  press(button("Canvas/OptionsButton"));
  step();
  RecordingRenderer renderer;
  Engine::step(DT, {}, &renderer);
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the options panel";
  press(button("OptionsPanel/Panel/InfoButton"));
  step();
  ASSERT_TRUE(shown("InfoPanel"));
  // Drops the recorded frame. Without this the dim of the first frame would be counted again with
  // that of the second.
  renderer.clear();
  Engine::step(DT, {}, &renderer);
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the info panel over the options panel";
}

TEST_F(MainMenu, ClickSoundsPlayThroughTheSceneSourceOneReplacingTheOther) {
  openMenu();
  GameObject* audio = SceneManager::findWithTag("Audio", true);
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->getComponent<AudioSource>());
  // Kept across scenes: the next scene has the same one.
  fillCache(20);
  // With 20 pictures cached the press goes straight to the next scene, without a backend call.
  press(button("Canvas/FreePlayButton"));
  step();
  EXPECT_EQ(SceneManager::findGameObjectsWithTag("Audio", true).size(), 1u);
  // Comparing the pointers shows that the object itself lived on. The count above shows that the
  // new scene did not add one of its own.
  EXPECT_EQ(SceneManager::findWithTag("Audio", true), audio);
}

}  // namespace
}  // namespace peelora
