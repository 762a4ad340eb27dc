/*
 * Keeps three things under one mutex: scripted answers by function name, calls awaiting
 * completion, and a log of the calls made. call() only records; completePending() matches the
 * waiting calls with the scripts as they stand then, so a script set after the call still counts.
 * The log is never shortened, so callCount() includes completed calls.
 */
#include "platform/net/ScriptedFunctionsClient.hpp"

namespace peelora {

void ScriptedFunctionsClient::reply(const std::string& name, nlohmann::json result) {
  std::lock_guard lock(mutex_);
  scripts_[name] = Script{true, std::move(result), {}};
}

void ScriptedFunctionsClient::fail(const std::string& name, FunctionsFailure failure) {
  std::lock_guard lock(mutex_);
  scripts_[name] = Script{false, nullptr, std::move(failure)};
}

void ScriptedFunctionsClient::call(const std::string& name, std::optional<nlohmann::json> data,
                                   std::function<void(const nlohmann::json&)> onResult,
                                   std::function<void(const FunctionsFailure&)> onFailure) {
  std::lock_guard lock(mutex_);
  calls_.push_back(Call{name, std::move(data)});
  pending_.push_back(Pending{name, std::move(onResult), std::move(onFailure)});
}

size_t ScriptedFunctionsClient::completePending() {
  std::deque<Pending> now;
  std::map<std::string, Script> scripts;
  {
    // Works on copies so that callbacks run without the lock and may use this object: a call they
    // make waits for the next round, and a script they change applies from then on.
    std::lock_guard lock(mutex_);
    now.swap(pending_);
    scripts = scripts_;
  }
  for (Pending& p : now) {
    auto found = scripts.find(p.name);
    if (found != scripts.end() && found->second.succeeds) {
      // A missing callback is skipped, but its call still counts in the returned total.
      if (p.onResult) {
        p.onResult(found->second.result);
      }
      continue;
    }
    FunctionsFailure failure = found != scripts.end()
                                   ? found->second.failure
                                   : FunctionsFailure{"UNAVAILABLE", "No scripted reply",
                                                      "UNAVAILABLE: No scripted reply for " + p.name};
    if (p.onFailure) {
      p.onFailure(failure);
    }
  }
  return now.size();
}

size_t ScriptedFunctionsClient::pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::vector<ScriptedFunctionsClient::Call> ScriptedFunctionsClient::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t ScriptedFunctionsClient::callCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const Call& c : calls_) {
    n += c.name == name ? 1 : 0;
  }
  return n;
}

}  // namespace peelora
