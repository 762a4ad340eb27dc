#pragma once

#include <functional>
#include <string>

#include "server/Clock.hpp"
#include "server/WorkerPool.hpp"
#include "server/catalogue/PictureFiles.hpp"
#include "server/console/ConsoleApi.hpp"
#include "server/functions/FunctionRegistry.hpp"
#include "server/http/HttpMessage.hpp"
#include "server/store/Store.hpp"
#include "server/web/ConsolePages.hpp"
#include "server/web/WebFiles.hpp"

namespace peelora::server {

// Maps requests to their answers:
//   POST /{region}/{function}   callable functions, body {"data": ...}; the region is a setting
//   GET  /config                remote configuration values set by the operator
//   POST /analytics, /crash     intake
//   GET  /pictures/{path}       bundled images
//   GET  /play/{path}           the game for the browser, when a web root is set
//   GET  /console/{path}        the operator console's pages (its APIs are under /console/api/)
//   GET  /healthz               the process answers
//   GET  /readyz                and its database does (503 while it does not)
//   GET  /metrics               counters in the Prometheus text format
//   *    /console/api/...       the operator console's JSON API (docs/console.md)
// Every answer is counted in Metrics and, when it is on, written to the access log.
class RequestRouter {
 public:
  static constexpr const char* DEFAULT_REGION = "us-east4";

  RequestRouter(const FunctionRegistry& functions, Store& store, const Clock& clock, WorkerPool& workers,
                const PictureFiles& pictures, const WebFiles& web, const ConsolePages& consolePages,
                ConsoleApi& console,
                std::string region = DEFAULT_REGION);

  void handle(HttpRequest&& request, HttpRespond respond);

  static HttpResponse errorResponse(const std::string& status, const std::string& message);

 private:
  void dispatch(const std::string& path, HttpRequest&& request, HttpRespond respond);
  // The route's name for the metrics and the access log: a fixed set, never the client's path.
  std::string routeName(const std::string& path) const;
  HttpResponse ready();
  void callFunction(const std::string& name, HttpRequest&& request, HttpRespond respond);
  HttpResponse runFunction(const FunctionRegistry::Entry& entry, const std::string& name, const std::string& body);
  // A function that answers later: respond is called once its reply comes.
  void callLater(const FunctionRegistry::Entry& entry, const std::string& name, const HttpRequest& request,
                 HttpRespond respond);
  // Parses a call's body and passes its "data"; throws FunctionError for a malformed body.
  static void withArguments(const std::string& body, const std::function<void(const Arguments&)>& use);
  static HttpResponse resultResponse(FunctionResult result);
  HttpResponse config();
  HttpResponse intake(const std::string& path, const std::string& body);

  const FunctionRegistry& functions_;
  Store& store_;
  const Clock& clock_;
  WorkerPool& workers_;
  const PictureFiles& pictures_;
  const WebFiles& web_;
  const ConsolePages& consolePages_;
  ConsoleApi& console_;
  const std::string regionPrefix_;  // "/us-east4/"
};

}  // namespace peelora::server
