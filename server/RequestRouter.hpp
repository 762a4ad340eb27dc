#pragma once

#include <string>

#include "server/Clock.hpp"
#include "server/WorkerPool.hpp"
#include "server/catalogue/PictureFiles.hpp"
#include "server/functions/FunctionRegistry.hpp"
#include "server/http/HttpMessage.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

// Maps requests to their answers:
//   POST /us-east4/{function}   callable functions, body {"data": ...}
//   GET  /config                remote configuration values set by the operator
//   POST /analytics, /crash     intake
//   GET  /pictures/{path}       bundled images
//   GET  /healthz
class RequestRouter {
 public:
  static constexpr const char* REGION = "us-east4";

  RequestRouter(const FunctionRegistry& functions, Store& store, const Clock& clock, WorkerPool& workers,
                const PictureFiles& pictures);

  void handle(HttpRequest&& request, HttpRespond respond);

  static HttpResponse errorResponse(const std::string& status, const std::string& message);

 private:
  void callFunction(const std::string& name, HttpRequest&& request, HttpRespond respond);
  HttpResponse runFunction(const FunctionRegistry::Entry& entry, const std::string& name, const std::string& body);
  HttpResponse config();
  HttpResponse intake(const std::string& path, const std::string& body);

  const FunctionRegistry& functions_;
  Store& store_;
  const Clock& clock_;
  WorkerPool& workers_;
  const PictureFiles& pictures_;
};

}  // namespace peelora::server
