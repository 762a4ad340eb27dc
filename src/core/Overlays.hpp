#pragma once

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Template.hpp"

namespace peelora {

// The two overlays every scene places, built in code as templates:
// - the loading screen: a dimmed full-screen layer that eats clicks, with a turning spinner;
//   placed hidden, the scene's controller shows and hides it;
// - the error screen: a friendly message of its cause and the buttons "Restart" and "Close", kept
//   across scenes.
//   Placing it when one is already kept gives back the kept one, so there is only ever one.
// Every scene also places the sound source: the object tagged "Audio" with its AudioSource, kept
// across scenes like the error screen, so one effect cuts off the one before it.
class Overlays {
 public:
  static constexpr const char* LOADING_SCREEN = "LoadingScreen";
  static constexpr const char* ERROR_SCREEN = "ErrorScreen";
  static constexpr const char* AUDIO_SOURCE = "Audio";
  static constexpr int LOADING_SORTING_ORDER = 100;
  static constexpr int ERROR_SORTING_ORDER = 1000;

  static const Template& loadingScreenTemplate();
  static const Template& errorScreenTemplate();

  static GameObject& placeLoadingScreen(Scene& scene, bool shown = false);
  static GameObject& placeErrorScreen(Scene& scene);
  static GameObject& placeAudioSource(Scene& scene);
};

}  // namespace peelora
