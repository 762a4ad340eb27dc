#pragma once

#include <string>

#include "server/console/ConsoleJson.hpp"
#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// The console's HTTP answers: JSON that no cache keeps and no browser sniffs as anything else.
class ConsoleReply {
 public:
  static HttpResponse json(int status, const ConsoleJson::Json& body);
  // {"error": sentence}
  static HttpResponse error(int status, const std::string& sentence);
  static constexpr const char* CLOSED = "The console is closed: this server has no administration secret configured";
  // 403 {"error": CLOSED, "closed": true}
  static HttpResponse closed();
};

}  // namespace peelora::server
