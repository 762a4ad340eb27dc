/*
 * Builds the final score screen and wires its parts into one `FinalScoreSceneManager` on the
 * canvas, which fills them in when it starts. The manager is added first so that each widget can
 * be handed to it as it is made. Texts that depend on the result are left empty or inactive here,
 * and the two buttons call back into the manager.
 */
#include "rounds/FinalScoreScene.hpp"

#include "core/CurrentGame.hpp"
#include "core/LoadingCircle.hpp"
#include "core/Overlays.hpp"
#include "core/SpinnerArt.hpp"
#include "engine/Canvas.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/UiImage.hpp"
#include "rounds/FinalScoreSceneManager.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/RoundsLayout.hpp"
#include "rounds/StarDisplay.hpp"

namespace peelora {

void FinalScoreScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<FinalScoreSceneManager>();
  controller.finalSound = Resources::loadAudioClip(FINAL_SOUND);

  L::label(scene, canvas, "Title", {90, 110, 900, 140}, "Your score", 100, Color::white());

  auto& stars = canvas.addComponent<StarDisplay>();
  // Left to right, with the middle star larger, higher and upright. The outer two tilt by 14
  // degrees in opposite directions.
  const struct {
    Rect rect;
    float tilt;
  } places[] = {{{190, 320, 220, 220}, 14}, {{420, 270, 240, 240}, 0}, {{670, 320, 220, 220}, -14}};
  int n = 0;
  for (const auto& place : places) {
    GameObject& star = L::panel(scene, canvas, "Star" + std::to_string(++n), place.rect, Color::white(), 0);
    star.getComponent<UiImage>()->image = RoundsArt::star();
    star.transform().setLocalEulerAngles({0, 0, place.tilt});
    // The order of pushing is the order in which `StarDisplay` holds the stars.
    stars.stars.push_back(&star);
  }
  controller.stars = &stars;

  // The points, big and centred over the bar, and their scale under them ("out of 100"): each
  // line centred on its own, so the pair stays centred whatever the number of digits.
  controller.pointsSlider = &L::pointsBar(scene, canvas, "PointsSlider", {190, 820, 700, 64});
  // The bar's own child "Text" is enlarged and moved above it. Both lookups are dereferenced
  // unchecked, so `pointsBar` must keep making a child of that name with a Text on it.
  Text& points = *controller.pointsSlider->gameObject().findChild("Text")->getComponent<Text>();
  points.transform().setLocalPosition({0, -182, 0});
  points.transform().setSize({700, 180});
  points.fontSize = 150;
  L::label(scene, canvas, "PointsScale", {190, 760, 700, 56}, "out of " + std::to_string(CurrentGame::maxPointsInGame()),
           44, Color{255, 255, 255, 220});
  controller.comment = &L::label(scene, canvas, "Comment", {90, 910, 900, 170}, "", 66, Color::white());

  GameObject& info = L::object(scene, &canvas, "FreePlayInfoText", {90, 1085, 900, 120});
  Text& infoText = info.addComponent<Text>();
  infoText.fontSize = 44;
  infoText.color = Color{255, 255, 255, 220};
  // Stays hidden until the manager has chosen its wording by game type.
  info.setActive(false);
  controller.freePlayInfoText = &info;

  GameObject& count = L::panel(scene, canvas, "FreePlayCountText", {340, 1210, 400, 110}, Color{40, 12, 96, 150}, 55);
  // Placed from the panel's centre: -200 and -55 are minus half of 400 x 110, so the label covers
  // the panel exactly.
  L::label(scene, count, "Text", {-200, -55, 400, 110}, "", 60, L::GOLD);
  count.setActive(false);
  controller.freePlayCountText = &count;

  // Shares its centre, (540, 1265), with the count panel, so the number appears just where the
  // spinner was turning.
  GameObject& loader = L::panel(scene, canvas, "FreePlayCountLoader", {495, 1220, 90, 90}, Color::white(), 0);
  loader.getComponent<UiImage>()->image = SpinnerArt::ring();
  loader.addComponent<LoadingCircle>();
  loader.setActive(false);
  controller.freePlayCountLoader = &loader;

  Button& share = L::button(scene, canvas, "ShareButton", {190, 1400, 700, 180}, L::SKY, L::DARK_SKY, "Share", 84);
  // The reference stays usable as long as the button lives beside the manager on the same canvas.
  share.onClick.addListener([&controller] { controller.shareMyScore(); });
  Button& back = L::button(scene, canvas, "BackButton", {190, 1620, 700, 180}, L::GREEN, L::DARK_GREEN, "Menu", 84);
  back.onClick.addListener([&controller] { controller.backToMenu(); });

  GameObject& loading = Overlays::placeLoadingScreen(scene);
  controller.loadingScreen = &loading;
  Overlays::placeErrorScreen(scene);
  Overlays::placeAudioSource(scene);
  scene.endBuild();
}

}  // namespace peelora
