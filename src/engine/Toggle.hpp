#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace peelora {

// A check box: a click flips isOn when interactable and reports the new state. The box is drawn
// as a square at the left of the object's rect; the label is a child Text.
class Toggle : public Component {
 public:
  bool interactable = true;
  Color boxColor{255, 255, 255, 255};
  Color borderColor{90, 90, 90, 255};
  Color checkColor{40, 150, 60, 255};
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }

  void draw(Renderer& renderer) const override;
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  void onPointerClick(Vec2 position) override;

 private:
  bool isOn_ = false;
};

}  // namespace peelora
