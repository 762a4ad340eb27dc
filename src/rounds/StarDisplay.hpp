#pragma once

#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"

namespace peelora {

// Lights up to three stars one after another until the target count is lit, each with a short
// pop. The stars are the objects in `stars`; an unlit star shows dimmed.
class StarDisplay : public Component {
 public:
  std::vector<Ref<GameObject>> stars;
  // Seconds between two stars, and before the first.
  float interval = 0.45f;

  void setTargetCount(int count);
  int targetCount() const { return target; }
  int litCount() const { return lit; }

  void start() override;
  void update(float dt) override;

 private:
  void show(int index, bool on);

  int target = 0;
  int lit = 0;
  float untilNext = 0.0f;
};

}  // namespace peelora
