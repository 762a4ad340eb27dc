/*
 * Checks what the player sees and what is reported when something goes wrong, and how the game
 * returns to the menu or ends. showErrorScreen() does two independent things: it makes the tagged
 * screen visible if there is one, and passes the cause to the crash reporter if ServicesUtils has
 * an app. The tests switch each condition separately. Scene changes are checked after a driver
 * frame.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "SceneFixture.hpp"
#include "core/GameFlow.hpp"
#include "core/Overlays.hpp"
#include "core/SceneUtils.hpp"
#include "core/ServicesUtils.hpp"
#include "engine/Canvas.hpp"

namespace peelora {
namespace {

class GameFlowTest : public test::SceneFixture {
 protected:
  // Only registers the builders; a scene's objects exist once a test loads it. "Bare" deliberately
  // has no error screen.
  void SetUp() override {
    SceneFixture::SetUp();
    addScene("Start", [](Scene& scene) { Overlays::placeErrorScreen(scene); });
    addScene("Bare");
    addScene("MainMenu");
  }

  static bool errorScreenVisible() {
    GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG, true);
    // Visible means that the Canvas is enabled, not merely that the object exists. A scene without
    // the screen counts as not visible.
    return screen && screen->getComponent<Canvas>()->enabled();
  }
};

TEST_F(GameFlowTest, BeforeTheServicesAppExistsTheErrorScreenShowsWithoutAReport) {
  driver.loadScene("Start");
  driver.frame();
  GameFlow::showErrorScreen(std::runtime_error("lookup failed"));
  GameFlow::showErrorScreen(std::string("Unrecognized response status during creating user: ODD"));
  EXPECT_TRUE(errorScreenVisible());
  // The causes are dropped, not kept for later, as long as there is no app; showing the screen
  // does not depend on it.
  EXPECT_TRUE(crashes->reports().empty());
  EXPECT_TRUE(crashes->logLines().empty());
}

TEST_F(GameFlowTest, WithTheServicesAppTheCauseGoesToTheCrashReporter) {
  ServicesUtils::setApp(std::make_shared<ServicesApp>());
  driver.loadScene("Start");
  driver.frame();
  GameFlow::showErrorScreen(std::runtime_error("lookup failed"));
  GameFlow::showErrorScreen(FunctionsFailure{"UNAVAILABLE", "down", "UNAVAILABLE: down"});
  GameFlow::showErrorScreen(std::string("Unrecognized response status during creating user: ODD"));
  EXPECT_TRUE(errorScreenVisible());
  auto reports = crashes->reports();
  // Three calls but two reports: the exception and the backend failure become reports, while the
  // plain text only becomes a log line.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message, "lookup failed");
  EXPECT_EQ(reports[1].type, "UNAVAILABLE");
  // The report takes the failure's full description, not the short message "down", and uses the
  // status as its type.
  EXPECT_EQ(reports[1].message, "UNAVAILABLE: down");
  EXPECT_EQ(crashes->logLines(),
            std::vector<std::string>{"Unrecognized response status during creating user: ODD"});
}

TEST_F(GameFlowTest, WithoutAnErrorScreenNothingShowsButTheReportStillGoesOut) {
  ServicesUtils::setApp(std::make_shared<ServicesApp>());
  driver.loadScene("Bare");
  driver.frame();
  EXPECT_NO_THROW(GameFlow::showErrorScreen(std::runtime_error("x")));
  EXPECT_NO_THROW(GameFlow::showErrorScreen());
  // The second call has no cause, so it adds no report; only the exception is counted.
  EXPECT_EQ(crashes->reports().size(), 1u);
}

TEST_F(GameFlowTest, AnInactiveErrorScreenIsNotShown) {
  driver.loadScene("Start");
  driver.frame();
  GameObject* screen = SceneManager::findWithTag(GameFlow::ERROR_SCREEN_TAG);
  ASSERT_NE(screen, nullptr);
  // showErrorScreen() must not reactivate an object that was switched off, so the screen stays
  // hidden.
  screen->setActive(false);
  GameFlow::showErrorScreen();
  EXPECT_FALSE(errorScreenVisible());
}

TEST_F(GameFlowTest, BackToMenuWithoutALoadingOverlayStillLoadsTheMenu) {
  driver.loadScene("Bare");
  // The overlay argument is optional; leaving it out must not stop the scene change.
  SceneUtils::backToMenu();
  driver.frame();
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(GameFlowTest, BackToMenuShowsTheLoadingOverlayFirst) {
  // Empty until the builder runs inside loadScene(), so it can only be passed on after that.
  Ref<GameObject> overlay;
  addScene("Game", [&](Scene& scene) { overlay = Ref<GameObject>(Overlays::placeLoadingScreen(scene)); });
  driver.loadScene("Game");
  SceneUtils::backToMenu(overlay);
  // Checked before the frame, because afterwards MainMenu has taken the place of the scene the
  // overlay was created in.
  EXPECT_TRUE(overlay->activeSelf());
  driver.frame();
  EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(GameFlowTest, EndingTheGameOnTheDesktopQuits) {
  SceneUtils::endGame();
  EXPECT_EQ(device->quitRequests(), 1);
  // Quitting and going to the background are separate requests; the desktop must get the first and
  // not the second.
  EXPECT_EQ(device->backgroundRequests(), 0);
}

}  // namespace
}  // namespace peelora
