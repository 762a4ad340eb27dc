#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Ref.hpp"

namespace peelora {

class Text;
class UiImage;

// A clickable rect: a press and release over it (the topmost thing there) runs onClick, unless
// it is not interactable. Its look is the UiImage on the same object (or targetGraphic) and a
// child Text.
class Button : public Component {
 public:
  Event<> onClick;
  bool interactable = true;
  Ref<UiImage> targetGraphic;

  // What a player's click does; for code and tests that press without a pointer.
  void click();
  // The background image: targetGraphic, else a UiImage on the same object.
  UiImage* image() const;
  // The first Text on the object or under it.
  Text* label() const;
  bool isPressed() const;

  bool isRaycastTarget() const override { return true; }
  bool handlesPointer() const override { return true; }
  void onPointerClick(Vec2 position) override;
};

}  // namespace peelora
