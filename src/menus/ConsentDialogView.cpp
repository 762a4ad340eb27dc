/*
 * Builds the consent dialog's widgets once, hidden and without text, and from then on mirrors the
 * services' dialog into them at each update. Input goes the other way: a toggle's listener writes
 * the choice into the dialog, and the accept button completes it. The dialog therefore holds the
 * state, and the widgets only show it.
 */
#include "menus/ConsentDialogView.hpp"

#include "core/ScreenDim.hpp"
#include "menus/PrivacyConsentDialog.hpp"
#include "platform/services/MobileServices.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {
constexpr Color INK{110, 96, 140, 255};
}

ConsentDialogView& ConsentDialogView::place(Scene& scene) {
  using L = RoundsLayout;
  GameObject& root = L::object(scene, nullptr, NAME, {0, 0, 1080, 1920});
  auto& canvas = root.addComponent<Canvas>();
  canvas.sortingOrder = SORTING_ORDER;
  // Starts disabled; update() switches it on when the dialog is showing.
  canvas.setEnabled(false);
  root.addComponent<ScreenDim>().color = L::DIM;
  auto& view = root.addComponent<ConsentDialogView>();
  view.canvas = &canvas;

  L::panel(scene, root, "PanelShadow", {-470, -600 + 14, 940, 1200}, L::SHADOW, 60);
  GameObject& card = L::panel(scene, root, "Panel", {-470, -600, 940, 1200}, Color::white(), 60);
  view.title = &L::label(scene, card, "Title", {-420, -560, 840, 120}, "", 76, L::DEEP_PURPLE);
  view.body = &L::label(scene, card, "Body", {-410, -430, 820, 260}, "", 40, INK);
  view.body->fontStyle = FontStyle::Normal;

  // These ids tie each row to its toggle in the dialog, both for writing choices and for reading
  // them back.
  const char* ids[] = {PrivacyConsentDialog::TOGGLE_ADVERTISING, PrivacyConsentDialog::TOGGLE_ANALYTICS};
  float top = -140;
  for (const char* id : ids) {
    GameObject& rowPanel = L::panel(scene, card, std::string("Row_") + id, {-420, top, 840, 200}, Color{244, 238, 255, 255}, 40);
    GameObject& toggleObject = L::object(scene, &rowPanel, std::string("Toggle_") + id, {-390, -86, 780, 96});
    auto& toggle = toggleObject.addComponent<Toggle>();
    toggle.boxColor = Color::white();
    toggle.borderColor = L::PURPLE;
    toggle.checkColor = L::GREEN;
    Row row{id, &toggle, nullptr, nullptr};
    row.title = &L::label(scene, toggleObject, "Label", {-270, -48, 660, 96}, "", 54, L::DEEP_PURPLE);
    row.title->alignment = TextAnchor::MiddleLeft;
    row.description = &L::label(scene, rowPanel, "Description", {-390, 14, 780, 80}, "", 36, INK);
    row.description->alignment = TextAnchor::UpperLeft;
    row.description->fontStyle = FontStyle::Normal;
    // The listener keeps its own copy of the id, as it runs long after this loop has ended.
    toggle.onValueChanged.addListener([id = std::string(id)](bool on) {
      MobileServices::instance().defaultConsentDialog().setToggleOn(id, on);
    });
    view.rows.push_back(row);
    // Rows are 200 tall, so a step of 230 leaves 30 between them: their tops are at -140 and 90.
    top += 230;
  }
  Button& acceptButton =
      L::button(scene, card, "AcceptButton", {-300, 380, 600, 160}, L::GREEN, L::DARK_GREEN, "", 64);
  view.acceptLabel = acceptButton.label();
  acceptButton.onClick.addListener([&view] { view.accept(); });
  return view;
}

void ConsentDialogView::update(float) {
  ConsentDialog& dialog = MobileServices::instance().defaultConsentDialog();
  Canvas* layer = canvas.get();
  if (!layer) return;
  if (layer->enabled() != dialog.isShowing()) layer->setEnabled(dialog.isShowing());
  if (!dialog.isShowing()) return;
  if (Text* t = title.get()) t->text = dialog.title();
  if (Text* t = body.get()) t->text = dialog.body();
  if (Text* t = acceptLabel.get()) t->text = dialog.acceptLabel();
  for (Row& row : rows) {
    const ConsentToggle* model = dialog.findToggleById(row.id);
    // A row whose id the dialog doesn't have keeps its last content.
    if (!model) continue;
    // Set without notifying, because the listener would otherwise write the value just read back
    // into the dialog.
    if (Toggle* toggle = row.toggle.get()) toggle->setIsOnWithoutNotify(model->isOn);
    if (Text* t = row.title.get()) t->text = model->title;
    if (Text* t = row.description.get()) t->text = model->description;
  }
}

void ConsentDialogView::accept() {
  ConsentDialog& dialog = MobileServices::instance().defaultConsentDialog();
  // A press when the dialog is no longer showing must not complete it a second time.
  if (dialog.isShowing()) dialog.complete();
  // Hides the layer now rather than at the next update.
  if (Canvas* layer = canvas.get()) layer->setEnabled(false);
}

}  // namespace peelora
