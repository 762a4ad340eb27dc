#include "rounds/SinglePlayerScene.hpp"

#include "core/CurrentGame.hpp"
#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/UiImage.hpp"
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

  controller.categoryName = &L::categoryPill(scene, canvas);
  L::cardFrame(scene, canvas);
  GameObject& picture = L::cardLayer(scene, canvas, "Background");
  controller.background = &picture.addComponent<SpriteRenderer>();
  GameObject& card = L::cardLayer(scene, canvas, "ScratchCard");
  controller.scratchProgress = &card.addComponent<ScratchCard>();
  // Tuned with tools/tuning/ScratchTuning over the 292 catalogue pictures, with the card's brush
  // of radius 36: careful strokes through the middle erase 12 / 23 / 31 % of the card for one /
  // two / three strokes and uncover 23 / 43 / 57 % of a picture's outline. Two strokes uncover
  // at least 30 % of the outline of 92 % of the pictures, enough to tell most of them apart from
  // three other names, and keep 6 of 10 points; the first stroke is free, the third leaves 3.
  // (The former brush of radius 42 with 0.1 free kept 2 points after two strokes.) The demo's
  // two to four random strokes erase 17 % and keep 8.3 points on average.
  controller.freePercentToScratch = 0.15f;

  GameObject& hint = L::panel(scene, canvas, "ScratchHint", {290, L::CARD_CENTRE_Y - 75, 500, 150}, L::DIM, 75);
  L::label(scene, hint, "Text", {-240, -75, 480, 150}, "Scratch me!", 64, Color::white());
  hint.addComponent<Pulse>();
  controller.scratchHint = &hint;

  L::label(scene, canvas, "PointsCaption", {190, 1170, 700, 56}, "Points you keep", 40, Color{255, 255, 255, 210});
  controller.pointsSlider = &L::pointsBar(scene, canvas, "PointsSlider", {190, 1232, 700, 84});
  controller.pointsSlider->gameObject().addComponent<PointsBarFeedback>();

  controller.guessButton = &L::button(scene, canvas, "GuessButton", {240, 1400, 600, 190}, L::ORANGE, L::DARK_ORANGE,
                                      "Guess!", 92);
  L::label(scene, canvas, "Tip", {90, 1660, 900, 110}, "The less you scratch, the more you score", 42,
           Color{255, 255, 255, 200});

  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.loadingScreen = &loading;
  // Under the spinner: what the wait is for, so a slow or broken address never looks frozen.
  // Tucked under the ring, clear of the card's lower edge.
  controller.loadingText = &L::label(scene, loading, "Status", {140, 1050, 800, 70}, "", 48, Color::white());
  controller.dialogScreen = &L::leaveGameDialog(scene, &loading);
  Overlays::placeErrorScreen(scene);
  Overlays::placeAudioSource(scene);
  scene.endBuild();
}

}  // namespace peelora
