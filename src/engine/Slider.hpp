#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Rect.hpp"

namespace peelora {

// A horizontal bar with a value between minValue and maxValue (0..1 by default); every value set
// is clamped into that range (NaN is ignored). Dragging along it sets the value when interactable.
class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  bool showHandle = true;
  Color backgroundColor{210, 210, 210, 255};
  Color fillColor{80, 170, 80, 255};
  Color handleColor{255, 255, 255, 255};
  Event<float> onValueChanged;

  float value() const { return value_; }
  void setValue(float value);
  void setValueWithoutNotify(float value);
  float normalizedValue() const;
  void setNormalizedValue(float t);

  Rect fillRect() const;
  void draw(Renderer& renderer) const override;
  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return interactable; }
  bool handlesDrag() const override { return interactable; }
  void onPointerDown(Vec2 position) override { setFromPointer(position); }
  void onPointerDrag(Vec2 position) override { setFromPointer(position); }

 private:
  float clamped(float value) const;
  void setFromPointer(Vec2 position);

  float value_ = 0.0f;
};

}  // namespace peelora
