#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/FunctionsClient.hpp"

namespace peelora {

using ErrorCallback = std::function<void(const FunctionsFailure&)>;

// The call mechanics every call class shares, so that a call class holds only its arguments,
// conversions and texts. Completions run on the thread that completes the call; nothing here
// moves them to the main thread.
class BackendCall {
 public:
  static constexpr const char* REGION = "us-east4";

  // The functions client of the game's region (one instance, made on first use).
  static std::shared_ptr<FunctionsClient> functions();
  // The device's unique identifier: the backend's "userId".
  static std::string userId();

  // Starts `name`. Taking the result, `onResult` (conversion and success callback) run under one
  // guard: a failed call, or anything thrown there, writes errorLine + the failure's description
  // as an error line and hands the failure to onError.
  static void guarded(const std::string& name, std::optional<nlohmann::json> data, std::string errorLine,
                      std::function<void(const nlohmann::json&)> onResult, ErrorCallback onError);
  // Starts `name` without guard or error path: a failed call ends silently.
  static void unguarded(const std::string& name, std::optional<nlohmann::json> data,
                        std::function<void(const nlohmann::json&)> onResult);

  // Runs `body` under the guard described above (also for steps that complete elsewhere, such as
  // work queued on the dispatcher).
  static void runGuarded(const std::string& errorLine, const std::function<void()>& body, const ErrorCallback& onError);

 private:
  static void fail(const std::string& errorLine, const FunctionsFailure& failure, const ErrorCallback& onError);
  // The failure handed on for an exception thrown during conversion or by a success callback.
  static FunctionsFailure failureOf(const std::exception& e);
};

}  // namespace peelora
