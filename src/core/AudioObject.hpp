#pragma once

#include "engine/Component.hpp"

namespace peelora {

// Keeps its object alive across every later scene change.
class AudioObject : public Component {
 public:
  void awake() override;
};

}  // namespace peelora
