#pragma once

#include <string>

namespace peelora {

// The backend services' default app instance: it exists once the start-up scene's dependency
// check has passed, and its existence is what allows crash reporting.
struct ServicesApp {
  std::string name = "[DEFAULT]";
};

}  // namespace peelora
