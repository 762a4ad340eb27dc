/*
 * Edits a line of UTF-8 text through a byte offset, the caret, which each edit leaves between
 * whole characters. Once per frame update() applies the shared Input state while the field has the
 * focus that EventSystem tracks, and draw() shows the result. Edits by typing, pasting and
 * backspace end in changed(), which tells the listeners.
 */
#include "engine/InputField.hpp"

#include <cmath>

#include "engine/EventSystem.hpp"
#include "engine/Input.hpp"
#include "engine/Renderer.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

namespace peelora {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx; any other byte starts a character.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t countCharacters(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    n += isContinuation(c) ? 0 : 1;
  }
  return n;
}

// Splits UTF-8 into characters, dropping control characters (and so line breaks) and broken bytes.
template <class F>
void forEachCharacter(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
    // continuation byte gives 0 and is skipped, as is a lead whose sequence would run past the
    // end.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
      ++i;
      continue;
    }
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      valid = valid && isContinuation(static_cast<unsigned char>(s[i + k]));
    }
    if (valid && !(length == 1 && (lead < 0x20 || lead == 0x7F))) {
      f(s.substr(i, length));
    }
    // A broken sequence advances by one byte only, so a good character behind it survives: for C3
    // 41 the C3 is dropped and the "A" is still delivered.
    i += valid ? length : 1;
  }
}

}  // namespace

void InputField::setText(std::string text) {
  setTextWithoutNotify(std::move(text));
  onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(std::string text) {
  text_ = std::move(text);
  caret_ = text_.size();
}

void InputField::setCaretPosition(size_t bytes) {
  caret_ = std::min(bytes, text_.size());
  // An offset inside a character moves back to its first byte; the end of the text is already a
  // boundary.
  while (caret_ > 0 && caret_ < text_.size() && isContinuation(static_cast<unsigned char>(text_[caret_]))) {
    --caret_;
  }
}

bool InputField::isFocused() const { return EventSystem::focused() == this; }

void InputField::activate() {
  if (interactable && isActiveAndEnabled()) {
    EventSystem::setFocus(this);
  }
}

void InputField::deactivate() {
  if (isFocused()) {
    EventSystem::setFocus(nullptr);
    onEndEdit.invoke(text_);
  }
}

void InputField::type(std::string_view utf8) {
  bool any = false;
  forEachCharacter(utf8, [&](std::string_view ch) {
    // Counted anew for each character, so a long paste is cut at the limit: with a limit of 5 and
    // 4 characters present, "abc" adds only "a".
    if (characterLimit > 0 && countCharacters(text_) >= static_cast<size_t>(characterLimit)) {
      return;
    }
    text_.insert(caret_, ch);
    caret_ += ch.size();
    any = true;
  });
  // One notification covers the whole insertion, and none is sent if nothing went in.
  if (any) {
    changed();
  }
}

void InputField::backspace() {
  if (caret_ == 0) {
    return;
  }
  // Walks back to the lead byte: in "aé" (61 C3 A9) with the caret at 3, start goes from 2 to 1
  // and two bytes are erased.
  size_t start = caret_ - 1;
  while (start > 0 && isContinuation(static_cast<unsigned char>(text_[start]))) {
    --start;
  }
  text_.erase(start, caret_ - start);
  caret_ = start;
  changed();
}

void InputField::moveCaret(int characters) {
  for (; characters < 0 && caret_ > 0; ++characters) {
    do {
      --caret_;
    } while (caret_ > 0 && isContinuation(static_cast<unsigned char>(text_[caret_])));
  }
  for (; characters > 0 && caret_ < text_.size(); --characters) {
    do {
      ++caret_;
    } while (caret_ < text_.size() && isContinuation(static_cast<unsigned char>(text_[caret_])));
  }
}

void InputField::changed() { onValueChanged.invoke(text_); }

void InputField::onPointerDown(Vec2) { activate(); }

void InputField::update(float) {
  if (!isFocused() || !interactable) {
    return;
  }
  const InputState& input = Input::state();
  // The state holds no order between kinds of input, so this sequence fixes it: deletions, typed
  // text, pasted text, Home, End, then arrow steps counted from where those left the caret.
  for (int i = 0; i < input.backspaces; ++i) {
    backspace();
  }
  if (!input.typedText.empty()) {
    type(input.typedText);
  }
  if (!input.pastedText.empty()) {
    paste(input.pastedText);
  }
  if (input.caretHome) setCaretPosition(0);
  if (input.caretEnd) setCaretPosition(text_.size());
  moveCaret(input.caretSteps);
  // Handled last so that onSubmit receives the text with this frame's edits in it.
  if (input.submit) {
    onSubmit.invoke(text_);
    deactivate();
  }
}

void InputField::draw(Renderer& renderer) const {
  const Rect r = transform().worldRect();
  renderer.fillRoundedRect(r, std::min(r.height * 0.2f, 20.0f), backgroundColor, 0.0f);
  const float padding = std::min(r.height * 0.25f, 24.0f);
  const Rect box{r.x + padding, r.y, std::max(0.0f, r.width - 2 * padding), r.height};
  TextStyle style;
  style.fontSize = fontSize;
  style.alignment = TextAnchor::MiddleLeft;
  style.wrap = false;
  // The caret blinks on the fractional part of the time: shown at 3.2, hidden at 3.7.
  const bool showCaret = isFocused() && std::fmod(Time::time(), 1.0) < 0.5;
  if (text_.empty()) {
    style.color = placeholderColor;
    style.caretIndex = showCaret ? 0 : -1;
    renderer.drawText({TextRun{placeholder, fontSize}}, box, style, 0.0f);
  } else {
    style.color = textColor;
    style.caretIndex = showCaret ? static_cast<int>(caret_) : -1;
    renderer.drawText({TextRun{text_, fontSize}}, box, style, 0.0f);
  }
}

}  // namespace peelora
