/*
 * Combines a component's own flags with its owner's state, and hands routines and timers to the
 * component's own lists. destroy() marks the component and stops its work at once, while removal
 * is left to the scene.
 */
#include "engine/Component.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace peelora {

Transform& Component::transform() const { return owner_->transform(); }

bool Component::hitTest(Vec2 position) const { return transform().containsPoint(position); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) {
    return;
  }
  enabled_ = enabled;
  if (owner_) {
    owner_->refreshActivation();
  }
}

bool Component::isActiveAndEnabled() const {
  // The order matters: isDestroyed() is true without an owner, so owner_ is not dereferenced when
  // null.
  return enabled_ && !isDestroyed() && owner_->activeInHierarchy();
}

bool Component::isDestroyed() const { return destroyed_ || !owner_ || owner_->isDestroyed(); }

void Component::destroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  if (owner_) owner_->scene().noteDestroyed();
  routines_.stopAll();
  timers_.cancelAll();
}

RoutineId Component::startRoutine(Routine routine) {
  if (isDestroyed() || !owner_->activeInHierarchy()) {
    Log::error("Routine not started: its object \"" + (owner_ ? owner_->name() : std::string()) +
               "\" is inactive or destroyed");
    return 0;
  }
  return routines_.start(std::move(routine));
}

TimerId Component::invokeRepeating(std::function<void()> action, float delay, float period) {
  // Unlike startRoutine(), this does not test the object's state, so a timer can be set while it
  // is inactive.
  return timers_.repeating(std::move(action), delay, period);
}

TimerId Component::invoke(std::function<void()> action, float delay) {
  return timers_.once(std::move(action), delay);
}

}  // namespace peelora
