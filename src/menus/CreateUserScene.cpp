/*
 * Builds the start-up screen's widgets and hands the controller references to those it works with:
 * the field, the warning line, the create button and the loading overlay. The controller sits on
 * the canvas and is added first, so that each reference can be set as its widget is made.
 */
#include "menus/CreateUserScene.hpp"

#include "engine/Canvas.hpp"
#include "engine/InputField.hpp"
#include "engine/Scene.hpp"
#include "menus/CreateUserSceneManager.hpp"
#include "menus/MenuLook.hpp"
#include "rounds/RoundsLayout.hpp"
#include "server/domain/UserNames.hpp"

namespace peelora {

void CreateUserScene::build(Scene& scene) {
  using L = RoundsLayout;
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<CreateUserSceneManager>();
  MenuLook::title(scene, canvas, 220);

  GameObject& card = MenuLook::card(scene, canvas, "Card", 90, 680, 900, 800);
  L::label(scene, card, "Heading", {-400, -340, 800, 110}, "Welcome!", 84, L::DEEP_PURPLE);
  L::label(scene, card, "Prompt", {-400, -230, 800, 90}, "Choose your player name", 50, Color{110, 96, 140, 255});

  GameObject& fieldObject = L::object(scene, &card, "UsernameField", {-380, -110, 760, 150});
  auto& field = fieldObject.addComponent<InputField>();
  field.placeholder = "Your name";
  field.fontSize = 64;
  // The limit comes from the server's own name rules, so the form and the backend share one
  // maximum.
  field.characterLimit = server::UserNames::MAX_LENGTH;
  field.textColor = L::DEEP_PURPLE;
  field.placeholderColor = Color{170, 160, 196, 255};
  field.backgroundColor = Color{240, 233, 255, 255};
  controller.usernameField = &field;

  // Two lines for the longer warnings, clear of the button below.
  controller.warning = &L::label(scene, card, "Warning", {-400, 50, 800, 112}, "", 44, L::PINK);
  controller.createUserButton =
      &L::button(scene, card, "CreateUserButton", {-300, 190, 600, 170}, L::GREEN, L::DARK_GREEN, "Let's play!", 76);
  // Enter in the field presses the button.
  Button* create = controller.createUserButton.get();
  // Going through click() gives Enter the same checks as a tap, since both run the button's
  // listeners.
  field.onSubmit.addListener([create](const std::string&) { create->click(); });

  L::label(scene, canvas, "Hint", {90, 1600, 900, 120}, "At least 6 characters. Everyone sees it on the leaderboard.",
           40, Color{255, 255, 255, 220});

  // The controller raises and lowers this overlay, so it must be set before the build ends.
  controller.loadingScreen = &MenuLook::overlays(scene);
  scene.endBuild();
}

}  // namespace peelora
