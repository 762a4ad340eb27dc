#pragma once

#include <string_view>

#include "engine/Rect.hpp"
#include "engine/Vec.hpp"

namespace peelora {

class GameObject;

// Place of an object in design pixels (x right, y down), relative to its parent. The position is
// the centre of the object's rect; size() is the rect's size before scaling (UI widgets use it,
// 0 x 0 for objects without a rect). Rotation is in degrees, z as seen on the screen with positive
// angles counter-clockwise; x and y rotations are kept (a shake sets them) but drawing may ignore
// them. A scene unit is 100 design pixels.
class Transform {
 public:
  static constexpr float PIXELS_PER_UNIT = 100.0f;

  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 position() const;
  void setPosition(Vec3 world);

  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 lossyScale() const;

  Vec3 localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(Vec3 degrees) { localEuler_ = degrees; }
  void rotate(Vec3 degrees) { localEuler_ = localEuler_ + degrees; }
  // Sum of z rotations up the parent chain.
  float rotationZ() const;

  Vec2 size() const { return size_; }
  void setSize(Vec2 size) { size_ = size; }

  // The scaled rect around the world position, ignoring rotation.
  Rect worldRect() const;
  // Whether a design-pixel point falls inside the rect, taking rotation into account.
  bool containsPoint(Vec2 world) const;

  size_t childCount() const;
  Transform* child(size_t index) const;
  // A child by name, or a path of names "a/b/c"; inactive children are found too.
  Transform* find(std::string_view path) const;

 private:
  GameObject* owner_;
  Vec3 localPosition_{};
  Vec3 localScale_ = Vec3::one();
  Vec3 localEuler_{};
  Vec2 size_{};
};

}  // namespace peelora
