/*
 * Starts backend functions by name and routes their outcome to callbacks. In a guarded call, a
 * failed request and an exception from the result callback both end in fail(), which logs and then
 * informs the caller. An unguarded call drops failed requests. Since completions may come after
 * the caller has returned, the lambdas own all they use.
 */
#include "backend/BackendCall.hpp"

#include "engine/Guard.hpp"
#include "engine/Log.hpp"
#include "platform/services/Device.hpp"

namespace peelora {

std::shared_ptr<FunctionsClient> BackendCall::functions() { return FunctionsClient::getInstance(REGION); }

std::string BackendCall::userId() { return Device::instance().deviceId(); }

// An exception saying "x" becomes the message "x" with the description "INTERNAL: x"; the
// description is what the log shows.
FunctionsFailure BackendCall::failureOf(const std::exception& e) {
  return FunctionsFailure{"INTERNAL", e.what(), std::string("INTERNAL: ") + e.what()};
}

// Logs first, so the failure is on record even when onError is empty or throws.
void BackendCall::fail(const std::string& errorLine, const FunctionsFailure& failure, const ErrorCallback& onError) {
  Log::error(errorLine + failure.description);
  if (onError) {
    // An error callback that throws must not take the completing thread down with it.
    peelora::guarded("Error callback", [&] { onError(failure); });
  }
}

void BackendCall::runGuarded(const std::string& errorLine, const std::function<void()>& body,
                             const ErrorCallback& onError) {
  FunctionsFailure failure;
  try {
    body();
    // Success leaves here; code after the handlers runs only with a filled failure.
    return;
  } catch (const std::exception& e) {
    failure = failureOf(e);
  } catch (...) {
    failure = FunctionsFailure{"INTERNAL", "unknown failure", "INTERNAL: unknown failure"};
  }
  fail(errorLine, failure, onError);
}

void BackendCall::guarded(const std::string& name, std::optional<nlohmann::json> data, std::string errorLine,
                          std::function<void(const nlohmann::json&)> onResult, ErrorCallback onError) {
  // Both completion lambdas need the text and the callback, so they share one copy, which lives
  // until the last lambda is gone.
  auto line = std::make_shared<const std::string>(std::move(errorLine));
  auto error = std::make_shared<const ErrorCallback>(std::move(onError));
  functions()->call(
      name, std::move(data),
      [line, error, onResult = std::move(onResult)](const nlohmann::json& result) {
        runGuarded(*line, [&] { onResult(result); }, *error);
      },
      [line, error](const FunctionsFailure& failure) { fail(*line, failure, *error); });
}

void BackendCall::unguarded(const std::string& name, std::optional<nlohmann::json> data,
                            std::function<void(const nlohmann::json&)> onResult) {
  functions()->call(
      name, std::move(data),
      [name, onResult = std::move(onResult)](const nlohmann::json& result) {
        // No error path by design; this only keeps a throwing callback from ending the thread.
        peelora::guarded(name + " completion", [&] { onResult(result); });
      },
      [](const FunctionsFailure&) {});
}

}  // namespace peelora
