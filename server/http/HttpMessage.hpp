#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace peelora::server {

// Runs work on the thread of a request's connection: at once when called there, else queued to it.
using HttpRunOnConnection = std::function<void(std::function<void()> work)>;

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
  // Empty for a request made without a connection (tests): the work then runs where it is called.
  HttpRunOnConnection onConnection;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // HEAD: send the headers (with the length of body) but not the body.
  bool omitBody = false;
  // The body goes on with *sharedBody when set, then bodyEnd: a text kept ready for many answers
  // (the top list) goes out as it is, without a copy.
  std::shared_ptr<const std::string> sharedBody;
  std::string bodyEnd;

  std::size_t bodySize() const { return body.size() + (sharedBody ? sharedBody->size() : 0) + bodyEnd.size(); }
};

// Called exactly once per request, from any thread.
using HttpRespond = std::function<void(HttpResponse&&)>;
using HttpHandler = std::function<void(HttpRequest&&, HttpRespond)>;

}  // namespace peelora::server
