#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/net/FunctionsClient.hpp"

namespace peelora {

// Test double of FunctionsClient: records every call and answers with scripted replies. Nothing
// completes by itself; completePending() runs the callbacks of the calls made so far on the calling
// thread, so a test decides when "the network" answers. A call to a function without a script
// fails with "UNAVAILABLE".
class ScriptedFunctionsClient : public FunctionsClient {
 public:
  struct Call {
    std::string name;
    std::optional<nlohmann::json> data;
  };

  // Every later completion of `name` succeeds with `result` (replaces an earlier script).
  void reply(const std::string& name, nlohmann::json result);
  // Every later completion of `name` fails with `failure`.
  void fail(const std::string& name, FunctionsFailure failure);

  void call(const std::string& name, std::optional<nlohmann::json> data,
            std::function<void(const nlohmann::json& result)> onResult,
            std::function<void(const FunctionsFailure&)> onFailure) override;

  // Completes the calls pending now (not those their callbacks make); returns how many.
  size_t completePending();
  size_t pending() const;
  std::vector<Call> calls() const;
  size_t callCount(const std::string& name) const;

 private:
  struct Script {
    bool succeeds = true;
    nlohmann::json result;
    FunctionsFailure failure;
  };
  struct Pending {
    std::string name;
    std::function<void(const nlohmann::json&)> onResult;
    std::function<void(const FunctionsFailure&)> onFailure;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  std::deque<Pending> pending_;
  std::vector<Call> calls_;
};

}  // namespace peelora
