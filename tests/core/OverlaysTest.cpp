/*
 * Drives the loading and error overlays through whole scenes on a simulated clock and checks what
 * a player would notice: which screen is up, how many dims were drawn and how often the scene was
 * rebuilt. Reloads are seen through the fixture's build counter, so a count of 2 means one load
 * and one reload. A scene must be registered before it is loaded, since the load runs the
 * registered build function. The error screen is looked up by tag because it survives scene
 * changes, while the loading screen belongs to the scene that placed it.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "../shared/ScreenDims.hpp"
#include "SceneFixture.hpp"
#include "core/ErrorScreen.hpp"
#include "core/GameFlow.hpp"
#include "core/LoadingCircle.hpp"
#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Ref.hpp"
#include "engine/Button.hpp"
#include "engine/Time.hpp"
#include "engine/UiImage.hpp"

namespace peelora {
namespace {

class OverlaysTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // A scene that shows its loading screen as it starts, as a scene waiting for the network does.
    addScene("Waiting", [this](Scene& scene) {
      // The build function runs again on a reload, so this reference then moves on to the new
      // scene's loading screen.
      loading = Ref<GameObject>(Overlays::placeLoadingScreen(scene, true));
      Overlays::placeErrorScreen(scene);
    });
    addScene("Other", [](Scene& scene) { Overlays::placeErrorScreen(scene); });
  }

  static GameObject* errorScreen() { return SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG); }
  // A hidden error screen is still found by its tag, so being found proves nothing about
  // visibility; the canvas's enabled flag decides. The null check covers a scene that has placed
  // no error screen yet.
  static bool errorScreenVisible() { return errorScreen() && errorScreen()->getComponent<Canvas>()->enabled(); }

  Ref<GameObject> loading;
};

TEST_F(OverlaysTest, ALoadingScreenStillUpAfterFifteenSecondsReloadsTheScene) {
  driver.loadScene("Waiting");
  driver.frame();
  EXPECT_TRUE(Log::contains("Wait for 15 seconds"));
  // Together with the frame above this stops at about 14.92 seconds, just short of the limit. The
  // 0.2 seconds further down bring the total to about 15.12 and must trigger the reload.
  driver.seconds(14.9f);
  EXPECT_EQ(builds["Waiting"], 1);
  EXPECT_FALSE(Log::contains("After 15 seconds"));
  driver.seconds(0.2f);
  EXPECT_EQ(builds["Waiting"], 2);
  EXPECT_TRUE(Log::contains("After 15 seconds"));
  EXPECT_EQ(SceneManager::activeSceneName(), "Waiting");
}

TEST_F(OverlaysTest, HidingTheLoadingScreenDisarmsTheTimeOutForTheRestOfTheScene) {
  driver.loadScene("Waiting");
  driver.seconds(14.0f);
  // Hidden one second before the limit and shown again at 20 seconds. The 40 seconds after that
  // exceed the limit by far, so a count of 1 proves that hiding ends the countdown for this scene
  // rather than pausing or restarting it.
  loading->setActive(false);
  driver.seconds(6.0f);
  loading->setActive(true);
  driver.seconds(40.0f);
  EXPECT_EQ(builds["Waiting"], 1);
  EXPECT_FALSE(Log::contains("After 15 seconds"));
}

TEST_F(OverlaysTest, ALoadingScreenFirstShownLaterArmsFromThatMoment) {
  addScene("Quiet", [this](Scene& scene) { loading = Ref<GameObject>(Overlays::placeLoadingScreen(scene)); });
  driver.loadScene("Quiet");
  // Twice the limit passes while the screen is still hidden. The countdown starts at the setActive
  // call below: 14.5 seconds later nothing has happened, at 15.5 the scene is rebuilt.
  driver.seconds(30.0f);
  loading->setActive(true);
  driver.seconds(14.5f);
  EXPECT_EQ(builds["Quiet"], 1);
  driver.seconds(1.0f);
  EXPECT_EQ(builds["Quiet"], 2);
}

// Demo mode steps game time faster than the wall clock; the time-out guards a download, which
// takes real time, so only real seconds count.
TEST_F(OverlaysTest, TheTimeOutCountsRealSecondsWhenGameTimeRunsAhead) {
  // Static storage lets the lambda below read the value without a capture and keeps it valid
  // should the clock be called after the test body has returned.
  static double wall = 100.0;
  Time::setRealClock([] { return wall; });
  driver.loadScene("Waiting");
  driver.seconds(60.0f);
  EXPECT_EQ(builds["Waiting"], 1) << "a minute of game time within the same real moment";
  wall += 14.9;
  driver.frame();
  EXPECT_EQ(builds["Waiting"], 1);
  // Real time since the load is now 15.1 seconds, although the game clock passed a minute long
  // ago.
  wall += 0.2;
  driver.frame(2);
  EXPECT_EQ(builds["Waiting"], 2);
  EXPECT_TRUE(Log::contains("After 15 seconds"));
}

struct SpinCase {
  const char* name;
  float frameSeconds;
  // Negative because a clockwise turn lowers the z angle. At 400 degrees a second, one frame turns
  // 400 / 30 = 13.333 or 400 / 60 = 6.667 degrees.
  float degreesPerFrame;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class Spinner : public test::SceneFixture, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spinner, TurnsClockwiseFourHundredDegreesASecondAtAnyFrameRate) {
  // The frame length is set at construction, so the test uses its own driver in place of the
  // fixture's 60 fps one.
  SceneDriver steady(GetParam().frameSeconds);
  Ref<GameObject> overlay;
  addScene("Waiting", [&](Scene& scene) { overlay = Ref<GameObject>(Overlays::placeLoadingScreen(scene, true)); });
  steady.loadScene("Waiting");
  steady.frame();
  // A missing child becomes a null pointer here, so the assertion below reports it instead of the
  // test crashing.
  Transform* spinner = overlay->findChild("LoadingCircle") ? &overlay->findChild("LoadingCircle")->transform() : nullptr;
  ASSERT_NE(spinner, nullptr);
  // Read after one full frame, so the difference below covers exactly one further frame.
  float before = spinner->localEulerAngles().z;
  steady.frame();
  EXPECT_NEAR(spinner->localEulerAngles().z - before, GetParam().degreesPerFrame, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Rates, Spinner,
                         ::testing::Values(SpinCase{"ThirtyFps", 1.0f / 30.0f, -13.333f},
                                           SpinCase{"SixtyFps", 1.0f / 60.0f, -6.667f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the dim through four states: the loading screen alone, the error screen over it, the
// error screen over the reloaded scene, and the loading screen alone after a restart. The count
// must be 1 in each, so two overlays neither add up nor leave the scene bright.
TEST_F(OverlaysTest, TheErrorScreenOverALoadingScreenDimsTheSceneOnceAndTheTimeOutStillReloads) {
  RecordingRenderer renderer;
  driver.setRenderer(&renderer);
  driver.loadScene("Waiting");
  // Discards what was drawn during the load, so the count covers a single frame. The later clears
  // do the same for their frames.
  renderer.clear();
  driver.frame();
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the loading screen";
  GameFlow::showErrorScreen();
  renderer.clear();
  driver.frame();
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the error screen over the loading screen";
  driver.seconds(15.0f);
  EXPECT_EQ(builds["Waiting"], 2) << "the loading screen stayed up under the error screen";
  EXPECT_TRUE(errorScreenVisible());
  renderer.clear();
  driver.frame();
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the error screen over the reloaded scene's loading screen";
  driver.tap(*errorScreen()->getComponent<ErrorScreen>()->restartButton);
  driver.frame(2);
  EXPECT_FALSE(errorScreenVisible());
  renderer.clear();
  driver.frame();
  EXPECT_EQ(test::dimsOverTheScreen(renderer), 1) << "the loading screen of the restarted scene dims again";
}

TEST_F(OverlaysTest, TheErrorScreenStartsHiddenAndIsTheSameObjectAfterManySceneChanges) {
  driver.loadScene("Other");
  driver.frame();
  // Kept only to compare addresses at the end; the test holds because the object is carried over
  // from scene to scene.
  GameObject* first = errorScreen();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(errorScreenVisible());
  for (int i = 0; i < 4; ++i) {
    // Starts from "Other" and alternates Waiting, Other, Waiting, Other, so each load really
    // changes the scene. Both builds place an error screen, five placements in total, yet one
    // object must remain.
    driver.loadScene(i % 2 ? "Other" : "Waiting");
    driver.frame();
  }
  EXPECT_EQ(SceneManager::findGameObjectsWithTag(GameFlow::ERROR_SCREEN_TAG, true).size(), 1u);
  EXPECT_EQ(errorScreen(), first);
  GameFlow::showErrorScreen();
  EXPECT_TRUE(errorScreenVisible());
}

TEST_F(OverlaysTest, RestartHidesTheErrorScreenAndReloadsTheRunningScene) {
  driver.loadScene("Other");
  driver.frame();
  GameFlow::showErrorScreen();
  ASSERT_TRUE(errorScreenVisible());
  ErrorScreen* screen = errorScreen()->getComponent<ErrorScreen>();
  driver.tap(*screen->restartButton);
  driver.frame();
  EXPECT_FALSE(errorScreenVisible());
  EXPECT_EQ(builds["Other"], 2);
  EXPECT_EQ(device->quitRequests(), 0);
}

TEST_F(OverlaysTest, TheErrorScreenSaysTheCauseItWasShownFor) {
  driver.loadScene("Other");
  driver.frame();
  // Bound once and read after each call below, which works because the same text component is
  // rewritten in place.
  const Text& message = *errorScreen()->getComponent<ErrorScreen>()->message;
  EXPECT_EQ(message.text, ErrorScreen::CONNECTION_LINE);
  GameFlow::showErrorScreen(std::string("No picture of the round could be downloaded"), ErrorCause::Pictures);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_NE(message.text.find("pictures could not be loaded"), std::string::npos) << message.text;
  GameFlow::showErrorScreen(ErrorCause::LocalData);
  EXPECT_NE(message.text.find("local game data could not be opened"), std::string::npos) << message.text;
  // The exception's own text is not shown to the player; an exception without a cause falls back
  // to the connection line.
  GameFlow::showErrorScreen(std::runtime_error("lookup failed"));
  EXPECT_EQ(message.text, ErrorScreen::CONNECTION_LINE) << "a later cause replaces the earlier one";
}

TEST_F(OverlaysTest, CloseQuitsTheApplication) {
  driver.loadScene("Other");
  driver.frame();
  GameFlow::showErrorScreen();
  driver.tap(*errorScreen()->getComponent<ErrorScreen>()->closeAppButton);
  // The in-memory device only counts the request, so the test process keeps running.
  EXPECT_EQ(device->quitRequests(), 1);
}

TEST_F(OverlaysTest, TheVisibleErrorScreenEatsClicksMeantForTheSceneBehindIt) {
  int behind = 0;
  addScene("WithButton", [&](Scene& scene) {
    Overlays::placeErrorScreen(scene);
    GameObject& b = scene.createObject("Behind");
    // Centred with the full 1080 x 1920 design size, the button lies under the whole screen and a
    // tap at (100, 100) hits it.
    b.transform().setLocalPosition({540.0f, 960.0f, 0.0f});
    b.transform().setSize({1080.0f, 1920.0f});
    b.addComponent<UiImage>();
    b.addComponent<Button>().onClick.addListener([&] { ++behind; });
  });
  driver.loadScene("WithButton");
  driver.frame();
  driver.tapAt({100.0f, 100.0f});
  EXPECT_EQ(behind, 1);
  GameFlow::showErrorScreen();
  driver.tapAt({100.0f, 100.0f});
  EXPECT_EQ(behind, 1);
}

TEST_F(OverlaysTest, TheTimeOutStillReloadsUnderAVisibleErrorScreenWhichStaysUp) {
  driver.loadScene("Waiting");
  driver.frame();
  GameFlow::showErrorScreen();
  driver.seconds(15.5f);
  EXPECT_EQ(builds["Waiting"], 2);
  EXPECT_TRUE(errorScreenVisible());
}

}  // namespace
}  // namespace peelora
