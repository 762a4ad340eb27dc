#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "freePlayPicturesBundle": four games' worth of free-play pictures, those the device has not
// been sent yet first (in random order), then those sent longest ago.
class FreePlayFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

 private:
  static std::string freePlayPicturesBundle(BackendContext& context, const Arguments& arguments);
};

}  // namespace peelora::server
