#pragma once

#include <string>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Text.hpp"

namespace peelora {

// The verdict of the guessing round, readable without telling colours apart: a tick or a cross
// on the chosen button (its child "Verdict"), then in the completion view a short line over the
// answer's name ("Correct!" / "Not quite! It was" over "Fox", so the name shows once) and, after a
// wrong answer, the forfeited scratch points falling away.
class GuessVerdict : public Component {
 public:
  static constexpr const char* CORRECT = "Correct!";
  static constexpr const char* IT_WAS = "Not quite! It was";
  static constexpr float FALL_SECONDS = 1.2f;
  static constexpr float FALL_PIXELS = 220.0f;

  Ref<Text> line;
  Ref<Text> forfeit;

  void markChoice(Button& button, bool correct);
  void showOutcome(bool correct, int forfeitedPoints);
};

}  // namespace peelora
