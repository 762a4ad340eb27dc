/*
 * Makes the menu scenes and the info panel available by name, for other code to build later.
 */
#include "menus/MenuScenes.hpp"

#include "engine/Resources.hpp"
#include "engine/SceneManager.hpp"
#include "menus/CreateUserScene.hpp"
#include "menus/InfoScreen.hpp"
#include "menus/MainMenuScene.hpp"
#include "menus/Options.hpp"

namespace peelora {

void MenuScenes::registerScenes() {
  // The build functions are handed over uncalled, whereas the panel's template is made right here;
  // Options::start looks it up by the same constant.
  SceneManager::registerScene(CreateUserScene::NAME, CreateUserScene::build);
  SceneManager::registerScene(MainMenuScene::NAME, MainMenuScene::build);
  Resources::registerTemplate(Options::INFO_PANEL_TEMPLATE, InfoScreen::panelTemplate());
}

}  // namespace peelora
