#pragma once

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// The one error screen of the run: kept across scene changes, invisible (canvas disabled) until
// GameFlow enables its canvas; restart reloads the running scene, close quits. A second one
// placed later (a scene that places the overlay again) removes itself, so there is only ever one.
class ErrorScreen : public Component {
 public:
  Ref<Button> restartButton;
  Ref<Button> closeAppButton;

  // The error screen already kept across scenes, or nullptr.
  static ErrorScreen* kept();

  void awake() override;
  void start() override;

  void restartScene();
  void closeApp();

 private:
  void setVisible(bool visible);
};

}  // namespace peelora
