/*
 * Checks that a notice runs on the engine's time, and that a new text starts it again while an
 * empty one hides it. The overlay is created among the kept objects, which is why loading another
 * scene leaves it in place.
 */
#include "app/NoticeOverlay.hpp"

#include <gtest/gtest.h>

#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"

namespace peelora {
namespace {

TEST(NoticeOverlay, ShowsForItsTimeAndSurvivesSceneChanges) {
  Engine::reset();
  SceneManager::registerScene("A", [](Scene&) {});
  SceneManager::registerScene("B", [](Scene&) {});
  SceneManager::loadScene("A");
  SceneManager::applyPendingLoad();
  NoticeOverlay& notice = NoticeOverlay::create(SceneManager::keptObjects());
  EXPECT_FALSE(notice.visible());
  Engine::step(1.0f);
  notice.show("Link copied");  // at 1 s
  SceneManager::loadScene("B");
  Engine::step(1.0f);
  // At 2 s the notice has used 1 s of its time.
  EXPECT_TRUE(notice.visible());
  Engine::step(2.0f);  // 4 s: past its 2.5 s
  EXPECT_FALSE(notice.visible());
  notice.show("Saved");
  EXPECT_TRUE(notice.visible()) << "a new notice starts again";
  notice.show("");
  EXPECT_FALSE(notice.visible()) << "an empty notice shows nothing";
  Engine::reset();
}

}  // namespace
}  // namespace peelora
