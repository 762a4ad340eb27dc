#include "rounds/SinglePlayerScene.hpp"

#include "core/CurrentGame.hpp"
#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/UiImage.hpp"
#include "rounds/CardSize.hpp"
#include "rounds/PointsBarFeedback.hpp"
#include "rounds/Pulse.hpp"
#include "rounds/RoundHeader.hpp"
#include "rounds/RoundsLayout.hpp"
#include "rounds/ScratchCard.hpp"
#include "rounds/SinglePlayerSceneManager.hpp"
#include "rounds/TotalPoints.hpp"

namespace peelora {

void SinglePlayerScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<SinglePlayerSceneManager>();
  RoundHeader::build(scene, canvas);

  GameObject& categoryPill = L::panel(scene, canvas, "CategoryPill", {190, 250, 700, 130}, L::PINK, 65);
  controller.categoryName = &L::label(scene, categoryPill, "CategoryName", {-340, -65, 680, 130}, "", 68,
                                      Color::white());

  // The card: a white frame, the picture, the foil over it. Its centre is (540, 740).
  L::panel(scene, canvas, "CardShadow", {251, 438, 590, 640}, L::SHADOW, 44);
  L::panel(scene, canvas, "CardFrame", {245, 420, 590, 640}, Color::white(), 44);
  GameObject& picture = L::object(scene, &canvas, "Background", {265, 440, CARD_WIDTH, CARD_HEIGHT});
  controller.background = &picture.addComponent<SpriteRenderer>();
  GameObject& card = L::object(scene, &canvas, "ScratchCard", {265, 440, CARD_WIDTH, CARD_HEIGHT});
  controller.scratchProgress = &card.addComponent<ScratchCard>();

  GameObject& hint = L::panel(scene, canvas, "ScratchHint", {290, 665, 500, 150}, L::DIM, 75);
  L::label(scene, hint, "Text", {-240, -75, 480, 150}, "Scratch me!", 64, Color::white());
  hint.addComponent<Pulse>();
  controller.scratchHint = &hint;

  controller.pointsSlider = &L::pointsBar(scene, canvas, "PointsSlider", {140, 1150, 640, 60}, {340, -50, 220, 100});
  controller.pointsSlider->gameObject().addComponent<PointsBarFeedback>();
  L::label(scene, canvas, "PointsCaption", {140, 1080, 640, 60}, "Points you keep", 40, Color{255, 255, 255, 210});

  controller.guessButton = &L::button(scene, canvas, "GuessButton", {240, 1380, 600, 190}, L::ORANGE, L::DARK_ORANGE,
                                      "Guess!", 92);
  L::label(scene, canvas, "Tip", {90, 1680, 900, 120}, "The less you scratch, the more you score", 42,
           Color{255, 255, 255, 200});

  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.loadingScreen = &loading;
  controller.dialogScreen = &L::leaveGameDialog(scene, &loading);
  Overlays::placeErrorScreen(scene);
  scene.endBuild();
}

}  // namespace peelora
