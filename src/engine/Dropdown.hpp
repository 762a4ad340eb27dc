#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Rect.hpp"

namespace peelora {

class Sprite;

// A drop-down list. A click opens the list of options below the field; while it is open every
// press belongs to it: a click on an option selects that option, anywhere else just closes it.
class Dropdown : public Component {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  std::vector<OptionData> options;
  bool interactable = true;
  float fontSize = 40.0f;
  Color textColor = Color::black();
  Color backgroundColor = Color::white();
  Color listColor{245, 245, 245, 255};
  Color highlightColor{200, 225, 255, 255};
  Event<int> onValueChanged;

  // The selected index; -1 only when there are no options.
  int value() const;
  // Clamped to the options; notifies when the selection changes.
  void setValue(int index);
  void setValueWithoutNotify(int index);
  void addOptions(const std::vector<std::string>& texts);
  void clearOptions();
  std::string captionText() const;

  bool isExpanded() const { return expanded_; }
  void show();
  void hide();
  // The rect of option i in the open list (each as tall as the field).
  Rect itemRect(size_t index) const;

  void onDisable() override { hide(); }
  void draw(Renderer& renderer) const override;
  void drawOverlay(Renderer& renderer) const override;
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  bool hitTest(Vec2 position) const override;
  void onPointerClick(Vec2 position) override;

 private:
  int itemAt(Vec2 position) const;
  void drawChevron(Renderer& renderer, Vec2 centre, float width) const;

  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace peelora
