/*
 * Shows the result of a guess in two separate steps: `markChoice` reveals the mark on the pressed
 * button, and `showOutcome` writes the line and, after a wrong guess that cost points, drops the
 * lost amount while fading it out.
 */
#include "rounds/GuessVerdict.hpp"

#include "engine/Easing.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/Tweens.hpp"
#include "rounds/VerdictMark.hpp"

namespace peelora {

namespace {

constexpr Color RIGHT{120, 255, 170, 255};
constexpr Color WRONG{255, 190, 190, 255};

}  // namespace

void GuessVerdict::markChoice(Button& button, bool correct) {
  Transform* child = button.transform().find("Verdict");
  VerdictMark* mark = child ? child->gameObject().getComponent<VerdictMark>() : nullptr;
  // A button without a "Verdict" child is left as it is.
  if (!mark) return;
  mark->correct = correct;
  mark->gameObject().setActive(true);
}

void GuessVerdict::showOutcome(bool correct, int forfeitedPoints) {
  if (line) {
    line->text = correct ? CORRECT : IT_WAS;
    line->color = correct ? RIGHT : WRONG;
    line->gameObject().setActive(true);
  }
  // A loss of 0 has nothing to drop, so "-0 pts" never shows.
  if (correct || forfeitedPoints < 1 || !forfeit) return;
  GameObject& falling = forfeit->gameObject();
  forfeit->text = "-" + std::to_string(forfeitedPoints) + " pts";
  falling.setActive(true);
  const Vec3 from = falling.transform().position();
  Tweens::move(falling, Vec3{from.x, from.y + FALL_PIXELS, from.z}, FALL_SECONDS).setEase(Ease::InQuad);
  // The callbacks hold their own reference and check it, since they run on later frames.
  Ref<Text> text = forfeit;
  Tweens::value(falling, 255.0f, 0.0f, FALL_SECONDS)
      .setEase(Ease::InQuad)
      .setOnUpdate([text](float alpha) {
        if (text) text->color.a = static_cast<uint8_t>(alpha);
      })
      .setOnComplete([text] {
        if (text) text->gameObject().setActive(false);
      });
}

}  // namespace peelora
