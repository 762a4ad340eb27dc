#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/Log.hpp"

namespace peelora {

// Runs a hook or callback of game code; an exception it throws is logged as an error and goes no
// further, so one faulty component cannot stop the frame loop.
template <class F>
void guarded(std::string_view what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    Log::error(std::string(what) + " failed: unknown exception");
  }
}

}  // namespace peelora
