/*
 * Builds the text that precedes an answer's body: status line, fields and the closing blank line,
 * all appended to the caller's string.
 */
#include "server/http/HttpResponseHead.hpp"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/status.hpp>

namespace peelora::server {

namespace {

void field(std::string& head, std::string_view name, std::string_view value) {
  head.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

void HttpResponseHead::write(const HttpResponse& response, bool keepAlive, std::string& head) {
  namespace http = boost::beast::http;
  head.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ");
  auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
  head.append(reason.data(), reason.size()).append("\r\n");
  field(head, "Server", "peelora-server");
  field(head, "Content-Type", response.contentType);
  // Looks ahead for the same name in any letter case: of "X-A: 1" followed by "x-a: 2" only the
  // second is written.
  for (auto header = response.headers.begin(); header != response.headers.end(); ++header) {
    bool repeated = false;
    for (auto later = header + 1; later != response.headers.end() && !repeated; ++later) {
      repeated = boost::beast::iequals(later->first, header->first);
    }
    if (!repeated) field(head, header->first, header->second);
  }
  if (!keepAlive) field(head, "Connection", "close");
  // A HEAD answer with status 200 still states the length its body would have; only a 304 that
  // omits its body goes without.
  if (!(response.omitBody && response.status == 304)) field(head, "Content-Length", std::to_string(response.bodySize()));
  head.append("\r\n");
}

}  // namespace peelora::server
