#pragma once

#include "core/ErrorCause.hpp"
#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"

namespace peelora {

// The one error screen of the run: kept across scene changes, invisible (canvas disabled) until
// GameFlow enables its canvas; restart reloads the running scene, close quits. A second one
// placed later (a scene that places the overlay again) removes itself, so there is only ever one.
// Its message says the cause it was shown for.
class ErrorScreen : public Component {
 public:
  static constexpr const char* CONNECTION_LINE =
      "Oops! Something went wrong.\nPlease check your connection and try again.";
  static constexpr const char* PICTURES_LINE = "Oops! The pictures could not be loaded.\nPlease try again later.";
  static constexpr const char* LOCAL_DATA_LINE =
      "Oops! The local game data could not be opened.\nIt is kept as it was for recovery.";

  Ref<Button> restartButton;
  Ref<Button> closeAppButton;
  Ref<Text> message;

  static const char* lineFor(ErrorCause cause);

  // The error screen already kept across scenes, or nullptr.
  static ErrorScreen* kept();
  // Whether the error screen is on the screen now.
  static bool visible();

  void awake() override;
  void start() override;

  void restartScene();
  void closeApp();
  void setCause(ErrorCause cause);

 private:
  void setVisible(bool visible);
};

}  // namespace peelora
