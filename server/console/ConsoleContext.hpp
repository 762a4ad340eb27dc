#pragma once

#include <string>

#include "server/Clock.hpp"
#include "server/functions/BackendContext.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// What the console's pages read and change: the store and clock of the backend, its function
// context (pictures are added through its checks) and the public base of picture addresses.
struct ConsoleContext {
  Store& store;
  const Clock& clock;
  BackendContext& backend;
  std::string publicBaseUrl;
};

}  // namespace peelora::server
