/*
 * Hands each scene's name and build function to the SceneManager without building anything; this
 * has to run before a scene is loaded by name, as the "Play" button does.
 */
#include "rounds/RoundsScenes.hpp"

#include "engine/SceneManager.hpp"
#include "rounds/DrawTextureScene.hpp"
#include "rounds/FinalScoreScene.hpp"
#include "rounds/GuessingScene.hpp"
#include "rounds/SinglePlayerScene.hpp"

namespace peelora {

void RoundsScenes::registerScenes() {
  SceneManager::registerScene(SinglePlayerScene::NAME, SinglePlayerScene::build);
  SceneManager::registerScene(GuessingScene::NAME, GuessingScene::build);
  SceneManager::registerScene(FinalScoreScene::NAME, FinalScoreScene::build);
  SceneManager::registerScene(DrawTextureScene::NAME, DrawTextureScene::build);
}

}  // namespace peelora
