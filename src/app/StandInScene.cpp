/*
 * Builds a title screen in code: confetti, a title, a card with a question mark and a Play button
 * that clicks and writes a log line. Two helpers create the rectangles and the texts, taking a
 * top-left rectangle and turning it into the centre position and size given to the transform.
 * Objects are created back to front, each shadow before the thing that casts it, so the order of
 * the calls matters.
 */
#include "app/StandInScene.hpp"

#include <string>

#include "engine/AudioPlayer.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

namespace {

constexpr Color PURPLE{123, 47, 247, 255};
constexpr Color DEEP_PURPLE{61, 20, 128, 255};
constexpr Color PINK{255, 79, 129, 255};
constexpr Color GREEN{46, 204, 113, 255};
constexpr Color DARK_GREEN{30, 142, 78, 255};
constexpr Color SILVER{201, 206, 214, 255};
constexpr Color SHADOW{0, 0, 0, 60};

GameObject& panel(Scene& scene, GameObject& parent, const std::string& name, Rect rect, Color color, float radius,
                  float rotation = 0) {
  GameObject& object = scene.createObject(name, &parent);
  // The transform is placed by its centre, relative to the parent, while rect starts at its
  // top-left corner: {240, 640, 600, 660} is placed at (540, 970).
  object.transform().setLocalPosition({rect.centre().x, rect.centre().y, 0});
  object.transform().setSize({rect.width, rect.height});
  object.transform().setLocalEulerAngles({0, 0, rotation});
  auto& image = object.addComponent<UiImage>();
  image.color = color;
  image.cornerRadius = radius;
  // Panels are decoration by default and take no pointer input; one meant to be pressed must turn
  // this back on.
  image.raycastTarget = false;
  return object;
}

Text& label(Scene& scene, GameObject& parent, const std::string& name, Rect rect, const std::string& text,
            float size, Color color) {
  GameObject& object = scene.createObject(name, &parent);
  object.transform().setLocalPosition({rect.centre().x, rect.centre().y, 0});
  object.transform().setSize({rect.width, rect.height});
  auto& label = object.addComponent<Text>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.fontStyle = FontStyle::Bold;
  return label;
}

}  // namespace

void StandInScene::build(Scene& scene) {
  scene.beginBuild();
  // Positions are in design pixels from the canvas's top-left corner.
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();

  // Confetti behind everything.
  const struct {
    Rect rect;
    Color color;
    float rotation;
  } confetti[] = {
      {{90, 120, 90, 90}, PINK, 20},           {{880, 180, 110, 110}, {62, 198, 255, 255}, -15},
      {{60, 1250, 80, 80}, GREEN, 35},         {{930, 1160, 90, 90}, PURPLE, 10},
      {{150, 1750, 100, 100}, {62, 198, 255, 255}, -25}, {{860, 1720, 80, 80}, PINK, 40},
  };
  int n = 0;
  for (const auto& c : confetti) panel(scene, canvas, "Confetti" + std::to_string(++n), c.rect, c.color, 22, c.rotation);

  label(scene, canvas, "TitleShadow", {0, 270, 1080, 240}, "Peelora", 200, DEEP_PURPLE);
  // The same text 14 pixels above its darker copy, which shows below it as a shadow.
  label(scene, canvas, "Title", {0, 256, 1080, 240}, "Peelora", 200, PURPLE);
  label(scene, canvas, "Subtitle", {0, 500, 1080, 100}, "Scratch <size=80>&</size> guess!", 64, PINK);

  panel(scene, canvas, "CardShadow", {248, 662, 600, 660}, SHADOW, 56);
  GameObject& card = panel(scene, canvas, "Card", {240, 640, 600, 660}, Color::white(), 56);
  (void)card;
  panel(scene, canvas, "Scratch", {290, 690, 500, 560}, SILVER, 36);
  label(scene, canvas, "Question", {290, 690, 500, 560}, "?", 360, Color{154, 161, 173, 255});

  panel(scene, canvas, "PlayShadow", {190, 1434, 700, 220}, DARK_GREEN, 110);
  // A radius of 110 is half the height of 220, so the ends are full half circles.
  GameObject& play = panel(scene, canvas, "PlayButton", {190, 1420, 700, 220}, GREEN, 110);
  // Undoes the default set by panel(), so that the button's image can receive the pointer.
  play.getComponent<UiImage>()->raycastTarget = true;
  auto& button = play.addComponent<Button>();
  // The listener captures nothing, so it does not depend on the locals of this function, which are
  // gone by the time of a click.
  button.onClick.addListener([] {
    Audio::player().playOneShot(Resources::loadAudioClip("Sounds/Click"), 1.0f);
    Log::info("Play pressed");
  });
  // The parent is the button, so the rectangle is relative to the button's centre: -350 + 700 / 2
  // and -110 + 220 / 2 both give 0, which centres the label on it.
  label(scene, play, "Label", {-350, -110, 700, 220}, "Play", 120, Color::white());
  scene.endBuild();
}

}  // namespace peelora
