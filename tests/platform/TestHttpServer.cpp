/*
 * Runs one background thread that accepts loopback connections and answers them one after another,
 * so a delayed reply holds up the clients behind it. run() polls the listener and passes a
 * connection to serve(), which reads a request up to its Content-Length, records it, asks the
 * handler and writes the reply. The test's thread and the server thread share requests_ under
 * mutex_, while the atomic stopping_ ends both loops.
 */
#include "TestHttpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace peelora::test {

namespace {

int listenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname() below reads back which one.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = listenOnLoopback(port_);
  thread_ = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() { stop(); }

void TestHttpServer::stop() {
  // The destructor calls stop() again after an explicit stop(); exchange() makes the later call
  // return here, so the listener is closed once.
  if (stopping_.exchange(true)) {
    return;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    // Join before the close below, or run() could poll a descriptor that is already closed.
    thread_.join();
  }
  ::close(listener_);
}

int TestHttpServer::unusedPort() {
  int port = 0;
  int fd = listenOnLoopback(port);
  ::close(fd);
  return port;
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t TestHttpServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void TestHttpServer::run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop see stopping_ while no client connects.
    if (::poll(&p, 1, 50) <= 0) {
      continue;
    }
    int client = ::accept(listener_, nullptr, nullptr);
    if (client >= 0) {
      serve(client);
      ::close(client);
    }
  }
}

void TestHttpServer::serve(int client) {
  std::string data;
  char buffer[65536];
  size_t headerEnd = std::string::npos;
  size_t contentLength = 0;
  while (!stopping_) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) {
      return;
    }
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return;
    }
    data.append(buffer, static_cast<size_t>(n));
    if (headerEnd == std::string::npos) {
      headerEnd = data.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        std::string lower = data.substr(0, headerEnd);
        for (char& c : lower) {
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        size_t at = lower.find("content-length:");
        if (at != std::string::npos) {
          // 15 is the length of "content-length:"; stoul skips the blank after it and stops at the
          // line end.
          contentLength = std::stoul(lower.substr(at + 15));
        }
      }
    }
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) {
      break;
    }
  }
  if (headerEnd == std::string::npos) {
    return;
  }
  Request request;
  const size_t firstSpace = data.find(' ');
  const size_t secondSpace = data.find(' ', firstSpace + 1);
  request.method = data.substr(0, firstSpace);
  // For "POST /analytics HTTP/1.1" the spaces are at 4 and 15, so the path is the 10 characters
  // from 5.
  request.path = data.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  request.body = data.substr(headerEnd + 4, contentLength);
  {
    // Recorded before the handler runs, so a test sees a request whose reply is still held back;
    // the lock ends first, so a handler may call requests() itself.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  Reply reply = handler_(request);
  if (reply.delay.count() > 0) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, reply.delay, [this] { return stopping_.load(); });
    if (stopping_) {
      return;
    }
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += reply.body;
  size_t sent = 0;
  while (sent < out.size()) {
    // send() may take just part of the data, and without MSG_NOSIGNAL a client that hung up would
    // end the test process with SIGPIPE.
    ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return;
    }
    sent += static_cast<size_t>(n);
  }
}

}  // namespace peelora::test
