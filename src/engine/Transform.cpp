/*
 * Derives world placement from local values by walking up the parent chain on every call; no world
 * value is stored, so a moved parent affects its children at once. Reading applies the parent's
 * scale, then its rotation, then its position, and setPosition() undoes these in the opposite
 * order.
 */
#include "engine/Transform.hpp"

#include <cmath>
#include <numbers>

#include "engine/GameObject.hpp"

namespace peelora {

namespace {

// Screen-counter-clockwise rotation in a y-down frame.
Vec2 rotated(Vec2 v, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  // With y down, (1, 0) turned by 90 degrees becomes (0, -1), which is up on the screen.
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) {
    return localPosition_;
  }
  const Vec3 ps = p->lossyScale();
  // The offset is scaled along the parent's own axes before it is turned; swapping the two would
  // give another place under uneven scale.
  const Vec2 offset = rotated({localPosition_.x * ps.x, localPosition_.y * ps.y}, p->rotationZ());
  const Vec3 base = p->position();
  return {base.x + offset.x, base.y + offset.y, base.z + localPosition_.z * ps.z};
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  if (!p) {
    localPosition_ = world;
    return;
  }
  const Vec3 base = p->position();
  const Vec3 ps = p->lossyScale();
  const Vec2 offset = rotated({world.x - base.x, world.y - base.y}, -p->rotationZ());
  // Under a parent scaled to zero on an axis no local value can reach the target, so that axis
  // becomes 0 instead of infinity or NaN.
  auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  localPosition_ = {divide(offset.x, ps.x), divide(offset.y, ps.y), divide(world.z - base.z, ps.z)};
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  if (!p) {
    return localScale_;
  }
  const Vec3 ps = p->lossyScale();
  return {localScale_.x * ps.x, localScale_.y * ps.y, localScale_.z * ps.z};
}

float Transform::rotationZ() const {
  const Transform* p = parent();
  return localEuler_.z + (p ? p->rotationZ() : 0.0f);
}

Rect Transform::worldRect() const {
  const Vec3 s = lossyScale();
  // A negative scale mirrors the object, but the rect must keep a positive size.
  return Rect::centered(position().xy(), {size_.x * std::fabs(s.x), size_.y * std::fabs(s.y)});
}

bool Transform::containsPoint(Vec2 world) const {
  const Vec2 centre = position().xy();
  // Turns the point back instead of turning the rect. For a 200 x 100 rect at 90 degrees, a point
  // 80 above the centre becomes (80, 0), which is inside.
  const Vec2 local = rotated(world - centre, -rotationZ());
  const Rect r = worldRect();
  return Rect::centered({0.0f, 0.0f}, {r.width, r.height}).contains(local);
}

size_t Transform::childCount() const { return owner_->children().size(); }

Transform* Transform::child(size_t index) const {
  const auto& children = owner_->children();
  return index < children.size() ? &children[index]->transform() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
  GameObject* found = owner_->findChild(path);
  return found ? &found->transform() : nullptr;
}

}  // namespace peelora
