/*
 * Sends a named call as a JSON POST and sorts the outcome into one of two callbacks. call checks
 * the address and the name, builds the request and hands it to the HTTP client; interpretReply
 * later judges the response. Failures found before sending are also delivered through the HTTP
 * client, so callers see one pattern. The address is read anew for each call, while region and
 * options stay as constructed.
 */
#include "platform/net/CurlFunctionsClient.hpp"


namespace peelora {

namespace {

// Builds description from the other two, so a failure made here reads "STATUS: message".
FunctionsFailure makeFailure(std::string status, std::string message) {
  FunctionsFailure f;
  f.status = std::move(status);
  f.message = std::move(message);
  f.description = f.status + ": " + f.message;
  return f;
}

// The backend's error names for an HTTP status, used when an error reply carries no usable body.
std::string statusForHttp(long code) {
  switch (code) {
    case 400:
      return "INVALID_ARGUMENT";
    case 401:
      return "UNAUTHENTICATED";
    case 403:
      return "PERMISSION_DENIED";
    case 404:
      return "NOT_FOUND";
    case 409:
      return "ALREADY_EXISTS";
    case 429:
      return "RESOURCE_EXHAUSTED";
    case 501:
      return "UNIMPLEMENTED";
    case 503:
      return "UNAVAILABLE";
    case 504:
      return "DEADLINE_EXCEEDED";
    default:
      // Other server errors such as 500 or 502 become INTERNAL; whatever is left, for instance 418
      // or an unexpected 204, becomes UNKNOWN.
      return code >= 500 ? "INTERNAL" : "UNKNOWN";
  }
}

}  // namespace

CurlFunctionsClient::CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::string baseUrl, std::string region)
    : CurlFunctionsClient(std::move(http), std::move(baseUrl), std::move(region), Options{}) {}

// Wraps the text in an address object of its own, so changes to a shared BackendAddress do not
// reach this client.
CurlFunctionsClient::CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::string baseUrl,
                                         std::string region, Options options)
    : CurlFunctionsClient(std::move(http), BackendAddress::fixed(std::move(baseUrl)), std::move(region), options) {}

CurlFunctionsClient::CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> address,
                                         std::string region)
    : CurlFunctionsClient(std::move(http), std::move(address), std::move(region), Options{}) {}

// The constructor the others end in. A null http falls back to the shared client, and a null
// address to an empty one, with which calls fail as UNAVAILABLE.
CurlFunctionsClient::CurlFunctionsClient(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> address,
                                         std::string region, Options options)
    : http_(http ? std::move(http) : HttpClient::shared()),
      address_(address ? std::move(address) : std::make_shared<BackendAddress>()), region_(std::move(region)),
      options_(options) {}

void CurlFunctionsClient::call(const std::string& name, std::optional<nlohmann::json> data,
                               std::function<void(const nlohmann::json&)> onResult,
                               std::function<void(const FunctionsFailure&)> onFailure) {
  // One copy serves the whole call, so a change of address in between cannot split the check from
  // the use.
  const std::string base = address_->get();
  // The name becomes part of the URL path unescaped, so only letters, digits, underscore and
  // hyphen pass: "get_top-10" is accepted, while "a/b", "a?b" and an empty name are refused.
  const bool plainName = !name.empty() && name.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") == std::string::npos;
  if (base.empty() || !plainName) {
    // A missing backend is reported first, even if the name is bad as well.
    FunctionsFailure failure = base.empty() ? makeFailure("UNAVAILABLE", "No backend is running")
                                            : makeFailure("INVALID_ARGUMENT", "Bad function name");
    // Posted instead of called directly, because the contract promises that callbacks run later on
    // a worker thread.
    http_->post([onFailure = std::move(onFailure), failure] {
      if (onFailure) {
        onFailure(failure);
      }
    });
    return;
  }
  HttpRequest request;
  request.method = "POST";
  request.url = base + "/" + region_ + "/" + name;
  request.headers = {"Content-Type: application/json", "Accept: application/json"};
  nlohmann::json body;
  // The key is always sent: a call without data carries {"data":null}.
  body["data"] = data ? std::move(*data) : nlohmann::json(nullptr);
  // Replace keeps a call with text that is not valid UTF-8 from throwing here.
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.connectTimeoutMs = options_.connectTimeoutMs;
  request.totalTimeoutMs = options_.totalTimeoutMs;
  request.maxResponseBytes = options_.maxReplyBytes;
  // Captures the callbacks but not this; interpretReply is static, so handling the reply does not
  // depend on the client still existing.
  http_->send(std::move(request), [onResult = std::move(onResult), onFailure = std::move(onFailure)](
                                      const HttpResponse& response) {
    nlohmann::json result;
    FunctionsFailure failure;
    if (interpretReply(response, result, failure)) {
      if (onResult) {
        onResult(result);
      }
    } else if (onFailure) {
      onFailure(failure);
    }
  });
}

// Returns true with result set, or false with failure set; the other output is left untouched.
bool CurlFunctionsClient::interpretReply(const HttpResponse& response, nlohmann::json& result,
                                         FunctionsFailure& failure) {
  // Checked first, since without a completed exchange there is no status or body to judge.
  if (response.transportError) {
    if (response.timedOut) {
      failure = makeFailure("DEADLINE_EXCEEDED", response.error);
    } else {
      failure = makeFailure("UNAVAILABLE", response.error);
    }
    return false;
  }
  // With exceptions off, bad JSON gives a discarded value, for which is_object() is false, so the
  // checks below cover it too.
  const nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
  // Only 200 is success: a 201 fails as "UNKNOWN: HTTP 201" even if its body holds a result.
  if (response.status != 200) {
    if (reply.is_object() && reply.contains("error") && reply["error"].is_object()) {
      const nlohmann::json& error = reply["error"];
      // Status and message fall back separately: a 404 with {"error":{"message":"gone"}} gives
      // "NOT_FOUND: gone". The type checks matter because get would throw on a non-string.
      std::string status = error.contains("status") && error["status"].is_string()
                               ? error["status"].get<std::string>()
                               : statusForHttp(response.status);
      std::string message = error.contains("message") && error["message"].is_string()
                                ? error["message"].get<std::string>()
                                : "HTTP " + std::to_string(response.status);
      failure = makeFailure(std::move(status), std::move(message));
    } else {
      failure = makeFailure(statusForHttp(response.status), "HTTP " + std::to_string(response.status));
    }
    return false;
  }
  // Only the key's presence counts, so {"result":null} is a success with a null result, while {}
  // is a failure.
  if (!reply.is_object() || !reply.contains("result")) {
    failure = makeFailure("INTERNAL", "Response is not valid JSON object with a result.");
    return false;
  }
  result = reply["result"];
  return true;
}

}  // namespace peelora
