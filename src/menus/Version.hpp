#pragma once

#include "engine/Component.hpp"

namespace peelora {

// Writes "v." and the application's version into the text label on its object.
class Version : public Component {
 public:
  void start() override;
};

}  // namespace peelora
