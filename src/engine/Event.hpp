#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Guard.hpp"

namespace peelora {

// Listeners of a widget event (a click, a new value). invoke() calls the listeners that were there
// when it began, in the order added, so a listener may remove all listeners (and add new ones)
// without upsetting the running call. A listener that throws is logged; the rest still run.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  uint64_t addListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void removeListener(uint64_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void invoke(Args... args) const {
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
      guarded("Event listener", [&] { entry.second(args...); });
    }
  }

 private:
  std::vector<std::pair<uint64_t, Listener>> listeners_;
  uint64_t lastId_ = 0;
};

}  // namespace peelora
