#pragma once

#include <memory>

#include "core/ServicesApp.hpp"

namespace peelora {

// Holds the services' app instance; empty until the start-up scene has passed the dependency
// check. Any thread (the check completes on a worker).
class ServicesUtils {
 public:
  static std::shared_ptr<ServicesApp> app();
  static void setApp(std::shared_ptr<ServicesApp> app);
};

}  // namespace peelora
