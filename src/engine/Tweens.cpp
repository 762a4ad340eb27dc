/*
 * Owns all running tweens in one static list. The factory functions append a tween and fill in its
 * ends, advance() steps them in the order they were made, and finished ones are erased after the
 * loop. Cancelling only sets a flag, which the tween's next advance turns into its end.
 */
#include "engine/Tweens.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace peelora {

namespace {

struct Entry {
  std::unique_ptr<Tween> tween;
  bool fresh = true;  // made this frame: its first advance is at 0 s
  bool over = false;
};

std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

Tween& Tweens::add(Tween::Kind kind, GameObject& target, float duration) {
  auto& list = entries();
  // The tween lives in its own allocation, so the reference returned here survives growth of the
  // list when more tweens are added.
  list.push_back(Entry{std::make_unique<Tween>(kind, target, duration)});
  return *list.back().tween;
}

Tween& Tweens::scale(GameObject& target, Vec3 to, float duration) {
  Tween& tween = add(Tween::Kind::Scale, target, duration);
  tween.to_ = to;
  return tween;
}

Tween& Tweens::scaleFrom(GameObject& target, Vec3 from, float duration) {
  Tween& tween = add(Tween::Kind::ScaleFrom, target, duration);
  tween.from_ = from;
  // Must be read before the next line overwrites the scale, or the tween would end where it
  // starts.
  tween.to_ = target.transform().localScale();
  target.transform().setLocalScale(from);
  return tween;
}

Tween& Tweens::move(GameObject& target, Vec3 to, float duration) {
  Tween& tween = add(Tween::Kind::Move, target, duration);
  tween.to_ = to;
  return tween;
}

Tween& Tweens::value(GameObject& target, float from, float to, float duration) {
  Tween& tween = add(Tween::Kind::Value, target, duration);
  // A single number travels in x; Tween::apply() ignores y and z for this kind.
  tween.from_ = {from, 0.0f, 0.0f};
  tween.to_ = {to, 0.0f, 0.0f};
  return tween;
}

Tween& Tweens::rotationShake(GameObject& target, Vec3 degrees, float duration) {
  Tween& tween = add(Tween::Kind::RotationShake, target, duration);
  tween.to_ = degrees;
  return tween;
}

void Tweens::cancel(TweenId id) {
  for (Entry& e : entries()) {
    if (e.tween->id() == id) {
      // Nothing is erased here, so a callback can cancel tweens, even its own, while advance() is
      // walking the list.
      e.tween->cancelled_ = true;
    }
  }
}

void Tweens::cancelAll(GameObject& target) {
  for (Entry& e : entries()) {
    if (e.tween->target_.get() == &target) {
      e.tween->cancelled_ = true;
    }
  }
}

bool Tweens::isTweening(const GameObject& target) {
  return std::any_of(entries().begin(), entries().end(), [&](const Entry& e) {
    // Cancelled and finished tweens can still be in the list until the erase in advance(), so they
    // are left out.
    return !e.over && !e.tween->cancelled_ && e.tween->target_.get() == &target;
  });
}

size_t Tweens::count() {
  return static_cast<size_t>(std::count_if(entries().begin(), entries().end(), [](const Entry& e) {
    return !e.over && !e.tween->cancelled_ && e.tween->target_.get();
  }));
}

void Tweens::advance(float dt) {
  auto& list = entries();
  // Callbacks may add tweens (appended, first run next frame) but never remove entries here.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // A callback that adds a tween may reallocate the list, so the code keeps the Tween pointer
    // and indexes the list afresh instead of holding an Entry reference.
    Tween* tween = list[i].tween.get();
    // A tween made late in a frame must not be charged for time that passed before it existed.
    const float step = list[i].fresh ? 0.0f : dt;
    list[i].fresh = false;
    if (!list[i].over && !tween->advance(step)) {
      list[i].over = true;
    }
  }
  std::erase_if(list, [](const Entry& e) { return e.over; });
}

void Tweens::reset() { entries().clear(); }

}  // namespace peelora
