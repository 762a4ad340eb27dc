#include "rounds/GuessingScene.hpp"

#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/UiImage.hpp"
#include "rounds/CardSize.hpp"
#include "rounds/GuessingSceneManager.hpp"
#include "rounds/RoundHeader.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

void GuessingScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<GuessingSceneManager>();
  controller.totalScore = &RoundHeader::build(scene, canvas);

  // The card, centred at (540, 560): its foil back with a question mark until the picture shows.
  L::panel(scene, canvas, "CardShadow", {251, 258, 590, 640}, L::SHADOW, 44);
  L::panel(scene, canvas, "CardFrame", {245, 240, 590, 640}, Color::white(), 44);
  GameObject& back = L::panel(scene, canvas, "CardBack", {265, 260, CARD_WIDTH, CARD_HEIGHT}, Color::white(), 0);
  back.getComponent<UiImage>()->image = RoundsArt::foil();
  L::label(scene, back, "Question", {-275, -300, CARD_WIDTH, CARD_HEIGHT}, "?", 380, Color{140, 146, 160, 255});
  GameObject& full = L::object(scene, &canvas, "FullImage", {265, 260, CARD_WIDTH, CARD_HEIGHT});
  controller.fullImage = &full.addComponent<SpriteRenderer>();

  controller.answer = &L::label(scene, canvas, "Answer", {60, 905, 960, 120}, "", 84, Color::white());
  controller.pointsSlider =
      &L::pointsBar(scene, canvas, "PointsSlider", {140, 1060, 640, 60}, {340, -50, 220, 100});

  const struct {
    const char* name;
    Rect rect;
    Color face, lip;
  } options[] = {
      {"Option1", {60, 1180, 465, 180}, L::SKY, L::DARK_SKY},
      {"Option2", {555, 1180, 465, 180}, L::PURPLE, L::DEEP_PURPLE},
      {"Option3", {60, 1400, 465, 180}, L::ORANGE, L::DARK_ORANGE},
      {"Option4", {555, 1400, 465, 180}, L::PINK, Color{196, 44, 92, 255}},
  };
  Ref<Button>* slots[] = {&controller.option1, &controller.option2, &controller.option3, &controller.option4};
  for (int i = 0; i < 4; ++i) {
    *slots[i] = &L::button(scene, canvas, options[i].name, options[i].rect, options[i].face, options[i].lip, "", 54);
  }
  controller.incorrectButtonSprite = RoundsArt::incorrectButtonSprite();
  // Softer than pure green and red, in the game's palette.
  controller.correctAnswerColor = L::GREEN;
  controller.incorrectAnswerColor = Color{235, 64, 52, 255};
  controller.buttonNext =
      &L::button(scene, canvas, "ButtonNext", {240, 1480, 600, 190}, L::GREEN, L::DARK_GREEN, "Next", 92);

  controller.bonusText = &L::label(scene, canvas, "BonusText", {290, 460, 500, 200}, "", 140, L::GOLD);
  controller.bonusText2 = &L::label(scene, canvas, "BonusText2", {40, 1170, 1000, 160}, "", 96, L::GOLD);

  // What the controller shows later starts hidden already, so nothing hidden can take a press
  // in the scene's first frame, before the controller has started.
  for (GameObject* later : {&controller.buttonNext->gameObject(), &controller.pointsSlider->gameObject(),
                            &controller.bonusText->gameObject(), &controller.bonusText2->gameObject()}) {
    later->setActive(false);
  }
  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.dialogScreen = &L::leaveGameDialog(scene, &loading);
  Overlays::placeErrorScreen(scene);
  scene.endBuild();
}

}  // namespace peelora
