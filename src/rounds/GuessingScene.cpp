#include "rounds/GuessingScene.hpp"

#include "core/CurrentGame.hpp"
#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/UiImage.hpp"
#include "rounds/CoverReveal.hpp"
#include "rounds/GuessVerdict.hpp"
#include "rounds/GuessingSceneManager.hpp"
#include "rounds/RoundHeader.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/RoundsLayout.hpp"
#include "rounds/ScratchedCard.hpp"
#include "rounds/VerdictMark.hpp"

namespace peelora {

namespace {

// The card as the scratch round left it: the picture under the cover with its scratched-away
// parts; the whole picture (the controller's fullImage) comes between them at level completion,
// and the cover then fades off it.
void buildCard(Scene& scene, GameObject& canvas, GuessingSceneManager& controller) {
  using L = RoundsLayout;
  L::cardFrame(scene, canvas);
  GameObject& picture = L::cardLayer(scene, canvas, "CardPicture");
  auto& pictureImage = picture.addComponent<UiImage>();
  pictureImage.sprite = ScratchedCard::picture();
  pictureImage.raycastTarget = false;
  picture.setActive(pictureImage.sprite != nullptr);
  GameObject& full = L::cardLayer(scene, canvas, "FullImage");
  controller.fullImage = &full.addComponent<SpriteRenderer>();
  GameObject& cover = L::cardLayer(scene, canvas, "CardCover");
  auto& coverImage = cover.addComponent<UiImage>();
  // Without a scratch round behind it (a scene started on its own) the card is still covered.
  coverImage.image = ScratchedCard::cover() ? ScratchedCard::cover() : RoundsArt::foil();
  coverImage.raycastTarget = false;
  cover.addComponent<CoverReveal>().wholePicture = controller.fullImage;
}

}  // namespace

void GuessingScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<GuessingSceneManager>();
  controller.totalScore = &RoundHeader::build(scene, canvas);
  const auto& picture = CurrentGame::picture;
  L::categoryPill(scene, canvas).text = picture && picture->category ? *picture->category : "";
  buildCard(scene, canvas, controller);

  // The verdict's line heads the answer's name: "Correct!" or "Not quite! It was" over "Fox".
  auto& verdict = canvas.addComponent<GuessVerdict>();
  verdict.line = &L::label(scene, canvas, "VerdictLine", {60, 1170, 960, 80}, "", 56, Color::white());
  controller.answer = &L::label(scene, canvas, "Answer", {60, 1250, 960, 110}, "", 80, Color::white());
  controller.verdict = &verdict;
  controller.pointsSlider = &L::pointsBar(scene, canvas, "PointsSlider", {190, 1400, 700, 84});
  verdict.forfeit = &L::outlinedLabel(scene, canvas, "ForfeitedPoints", {340, 1390, 400, 100}, "", 60,
                                      Color{255, 196, 190, 255});

  // 1.2 times their size at the pop, the buttons still keep clear of each other and the edges.
  const struct {
    const char* name;
    Rect rect;
    Color face, lip;
  } options[] = {
      {"Option1", {70, 1200, 440, 200}, L::SKY, L::DARK_SKY},
      {"Option2", {570, 1200, 440, 200}, L::PURPLE, L::DEEP_PURPLE},
      {"Option3", {70, 1460, 440, 200}, L::ORANGE, L::DARK_ORANGE},
      {"Option4", {570, 1460, 440, 200}, L::PINK, Color{196, 44, 92, 255}},
  };
  Ref<Button>* slots[] = {&controller.option1, &controller.option2, &controller.option3, &controller.option4};
  for (int i = 0; i < 4; ++i) {
    Button& option = L::button(scene, canvas, options[i].name, options[i].rect, options[i].face, options[i].lip, "", 56);
    // The tick or cross of the chosen answer, on the button's upper right corner.
    GameObject& mark = L::object(scene, &option.gameObject(), "Verdict", {134, -118, 96, 96});
    mark.addComponent<VerdictMark>();
    mark.setActive(false);
    *slots[i] = &option;
  }
  controller.incorrectButtonSprite = RoundsArt::incorrectButtonSprite();
  // Softer than pure green and red, in the game's palette.
  controller.correctAnswerColor = L::GREEN;
  controller.incorrectAnswerColor = Color{235, 64, 52, 255};
  controller.buttonNext =
      &L::button(scene, canvas, "ButtonNext", {240, 1600, 600, 190}, L::GREEN, L::DARK_GREEN, "Next", 92);

  controller.bonusText = &L::outlinedLabel(scene, canvas, "BonusText", {390, 670, 300, 200}, "", 120, L::GOLD);
  controller.bonusText2 = &L::outlinedLabel(scene, canvas, "BonusText2", {220, 1010, 640, 110}, "", 64, L::GOLD);

  // What the controller shows later starts hidden already, so nothing hidden can take a press
  // in the scene's first frame, before the controller has started.
  for (GameObject* later : {&controller.buttonNext->gameObject(), &controller.pointsSlider->gameObject(),
                            &controller.bonusText->gameObject(), &controller.bonusText2->gameObject(),
                            &verdict.line->gameObject(), &verdict.forfeit->gameObject()}) {
    later->setActive(false);
  }
  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.dialogScreen = &L::leaveGameDialog(scene, &loading);
  Overlays::placeErrorScreen(scene);
  Overlays::placeAudioSource(scene);
  scene.endBuild();
}

}  // namespace peelora
