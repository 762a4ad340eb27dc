/*
 * Tests whether a server can be reached: curl's URL parser splits the address, the host is
 * resolved, and the resulting addresses are tried in turn until one connects. The time-out applies
 * to each attempt, so three dead addresses at 500 ms can take 1500 ms, and the name lookup comes
 * on top.
 */
#include "platform/net/TcpProbe.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace peelora {

namespace {

bool hostAndPort(const std::string& url, std::string& host, std::string& port) {
  CURLU* u = curl_url();
  if (!u) {
    return false;
  }
  bool ok = false;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* h = nullptr;
    char* p = nullptr;
    // The flag fills in the scheme's port when none is written, 443 for https.
    if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      host = h;
      port = p;
      // An IPv6 literal comes back in brackets.
      if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
      }
      ok = true;
    }
    curl_free(h);
    curl_free(p);
  }
  curl_url_cleanup(u);
  return ok;
}

bool connectWithin(const addrinfo* a, int timeoutMs) {
  // Non-blocking, so that connect() returns at once and poll() can bound the wait.
  const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) {
    return false;
  }
  bool ok = false;
  if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      // The socket also turns writable when connecting failed, so SO_ERROR has to tell the two
      // apart.
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool TcpProbe::canConnect(const std::string& url, int timeoutMs) {
  std::string host;
  std::string port;
  if (!hostAndPort(url, host, port)) {
    return false;
  }
  addrinfo hints{};
  hints.ai_family = 0;  // IPv4 or IPv6, whichever the name has
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    return false;
  }
  bool ok = false;
  for (const addrinfo* a = found; a && !ok; a = a->ai_next) {
    ok = connectWithin(a, timeoutMs);
  }
  ::freeaddrinfo(found);
  return ok;
}

}  // namespace peelora
