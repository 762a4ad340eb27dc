#pragma once

#include <vector>

namespace peelora {

// How a scrolled view moves along its axis, in pixels, with 0 .. maxOffset the range it rests in.
// A drag moves it with the finger, past an end only with growing resistance and never more than
// MAX_GIVE; a release keeps the finger's speed, which friction then takes away; past an end the
// view brakes hard and springs back. Pure: times come from the caller.
class ScrollMotion {
 public:
  // Farthest the view goes past an end.
  static constexpr float MAX_GIVE = 160.0f;
  // Share of its speed a moving view keeps after one second is e^-FRICTION.
  static constexpr float FRICTION = 2.2f;
  // The same past an end, where a fling comes to a stop quickly.
  static constexpr float END_FRICTION = 22.0f;
  // Share of the distance past an end left after one second is e^-SPRING.
  static constexpr float SPRING = 14.0f;
  // Slower than this (pixels a second) counts as stopped.
  static constexpr float STOP_SPEED = 10.0f;
  static constexpr float MAX_SPEED = 9000.0f;
  // A release takes the speed of the finger's last stretch of this long; a finger that rested
  // longer before it lifted lets go without speed.
  static constexpr double SPEED_WINDOW = 0.1;

  float offset() const { return offset_; }
  float velocity() const { return velocity_; }
  float maxOffset() const { return maxOffset_; }
  bool isDragging() const { return dragging_; }
  // Still moving by itself: flung, or springing back from past an end.
  bool isMoving() const;

  // The range may change at any time (content added); the view springs back into it if needed.
  void setMaxOffset(float maxOffset);
  // To an offset within the range, at rest.
  void jumpTo(float offset);
  void stop() { velocity_ = 0.0f; }

  void beginDrag(double time);
  // The content moved by delta pixels under the finger (positive: offset grows).
  void dragBy(float delta, double time);
  void endDrag(double time);
  // Lets dt seconds of free motion pass; nothing happens while dragging.
  void advance(float dt);

 private:
  struct Sample {
    double time;
    float raw;
  };
  // The distance past the range (negative before 0) for an unresisted drag of `raw`, and back.
  float resisted(float raw) const;
  float unresisted(float offset) const;
  float nearestEnd() const;

  float offset_ = 0.0f;
  float velocity_ = 0.0f;
  float maxOffset_ = 0.0f;
  bool dragging_ = false;
  // Where the finger would have put the view without resistance.
  float raw_ = 0.0f;
  std::vector<Sample> samples_;
};

}  // namespace peelora
