#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace peelora {

// Why a backend call failed. status is one of the backend's error names ("INVALID_ARGUMENT",
// "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "UNAVAILABLE", "INTERNAL", "DEADLINE_EXCEEDED");
// description is the one-line text the call classes append to their error lines.
struct FunctionsFailure {
  std::string status;
  std::string message;
  std::string description;
};

// Callable backend functions of one region: POST {base}/{region}/{name} with {"data": ...}.
class FunctionsClient {
 public:
  virtual ~FunctionsClient() = default;

  // Returns at once; exactly one callback runs later, on a worker thread. The result tree keeps
  // whole numbers as integers (is_number_integer) and floats as floats; "no data" is a null result.
  virtual void call(const std::string& name, std::optional<nlohmann::json> data,
                    std::function<void(const nlohmann::json& result)> onResult,
                    std::function<void(const FunctionsFailure&)> onFailure) = 0;

  // The instance for a region, made once per region by the installed factory (tests install
  // doubles). Without a factory every call fails with "UNAVAILABLE".
  static std::shared_ptr<FunctionsClient> getInstance(const std::string& region);
  // Replaces the factory and forgets the instances made by the previous one.
  static void setFactory(std::function<std::shared_ptr<FunctionsClient>(const std::string&)> factory);
};

}  // namespace peelora
