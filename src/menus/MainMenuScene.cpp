/*
 * Builds the main menu in code on a 1080 by 1920 layout: a canvas with the controller and its
 * buttons, then separate full-screen layers for the dialogs, which dialogLayer makes hidden. The
 * helpers return those layers, and build stores them in the controller or in a click handler, so
 * that a later press can show them. Rects on the canvas count from its top left corner, those on a
 * card from the card's middle, with y growing downward.
 */
#include "menus/MainMenuScene.hpp"

#include "core/ScreenDim.hpp"
#include "engine/Canvas.hpp"
#include "engine/Scene.hpp"
#include "engine/UiImage.hpp"
#include "menus/CardColumn.hpp"
#include "menus/DialogScreen.hpp"
#include "menus/MainMenuSceneManager.hpp"
#include "menus/MenuLook.hpp"
#include "menus/MenusArt.hpp"
#include "menus/Options.hpp"
#include "menus/WeeklyDialog.hpp"
#include "rounds/ButtonSquish.hpp"
#include "rounds/RoundsLayout.hpp"

namespace peelora {

namespace {

using L = RoundsLayout;
constexpr Color INK{110, 96, 140, 255};
// Lower than the 260 of the info panel in InfoScreen.cpp, so that panel lies over the options
// layer.
constexpr int DIALOG_ORDER = 200;

// A full-screen dialog layer, hidden: a dim that eats clicks and a white card in the middle.
GameObject& dialogLayer(Scene& scene, const std::string& name, float cardHeight, GameObject*& card) {
  GameObject& layer = L::object(scene, nullptr, name, {0, 0, 1080, 1920});
  layer.addComponent<Canvas>().sortingOrder = DIALOG_ORDER;
  layer.addComponent<ScreenDim>().color = L::DIM;
  // A card height of 900 puts the edges at -450 and 450, with the shadow 14 lower. The card goes
  // back through the reference parameter: callers pass a null pointer and dereference it right
  // after the call.
  L::panel(scene, layer, "PanelShadow", {-440, -cardHeight / 2 + 14, 880, cardHeight}, L::SHADOW, 60);
  card = &L::panel(scene, layer, "Panel", {-440, -cardHeight / 2, 880, cardHeight}, Color::white(), 60);
  // DialogScreen::start waits for the first showing, so with the layer hidden from the outset its
  // countdown does not begin ticking while the menu is merely open.
  layer.setActive(false);
  return layer;
}

GameObject& weeklyDialog(Scene& scene) {
  GameObject* card = nullptr;
  GameObject& layer = dialogLayer(scene, "WeeklyDialog", 900, card);
  auto& dialog = layer.addComponent<WeeklyDialog>();
  // Both texts stay empty here; MainMenuSceneManager::start fills them before it shows the layer.
  dialog.mainInfo = &L::label(scene, *card, "MainInfo", {-400, -410, 800, 220}, "", 66, L::DEEP_PURPLE);
  // Small enough that "Your position in last weekly challenge is" keeps to one line above the number.
  dialog.additionalInfo = &L::label(scene, *card, "AdditionalInfo", {-410, -170, 820, 320}, "", 44, INK);
  dialog.buttonOk = &L::button(scene, *card, "ButtonOk", {-250, 230, 500, 160}, L::GREEN, L::DARK_GREEN, "OK", 72);
  return layer;
}

GameObject& countdownDialog(Scene& scene) {
  GameObject* card = nullptr;
  GameObject& layer = dialogLayer(scene, "DialogScreen", 740, card);
  auto& dialog = layer.addComponent<DialogScreen>();
  dialog.mainInfo = &L::label(scene, *card, "MainInfo", {-400, -330, 800, 180},
                              "You have played today's challenge!", 62, L::DEEP_PURPLE);
  // This text stands until the first tick, about a second after the first showing, when
  // updateCountdown replaces it.
  dialog.additionalInfo =
      &L::label(scene, *card, "AdditionalInfo", {-400, -130, 800, 200}, "Come back tomorrow for a new one.", 52, INK);
  dialog.buttonOk = &L::button(scene, *card, "ButtonOk", {-250, 120, 500, 160}, L::GREEN, L::DARK_GREEN, "OK", 72);
  return layer;
}

// The sound switch: its picture is the icon itself, which gives under the finger like the others.
Button& iconButton(Scene& scene, GameObject& parent, const std::string& name, Rect rect) {
  GameObject& made = L::object(scene, &parent, name, rect);
  // The icon is a child centred on its button: for the 200 by 200 sound button its rect starts at
  // -100, -100. It is no raycast target, so presses are left to the button object.
  GameObject& icon = L::object(scene, &made, "Icon", {-rect.width / 2, -rect.height / 2, rect.width, rect.height});
  auto& image = icon.addComponent<UiImage>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  auto& button = made.addComponent<Button>();
  button.targetGraphic = &image;
  made.addComponent<ButtonSquish>();
  return button;
}

GameObject& optionsPanel(Scene& scene) {
  GameObject* card = nullptr;
  GameObject& layer = dialogLayer(scene, "OptionsPanel", 1000, card);
  auto& options = layer.addComponent<Options>();
  // The rects on this card all have y 0, because the CardColumn at the end places the items one
  // under another.
  GameObject& title = L::label(scene, *card, "Title", {-400, 0, 800, 120}, "Options", 84, L::DEEP_PURPLE).gameObject();
  options.soundButton = &iconButton(scene, *card, "SoundButton", {-100, 0, 200, 200});
  options.soundOn = MenusArt::soundOn();
  options.soundOff = MenusArt::soundOff();
  GameObject& soundLabel = L::label(scene, *card, "SoundLabel", {-300, 0, 600, 70}, "Sound", 48, INK).gameObject();
  Button& info = L::button(scene, *card, "InfoButton", {-300, 0, 600, 150}, L::SKY, L::DARK_SKY, "About & credits", 56);
  // options is itself a reference, so the capture stays bound to the component in the scene after
  // this function returns. The same holds for layer below and for controller in build.
  info.onClick.addListener([&options] { options.showInfo(); });
  Button& privacy = L::button(scene, *card, "PrivacyButton", {-300, 0, 600, 150}, L::ORANGE, L::DARK_ORANGE,
                              "Privacy", 60);
  privacy.onClick.addListener([&options] { options.showPrivacyDialog(); });
  options.privacyButton = &privacy.gameObject();
  Button& close = L::button(scene, *card, "CloseButton", {-300, 0, 600, 130}, L::PURPLE, L::DEEP_PURPLE, "Close", 56);
  close.onClick.addListener([&layer] { layer.setActive(false); });
  // The privacy button shows only in the EEA; elsewhere the buttons close up under the others.
  auto& column = layer.addComponent<CardColumn>();
  column.card = card;
  // dialogLayer returns only the layer and the card, so the shadow is found by the name given
  // there; the two strings must match.
  column.shadow = layer.findChild("PanelShadow");
  column.items = {{&title, 0},        {&options.soundButton->gameObject(), 20}, {&soundLabel, 10},
                  {&info.gameObject(), 40}, {&privacy.gameObject(), 40},          {&close.gameObject(), 40}};
  column.layout();
  return layer;
}

}  // namespace

void MainMenuScene::build(Scene& scene) {
  scene.beginBuild();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<Canvas>();
  L::backdrop(scene, canvas);
  auto& controller = canvas.addComponent<MainMenuSceneManager>();
  MenuLook::title(scene, canvas, 120);
  // Two lines for the longest names.
  controller.greetingText = &L::label(scene, canvas, "GreetingText", {60, 466, 960, 166}, "", 64, Color::white());

  // The three wide buttons stand 50 apart: this one ends at 640 + 230 = 870 and the next starts at
  // 920. Share and Options split the same 800 width, 380 each with 40 between.
  Button& freePlay = L::button(scene, canvas, "FreePlayButton", {140, 640, 800, 230}, L::GREEN, L::DARK_GREEN,
                               "Free play", 110);
  freePlay.onClick.addListener([&controller] { controller.startFreeGame(); });
  Button& challenge = L::button(scene, canvas, "ChallengeButton", {140, 920, 800, 230}, L::ORANGE, L::DARK_ORANGE,
                                "Daily challenge", 96);
  challenge.onClick.addListener([&controller] { controller.startChallangeGame(); });
  Button& leaderboard = L::button(scene, canvas, "LeaderboardButton", {140, 1200, 800, 190}, L::SKY, L::DARK_SKY,
                                  "Leaderboard", 84);
  leaderboard.onClick.addListener([&controller] { controller.openLeaderboard(); });

  Button& share = L::button(scene, canvas, "ShareButton", {140, 1470, 380, 150}, L::PURPLE, L::DEEP_PURPLE, "Share", 60);
  share.onClick.addListener([&controller] { controller.share(); });
  // Built before its opening button, whose handler captures the layer.
  GameObject& options = optionsPanel(scene);
  Button& openOptions = L::button(scene, canvas, "OptionsButton", {560, 1470, 380, 150}, L::PURPLE, L::DEEP_PURPLE,
                                  "Options", 60);
  openOptions.onClick.addListener([&options] { options.setActive(true); });
  Button& exit = L::button(scene, canvas, "ExitButton", {340, 1680, 400, 140}, L::PINK, Color{196, 44, 92, 255},
                           "Exit", 60);
  exit.onClick.addListener([&controller] { controller.endGame(); });

  // The controller gets the layers, not their components; it looks up WeeklyDialog and
  // DialogScreen on them when it has something to show.
  controller.weeklyScreen = &weeklyDialog(scene);
  controller.dialogScreen = &countdownDialog(scene);
  controller.loadingScreen = &MenuLook::overlays(scene);
  scene.endBuild();
}

}  // namespace peelora
