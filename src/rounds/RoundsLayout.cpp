/*
 * Builds the scene objects that the round scenes are put together from. object() turns a rect into
 * a position and size, panel() and the label methods add graphics to it, and the larger pieces are
 * composed of those. Order of creation matters among siblings, as earlier ones are drawn behind
 * later ones: shadows come before frames, and lips before faces. Methods return references to what
 * they made, so callers can wire them up further.
 */
#include "rounds/RoundsLayout.hpp"

#include "core/ScreenDim.hpp"
#include "engine/Canvas.hpp"
#include "engine/UiImage.hpp"
#include "menus/DialogScreenBackButton.hpp"
#include "rounds/ButtonSquish.hpp"
#include "rounds/KeyLip.hpp"
#include "rounds/RoundsArt.hpp"
#include "rounds/TextOutline.hpp"

namespace peelora {

GameObject& RoundsLayout::object(Scene& scene, GameObject* parent, const std::string& name, Rect rect) {
  GameObject& made = scene.createObject(name, parent);
  // Rects give the top-left corner but transforms are placed by their centre: {50, 50, 330, 150}
  // lands at (215, 125).
  made.transform().setLocalPosition({rect.centre().x, rect.centre().y, 0});
  made.transform().setSize({rect.width, rect.height});
  return made;
}

GameObject& RoundsLayout::panel(Scene& scene, GameObject& parent, const std::string& name, Rect rect, Color color,
                                float radius) {
  GameObject& made = object(scene, &parent, name, rect);
  auto& image = made.addComponent<UiImage>();
  image.color = color;
  image.cornerRadius = radius;
  // Panels are decoration and must not catch touches meant for what lies around or beneath them.
  image.raycastTarget = false;
  return made;
}

namespace {

// Shared by both label methods, so plain and outlined text differ only in the TextOutline
// component.
Text& styled(Text& label, const std::string& text, float size, Color color) {
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.fontStyle = FontStyle::Bold;
  return label;
}

}  // namespace

Text& RoundsLayout::label(Scene& scene, GameObject& parent, const std::string& name, Rect rect,
                          const std::string& text, float size, Color color) {
  return styled(object(scene, &parent, name, rect).addComponent<Text>(), text, size, color);
}

Text& RoundsLayout::outlinedLabel(Scene& scene, GameObject& parent, const std::string& name, Rect rect,
                                  const std::string& text, float size, Color color) {
  GameObject& made = object(scene, &parent, name, rect);
  made.addComponent<TextOutline>();
  return styled(made.addComponent<Text>(), text, size, color);
}

Button& RoundsLayout::button(Scene& scene, GameObject& parent, const std::string& name, Rect rect, Color color,
                             Color lip, const std::string& text, float textSize) {
  // Half the height gives fully round ends. Face and lip share it, so just the lip's lowest 12
  // pixels show as an even rim.
  const float radius = rect.height / 2;
  GameObject& made = object(scene, &parent, name, rect);
  // The lip is a child drawn first, a little lower, so the button reads as a raised key.
  GameObject& lipObject =
      panel(scene, made, "Lip", {-rect.width / 2, -rect.height / 2 + 12, rect.width, rect.height}, lip, radius);
  GameObject& face = panel(scene, made, "Face", {-rect.width / 2, -rect.height / 2, rect.width, rect.height}, color,
                           radius);
  auto& button = made.addComponent<Button>();
  button.targetGraphic = face.getComponent<UiImage>();
  made.addComponent<ButtonSquish>();
  // Needs both images, so it is wired after the two panels exist.
  auto& keyLip = made.addComponent<KeyLip>();
  keyLip.face = face.getComponent<UiImage>();
  keyLip.lip = lipObject.getComponent<UiImage>();
  // Kept off the rounded ends: a long name wraps rather than running into the curve.
  label(scene, made, "Label", {-rect.width / 2 + 24, -rect.height / 2, rect.width - 48, rect.height}, text, textSize,
        Color::white());
  return button;
}

Slider& RoundsLayout::pointsBar(Scene& scene, GameObject& parent, const std::string& name, Rect rect) {
  GameObject& made = object(scene, &parent, name, rect);
  auto& slider = made.addComponent<Slider>();
  // The bar only displays points; a touch must not be able to change them.
  slider.interactable = false;
  slider.showHandle = false;
  slider.backgroundColor = Color{255, 255, 255, 90};
  slider.fillColor = GOLD;
  // Starts full, without raising the change event while the scene is still being built.
  slider.setValueWithoutNotify(1.0f);
  outlinedLabel(scene, made, "Text", {-rect.width / 2, -rect.height / 2, rect.width, rect.height}, "", 50,
                Color::white());
  return slider;
}

Text& RoundsLayout::categoryPill(Scene& scene, GameObject& canvas) {
  // Two lines of a long category still fit.
  GameObject& pill = panel(scene, canvas, "CategoryPill", {190, 230, 700, 148}, PINK, 65);
  return label(scene, pill, "CategoryName", {-340, -74, 680, 148}, "", 60, Color::white());
}

void RoundsLayout::cardFrame(Scene& scene, GameObject& canvas) {
  // Adds a white rim of 20 pixels on each side: 550 * 1.2 + 40 = 700 wide and 600 * 1.2 + 40 = 760
  // high. The top is then 770 - 380 = 390, 12 pixels below the category pill, which ends at 378.
  const float width = CARD_WIDTH * CARD_SCALE + 40;
  const float height = CARD_HEIGHT * CARD_SCALE + 40;
  const float top = CARD_CENTRE_Y - height / 2;
  // The shadow sits 6 pixels to the right and 18 down, and is made first so the frame covers the
  // rest of it.
  panel(scene, canvas, "CardShadow", {546 - width / 2, top + 18, width, height}, SHADOW, 48);
  panel(scene, canvas, "CardFrame", {540 - width / 2, top, width, height}, Color::white(), 48);
}

// The rect keeps the card's unscaled size and the scale does the enlarging, so content in the
// layer can be laid out in card pixels. Both use the centre that cardFrame() uses, so changing one
// constant moves frame and layers together.
GameObject& RoundsLayout::cardLayer(Scene& scene, GameObject& canvas, const std::string& name) {
  GameObject& layer =
      object(scene, &canvas, name, {540.0f - CARD_WIDTH / 2, CARD_CENTRE_Y - CARD_HEIGHT / 2, CARD_WIDTH, CARD_HEIGHT});
  layer.transform().setLocalScale({CARD_SCALE, CARD_SCALE, 1.0f});
  return layer;
}

void RoundsLayout::backdrop(Scene& scene, GameObject& canvas) {
  // Covers the whole 1080 by 1920 design area, so it has to be created before the scene's other
  // objects to stay behind them.
  GameObject& back = object(scene, &canvas, "Backdrop", {0, 0, 1080, 1920});
  auto& image = back.addComponent<UiImage>();
  image.image = RoundsArt::backdrop();
  image.raycastTarget = false;
}

GameObject& RoundsLayout::leaveGameDialog(Scene& scene, GameObject* loadingScreen) {
  // A root object with its own canvas, so its sorting order is independent of the round's canvas.
  // The panel's rects are measured from the centre, hence -430 for a width of 860.
  GameObject& dialog = object(scene, nullptr, "DialogScreen", {0, 0, 1080, 1920});
  dialog.addComponent<Canvas>().sortingOrder = DIALOG_SORTING_ORDER;
  dialog.addComponent<ScreenDim>().color = DIM;
  panel(scene, dialog, "PanelShadow", {-430, -330 + 14, 860, 660}, SHADOW, 60);
  GameObject& card = panel(scene, dialog, "Panel", {-430, -330, 860, 660}, Color::white(), 60);
  // The title ends at -170 and the buttons begin at 80, so their midpoint is -45, where the info
  // text below is centred (-125 + 80).
  label(scene, card, "Title", {-400, -290, 800, 120}, "Leave the game?", 72, DEEP_PURPLE);
  // Midway between the title and the buttons.
  label(scene, card, "Info", {-380, -125, 760, 160}, "The points of this game will be lost.", 46,
        Color{110, 96, 140, 255});
  auto& leave = dialog.addComponent<DialogScreenBackButton>();
  leave.dialogObject = &dialog;
  leave.loadingScreen = loadingScreen;
  // The buttons span -380 to -30 and 30 to 380, mirrored about the panel's middle. The component
  // gets pointers to them, so they must live as long as the dialog, whose children they are.
  leave.buttonExit = &button(scene, card, "ButtonExit", {-380, 80, 350, 150}, PINK, Color{196, 44, 92, 255}, "Leave", 60);
  leave.buttonCancel =
      &button(scene, card, "ButtonCancel", {30, 80, 350, 150}, GREEN, DARK_GREEN, "Stay", 60);
  dialog.setActive(false);
  return dialog;
}

}  // namespace peelora
