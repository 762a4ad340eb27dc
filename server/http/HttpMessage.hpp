#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace peelora::server {

// A request as the router sees it; the session has parsed and bounded it already.
struct HttpRequest {
  std::string method;  // "GET", "POST", "HEAD", ...
  std::string target;  // path and query, as sent
  std::string body;
  std::string ifNoneMatch;
  std::string acceptEncoding;
  std::string cookie;
  std::string csrfToken;    // X-CSRF-Token
  std::string peerAddress;  // the client's IP address
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // HEAD: send the headers (with the length of body) but not the body.
  bool omitBody = false;
};

// Called exactly once per request, from any thread.
using HttpRespond = std::function<void(HttpResponse&&)>;
using HttpHandler = std::function<void(HttpRequest&&, HttpRespond)>;

}  // namespace peelora::server
