/*
 * Builds the console's JSON responses: error and closed only shape a body and hand it to json,
 * which sets the content type and the headers for them all.
 */
#include "server/console/ConsoleReply.hpp"

namespace peelora::server {

HttpResponse ConsoleReply::json(int status, const ConsoleJson::Json& body) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/json; charset=utf-8";
  response.body = ConsoleJson::dump(body);
  response.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return response;
}

HttpResponse ConsoleReply::error(int status, const std::string& sentence) {
  ConsoleJson::Json body;
  body["error"] = sentence;
  return json(status, body);
}

HttpResponse ConsoleReply::closed() {
  ConsoleJson::Json body;
  body["error"] = CLOSED;
  // This flag tells a closed console from other errors without comparing the sentence.
  body["closed"] = true;
  return json(403, body);
}

}  // namespace peelora::server
