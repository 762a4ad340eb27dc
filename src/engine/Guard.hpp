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

// The same for a call on an object, logged as "<what> of <object> failed: ...": the words are
// joined only when it failed, since calls on every object run every frame.
template <class F>
void guarded(std::string_view what, std::string_view object, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(std::string(what) + " of " + std::string(object) + " failed: " + e.what());
  } catch (...) {
    Log::error(std::string(what) + " of " + std::string(object) + " failed: unknown exception");
  }
}

}  // namespace peelora
