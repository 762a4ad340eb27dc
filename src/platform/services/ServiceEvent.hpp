#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/Guard.hpp"

namespace peelora {

// A list of handlers raised by a service. add() returns a token for remove(); a handler may remove
// itself (or others) while being raised: raise() works on a copy taken when it begins, and skips
// handlers removed meanwhile. A handler that throws is logged; the others still run.
template <class... Args>
class ServiceEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  Token add(Handler handler) {
    std::lock_guard lock(mutex_);
    const Token token = ++lastToken_;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }

  void remove(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
  }

  void raise(Args... args) {
    std::vector<std::pair<Token, Handler>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (auto& entry : copy) {
      const Handler& handler = entry.second;
      if (contains(entry.first) && handler) {
        guarded("Service event handler", [&] { handler(args...); });
      }
    }
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  bool contains(Token token) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : handlers_) {
      if (entry.first == token) {
        return true;
      }
    }
    return false;
  }

  mutable std::mutex mutex_;
  Token lastToken_ = 0;
  std::vector<std::pair<Token, Handler>> handlers_;
};

}  // namespace peelora
