/*
 * Builds the play menu: title, a covered card with a question mark, the play button and a status
 * line. The controller is added first and then given the objects it works with, all between
 * beginBuild and endBuild.
 */
#include "rounds/PlayMenuScene.hpp"

#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/UiImage.hpp"
#include "rounds/PlayMenuSceneManager.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

void PlayMenuScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<PlayMenuSceneManager>();

  // The same word 16 units lower than the title serves as its shadow.
  L::label(scene, canvas, "TitleShadow", {0, 272, 1080, 240}, "Peelora", 200, L::DEEP_PURPLE);
  L::label(scene, canvas, "Title", {0, 256, 1080, 240}, "Peelora", 200, Color::white());
  L::label(scene, canvas, "Subtitle", {0, 490, 1080, 100}, "Scratch <size=80>&</size> guess!", 64, L::GOLD);

  L::panel(scene, canvas, "CardShadow", {251, 658, 590, 640}, L::SHADOW, 44);
  GameObject& card = L::panel(scene, canvas, "Card", {245, 640, 590, 640}, Color::white(), 44);
  // Positions inside the card count from its centre, so -275 and -300 are half of 550 by 600. The
  // 590 by 640 card leaves a rim of 20 on each side.
  GameObject& foil = L::panel(scene, card, "Foil", {-275, -300, 550, 600}, Color::white(), 0);
  foil.getComponent<UiImage>()->image = RoundsArt::foil();
  L::label(scene, card, "Question", {-275, -300, 550, 600}, "?", 380, Color{140, 146, 160, 255});

  controller.playButton = &L::button(scene, canvas, "PlayButton", {190, 1420, 700, 220}, L::GREEN, L::DARK_GREEN,
                                     "Play", 120);
  // Starts empty; the controller gets the reference.
  controller.status = &L::label(scene, canvas, "Status", {90, 1690, 900, 100}, "", 44, Color::white());
  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.loadingScreen = &loading;
  Overlays::placeErrorScreen(scene);
  scene.endBuild();
}

}  // namespace peelora
