/*
 * Builds the picture administration screen and wires its widgets to the ImageAdderSceneManager on
 * the canvas. The controller is added early so that its references can be filled as the widgets
 * are made. The answers' check boxes are not stored in it: each hangs under its answer field,
 * where the controller looks it up.
 */
#include "admin/ImageAdderScene.hpp"

#include <string>

#include "admin/ImageAdderSceneManager.hpp"
#include "core/Overlays.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

using L = RoundsLayout;

constexpr Color INK{61, 20, 128, 255};
constexpr Color BORDER{170, 150, 210, 255};

InputField& field(Scene& scene, GameObject& parent, const std::string& name, Rect rect, const std::string& placeholder,
                  float fontSize) {
  GameObject& object = L::object(scene, &parent, name, rect);
  auto& input = object.addComponent<InputField>();
  input.placeholder = placeholder;
  input.fontSize = fontSize;
  input.textColor = INK;
  return input;
}

Toggle& checkBox(Scene& scene, GameObject& parent, const std::string& name, Rect rect, const std::string& label) {
  GameObject& object = L::object(scene, &parent, name, rect);
  auto& toggle = object.addComponent<Toggle>();
  toggle.borderColor = BORDER;
  toggle.checkColor = L::GREEN;
  if (!label.empty()) {
    // Keeps the left end free for the box: the row's height plus a gap of 20. Positions count from
    // the object's centre, so in a 480 x 70 row the label starts at -240 + 90 = -150 and is 390
    // wide.
    const float box = rect.height + 20;
    L::label(scene, object, "Label", {-rect.width / 2 + box, -rect.height / 2, rect.width - box, rect.height}, label,
             38, Color::white())
        .alignment = TextAnchor::MiddleLeft;
  }
  return toggle;
}

}  // namespace

void ImageAdderScene::build(Scene& scene) {
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<ImageAdderSceneManager>();

  L::label(scene, canvas, "Title", {40, 40, 1000, 100}, "Picture administration", 68, Color::white());

  // The summary and the preview share the card: loading a picture hides the summary.
  L::panel(scene, canvas, "CardShadow", {165, 174, 750, 640}, L::SHADOW, 44);
  // Same size as the shadow but 14 higher (160 against 174), so a strip of shadow shows below it.
  L::panel(scene, canvas, "Card", {165, 160, 750, 640}, Color::white(), 44);
  Text& summary = L::label(scene, canvas, "AmountsInCategories", {215, 190, 650, 580}, SUMMARY_HEADING, 38, INK);
  summary.alignment = TextAnchor::UpperLeft;
  controller.amountsInCategories = &summary;
  // A point without size at the card's centre: 165 + 750 / 2 = 540 and 160 + 640 / 2 = 480.
  GameObject& preview = L::object(scene, &canvas, "Image", {540, 480, 0, 0});
  controller.image = &preview.addComponent<SpriteRenderer>();

  controller.imageUrl = &field(scene, canvas, "ImageUrl", {40, 840, 740, 100}, "https://... picture address", 34);
  controller.loadButton = &L::button(scene, canvas, "LoadButton", {810, 840, 230, 100}, L::SKY, L::DARK_SKY, "Load", 48);

  controller.shouldBeScaled = &checkBox(scene, canvas, "ShouldBeScaled", {40, 975, 480, 70}, "Scale (else trim)");
  controller.isFreeToPlayToggle = &checkBox(scene, canvas, "IsFreeToPlay", {560, 975, 480, 70}, "Free play");

  GameObject& dropdownObject = L::object(scene, &canvas, "CategoryDropdown", {40, 1075, 1000, 100});
  auto& dropdown = dropdownObject.addComponent<Dropdown>();
  dropdown.fontSize = 42;
  dropdown.textColor = INK;
  // Entry 0 is a prompt, not a category: the controller resets to it and refuses to add while it
  // is selected. The other captions are stored as the picture's category, so rewording one changes
  // what new pictures are filed under.
  dropdown.addOptions({"Choose a category", "Animals", "Flags", "Food", "Objects", "Places", "Transport"});
  controller.categoryDropdown = &dropdown;

  // The order matters: answer1 becomes the picture's option1, and so on.
  Ref<InputField>* answers[] = {&controller.answer1, &controller.answer2, &controller.answer3, &controller.answer4};
  for (int i = 0; i < 4; ++i) {
    // Rows start at 1200, 1315, 1430 and 1545; the last ends at 1645, 20 above the message line.
    const float y = 1200 + 115.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    // Starts at 150 to leave room for the check box: from the field's centre at 595, -555 puts the
    // box at 40, the other rows' left margin.
    InputField& answer = field(scene, canvas, "Answer" + n, {150, y, 890, 100}, "Answer " + n, 42);
    // The check box is the field's child: ticked means this answer is the correct one.
    checkBox(scene, answer.gameObject(), "Correct", {-555, -50, 100, 100}, "");
    *answers[i] = &answer;
  }

  // The alert and message line: its text on a dark pill, shown and hidden as one.
  GameObject& line = L::panel(scene, canvas, "Message", {40, 1665, 1000, 80}, Color{40, 12, 96, 200}, 40);
  Text& message = line.addComponent<Text>();
  message.fontSize = 40;
  message.fontStyle = FontStyle::Bold;
  controller.message = &message;
  controller.addButton = &L::button(scene, canvas, "AddButton", {290, 1770, 500, 130}, L::GREEN, L::DARK_GREEN, "Add", 64);

  Overlays::placeErrorScreen(scene);
  scene.endBuild();
}

}  // namespace peelora
