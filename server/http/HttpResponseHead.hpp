#pragma once

#include <string>

#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// The status line and header fields of an answer, written by hand so that an answer's body can
// go out in several pieces without being copied together first: the fields are those the
// generic serializer wrote before (server, content type, the answer's own headers, the last of
// a repeated name winning, "Connection: close" when the connection ends, the length of the body
// unless a 304 leaves it out), in that order.
class HttpResponseHead {
 public:
  // Appends to head, which a connection keeps from one answer to the next.
  static void write(const HttpResponse& response, bool keepAlive, std::string& head);
};

}  // namespace peelora::server
