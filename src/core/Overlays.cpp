/*
 * Builds the loading and error overlays as object trees in code, and places them and the sound
 * source in a scene. The two build functions put their trees together from the small helpers above
 * them and serve as recipes for templates, which the place functions instantiate. The error screen
 * and the sound source are looked up among the kept objects first and made only when none is
 * found, while a loading screen is made anew on each call.
 */
#include "core/Overlays.hpp"

#include <string>

#include "core/AudioObject.hpp"
#include "core/AudioUtils.hpp"
#include "core/ErrorScreen.hpp"
#include "core/GameFlow.hpp"
#include "core/LoadingCircle.hpp"
#include "core/LoadingScreen.hpp"
#include "core/ScreenDim.hpp"
#include "core/SpinnerArt.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

namespace {

// The design size that the positions below are measured in; its halves, (540, 960), centre an
// object on the screen.
constexpr float WIDTH = 1080.0f;
constexpr float HEIGHT = 1920.0f;
constexpr Color DIM{0, 0, 0, 170};
constexpr Color PANEL{255, 255, 255, 255};
constexpr Color INK{61, 20, 128, 255};
constexpr Color RESTART{46, 204, 113, 255};
constexpr Color CLOSE{255, 79, 129, 255};
constexpr Color RESTART_LIP{30, 142, 78, 255};
constexpr Color CLOSE_LIP{196, 44, 92, 255};

// A child at a rect given by its centre and size, in design pixels of the screen.
GameObject& child(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
  GameObject& object = parent.createChild(name);
  object.transform().setLocalPosition({centre.x, centre.y, 0.0f});
  object.transform().setSize(size);
  return object;
}

UiImage& fill(GameObject& object, Color color, float cornerRadius = 0.0f) {
  auto& image = object.addComponent<UiImage>();
  image.color = color;
  image.cornerRadius = cornerRadius;
  return image;
}

void dim(GameObject& overlay) {
  child(overlay, "Dim", {WIDTH / 2, HEIGHT / 2}, {WIDTH, HEIGHT}).addComponent<ScreenDim>().color = DIM;
}

// A rounded key with a darker lip under it, as the game's other buttons.
Button& button(GameObject& parent, const std::string& name, Vec2 centre, const std::string& text, Color color,
               Color lip) {
  GameObject& object = child(parent, name, centre, {380.0f, 150.0f});
  // Positive y points down, so the offset of 12 leaves a strip of the lip showing below the face.
  // The radius of 75 is half the height of 150, which makes both ends full half circles.
  fill(child(object, "Lip", {0.0f, 12.0f}, {380.0f, 150.0f}), lip, 75.0f).raycastTarget = false;
  UiImage& face = fill(child(object, "Face", {0.0f, 0.0f}, {380.0f, 150.0f}), color, 75.0f);
  face.raycastTarget = false;
  Button& b = object.addComponent<Button>();
  b.targetGraphic = &face;
  GameObject& labelObject = child(object, "Label", {0.0f, 0.0f}, {380.0f, 150.0f});
  auto& label = labelObject.addComponent<Text>();
  label.text = text;
  label.fontSize = 60.0f;
  label.fontStyle = FontStyle::Bold;
  label.color = Color::white();
  label.raycastTarget = false;
  return b;
}

void buildLoadingScreen(GameObject& root) {
  // At 100 this layer lies below the error screen's 1000. With both up, this dim finds a higher
  // one shown and skips its drawing, so the scene is not darkened twice.
  root.addComponent<Canvas>().sortingOrder = Overlays::LOADING_SORTING_ORDER;
  root.addComponent<LoadingScreen>();
  dim(root);
  GameObject& spinner = child(root, "LoadingCircle", {WIDTH / 2, HEIGHT / 2}, {170.0f, 170.0f});
  auto& ring = spinner.addComponent<UiImage>();
  ring.image = SpinnerArt::ring();
  ring.raycastTarget = false;
  spinner.addComponent<LoadingCircle>();
}

void buildErrorScreen(GameObject& root) {
  root.setTag(GameFlow::ERROR_SCREEN_TAG);
  root.addComponent<Canvas>().sortingOrder = Overlays::ERROR_SORTING_ORDER;
  dim(root);
  GameObject& panel = child(root, "Panel", {WIDTH / 2, HEIGHT / 2}, {900.0f, 640.0f});
  fill(panel, PANEL, 48.0f);
  GameObject& lineObject = child(panel, "Message", {0.0f, -120.0f}, {800.0f, 300.0f});
  auto& line = lineObject.addComponent<Text>();
  line.text = ErrorScreen::CONNECTION_LINE;
  line.fontSize = 52.0f;
  line.color = INK;
  line.raycastTarget = false;
  auto& screen = root.addComponent<ErrorScreen>();
  // The screen component refers to the text and the two buttons inside its own tree, so they have
  // to exist before they are handed over.
  screen.message = &line;
  // As far from the message as from the panel's lower edge, lip included.
  screen.restartButton = &button(panel, "RestartButton", {-210.0f, 150.0f}, "Restart", RESTART, RESTART_LIP);
  // Mirrors the restart key: centred at 210 and 380 wide, it spans 20 to 400 from the panel's
  // centre. That leaves 40 between the keys and 50 to the panel's side.
  screen.closeAppButton = &button(panel, "CloseButton", {210.0f, 150.0f}, "Close", CLOSE, CLOSE_LIP);
}

}  // namespace

const Template& Overlays::loadingScreenTemplate() {
  // Made on the first call and kept until the program ends, so the returned reference stays valid.
  static const Template recipe(LOADING_SCREEN, buildLoadingScreen);
  return recipe;
}

const Template& Overlays::errorScreenTemplate() {
  static const Template recipe(ERROR_SCREEN, buildErrorScreen);
  return recipe;
}

GameObject& Overlays::placeLoadingScreen(Scene& scene, bool shown) {
  GameObject& overlay = loadingScreenTemplate().instantiate(scene);
  overlay.setActive(shown);
  return overlay;
}

GameObject& Overlays::placeErrorScreen(Scene& scene) {
  if (ErrorScreen* kept = ErrorScreen::kept()) {
    // The kept object comes back as it is, and the given scene is left untouched.
    return kept->gameObject();
  }
  return errorScreenTemplate().instantiate(scene);
}

GameObject& Overlays::placeAudioSource(Scene& scene) {
  if (GameObject* kept = SceneManager::keptObjects().findWithTag(AudioUtils::AUDIO_TAG, true)) {
    return *kept;
  }
  GameObject& audio = scene.createObject(AUDIO_SOURCE);
  // The lookup above goes by this tag; without it a later scene would not find this source and
  // would add another.
  audio.setTag(AudioUtils::AUDIO_TAG);
  audio.addComponent<AudioSource>();
  audio.addComponent<AudioObject>();
  return audio;
}

}  // namespace peelora
