/*
 * Composes the shared menu pieces from RoundsLayout labels and panels and from the overlay
 * helpers. Each shadow is created before the shape it belongs to and sits a little lower, and
 * every piece goes into the scene or parent the caller passes in.
 */
#include "menus/MenuLook.hpp"

#include "core/Overlays.hpp"
#include "menus/ConsentDialogView.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

void MenuLook::title(Scene& scene, GameObject& canvas, float top) {
  using L = RoundsLayout;
  // The three lines hang off top alone: with top 100 the shadow starts at 116, the lettering at
  // 100 and the subtitle at 334.
  L::label(scene, canvas, "TitleShadow", {0, top + 16, 1080, 240}, "Peelora", 200, L::DEEP_PURPLE);
  L::label(scene, canvas, "Title", {0, top, 1080, 240}, "Peelora", 200, Color::white());
  L::label(scene, canvas, "Subtitle", {0, top + 234, 1080, 100}, "Scratch <size=80>&</size> guess!", 64, L::GOLD);
}

GameObject& MenuLook::card(Scene& scene, GameObject& parent, const std::string& name, float x, float y, float width,
                           float height) {
  using L = RoundsLayout;
  L::panel(scene, parent, name + "Shadow", {x + 6, y + 18, width, height}, L::SHADOW, 56);
  // The face is returned, not the shadow, so callers place content on the card itself.
  return L::panel(scene, parent, name, {x, y, width, height}, Color::white(), 56);
}

GameObject& MenuLook::overlays(Scene& scene) {
  GameObject& loading = Overlays::placeLoadingScreen(scene);
  ConsentDialogView::place(scene);
  Overlays::placeErrorScreen(scene);
  Overlays::placeAudioSource(scene);
  return loading;
}

}  // namespace peelora
