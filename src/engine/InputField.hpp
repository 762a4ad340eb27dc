#pragma once

#include <string>
#include <string_view>

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace peelora {

// A one-line text field. A press on it takes the keyboard focus; while focused, the frame's typed
// and pasted text goes in at the caret, backspace removes the whole character before the caret,
// the arrow keys (Home, End) move the caret, and Enter raises onSubmit and ends the edit. Text is
// UTF-8; characterLimit (0: none) counts characters (code points), and control characters and
// line breaks are dropped.
class InputField : public Component {
 public:
  std::string placeholder;
  float fontSize = 40.0f;
  int characterLimit = 0;
  bool interactable = true;
  Color textColor = Color::black();
  Color placeholderColor{150, 150, 150, 255};
  Color backgroundColor = Color::white();
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  // Enter was pressed while focused (a form's "send" button listens here).
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  void setTextWithoutNotify(std::string text);
  // Byte offset of the caret in text(), always at a character boundary.
  size_t caretPosition() const { return caret_; }
  void setCaretPosition(size_t bytes);

  bool isFocused() const;
  void activate();
  void deactivate();

  void type(std::string_view utf8);
  void paste(std::string_view utf8) { type(utf8); }
  void backspace();
  // Moves the caret by whole characters; stops at either end.
  void moveCaret(int characters);

  void update(float dt) override;
  void draw(Renderer& renderer) const override;
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  void onPointerDown(Vec2 position) override;
  void onFocusLost() override { onEndEdit.invoke(text_); }

 private:
  void changed();

  std::string text_;
  size_t caret_ = 0;
};

}  // namespace peelora
