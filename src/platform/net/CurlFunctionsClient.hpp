#pragma once

#include <memory>
#include <string>

#include "platform/net/BackendAddress.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"

namespace peelora {

// The real functions client: POST {baseUrl}/{region}/{name} with {"data": ...} over libcurl.
// Refused connections, time-outs, error replies and malformed replies all become a
// FunctionsFailure; nothing here throws to the caller.
class CurlFunctionsClient : public FunctionsClient {
 public:
  struct Options {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    size_t maxReplyBytes = 8 * 1024 * 1024;
  };

  CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::string baseUrl, std::string region);
  CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::string baseUrl, std::string region,
                      Options options);
  // Follows the shared address; a call made while it is empty fails with "UNAVAILABLE".
  CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> address, std::string region);
  CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> address, std::string region,
                      Options options);

  void call(const std::string& name, std::optional<nlohmann::json> data,
            std::function<void(const nlohmann::json& result)> onResult,
            std::function<void(const FunctionsFailure&)> onFailure) override;

  // Reads a reply of the backend into a result or a failure (exposed for tests and fuzzing).
  static bool interpretReply(const HttpResponse& response, nlohmann::json& result,
                             FunctionsFailure& failure);

 private:
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<BackendAddress> address_;
  std::string region_;
  Options options_;
};

}  // namespace peelora
